/*
 * Helpers that detect damaged LMDB cache files. `describeDataFile` collects the environment's info
 * and statistics, its data file descriptor and that file's size on disk, and `findShortDataFile`
 * checks that size against the pages in use. `checkKeys` walks a database with a cursor, passes
 * each key to a `KeyOrder`, and compares the walk's count with the stored entry count. LMDB errors
 * whose codes signal damage become CacheDamageError, so callers can discard the cache and build it
 * again, while other failures propagate unchanged.
 */
#include "framework/airport/CacheIntegrity.h"

#include <fmt/format.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace yarlo {

bool isCacheDamageCode(int code) {
    // These four codes mean the files themselves are invalid, of another version or corrupt,
    // rather than that a call failed.
    return code == MDB_INVALID || code == MDB_VERSION_MISMATCH || code == MDB_CORRUPTED || code == MDB_PAGE_NOTFOUND;
}

DataFile describeDataFile(MDB_env* env) {
    DataFile data;
    if (const int rc = ::mdb_env_info(env, &data.info); rc != MDB_SUCCESS)
        lmdb::error::raise("mdb_env_info", rc);
    if (const int rc = ::mdb_env_stat(env, &data.stat); rc != MDB_SUCCESS)
        lmdb::error::raise("mdb_env_stat", rc);
    if (const int rc = ::mdb_env_get_fd(env, &data.fd); rc != MDB_SUCCESS)
        lmdb::error::raise("mdb_env_get_fd", rc);
    struct stat file {};
    if (::fstat(data.fd, &file) != 0)
        throw std::runtime_error(fmt::format("cannot read the size of the cache's data file: {}", std::strerror(errno)));
    data.size = static_cast<std::uint64_t>(file.st_size);
    return data;
}

std::string findShortDataFile(MDB_env* env) {
    const DataFile data = describeDataFile(env);
    // The pages in use run from 0 to `me_last_pgno`; with a last page of 9 and 4096-byte pages,
    // the file needs 40960 bytes, so a file of 36864 bytes is reported.
    const std::uint64_t needed = (static_cast<std::uint64_t>(data.info.me_last_pgno) + 1) * data.stat.ms_psize;
    if (data.size >= needed)
        return {};
    return fmt::format("the data file holds {} bytes, its pages need {}", data.size, needed);
}

void KeyOrder::next(std::string_view key) {
    // std::string_view compares bytes as unsigned, then length: LMDB's default order.
    if (any_ && key <= std::string_view(previous_))
        throw CacheDamageError(fmt::format("key {:?} is out of place after {:?}", key, previous_));
    previous_.assign(key);
    any_ = true;
}

std::uint64_t checkKeys(MDB_txn* txn, MDB_dbi dbi) {
    try {
        MDB_stat stat{};
        if (const int rc = ::mdb_stat(txn, dbi, &stat); rc != MDB_SUCCESS)
            lmdb::error::raise("mdb_stat", rc);
        auto cursor = lmdb::cursor::open(txn, dbi);
        KeyOrder order;
        std::uint64_t count = 0;
        MDB_val key{};
        while (cursor.get(&key, nullptr, MDB_NEXT)) {
            order.next({static_cast<const char*>(key.mv_data), key.mv_size});
            ++count;
        }
        // A walk that meets fewer or more keys than the statistics record means the tree and its
        // record disagree.
        if (count != stat.ms_entries)
            throw CacheDamageError(fmt::format("the database says it holds {} keys, a walk meets {}", stat.ms_entries, count));
        return count;
    } catch (const lmdb::error& e) {
        // Only damage codes are converted; any other LMDB error is rethrown as it is.
        if (!isCacheDamageCode(e.code()))
            throw;
        throw CacheDamageError(e.what());
    }
}

}  // namespace yarlo
