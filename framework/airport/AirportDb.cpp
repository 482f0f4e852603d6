// The airport cache store: the LMDB environment, its key space and markers, and batch writes.
#include "framework/airport/AirportDb.h"

#include "framework/airport/AirportRecord.h"
#include "framework/airport/AptNumbers.h"
#include "framework/airport/CacheCapacity.h"
#include "framework/airport/CacheIntegrity.h"
#include "framework/airport/CachePages.h"
#include "framework/airport/CacheTransaction.h"
#include "framework/airport/CacheWriteMark.h"
#include "framework/airport/ParallelSlices.h"
#include "framework/core/logger/LogService.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace yarlo {

using logger::LogService;

namespace {

constexpr const char* kTag = "airportdb";

std::string_view view(const lmdb::val& value) { return {value.data(), value.size()}; }

bool has(MDB_txn* txn, MDB_dbi dbi, const char* key) {
    const lmdb::val k(key);
    lmdb::val v;
    return lmdb::dbi_get(txn, dbi, k, v);
}

void put(MDB_txn* txn, MDB_dbi dbi, std::string_view key, std::string_view value, unsigned int flags) {
    const lmdb::val k(key.data(), key.size());
    lmdb::val v(value.data(), value.size());
    lmdb::dbi_put(txn, dbi, k, v, flags);   // an existing key (with a no-overwrite flag) is no failure
}

void logDamage(const std::string& reason) {
    LogService::getInstance().log(LogService::error, kTag,
                                  "airport cache is damaged ({}), discarding it and rebuilding it from the apt.dat files",
                                  reason);
}

}  // namespace

AirportDb::AirportDb(std::string dbPath, const std::shared_ptr<XpEnvironment>& environment,
                     std::function<void(lmdb::dbi&, lmdb::txn&)> onDbCleared,
                     std::function<bool(lmdb::dbi&, lmdb::txn&)> needsRebuild,
                     std::function<bool(const std::string&)> sceneryFilter, std::string globalAirportsDir)
    : dbPath(std::move(dbPath)),
      environment(environment),
      globalAirportsDir(std::move(globalAirportsDir)),
      onDbCleared(std::move(onDbCleared)),
      needsRebuild(std::move(needsRebuild)),
      sceneryFilter(std::move(sceneryFilter)),
      env(lmdb::env::create()) {}

AirportDb::~AirportDb() {
    stopRequested = true;
    onSceneryLoaded();
    try {
        reset();
    } catch (const std::exception& e) {
        LogService::getInstance().log(LogService::error, kTag, "Unable to release the airports: {}", e.what());
    }
    try {
        if (loaderThread.joinable())
            loaderThread.join();
    } catch (const std::exception& e) {
        LogService::getInstance().log(LogService::error, kTag, "Unable to join the loader thread: {}", e.what());
    }
    // What the loader published before it ended.
    try {
        reset();
    } catch (const std::exception& e) {
        LogService::getInstance().log(LogService::error, kTag, "Unable to release the airports: {}", e.what());
    }
}

void AirportDb::init() {
    initDb();
    reload(false);
}

// Files in the folder that LMDB cannot open, whatever it says (damaged, cut short, a map size that cannot
// be mapped, written by something else), are only a cache: they are removed and a new environment made in
// their place. A data file shorter than its pages is found before anything reads a page: LMDB would read
// past the end of its map. A free-page tree that a write would trip over is found before any write.
void AirportDb::openEnvironment() {
    std::string problem;
    try {
        openFiles();
        problem = findShortDataFile(env);
    } catch (const lmdb::error& e) {
        if (!hasEnvironmentFiles())
            throw;   // nothing to replace: the folder itself is at fault
        problem = e.what();
    }
    if (!problem.empty()) {
        LogService::getInstance().log(LogService::warn, kTag, "db files are unusable ({}), creating them anew", problem);
        removeEnvironment();
        openFiles();
    } else {
        try {
            checkPages(env, static_cast<std::size_t>(::mdb_env_get_maxkeysize(env)));
        } catch (const CacheDamageError& e) {
            logDamage(e.what());
            removeEnvironment();
            openFiles();
        }
    }

    MDB_envinfo info{};
    lmdb::env_info(env, &info);
    mapSize = info.me_mapsize;
    if (mapSize < kMapSizeStep) {
        mapSize = kMapSizeStep;
        env.set_mapsize(mapSize);
        LogService::getInstance().log(LogService::info, kTag, "db size initialized to {}", mapSize);
    }
    {
        auto txn = CacheTransaction::beginWrite(env);
        dbi = lmdb::dbi::open(txn, nullptr, 0);
    }   // aborted; the unnamed database's handle stays valid
}

