// The airport cache's page walk over data files that LMDB itself wrote: whatever its transactions leave
// is sound, also where LMDB keeps a run of overflow pages longer than its value needs; damage to a run
// is found.
#include "framework/airport/CacheIntegrity.h"
#include "framework/airport/CachePages.h"
#include "tests/framework/airport/LmdbDataFile.h"
#include "tests/support/TempDir.h"

#include <lmdb++.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr MDB_dbi kFreePages = 0;

// An LMDB environment over a folder, opened for one step and closed at its end, as each start opens
// the cache anew.
class Environment {
public:
    explicit Environment(const fs::path& folder) {
        env_.set_mapsize(32 << 20);
        env_.open(folder.c_str(), MDB_NOSYNC, 0664);   // the walk reads the file, not the disk
    }

    // One write transaction on the unnamed database, committed.
    void write(const std::function<void(lmdb::txn&, lmdb::dbi&)>& change) {
        auto txn = lmdb::txn::begin(env_);
        auto dbi = lmdb::dbi::open(txn, nullptr);
        change(txn, dbi);
        txn.commit();
    }

    // What the walk finds wrong with the data file, with keys up to the environment's longest or up to
    // `maxKeySize` bytes; empty when it finds it sound.
    std::string damage() { return damage(maxKeySize()); }
    std::string damage(std::size_t maxKeySize) {
        try {
            yarlo::checkPages(env_, maxKeySize);
        } catch (const yarlo::CacheDamageError& e) {
            return e.what();
        }
        return {};
    }

    // The statistics of the unnamed database, or of LMDB's own database of free pages.
    MDB_stat stat(bool freePages = false) {
        auto txn = lmdb::txn::begin(env_, nullptr, MDB_RDONLY);
        const MDB_dbi dbi = freePages ? kFreePages : lmdb::dbi::open(txn, nullptr).handle();
        MDB_stat stat{};
        lmdb::dbi_stat(txn, dbi, &stat);
        return stat;
    }

    std::size_t maxKeySize() const { return static_cast<std::size_t>(::mdb_env_get_maxkeysize(env_)); }

private:
    lmdb::env env_ = lmdb::env::create();
};

void put(lmdb::txn& txn, lmdb::dbi& dbi, const std::string& key, std::size_t size) {
    const std::string value(size, static_cast<char>('a' + size % 26));
    lmdb::val k(key), v(value);
    dbi.put(txn, k, v);
}

// Random transactions over two hundred keys. Each puts big and small values, writes smaller values over
// big ones put earlier in the same transaction (a still big one, then at times a small one that LMDB
// would keep in its leaf if it were new) and deletes some; every third deletes most big values at once,
// so that the list of the pages it frees is itself a big value. The data file is reopened and walked
// after each commit.
class SoundFiles : public ::testing::TestWithParam<unsigned> {
protected:
    static constexpr std::size_t kKeys = 200;
    static constexpr std::size_t kPageSize = 4096;
    static constexpr std::size_t kLeastBig = 2100;   // a value LMDB puts in overflow pages when new
    static constexpr std::size_t kMostSmall = 200;

    std::size_t randomSize(std::size_t from, std::size_t to) {
        return std::uniform_int_distribution<std::size_t>(from, to)(random_);
    }
    std::string randomKey() { return "key" + std::to_string(randomSize(0, kKeys - 1)); }

