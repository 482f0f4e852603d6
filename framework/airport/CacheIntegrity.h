#pragma once
// Signs that the airport cache's files were damaged on disk. The cache has no checksums; what is checked
// is what LMDB itself keeps apart: the pages the environment says it uses against the data file's size,
// the order of the keys, and the key count of the database against the keys that a walk meets.
#include <lmdb++.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace yarlo {

// The cache cannot be trusted: it is discarded and made again from the apt.dat files.
class CacheDamageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// LMDB results that mean damaged or foreign files rather than a failing call.
bool isCacheDamageCode(int code);

// What the environment says of its pages, with its data file and that file's size.
struct DataFile {
    MDB_envinfo info{};
    MDB_stat stat{};
    mdb_filehandle_t fd = -1;
    std::uint64_t size = 0;
};
DataFile describeDataFile(MDB_env* env);

// Why the environment's data file is too short for the pages it says it holds; empty when it is not.
// LMDB maps the file and would read past its end (SIGBUS) on the first page beyond it.
std::string findShortDataFile(MDB_env* env);

// Keys met by a cursor stepping forward must ascend strictly, as LMDB sorts them (bytes, then length).
class KeyOrder {
public:
    // Throws CacheDamageError when `key` does not come after the key before it.
    void next(std::string_view key);

private:
    std::string previous_;
    bool any_ = false;
};

// Walks every key of the database: they ascend, and there are as many as the database says it holds.
// Throws CacheDamageError otherwise, and for the LMDB results of `isCacheDamageCode`.
std::uint64_t checkKeys(MDB_txn* txn, MDB_dbi dbi);

}  // namespace yarlo