void AirportDb::openFiles() {
    env.set_max_dbs(3);
    env.open(dbPath.c_str(), 0, 0664);
}

bool AirportDb::hasEnvironmentFiles() const {
    std::error_code ignored;
    return fs::exists(fs::path(dbPath) / "data.mdb", ignored) || fs::exists(fs::path(dbPath) / "lock.mdb", ignored);
}

void AirportDb::removeEnvironment() {
    env.close();
    for (const char* file : {"data.mdb", "lock.mdb"})
        fs::remove(fs::path(dbPath) / file);
    env = lmdb::env::create();
}

void AirportDb::initDb() {
    LogService::getInstance().log(LogService::info, kTag, "db initializing...");
    if (CacheWriteMark::isLeftIn(dbPath)) {
        logDamage("the last run ended while writing it");
        removeEnvironment();
        CacheWriteMark::removeFrom(dbPath);
    }
    openEnvironment();
    bool rebuild = true;
    try {
        rebuild = doesDbNeedRebuilding();
    } catch (const lmdb::error& e) {
        // Pages that LMDB finds damaged while it looks for the markers.
        if (!isCacheDamageCode(e.code()))
            throw;
        LogService::getInstance().log(LogService::warn, kTag, "db files are unusable ({}), creating them anew", e.what());
        removeEnvironment();
        openEnvironment();
    }
    if (!rebuild)
        return;
    try {
        clearDb();
    } catch (const lmdb::error& e) {
        if (!isCacheDamageCode(e.code()))
            throw;
        logDamage(e.what());
        removeEnvironment();
        openEnvironment();
        clearDb();
    }
}

void AirportDb::clearDb() {
    LogService::getInstance().log(LogService::info, kTag, "db needs rebuilding, all data will be cleared");
    const CacheWriteMark writing(dbPath);
    auto txn = CacheTransaction::beginWrite(env);
    dbi.drop(txn, false);
    put(txn, dbi, kDbMarker, "", 0);
    const std::uint32_t revision = kAirportDbRevision;
    put(txn, dbi, kAirportDbRevKey, std::string_view(reinterpret_cast<const char*>(&revision), sizeof(revision)), 0);
    for (const char* marker :
         {kCustomAptFileMarkerPrefix, kCustomAirportMarkerPrefix, kDefAptFileMarkerPrefix, kDefAirportMarkerPrefix})
        put(txn, dbi, marker, "", 0);
    if (onDbCleared)
        onDbCleared(dbi, txn);
    txn.commit();
}

void AirportDb::checkCache() {
    CacheReadTransaction read(env, mapGrowthMutex);
    checkKeys(read, dbi);
}

// Loader thread. The main thread may be reading the old environment (`getAirport`): the replacement waits
// for that transaction to end and holds new ones off until the new environment is open.
void AirportDb::discardDamagedCache(const std::string& reason) {
    logDamage(reason);
    {
        std::unique_lock replacing(mapGrowthMutex);
        removeEnvironment();
        openEnvironment();
    }
    clearDb();
    defaultAptFile = AptFile{};
    customAptFiles.clear();
    reset();
}

bool AirportDb::doesDbNeedRebuilding() {
    CacheReadTransaction read(env, mapGrowthMutex);
    if (!has(read, dbi, kDbMarker))
        return true;
    const lmdb::val revisionKey(kAirportDbRevKey);
    lmdb::val revisionValue;
    if (!lmdb::dbi_get(read, dbi, revisionKey, revisionValue))
        return true;
    // A revision of another size is from another program or damaged; either way the cache is not ours.
    if (revisionValue.size() != sizeof(std::uint32_t))
        return true;
    std::uint32_t revision = 0;
    std::memcpy(&revision, revisionValue.data(), sizeof(revision));
    if (revision != kAirportDbRevision)
        return true;
    for (const char* marker :
         {kCustomAptFileMarkerPrefix, kCustomAirportMarkerPrefix, kDefAptFileMarkerPrefix, kDefAirportMarkerPrefix})
        if (!has(read, dbi, marker))
            return true;
    return needsRebuild ? needsRebuild(dbi, read.txn()) : false;
}

