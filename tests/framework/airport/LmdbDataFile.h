#pragma once
// The places of an LMDB data file (data format 1) that the cache damage tests aim at, found in the file's
// bytes: the current meta page with its map size, the roots of its two trees, the free-page tree's flags
// and the main tree's count of overflow pages; the free-page tree's page, the leaves and overflow pages of
// the main tree and the overflow pages of the free-page tree.
#include "tests/framework/airport/AirportTestSupport.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quorin::test {

class LmdbDataFile {
public:
    static LmdbDataFile read(const std::filesystem::path& file) { return LmdbDataFile{readText(file)}; }
    void write(const std::filesystem::path& file) const {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }

    template <typename T>
    T get(std::size_t at) const {
        T value;
        std::memcpy(&value, bytes.data() + at, sizeof(value));
        return value;
    }
    template <typename T>
    void set(std::size_t at, T value) {
        std::memcpy(bytes.data() + at, &value, sizeof(value));
    }

    // The page size sits in the free-page tree's record of the first meta page.
    std::size_t pageSize() const { return get<std::uint32_t>(kMetaTrees); }
    std::size_t page(std::uint64_t number) const { return static_cast<std::size_t>(number) * pageSize(); }
    // Where the meta page that LMDB opens begins: the one with the higher transaction id.
    std::size_t meta() const { return transaction(0) < transaction(page(1)) ? page(1) : 0; }
    std::size_t olderMeta() const { return meta() == 0 ? page(1) : 0; }

    std::size_t mapSizeAt() const { return meta() + kMetaMapSize; }
    std::size_t freeRootAt(std::size_t meta) const { return meta + kMetaTrees + 40; }
    std::uint64_t freeRoot() const { return get<std::uint64_t>(freeRootAt(meta())); }
    std::uint64_t olderFreeRoot() const { return get<std::uint64_t>(freeRootAt(olderMeta())); }
    std::uint64_t mainRoot() const { return get<std::uint64_t>(meta() + kMetaTrees + kTreeRecord + 40); }
    std::uint64_t lastPage() const { return get<std::uint64_t>(meta() + kMetaTrees + 2 * kTreeRecord); }

    // Where the free-page tree's lists lie in the file when its root is its only page: the key (the id of
    // the transaction that freed the pages) and the list (its length, then the pages), in key order.
    struct FreeList {
        std::size_t key;
        std::size_t list;
    };
    std::vector<FreeList> freeLists() const {
        std::vector<FreeList> lists;
        const std::size_t p = page(freeRoot());
        for (std::size_t i = 0; i < (get<std::uint16_t>(p + 12) - 16u) / 2; ++i) {
            const std::size_t node = p + get<std::uint16_t>(p + 16 + 2 * i);
            lists.push_back({node + 8, node + 8 + get<std::uint16_t>(node + 6)});
        }
        return lists;
    }
    unsigned freeTreeDepth() const { return get<std::uint16_t>(meta() + kMetaTrees + 6); }
    std::size_t freeFlagsAt() const { return meta() + kMetaTrees + kFreeTree + 4; }

    // The main tree's leaf pages, and the first page of every record kept in overflow pages; the same
    // pages of the free-page tree's lists.
    std::vector<std::uint64_t> mainLeaves() const { return walk(kMainTree).leaves; }
    std::vector<std::uint64_t> overflowPages() const { return walk(kMainTree).overflow; }
    std::vector<std::uint64_t> freeListOverflowPages() const { return walk(kFreeTree).overflow; }
    std::size_t mainOverflowCountAt() const { return meta() + kMetaTrees + kMainTree + 24; }

    std::string bytes;

private:
    static constexpr std::size_t kMetaMapSize = 16 + 16;
    static constexpr std::size_t kMetaTrees = 16 + 24;
    static constexpr std::size_t kTreeRecord = 48;
    static constexpr std::size_t kFreeTree = 0;   // where a tree's record lies among the meta page's two
    static constexpr std::size_t kMainTree = kTreeRecord;

    std::uint64_t transaction(std::size_t meta) const { return get<std::uint64_t>(meta + kMetaTrees + 2 * kTreeRecord + 8); }

    struct TreePages {
        std::vector<std::uint64_t> leaves;
        std::vector<std::uint64_t> overflow;
    };
    TreePages walk(std::size_t tree) const {
        TreePages pages;
        std::vector<std::uint64_t> level{get<std::uint64_t>(meta() + kMetaTrees + tree + 40)};
        const unsigned depth = get<std::uint16_t>(meta() + kMetaTrees + tree + 6);
        for (unsigned at = 1; at <= depth; ++at) {
            std::vector<std::uint64_t> next;
            for (const std::uint64_t number : level) {
                const std::size_t p = page(number);
                const std::size_t nodes = (get<std::uint16_t>(p + 12) - 16) / 2;
                for (std::size_t i = 0; i < nodes; ++i) {
                    const std::size_t node = p + get<std::uint16_t>(p + 16 + 2 * i);
                    const std::uint64_t low = get<std::uint16_t>(node), high = get<std::uint16_t>(node + 2);
                    const std::uint16_t flags = get<std::uint16_t>(node + 4);
                    if (at < depth)
                        next.push_back(low | high << 16 | std::uint64_t{flags} << 32);
                    else if (flags & 1)
                        pages.overflow.push_back(get<std::uint64_t>(node + 8 + get<std::uint16_t>(node + 6)));
                }
                if (at == depth)
                    pages.leaves.push_back(number);
            }
            level = std::move(next);
        }
        return pages;
    }
};

}  // namespace quorin::test
