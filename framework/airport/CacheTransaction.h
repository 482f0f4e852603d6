#pragma once
// LMDB transactions of the airport cache. A commit that fails has already freed its transaction in
// LMDB, so the handle is given up before committing and never aborted a second time.
#include <lmdb++.h>

#include <shared_mutex>

namespace yarlo {

class CacheTransaction : public lmdb::txn {
public:
    static CacheTransaction beginWrite(MDB_env* env) { return CacheTransaction(begin(env, 0)); }
    static CacheTransaction beginRead(MDB_env* env) { return CacheTransaction(begin(env, MDB_RDONLY)); }

    CacheTransaction(CacheTransaction&& other) noexcept = default;

    void commit() {
        MDB_txn* handle = _handle;
        _handle = nullptr;
        if (const int rc = ::mdb_txn_commit(handle); rc != MDB_SUCCESS)
            lmdb::error::raise("mdb_txn_commit", rc);
    }

private:
    explicit CacheTransaction(MDB_txn* handle) : lmdb::txn(handle) {}

    static MDB_txn* begin(MDB_env* env, unsigned int flags) {
        MDB_txn* handle = nullptr;
        lmdb::txn_begin(env, nullptr, flags, &handle);
        return handle;
    }
};

// A read-only transaction together with a shared hold on the lock that map growth (and the replacement
// of a damaged environment) takes exclusively: LMDB may change the map size only while the process has
// no transaction open.
class CacheReadTransaction {
public:
    // The environment is read only once the lock is held: the loader may replace a damaged one.
    CacheReadTransaction(const lmdb::env& env, std::shared_mutex& mapLock)
        : lock_(mapLock), txn_(CacheTransaction::beginRead(env.handle())) {}

    CacheTransaction& txn() { return txn_; }
    operator MDB_txn*() const { return txn_; }

private:
    std::shared_lock<std::shared_mutex> lock_;   // released after the transaction has ended
    CacheTransaction txn_;
};

}  // namespace yarlo