    void transaction(lmdb::txn& txn, lmdb::dbi& dbi, bool largeFree) {
        if (largeFree) {
            for (auto it = sizes_.begin(); it != sizes_.end();) {
                if (it->second < kLeastBig || randomSize(0, 7) == 0) {
                    ++it;
                    continue;
                }
                lmdb::val k(it->first);
                dbi.del(txn, k);
                it = sizes_.erase(it);
            }
            return;
        }
        for (int op = 0; op < 40; ++op) {
            const std::string key = randomKey();
            switch (randomSize(0, 4)) {
            case 0:
            case 1: {
                // Big, then smaller still big over it, then at times small.
                const std::size_t big = randomSize(3 * kPageSize, 16 * kPageSize);
                put(txn, dbi, key, sizes_[key] = big);
                put(txn, dbi, key, sizes_[key] = randomSize(kLeastBig, big - 2 * kPageSize));
                if (randomSize(0, 1))
                    put(txn, dbi, key, sizes_[key] = randomSize(1, kMostSmall));
                break;
            }
            case 2:
                put(txn, dbi, key, sizes_[key] = randomSize(kLeastBig, 16 * kPageSize));
                break;
            case 3:
                put(txn, dbi, key, sizes_[key] = randomSize(1, kMostSmall));
                break;
            default:
                if (sizes_.erase(key)) {
                    lmdb::val k(key);
                    dbi.del(txn, k);
                }
            }
        }
    }

    // The overflow pages that the values held now need at the least.
    std::uint64_t leastOverflowPages() const {
        std::uint64_t pages = 0;
        for (const auto& [key, size] : sizes_)
            if (size >= kLeastBig)
                pages += (16 + size + kPageSize - 1) / kPageSize;
        return pages;
    }

    std::mt19937 random_{GetParam()};
    std::map<std::string, std::size_t> sizes_;
};

TEST_P(SoundFiles, AreNeverCalledDamaged) {
    quorin::test::TempDir folder("quorin-cache-pages");
    bool longerRuns = false;
    bool bigFreeLists = false;
    for (int step = 0; step < 15; ++step) {
        SCOPED_TRACE(::testing::Message() << "after transaction " << step);
        Environment(folder.path()).write([&](lmdb::txn& txn, lmdb::dbi& dbi) { transaction(txn, dbi, step % 3 == 2); });
        Environment reopened(folder.path());
        ASSERT_EQ(reopened.stat().ms_entries, sizes_.size());
        EXPECT_EQ(reopened.damage(), "");
        longerRuns = longerRuns || reopened.stat().ms_overflow_pages > leastOverflowPages();
        bigFreeLists = bigFreeLists || reopened.stat(true).ms_overflow_pages > 0;
    }
    // What the walk was to meet.
    EXPECT_TRUE(longerRuns);
    EXPECT_TRUE(bigFreeLists);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SoundFiles, ::testing::Values(1u, 2u, 3u, 4u));

using quorin::test::LmdbDataFile;

// The header of a run's first page: its number (8 bytes), 2 bytes unused, its flags (2 bytes), the
// number of pages in the run (4 bytes).
std::size_t runAt(const LmdbDataFile& file, std::uint64_t first) { return file.page(first); }
std::size_t runLengthAt(const LmdbDataFile& file, std::uint64_t first) { return file.page(first) + 12; }
std::size_t runFlagsAt(const LmdbDataFile& file, std::uint64_t first) { return file.page(first) + 10; }

// A sound file with values in runs of three pages, and a list of the pages that a transaction freed long
// enough to lie in a run of its own; each case damages a copy of it.
class DamagedRuns : public ::testing::Test {
protected:
    static constexpr std::size_t kValueSize = 3 * 4096 - 100;
    static constexpr int kValues = 100;

    void SetUp() override {
        {
            Environment env(folder_.path());
            env.write([](lmdb::txn& txn, lmdb::dbi& dbi) {
                for (int i = 0; i < kValues; ++i)
                    put(txn, dbi, "value" + std::to_string(1000 + i), kValueSize);
            });
            env.write([](lmdb::txn& txn, lmdb::dbi& dbi) {
                for (int i = 10; i < kValues; ++i) {
                    const std::string name = "value" + std::to_string(1000 + i);
                    lmdb::val key(name);
                    dbi.del(txn, key);
                }
            });
        }
        clean_ = LmdbDataFile::read(dataFile());
        ASSERT_EQ(Environment(folder_.path()).damage(), "");
        ASSERT_FALSE(clean_.freeListOverflowPages().empty());
        // The lowest run has pages in use after it.
        const std::vector<std::uint64_t> runs = clean_.overflowPages();
        ASSERT_EQ(runs.size(), 10u);
        firstRun_ = *std::min_element(runs.begin(), runs.end());
        ASSERT_EQ(clean_.get<std::uint32_t>(runLengthAt(clean_, firstRun_)), 3u);
        ASSERT_LT(firstRun_ + 3, clean_.lastPage());
    }

