#include "framework/airport/CacheCapacity.h"

#include <lmdb++.h>

#include <cstddef>

namespace yarlo {

namespace {

// LMDB's database of free pages.
constexpr MDB_dbi kFreePagesDbi = 0;

// At most as many free pages as the numbers that the free page database can hold in its pages.
std::uint64_t mostFreePages(MDB_env* env, std::uint64_t pageSize) {
    MDB_txn* txn = nullptr;
    lmdb::txn_begin(env, nullptr, MDB_RDONLY, &txn);
    MDB_stat stat{};
    const int rc = ::mdb_stat(txn, kFreePagesDbi, &stat);
    ::mdb_txn_abort(txn);
    if (rc != MDB_SUCCESS)
        lmdb::error::raise("mdb_stat", rc);
    const std::uint64_t pages = stat.ms_branch_pages + stat.ms_leaf_pages + stat.ms_overflow_pages;
    return pages * pageSize / sizeof(std::size_t);   // LMDB keeps page numbers as size_t
}

}  // namespace

std::uint64_t leastPagesFor(std::uint64_t bytes, std::uint64_t pageSize) { return (bytes + pageSize - 1) / pageSize; }

bool batchCannotFit(MDB_env* env, std::uint64_t batchBytes) {
    MDB_envinfo info{};
    MDB_stat stat{};
    if (const int rc = ::mdb_env_info(env, &info); rc != MDB_SUCCESS)
        lmdb::error::raise("mdb_env_info", rc);
    if (const int rc = ::mdb_env_stat(env, &stat); rc != MDB_SUCCESS)
        lmdb::error::raise("mdb_env_stat", rc);
    const std::uint64_t pageSize = stat.ms_psize;
    const std::uint64_t mapPages = info.me_mapsize / pageSize;
    const std::uint64_t usedPages = static_cast<std::uint64_t>(info.me_last_pgno) + 1;
    const std::uint64_t unused = mapPages > usedPages ? mapPages - usedPages : 0;
    return leastPagesFor(batchBytes, pageSize) > unused + mostFreePages(env, pageSize);
}

}  // namespace yarlo
