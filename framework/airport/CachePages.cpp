#include "framework/airport/CachePages.h"

#include "framework/airport/CacheIntegrity.h"

#include <fmt/format.h>
#include <lmdb++.h>

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yarlo {

namespace {

// LMDB's data format 1. Every page begins with a header: its number (8 bytes), 2 bytes unused here, its
// flags (2 bytes), and the lower and upper bounds of its free space (2 bytes each), or, for the first of
// a run of overflow pages, the run's length (4 bytes). Node offsets follow the header; the nodes fill
// the page from its end without gaps: 2 bytes each of the data size's low and high half (of the child
// page number in a branch, whose highest 16 bits take the flags' place), flags, key size, then the key
// and the data (of a big one, the number of its first overflow page), each node an even number of bytes.
// A run of overflow pages is at least as long as its data needs, and may be longer: LMDB writes a smaller
// value over a larger one put earlier in the same transaction in place and keeps the run (its own lists
// of free pages shrink that way too). The run's length in its first page is what its tree counts.
constexpr std::size_t kPageHeader = 16;
constexpr std::size_t kNodeHeader = 8;
constexpr std::uint16_t kBranchPage = 0x01;
constexpr std::uint16_t kLeafPage = 0x02;
constexpr std::uint16_t kOverflowPage = 0x04;
constexpr std::uint16_t kBigData = 0x01;   // a node whose data lies in overflow pages
constexpr std::uint64_t kNoPage = ~std::uint64_t{0};
constexpr std::uint64_t kMetaPages = 2;
constexpr unsigned kMaxDepth = 32;          // the most levels that LMDB's cursors hold

// A meta page, after the page header: magic and version (4 bytes each), the map's address and size,
// the free-page tree's and the main tree's records, the last page in use and the transaction id.
constexpr std::size_t kMetaTrees = kPageHeader + 24;
constexpr std::size_t kTreeRecord = 48;   // 4 bytes unused, flags and depth (2 each), then 5 numbers
constexpr std::size_t kMetaLastPage = kMetaTrees + 2 * kTreeRecord;
constexpr std::size_t kMetaTransaction = kMetaLastPage + 8;

template <typename T>
T load(std::string_view bytes, std::size_t at) {
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof(value));
    return value;
}

std::size_t even(std::size_t size) { return (size + 1) & ~std::size_t{1}; }

struct Tree {
    const char* name;
    unsigned depth = 0;
    std::uint64_t branchPages = 0;
    std::uint64_t leafPages = 0;
    std::uint64_t overflowPages = 0;
    std::uint64_t entries = 0;
    std::uint64_t root = kNoPage;

    static Tree read(const char* name, std::string_view meta, std::size_t at) {
        Tree tree{name};
        tree.depth = load<std::uint16_t>(meta, at + 6);
        tree.branchPages = load<std::uint64_t>(meta, at + 8);
        tree.leafPages = load<std::uint64_t>(meta, at + 16);
        tree.overflowPages = load<std::uint64_t>(meta, at + 24);
        tree.entries = load<std::uint64_t>(meta, at + 32);
        tree.root = load<std::uint64_t>(meta, at + 40);
        return tree;
    }
};

class PageWalk {
public:
    PageWalk(int file, std::size_t pageSize, std::size_t maxKeySize, std::uint64_t lastPage, std::uint64_t transaction)
        : file_(file),
          pageSize_(pageSize),
          maxKeySize_(maxKeySize),
          lastPage_(lastPage),
          transaction_(transaction),
          owner_(lastPage + 1) {
        owner_[0] = owner_[1] = "the meta pages";
    }

    void walk(const Tree& tree, bool freePages) {
        tree_ = &tree;
        freePages_ = freePages;
        seen_ = Tree{tree.name};
        lastFreedBy_.reset();
        if (tree.root == kNoPage) {
            if (tree.depth != 0)
                damaged(fmt::format("it has no root but a depth of {}", tree.depth));
        } else {
            if (tree.depth == 0 || tree.depth > kMaxDepth)
                damaged(fmt::format("its depth is {}", tree.depth));
            pages_.resize(tree.depth);
            walk(tree.root, 1);
        }
        if (seen_.branchPages != tree.branchPages || seen_.leafPages != tree.leafPages ||
            seen_.overflowPages != tree.overflowPages || seen_.entries != tree.entries)
            damaged(fmt::format("it holds {} branch, {} leaf and {} overflow pages and {} entries; its record says {}, {}, {} and {}",
                                seen_.branchPages, seen_.leafPages, seen_.overflowPages, seen_.entries, tree.branchPages,
                                tree.leafPages, tree.overflowPages, tree.entries));
    }

    void checkEveryPageOwned() const {
        for (std::uint64_t page = 0; page <= lastPage_; ++page)
            if (!owner_[page])
                throw CacheDamageError(fmt::format("page {} is in use but in no tree and no list of free pages", page));
    }

private:
    [[noreturn]] void damaged(const std::string& why) const {
        throw CacheDamageError(fmt::format("{}: {}", tree_->name, why));
    }

    // The page, or the run of pages, read from the file into `bytes`; it must lie in the pages in use.
    void read(std::uint64_t page, std::string& bytes, std::uint64_t count = 1) const {
        if (page < kMetaPages || page > lastPage_ || count > lastPage_ - page + 1)
            damaged(fmt::format("page {} is not among the pages in use", page));
        bytes.resize(count * pageSize_);
        read(page, bytes.data(), bytes.size());
    }

    // The first `size` bytes from the start of a page in use on.
    void read(std::uint64_t page, char* into, std::size_t size) const {
        std::size_t done = 0;
        while (done < size) {
            const ssize_t got =
                ::pread(file_, into + done, size - done, static_cast<off_t>(page * pageSize_ + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                damaged(fmt::format("page {} cannot be read: {}", page, got < 0 ? std::strerror(errno) : "end of file"));
            done += static_cast<std::size_t>(got);
        }
    }

    void claim(std::uint64_t page, const char* as) {
        if (page < kMetaPages || page > lastPage_)
            damaged(fmt::format("{} {} is not among the pages in use", as, page));
        if (owner_[page])
            damaged(fmt::format("{} {} is already one of {}", as, page, owner_[page]));
        owner_[page] = tree_->name;
    }

    void walk(std::uint64_t page, unsigned level) {
        claim(page, "page");
        std::string& bytes = pages_[level - 1];
        read(page, bytes);
        const bool branch = level < tree_->depth;
        const auto number = load<std::uint64_t>(bytes, 0);
        const auto flags = load<std::uint16_t>(bytes, 10);
        const auto lower = load<std::uint16_t>(bytes, 12);
        const auto upper = load<std::uint16_t>(bytes, 14);
        if (number != page)
            damaged(fmt::format("page {} says it is page {}", page, number));
        if (flags != (branch ? kBranchPage : kLeafPage))
            damaged(fmt::format("page {} at level {} of {} has the flags {:#x}", page, level, tree_->depth, flags));
        if (lower < kPageHeader + 2 || lower % 2 != 0 || upper < lower || upper > pageSize_)
            damaged(fmt::format("page {} has its free space from {} to {}", page, lower, upper));
        ++(branch ? seen_.branchPages : seen_.leafPages);

        std::size_t nodeBytes = 0;
        for (std::size_t i = 0; i < (lower - kPageHeader) / 2; ++i) {
            const auto at = load<std::uint16_t>(bytes, kPageHeader + 2 * i);
            if (at < upper || at % 2 != 0 || at + kNodeHeader > pageSize_)
                damaged(fmt::format("page {} has node {} at {}", page, i, at));
            const auto low = load<std::uint16_t>(bytes, at);
            const auto high = load<std::uint16_t>(bytes, at + 2);
            const auto nodeFlags = load<std::uint16_t>(bytes, at + 4);
            const auto keySize = load<std::uint16_t>(bytes, at + 6);
            const std::size_t key = at + kNodeHeader;
            // The first key of a branch page is never looked at; a free list's key is a transaction id.
            const bool keyFits = freePages_ ? keySize == sizeof(std::uint64_t) || (branch && i == 0)
                                            : keySize <= maxKeySize_ && (keySize > 0 || (branch && i == 0));
            if (!keyFits || key + keySize > pageSize_)
                damaged(fmt::format("page {} has node {} with a key of {} bytes", page, i, keySize));
            if (branch) {
                nodeBytes += even(kNodeHeader + keySize);
                walk(low | std::uint64_t{high} << 16 | std::uint64_t{nodeFlags} << 32, level + 1);
                continue;
            }
            const std::uint64_t dataSize = low | std::uint64_t{high} << 16;
            const std::size_t data = key + keySize;
            if (nodeFlags & ~kBigData)
                damaged(fmt::format("page {} has node {} with the flags {:#x}", page, i, nodeFlags));
            const std::size_t inPage = nodeFlags & kBigData ? sizeof(std::uint64_t) : dataSize;
            if (data + inPage > pageSize_)
                damaged(fmt::format("page {} has node {} past its end", page, i));
            nodeBytes += even(kNodeHeader + keySize + inPage);
            ++seen_.entries;
            std::string_view value(bytes.data() + data, inPage);
            if (nodeFlags & kBigData) {
                const auto first = load<std::uint64_t>(bytes, data);
                run(first, dataSize, page, i);
                if (!freePages_)
                    continue;   // a record's bytes are the loader's to check
                read(first, overflow_, (kPageHeader + dataSize + pageSize_ - 1) / pageSize_);
                value = std::string_view(overflow_).substr(kPageHeader, dataSize);
            }
            if (freePages_)
                freeList(load<std::uint64_t>(bytes, key), value);
        }
        if (nodeBytes != pageSize_ - upper)
            damaged(fmt::format("page {} holds {} bytes of nodes from {} on", page, nodeBytes, upper));
    }

    // The run of overflow pages at `first` that holds the `dataSize` bytes of node `node` of `page`: a first
    // overflow page that names itself, and as many pages as its header says, at least as many as the bytes
    // need.
    void run(std::uint64_t first, std::uint64_t dataSize, std::uint64_t page, std::size_t node) {
        claim(first, "overflow page");
        char header[kPageHeader];
        read(first, header, sizeof(header));
        const std::string_view bytes(header, sizeof(header));
        const auto number = load<std::uint64_t>(bytes, 0);
        const auto flags = load<std::uint16_t>(bytes, 10);
        if (number != first || flags != kOverflowPage)
            damaged(fmt::format("node {} of page {} has its data in page {}, no first page of a run of overflow pages: "
                                "it says it is page {} with the flags {:#x}",
                                node, page, first, number, flags));
        const std::uint64_t length = load<std::uint32_t>(bytes, 12);
        if (length * pageSize_ < kPageHeader + dataSize)
            damaged(fmt::format("the run of {} overflow pages at {} is too short for the {} bytes of node {} of page {}",
                                length, first, dataSize, node, page));
        for (std::uint64_t n = 1; n < length; ++n)
            claim(first + n, "overflow page");
        seen_.overflowPages += length;
    }

    // One list of free pages: the number of pages, then the pages in descending order, kept under the id
    // of the transaction that freed them. LMDB may reserve more room than the list needs.
    void freeList(std::uint64_t freedBy, std::string_view ids) {
        if (lastFreedBy_ && freedBy <= *lastFreedBy_)
            damaged(fmt::format("the list of transaction {} comes after that of {}", freedBy, *lastFreedBy_));
        if (freedBy > transaction_)
            damaged(fmt::format("the list of transaction {} is newer than the environment's {}", freedBy, transaction_));
        lastFreedBy_ = freedBy;
        if (ids.size() < sizeof(std::uint64_t) || ids.size() % sizeof(std::uint64_t) != 0)
            damaged(fmt::format("the list of transaction {} has {} bytes", freedBy, ids.size()));
        const auto count = load<std::uint64_t>(ids, 0);
        if (count > ids.size() / sizeof(std::uint64_t) - 1)
            damaged(fmt::format("the list of transaction {} says it holds {} pages in {} bytes", freedBy, count, ids.size()));
        std::uint64_t previous = kNoPage;
        for (std::uint64_t i = 1; i <= count; ++i) {
            const auto page = load<std::uint64_t>(ids, i * sizeof(std::uint64_t));
            if (page >= previous)
                damaged(fmt::format("the list of transaction {} is out of order at page {}", freedBy, page));
            claim(page, "free page");
            previous = page;
        }
    }

    int file_;
    std::size_t pageSize_;
    std::size_t maxKeySize_;
    std::uint64_t lastPage_;
    std::uint64_t transaction_;
    std::vector<const char*> owner_;   // the tree that a page belongs to, or null
    std::vector<std::string> pages_;   // the page being walked at each level, kept from page to page
    std::string overflow_;
    const Tree* tree_ = nullptr;
    bool freePages_ = false;
    Tree seen_{""};
    std::optional<std::uint64_t> lastFreedBy_;
};

}  // namespace

void checkPages(MDB_env* env, std::size_t maxKeySize) {
    const DataFile data = describeDataFile(env);
    const std::size_t pageSize = data.stat.ms_psize;
    if (pageSize < kMetaTransaction + sizeof(std::uint64_t))
        throw CacheDamageError(fmt::format("pages of {} bytes", pageSize));

    // LMDB opened the meta page with the higher transaction id.
    std::string metas[2];
    for (std::uint64_t page : {0, 1}) {
        metas[page].resize(kMetaTransaction + sizeof(std::uint64_t));
        if (::pread(data.fd, metas[page].data(), metas[page].size(), static_cast<off_t>(page * pageSize)) !=
            static_cast<ssize_t>(metas[page].size()))
            throw CacheDamageError(fmt::format("meta page {} cannot be read", page));
    }
    const std::string& meta =
        load<std::uint64_t>(metas[0], kMetaTransaction) < load<std::uint64_t>(metas[1], kMetaTransaction) ? metas[1]
                                                                                                          : metas[0];
    const auto lastPage = load<std::uint64_t>(meta, kMetaLastPage);
    const auto transaction = load<std::uint64_t>(meta, kMetaTransaction);
    if (lastPage != data.info.me_last_pgno || transaction != data.info.me_last_txnid)
        throw CacheDamageError(fmt::format("the meta page names page {} and transaction {}, LMDB {} and {}", lastPage,
                                           transaction, data.info.me_last_pgno, data.info.me_last_txnid));
    if (lastPage < kMetaPages - 1 || lastPage >= data.size / pageSize)
        throw CacheDamageError(fmt::format("the last page in use, {}, is not in the data file", lastPage));

    PageWalk walk(data.fd, pageSize, maxKeySize, lastPage, transaction);
    walk.walk(Tree::read("the main tree", meta, kMetaTrees + kTreeRecord), false);
    walk.walk(Tree::read("the free-page tree", meta, kMetaTrees), true);
    walk.checkEveryPageOwned();
}

}  // namespace yarlo
