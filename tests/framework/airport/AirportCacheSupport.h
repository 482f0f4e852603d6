/*
 * Opens an LMDB cache folder from the test itself: it reads every entry of the unnamed main
 * database into a sorted map, or puts and deletes entries in one write transaction. It also builds
 * the raw bytes of a revision number for use as a value. Each call creates and opens its own
 * environment.
 */
#pragma once
// Reading an airport cache folder directly, and writing into one, for tests (while no database has it open).
#include <lmdb++.h>

#include <filesystem>
#include <map>
#include <string>

namespace quorin::test {

inline std::map<std::string, std::string> dumpCache(const std::filesystem::path& folder) {
    auto env = lmdb::env::create();
    env.set_max_dbs(3);
    env.open(folder.c_str(), MDB_RDONLY, 0664);
    auto txn = lmdb::txn::begin(env, nullptr, MDB_RDONLY);
    auto dbi = lmdb::dbi::open(txn, nullptr);
    auto cursor = lmdb::cursor::open(txn, dbi);
    std::map<std::string, std::string> entries;
    std::string key, value;
    while (cursor.get(key, value, MDB_NEXT))
        entries.emplace(key, value);
    return entries;
}

// Puts come before removals in the same transaction, so a key named in both ends up deleted; a
// nonzero mapSize is set before opening, and zero leaves LMDB's own size.
inline void editCache(const std::filesystem::path& folder, const std::map<std::string, std::string>& put,
                      const std::vector<std::string>& remove = {}, std::size_t mapSize = 0) {
    auto env = lmdb::env::create();
    env.set_max_dbs(3);
    if (mapSize)
        env.set_mapsize(mapSize);
    env.open(folder.c_str(), 0, 0664);
    auto txn = lmdb::txn::begin(env);
    auto dbi = lmdb::dbi::open(txn, nullptr);
    for (const auto& [key, value] : put) {
        lmdb::val k(key), v(value);
        dbi.put(txn, k, v);
    }
    for (const auto& key : remove) {
        lmdb::val k(key);
        dbi.del(txn, k);
    }
    txn.commit();
}

// The value is the integer's four bytes in host byte order.
inline std::string revisionValue(std::uint32_t revision) {
    return std::string(reinterpret_cast<const char*>(&revision), sizeof(revision));
}

}  // namespace quorin::test