    fs::path dataFile() const { return folder_.path() / "data.mdb"; }

    quorin::test::TempDir folder_{"quorin-cache-pages"};
    LmdbDataFile clean_;
    std::uint64_t firstRun_ = 0;
};

TEST_F(DamagedRuns, AreFound) {
    using Damage = std::function<void(LmdbDataFile&, std::uint64_t)>;
    const auto length = [](std::uint32_t pages) {
        return [pages](LmdbDataFile& f, std::uint64_t run) { f.set(runLengthAt(f, run), pages); };
    };
    const auto number = [](LmdbDataFile& f, std::uint64_t run) { f.set(runAt(f, run), run ^ 1); };
    const auto flags = [](std::uint16_t to) {
        return [to](LmdbDataFile& f, std::uint64_t run) { f.set(runFlagsAt(f, run), to); };
    };
    const struct {
        const char* what;
        bool freeList;   // the damaged run holds a list of free pages; otherwise a value
        Damage damage;
        const char* reason;
    } cases[] = {
        {"a run shorter than its value needs", false, length(2), "is too short for"},
        {"a run of no pages", false, length(0), "is too short for"},
        {"a run over the page after it", false, length(4), "is already one of"},
        {"a run that says it is another page", false, number, "no first page of a run"},
        {"a run flagged as a leaf", false, flags(0x02), "no first page of a run"},
        {"a run flagged as copied already", false, flags(0x04 | 0x10), "no first page of a run"},
        {"a tree that counts one overflow page more", false,
         [](LmdbDataFile& f, std::uint64_t) {
             f.set(f.mainOverflowCountAt(), f.get<std::uint64_t>(f.mainOverflowCountAt()) + 1);
         },
         "its record says"},
        {"a list's run shorter than the list needs", true, length(0), "is too short for"},
        {"a list's run that says it is another page", true, number, "no first page of a run"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LmdbDataFile file = clean_;
        c.damage(file, c.freeList ? file.freeListOverflowPages().front() : firstRun_);
        file.write(dataFile());
        EXPECT_THAT(Environment(folder_.path()).damage(), ::testing::HasSubstr(c.reason));
    }
}

// Keys as long as the environment takes, in leaf pages and, first keys of leaves, in a branch page: the
// walk holds keys to the environment's longest.
TEST(CachePagesKeys, AsLongAsTheEnvironmentTakes) {
    quorin::test::TempDir folder("quorin-cache-pages");
    const std::size_t longest = Environment(folder.path()).maxKeySize();
    Environment(folder.path()).write([&](lmdb::txn& txn, lmdb::dbi& dbi) {
        for (char letter = 'a'; letter <= 'z'; ++letter)
            put(txn, dbi, std::string(longest, letter), 100);
        // One byte more is refused by LMDB itself.
        try {
            put(txn, dbi, std::string(longest + 1, 'z'), 100);
            ADD_FAILURE() << "a key of " << longest + 1 << " bytes was taken";
        } catch (const lmdb::error& e) {
            EXPECT_EQ(e.code(), MDB_BAD_VALSIZE);
        }
    });
    Environment reopened(folder.path());
    ASSERT_EQ(reopened.stat().ms_depth, 2u);
    EXPECT_EQ(reopened.damage(), "");
    EXPECT_THAT(reopened.damage(longest - 1),
                ::testing::HasSubstr("with a key of " + std::to_string(longest) + " bytes"));
}

}  // namespace
