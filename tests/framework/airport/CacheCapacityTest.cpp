// The test that a batch cannot fit into an LMDB map: whenever it says so, a transaction that puts the
// batch does end with a full map, in a new environment and in one with free pages; and it says so for
// batches plainly larger than a new map.
#include "framework/airport/CacheCapacity.h"
#include "tests/support/TempDir.h"

#include <lmdb++.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr std::size_t kMapSize = 1 << 20;

struct Env {
    explicit Env(const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder);
        env.set_mapsize(kMapSize);
        env.open(folder.c_str(), MDB_NOSYNC, 0664);   // what the test looks at does not depend on the disk
    }
    // Puts the values under keys "<prefix><i>" in one transaction; MDB_SUCCESS or the failure.
    int put(const std::string& prefix, const std::vector<std::string>& values) {
        MDB_txn* txn = nullptr;
        if (const int rc = ::mdb_txn_begin(env, nullptr, 0, &txn); rc != MDB_SUCCESS)
            return rc;
        MDB_dbi dbi = 0;
        ::mdb_dbi_open(txn, nullptr, 0, &dbi);
        for (std::size_t i = 0; i < values.size(); ++i) {
            const std::string key = prefix + std::to_string(i);
            MDB_val k{key.size(), const_cast<char*>(key.data())};
            MDB_val v{values[i].size(), const_cast<char*>(values[i].data())};
            if (const int rc = ::mdb_put(txn, dbi, &k, &v, 0); rc != MDB_SUCCESS) {
                ::mdb_txn_abort(txn);
                return rc;
            }
        }
        return ::mdb_txn_commit(txn);
    }
    void drop(const std::string& prefix, std::size_t count) {
        auto txn = lmdb::txn::begin(env);
        auto dbi = lmdb::dbi::open(txn, nullptr);
        for (std::size_t i = 0; i < count; ++i) {
            const std::string key = prefix + std::to_string(i);
            lmdb::val k(key);
            dbi.del(txn, k);
        }
        txn.commit();
    }
    lmdb::env env = lmdb::env::create();
};

std::uint64_t bytesOf(const std::string& prefix, const std::vector<std::string>& values) {
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < values.size(); ++i)
        bytes += prefix.size() + std::to_string(i).size() + values[i].size();
    return bytes;
}

}  // namespace

TEST(CacheCapacityTest, ABatchSaidNotToFitEndsWithAFullMap) {
    quorin::test::TempDir dir("quorin-cache-capacity");
    int folder = 0;
    int saidFull = 0;
    // Small values in leaf pages, values of about one and of several overflow pages; a new environment
    // and one with free pages left by deleted entries.
    for (const std::size_t valueSize : {100, 3000, 5000, 40000}) {
        for (const bool withFreePages : {false, true}) {
            for (std::uint64_t total = kMapSize / 2; total <= 2 * kMapSize; total += kMapSize / 16) {
                SCOPED_TRACE(::testing::Message() << valueSize << " byte values, " << total << " bytes"
                                                  << (withFreePages ? ", free pages" : ""));
                Env env(dir.path() / std::to_string(folder++));
                if (withFreePages) {
                    ASSERT_EQ(env.put("old:", std::vector<std::string>(12, std::string(20000, 'o'))), MDB_SUCCESS);
                    env.drop("old:", 12);
                }
                const std::vector<std::string> batch(total / valueSize, std::string(valueSize, 'v'));
                const bool cannotFit = yarlo::batchCannotFit(env.env, bytesOf("new:", batch));
                const int result = env.put("new:", batch);
                if (cannotFit) {
                    ++saidFull;
                    EXPECT_EQ(result, MDB_MAP_FULL);
                }
                // Free pages are counted by the room their list takes, which says little in so small a map.
                if (!withFreePages && total >= kMapSize + kMapSize / 4) {
                    EXPECT_TRUE(cannotFit);
                }
            }
        }
    }
    EXPECT_GT(saidFull, 0);
}

TEST(CacheCapacityTest, LeastPages) {
    EXPECT_EQ(yarlo::leastPagesFor(0, 4096), 0u);
    EXPECT_EQ(yarlo::leastPagesFor(1, 4096), 1u);
    EXPECT_EQ(yarlo::leastPagesFor(4096, 4096), 1u);
    EXPECT_EQ(yarlo::leastPagesFor(4097, 4096), 2u);
}
