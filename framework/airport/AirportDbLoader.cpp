// The loader thread: default airports, the wait for the simulator's scenery, custom airports; each from
// the cache when it is up to date, else parsed into it.
#include "framework/airport/AirportDb.h"

#include "framework/airport/AirportRecord.h"
#include "framework/airport/AptFileTime.h"
#include "framework/airport/AptNumbers.h"
#include "framework/airport/CacheIntegrity.h"
#include "framework/airport/CacheTransaction.h"
#include "framework/airport/ParallelSlices.h"
#include "framework/airport/SceneryPacksIniFile.h"
#include "framework/airport/StartupLocationModel.h"
#include "framework/airport/TaxiRoutingNetwork.h"
#include "framework/core/crash/CrashHandler.h"
#include "framework/core/logger/LogService.h"

#include <fmt/format.h>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <limits>

#include <algorithm>
#include <stdexcept>

namespace fs = std::filesystem;

namespace yarlo {

using logger::LogService;

namespace {

constexpr const char* kTag = "airportdb";
constexpr const char* kLoaderTag = "airportdb-loader";
// Where the current simulator keeps its default airports.
constexpr const char* kGlobalSceneryAirportsDir = "Global Scenery/Global Airports/";

std::string_view view(const lmdb::val& value) { return {value.data(), value.size()}; }

// The environment maps the whole cache file, and the values that a read hands out lie in that map. Pages
// of it that were read stay in the page cache when they are dropped from the mapping (it is read-only,
// nothing is lost; a later read maps them again), so that the records a load walked through do not
// stay resident in the process as well as the airports made of them.
class ReadPages {
public:
    void add(const lmdb::val& value) {
        const auto begin = reinterpret_cast<std::uintptr_t>(value.data());
        low_ = std::min(low_, begin);
        high_ = std::max(high_, begin + value.size());
        bytes_ += value.size();
    }
    // Drops the pages between the lowest and the highest value seen since the last drop.
    void drop() {
#if defined(__linux__)
        if (high_ > low_) {
            const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
            const std::uintptr_t first = low_ / page * page;
            const std::uintptr_t end = (high_ + page - 1) / page * page;
            ::madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
        }
#endif
        low_ = std::numeric_limits<std::uintptr_t>::max();
        high_ = 0;
        bytes_ = 0;
    }
    std::size_t bytes() const { return bytes_; }

private:
    std::uintptr_t low_ = std::numeric_limits<std::uintptr_t>::max();
    std::uintptr_t high_ = 0;
    std::size_t bytes_ = 0;
};

// Record bytes read between two drops of the read pages.
constexpr std::size_t kDropReadPagesEvery = 16u << 20;

bool fileExists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

}  // namespace

bool AirportDb::reload(bool flag) {
    if (loading)
        return false;
    // A loader that has ended but was not joined yet: joining it now returns at once.
    if (loaderThread.joinable())
        loaderThread.join();
    // The loader reads the environment's paths; they are worked out here, on the main thread.
    if (const auto paths = environment.lock())
        paths->resolveForWorkers();
    loading = true;
    try {
        loaderThread = std::thread(&AirportDb::loadThreadProcess, this, flag);
    } catch (...) {
        loading = false;
        throw;
    }
    return true;
}

void AirportDb::update() {
    if (!loaderThread.joinable() || loading)
        return;
    loaderThread.join();
    loaderThread = std::thread();
    finishedLoading.emit();
}

void AirportDb::onSceneryLoaded() {
    if (calledOnce)
        return;
    LogService::getInstance().log(LogService::info, kTag, "Signaled loader thread to load custom scenery...");
    {
        std::lock_guard lock(signalMutex);
        sceneryLoaded = true;
    }
    sceneryLoadedCondition.notify_one();
    calledOnce = true;
}

// Nothing thrown here may end the process: the load ends, is logged, and the thread stays joinable.
void AirportDb::loadThreadProcess(bool /*flag*/) {
    auto& log = LogService::getInstance();
    try {
        const crash_handler::StThreadCrashCookie cookie;
        loading = true;
        reset();
        bool cacheDiscarded = false;
        loadOrRebuild(
            [this] {
                checkCache();
                loadAptFilesFromCache();
                loadDefaultAirports(false);
            },
            [&] {
                cacheDiscarded = true;
                loadDefaultAirports(true);
            });
        log.log(LogService::info, kLoaderTag, "Waiting for custom scenery airport load signal...");
        {
            std::unique_lock lock(signalMutex);
            sceneryLoadedCondition.wait(lock, [this] { return sceneryLoaded; });
        }
        if (stopRequested) {
            log.log(LogService::info, kLoaderTag, "Will not load airports.");
        } else {
            log.log(LogService::info, kLoaderTag, "Signal received, loading custom sceneries...");
            loadOrRebuild([&] { loadCustomAirports(cacheDiscarded); },
                          [this] {
                              // The default records went with the discarded cache.
                              loadDefaultAirports(true);
                              loadCustomAirports(true);
                          });
            log.log(LogService::info, kLoaderTag, "Done loading airports.");
        }
    } catch (const std::exception& e) {
        log.log(LogService::error, kLoaderTag, "Loading airports failed: {}", e.what());
    } catch (...) {
        log.log(LogService::error, kLoaderTag, "Loading airports failed with an unknown error");
    }
    loading = false;
}

void AirportDb::loadOrRebuild(const std::function<void()>& load, const std::function<void()>& rebuild) {
    std::string damage;
    try {
        load();
        return;
    } catch (const CacheDamageError& e) {
        damage = e.what();
    } catch (const lmdb::error& e) {
        if (!isCacheDamageCode(e.code()))
            throw;
        damage = e.what();
    }
    discardDamagedCache(damage);
    rebuild();
}

std::shared_ptr<XpEnvironment> AirportDb::lockEnvironment() const {
    auto paths = environment.lock();
    if (!paths)
        throw std::runtime_error("the run-time environment is gone");
    return paths;
}

void AirportDb::loadAptFilesFromCache() {
    auto& log = LogService::getInstance();
    log.log(LogService::info, kTag, "loading apt files from cache...");
    // What an earlier load of this object read no longer holds.
    defaultAptFile = AptFile{};
    customAptFiles.clear();
    CacheReadTransaction read(env, mapGrowthMutex);
    auto cursor = lmdb::cursor::open(read, dbi);

    // A time-stamp entry that cannot be read counts as absent: its file is parsed again and the entry rewritten.
    const auto parse = [&](std::string_view key, std::string_view value, const std::string& prefix, AptFile& out) {
        try {
            return getAptFileFromDbEntry(key, value, prefix, out);
        } catch (const std::exception& e) {
            log.log(LogService::warn, kTag, "unreadable time stamp entry {}: {}", key, e.what());
            return false;
        }
    };

    lmdb::val key(kDefAptFileMarkerPrefix);
    lmdb::val value;
    if (cursor.get(key, value, MDB_SET_RANGE)) {
        log.log(LogService::trace, kTag, "marker found {}", view(key));
        // Only the entry after the marker is read; without one the marker itself is looked at.
        std::string current(view(key));
        std::string currentValue(view(value));
        if (cursor.get(key, value, MDB_NEXT)) {
            log.log(LogService::trace, kTag, "processing {}", view(key));
            current.assign(view(key));
            currentValue.assign(view(value));
        }
        if (current.starts_with(kDefAptFileMarkerPrefix)) {
            AptFile file;
            if (parse(current, currentValue, kDefAptFileMarkerPrefix, file))
                defaultAptFile = file;
            log.log(LogService::debug, kTag, "loaded default aptfile[{}] from cache", file.path);
        }
    }

    std::size_t count = 0;
    key = lmdb::val(kCustomAptFileMarkerPrefix);
    if (cursor.get(key, value, MDB_SET_RANGE)) {
        log.log(LogService::trace, kTag, "marker found {}", view(key));
        while (cursor.get(key, value, MDB_NEXT)) {
            log.log(LogService::trace, kTag, "processing {}", view(key));
            if (!view(key).starts_with(kCustomAptFileMarkerPrefix))
                break;
            AptFile file;
            if (parse(view(key), view(value), kCustomAptFileMarkerPrefix, file))
                customAptFiles.push_back(file);
            ++count;
            log.log(LogService::debug, kTag, "loaded aptfile[{}] from cache", file.path);
        }
    }
    cursor.close();
    log.log(LogService::info, kTag, "loaded {} custom apt files from cache", count);
}

void AirportDb::loadDefaultAirports(bool clearCache) {
    auto& log = LogService::getInstance();
    log.log(LogService::info, kTag, "loading default airports...");
    const fs::path root = lockEnvironment()->getXPlaneRootPath();

    std::string packFolder = globalAirportsDir;
    fs::path aptPath = SceneryPacksIniFile::getAptDatPath(root / packFolder);
    if (!fileExists(aptPath)) {
        packFolder = kGlobalSceneryAirportsDir;
        aptPath = SceneryPacksIniFile::getAptDatPath(root / packFolder);
    }
    if (!fileExists(aptPath)) {
        log.log(LogService::critical, kTag,
                "!! Default scenery directory is improperly configured! WUX will NOT work correctly! Please review the "
                "configuration file for correct values.");
        return;
    }

    const std::uint64_t seconds = lastWriteSeconds(aptPath);
    if (!clearCache && aptPath.string() == defaultAptFile.path && seconds == defaultAptFile.lastWriteTime) {
        log.log(LogService::info, kTag, "loading default airports from cache...");
        loadAirportsFromCache(kDefAirportMarkerPrefix, defaultAirports);
    } else {
        log.log(LogService::info, kTag, "rebuilding default airports cache...");
        loadAptCreateCache(packFolder, aptPath, true);
    }
    log.log(LogService::info, kTag, "done loading default airports.");
}

void AirportDb::loadCustomAirports(bool clearCache) {
    auto& log = LogService::getInstance();
    log.log(LogService::info, kTag, "loading custom airports...");
    const fs::path root = lockEnvironment()->getXPlaneRootPath();
    const std::vector<std::string> packs = getSceneryPackIniCustomSceneryPaths();

    if (clearCache) {
        log.log(LogService::info, kTag, "custom airports clear cache requested");
    } else if (customAptFiles.size() != packs.size()) {
        log.log(LogService::trace, kTag, "scenery_packs.ini count={}, customAptFiles count={}", packs.size(),
                customAptFiles.size());
        log.log(LogService::info, kTag, "custom apt file cache count is not in sync with scenery_packs.ini");
    } else {
        bool upToDate = true;
        for (const std::string& pack : packs) {
            const fs::path aptPath = SceneryPacksIniFile::getAptDatPath(root / pack);
            if (!isCustomAptCacheUpToDate(aptPath)) {
                log.log(LogService::info, kTag, "apt file changed: {}", aptPath.string());
                upToDate = false;
                break;
            }
        }
        if (upToDate) {
            log.log(LogService::info, kTag, "loading custom airports from cache...");
            loadAirportsFromCache(kCustomAirportMarkerPrefix, customAirports);
            return;
        }
    }

    log.log(LogService::info, kTag, "custom airports cache is invalid, clearing cache...");
    clearEntries({kCustomAptFileMarkerPrefix, kCustomAirportMarkerPrefix});
    log.log(LogService::info, kTag, "rebuilding custom airports cache...");
    for (const std::string& pack : packs) {
        if (stopRequested)
            break;
        loadAptCreateCache(pack, SceneryPacksIniFile::getAptDatPath(root / pack), false);
    }
}

bool AirportDb::isCustomAptCacheUpToDate(const fs::path& aptDatPath) {
    std::string stored;
    {
        CacheReadTransaction read(env, mapGrowthMutex);
        const std::string keyText = getAptTimestampKey(aptDatPath.string(), kCustomAptFileMarkerPrefix);
        const lmdb::val key(keyText);
        lmdb::val value;
        if (!lmdb::dbi_get(read, dbi, key, value))
            return false;
        stored.assign(value.data(), value.size());
    }
    std::uint64_t storedSeconds = 0;
    try {
        storedSeconds = apt::toULong(stored);
    } catch (const std::exception&) {
        return false;   // an unreadable entry is no proof of anything
    }
    return (fileExists(aptDatPath) ? lastWriteSeconds(aptDatPath) : 0) == storedSeconds;
}

// The records are decoded a batch at a time on several threads; the keys are checked, and the airports
// published and logged, in key order on this thread, as one at a time would.
void AirportDb::loadAirportsFromCache(const std::string& prefix, AirportMap& airports) {
    auto& log = LogService::getInstance();
    log.log(LogService::info, kTag, "loading airports[{}] from cache...", prefix);
    std::size_t count = 0;
    ReadPages readPages;
    std::vector<DecodedRecord> batch;
    const auto publish = [&] {
        decodeRecords(batch);
        for (DecodedRecord& record : batch) {
            if (stopRequested)
                break;
            log.log(LogService::trace, kTag, "processing {}", record.key);
            if (!record.airport)
                throw CacheDamageError(fmt::format("record {:?} cannot be read: {}", record.key, record.error));
            const std::string icao = record.airport->getICAO();
            {
                std::lock_guard lock(airportsMutex);
                airports[icao] = std::move(record.airport);
                positionsStale = true;
            }
            ++count;
            log.log(LogService::debug, kTag, "loaded airport[{}] from cache", icao);
        }
        batch.clear();
        // The transaction holds the map in place: it cannot grow or be replaced meanwhile.
        if (readPages.bytes() >= kDropReadPagesEvery)
            readPages.drop();
    };
    {
        CacheReadTransaction read(env, mapGrowthMutex);
        auto cursor = lmdb::cursor::open(read, dbi);
        lmdb::val key(prefix);
        lmdb::val value;
        if (cursor.get(key, value, MDB_SET_RANGE)) {
            log.log(LogService::trace, kTag, "marker found: {}", prefix);
            KeyOrder order;
            order.next(view(key));
            while (cursor.get(key, value, MDB_NEXT)) {
                try {
                    order.next(view(key));
                } catch (const CacheDamageError&) {
                    publish();
                    log.log(LogService::trace, kTag, "processing {}", view(key));
                    throw;
                }
                if (!view(key).starts_with(prefix)) {
                    publish();
                    log.log(LogService::trace, kTag, "processing {}", view(key));
                    // The end of the range, unless the key is a damaged one in its midst: then the key after
                    // it comes before it.
                    if (cursor.get(key, nullptr, MDB_NEXT))
                        order.next(view(key));
                    break;
                }
                if (stopRequested)
                    break;
                batch.push_back({view(key), view(value), nullptr, {}});
                readPages.add(value);
                if (batch.size() >= kDecodeBatch)
                    publish();
            }
            if (!stopRequested)
                publish();
        }
        // While the transaction holds the map in place.
        readPages.drop();
    }
    log.log(LogService::info, kTag, "loaded {} airports[{}] from cache", count, prefix);
}

void AirportDb::decodeRecords(std::vector<DecodedRecord>& records) const {
    forEachSlice(records.size(), kDecodeSlice, [&records, this](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end && !stopRequested; ++i) {
            DecodedRecord& record = records[i];
            try {
                auto airport = std::make_shared<Airport>();
                readAirportRecord(record.value, *airport);
                airport->packParts();
                airport->linkParts(airport);
                record.airport = std::move(airport);
            } catch (const std::exception& e) {
                record.error = e.what();
            }
        }
    });
}

std::vector<std::string> AirportDb::getSceneryPackIniCustomSceneryPaths() {
    auto& log = LogService::getInstance();
    log.log(LogService::info, kTag, "parsing scenery_pack.ini");
    const auto filter = [this, &log](const std::string& line) {
        if (line.size() >= 13 && line.compare(13, std::string::npos, globalAirportsDir) == 0) {
            log.log(LogService::trace, kTag, "line ignored: configured as default scenery dir: {}", line);
            return true;
        }
        return sceneryFilter ? sceneryFilter(line) : false;
    };
    const auto paths = lockEnvironment();
    return SceneryPacksIniFile::getSceneryPackPaths(paths->getXPlaneRootPath(), paths->getSceneryPacksIniPath(), filter,
                                                    true);
}

}  // namespace yarlo