bool AirportDb::runWriteBatch(const std::function<bool(lmdb::txn&)>& body, std::uint64_t batchBytes) {
    auto& log = LogService::getInstance();
    for (int attempt = 1; attempt <= kMaxPutAttempts; ++attempt) {
        try {
            // An attempt that must end with a full map ends so at once; the map grows as after it.
            if (batchBytes > 0 && batchCannotFit(env, batchBytes))
                throw lmdb::map_full_error("mdb_put", MDB_MAP_FULL);
            const CacheWriteMark writing(dbPath);
            auto txn = CacheTransaction::beginWrite(env);
            if (!body(txn))
                return false;
            txn.commit();
            return true;
        } catch (const lmdb::map_full_error&) {
            // The transaction is gone; the map can grow now.
        } catch (const lmdb::error& e) {
            // Pages that the write found damaged: the whole cache goes, as when a read finds them.
            if (isCacheDamageCode(e.code()))
                throw CacheDamageError(e.what());
            log.log(LogService::error, kTag, "Unable to write to the airport cache: {}", e.what());
            return false;
        }
        try {
            std::unique_lock growth(mapGrowthMutex);
            lmdb::env_set_mapsize(env, mapSize + kMapSizeStep);
            mapSize += kMapSizeStep;
        } catch (const lmdb::error& e) {
            log.log(LogService::error, kTag, "Unable to grow the airport cache: {}", e.what());
            return false;
        }
        log.log(LogService::debug, kTag, "resized map size to {}", mapSize);
    }
    log.log(LogService::debug, kTag, "put operation failed");
    log.log(LogService::error, kTag, "Unable to write to the airport cache: still full after {} attempts", kMaxPutAttempts);
    return false;
}

bool AirportDb::putDbEntry(const std::vector<std::pair<std::string, std::string>>& entries, unsigned int flags) {
    return runWriteBatch([&](lmdb::txn& txn) {
        for (const auto& [key, value] : entries)
            put(txn, dbi, key, value, flags);
        return true;
    });
}

bool AirportDb::putDbEntry(const std::string& key, const std::string& value, unsigned int flags) {
    return putDbEntry(std::vector<std::pair<std::string, std::string>>{{key, value}}, flags);
}

