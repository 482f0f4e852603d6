/*
 * Counts the airport records in the plug-in's LMDB airport cache. It opens the environment
 * read-only, walks every key of its unnamed database with a cursor and sorts each key by its
 * prefix. Each LMDB handle is held by a unique_ptr with its own deleter, so any early return
 * releases whatever was opened so far.
 */
#include "AirportCacheCount.h"

#include <lmdb.h>

#include <memory>
#include <string_view>

namespace simhost {
namespace {

struct EnvDeleter {
    void operator()(MDB_env* env) const { mdb_env_close(env); }
};
struct TxnDeleter {
    void operator()(MDB_txn* txn) const { mdb_txn_abort(txn); }
};
struct CursorDeleter {
    void operator()(MDB_cursor* cursor) const { mdb_cursor_close(cursor); }
};

// Keys of the cache, as the plug-in's airport database writes them.
constexpr std::string_view kDefaultAirportPrefix = "def_airport:";
constexpr std::string_view kCustomAirportPrefix = "custom_airport:";

}  // namespace

// When there is no data.mdb in the folder, or checking for it fails, the result is nullopt and
// LMDB is never touched; any failing LMDB call below also gives nullopt.
std::optional<AirportCacheCount> countCachedAirports(const std::filesystem::path& cacheFolder) {
    std::error_code ec;
    if (!std::filesystem::exists(cacheFolder / "data.mdb", ec))
        return std::nullopt;
    MDB_env* rawEnv = nullptr;
    if (mdb_env_create(&rawEnv) != 0)
        return std::nullopt;
    std::unique_ptr<MDB_env, EnvDeleter> env(rawEnv);
    // MDB_NOLOCK turns off LMDB's own locking; together with the read-only flags, the count never
    // changes the cache.
    if (mdb_env_open(env.get(), cacheFolder.c_str(), MDB_RDONLY | MDB_NOLOCK, 0644) != 0)
        return std::nullopt;
    MDB_txn* rawTxn = nullptr;
    if (mdb_txn_begin(env.get(), nullptr, MDB_RDONLY, &rawTxn) != 0)
        return std::nullopt;
    std::unique_ptr<MDB_txn, TxnDeleter> txn(rawTxn);
    MDB_dbi dbi = 0;
    if (mdb_dbi_open(txn.get(), nullptr, 0, &dbi) != 0)
        return std::nullopt;
    MDB_cursor* rawCursor = nullptr;
    if (mdb_cursor_open(txn.get(), dbi, &rawCursor) != 0)
        return std::nullopt;
    std::unique_ptr<MDB_cursor, CursorDeleter> cursor(rawCursor);

    // The unique_ptrs are destroyed in reverse order: cursor, then transaction, then environment.
    // That is the order in which LMDB needs them closed.
    AirportCacheCount count;
    MDB_val key{}, value{};
    for (int rc = mdb_cursor_get(cursor.get(), &key, &value, MDB_FIRST); rc == 0;
         rc = mdb_cursor_get(cursor.get(), &key, &value, MDB_NEXT)) {
        const std::string_view name(static_cast<const char*>(key.mv_data), key.mv_size);
        // Keys with neither prefix are skipped and counted nowhere.
        if (name.starts_with(kDefaultAirportPrefix))
            ++count.defaultAirports;
        else if (name.starts_with(kCustomAirportPrefix))
            ++count.customAirports;
    }
    return count;
}

}  // namespace simhost