// Each record is made just before it is put, so that the batch never sits in memory as a whole; a retry
// after map growth makes the records again. Their sizes are counted first, on several threads: a batch
// larger than the map can hold grows it without an attempt that could only fail. A stop request abandons
// the batch: the file is parsed again at the next start.
bool AirportDb::putAirportRecords(const AirportMap& airports, bool isDefault) {
    // In key order LMDB fills its pages front to back instead of splitting them all over the tree.
    std::vector<const AirportMap::value_type*> ordered;
    ordered.reserve(airports.size());
    for (const auto& entry : airports)
        ordered.push_back(&entry);
    std::sort(ordered.begin(), ordered.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    const std::string prefix = isDefault ? kDefAirportMarkerPrefix : kCustomAirportMarkerPrefix;

    std::vector<std::uint64_t> sliceBytes((ordered.size() + kRecordSlice - 1) / kRecordSlice);
    std::vector<std::exception_ptr> failures(sliceBytes.size());
    forEachSlice(sliceBytes.size(), 1, [&](std::size_t begin, std::size_t end) {
        for (std::size_t slice = begin; slice < end && !stopRequested; ++slice) {
            try {
                const std::size_t last = std::min(ordered.size(), (slice + 1) * kRecordSlice);
                for (std::size_t i = slice * kRecordSlice; i < last; ++i)
                    sliceBytes[slice] += prefix.size() + ordered[i]->first.size() + airportRecordSize(*ordered[i]->second);
            } catch (...) {
                failures[slice] = std::current_exception();
            }
        }
    });
    for (const auto& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
    if (stopRequested)
        return false;
    std::uint64_t batchBytes = 0;
    for (const std::uint64_t bytes : sliceBytes)
        batchBytes += bytes;

    return runWriteBatch(
        [&](lmdb::txn& txn) {
            std::string key = prefix;
            std::string record;
            for (const auto* entry : ordered) {
                if (stopRequested)
                    return false;
                key.resize(prefix.size());
                key += entry->first;   // the key of getDefaultAirportKey or getCustomAirportKey
                writeAirportRecord(*entry->second, record);
                put(txn, dbi, key, record, 0);
            }
            return true;
        },
        batchBytes);
}

void AirportDb::clearEntries(const std::vector<std::string>& prefixes) {
    const bool cleared = runWriteBatch([&](lmdb::txn& txn) {
        auto cursor = lmdb::cursor::open(txn, dbi);
        for (const std::string& prefix : prefixes) {
            lmdb::val key(prefix);
            bool found = cursor.get(key, nullptr, MDB_SET_RANGE);
            while (found && view(key).starts_with(prefix)) {
                if (key.size() > prefix.size())
                    if (const int rc = ::mdb_cursor_del(cursor, 0); rc != MDB_SUCCESS)
                        lmdb::error::raise("mdb_cursor_del", rc);
                found = cursor.get(key, nullptr, MDB_NEXT);
            }
        }
        return true;
    });
    if (!cleared)
        throw std::runtime_error("unable to clear cache entries");
}

// The default entry replaces the entries of every other default path: when the simulator folder moves,
// the old path's entry would otherwise be the one that later starts read.
bool AirportDb::writeAptTimestamp(const std::string& aptPath, std::uint64_t lastWriteTime, bool isDefault) {
    const std::string prefix = isDefault ? kDefAptFileMarkerPrefix : kCustomAptFileMarkerPrefix;
    const std::string key = getAptTimestampKey(aptPath, prefix);
    const std::string value = fmt::format("{}", lastWriteTime);
    return runWriteBatch([&](lmdb::txn& txn) {
        if (isDefault) {
            auto cursor = lmdb::cursor::open(txn, dbi);
            lmdb::val at(prefix);
            bool found = cursor.get(at, nullptr, MDB_SET_RANGE);
            while (found && view(at).starts_with(prefix)) {
                if (at.size() > prefix.size() && view(at) != key)
                    if (const int rc = ::mdb_cursor_del(cursor, 0); rc != MDB_SUCCESS)
                        lmdb::error::raise("mdb_cursor_del", rc);
                found = cursor.get(at, nullptr, MDB_NEXT);
            }
        }
        put(txn, dbi, key, value, 0);
        return true;
    });
}

void AirportDb::reset() {
    std::vector<std::shared_ptr<Airport>> released;
    {
        std::lock_guard lock(airportsMutex);
        released.reserve(defaultAirports.size() + customAirports.size());
        for (AirportMap* map : {&defaultAirports, &customAirports}) {
            for (auto& entry : *map)
                released.push_back(std::move(entry.second));
            map->clear();
        }
        for (PositionIndex* positions : {&defaultPositions, &customPositions}) {
            std::move(positions->airports.begin(), positions->airports.end(), std::back_inserter(released));
            *positions = PositionIndex();
        }
        positionsStale = true;
    }
    releaseAirports(released);
}

// A global index is hundreds of thousands of allocations: they are given back on several threads,
// outside the lock. Airports that someone else still holds stay alive.
void AirportDb::releaseAirports(std::vector<std::shared_ptr<Airport>>& airports) {
    // An airport and its parts come from the allocator's pool of the thread that made them; in address
    // order each thread mostly gives back to one pool instead of all of them contending for each.
    std::sort(airports.begin(), airports.end());
    forEachSlice(airports.size(), kReleaseSlice, [&airports](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            airports[i].reset();
    });
}

AirportMap AirportDb::getDefaultAirports() const {
    std::lock_guard lock(airportsMutex);
    return defaultAirports;
}

AirportMap AirportDb::getCustomAirports() const {
    std::lock_guard lock(airportsMutex);
    return customAirports;
}

std::string getDefaultAirportKey(const std::string& icao) { return kDefAirportMarkerPrefix + icao; }

std::string getCustomAirportKey(const std::string& icao) { return kCustomAirportMarkerPrefix + icao; }

std::string getAptTimestampKey(const std::string& aptPath, const std::string& prefix) {
    return prefix + aptPath + ":timestamp";
}

bool getAptFileFromDbEntry(const std::string_view& key, const std::string_view& value, const std::string& prefix,
                           AirportDb::AptFile& out) {
    if (!prefix.empty() && key.find(prefix) == std::string_view::npos)
        return false;
    if (key.size() <= 9 || key.find(":timestamp") == std::string_view::npos)
        return false;
    const std::string_view rest = key.substr(std::min(prefix.size(), key.size()));
    const std::size_t lastColon = rest.rfind(':');
    const std::uint64_t seconds = apt::toULong(value);
    out.path = std::string(rest.substr(0, lastColon));
    out.lastWriteTime = seconds;
    return true;
}

}  // namespace yarlo
