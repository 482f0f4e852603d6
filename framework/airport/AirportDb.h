#pragma once
// The index of every airport the simulator's scenery defines: the default airports and those of the
// custom scenery packs, each in a map from ICAO code to airport, kept in step with an on-disk LMDB cache
// by a loader thread.
#include "framework/airport/Airport.h"
#include "framework/airport/NearestPositionIndex.h"
#include "framework/core/env/XpEnvironment.h"
#include "framework/core/signal/Signal.h"

#include <lmdb++.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace yarlo {

using AirportMap = std::unordered_map<std::string, std::shared_ptr<Airport>>;

inline constexpr const char* kDbMarker = "db:";
inline constexpr const char* kAirportDbRevKey = "db:revision";
inline constexpr std::uint32_t kAirportDbRevision = 4;
inline constexpr const char* kCustomAptFileMarkerPrefix = "custom_apt:";
inline constexpr const char* kCustomAirportMarkerPrefix = "custom_airport:";
inline constexpr const char* kDefAptFileMarkerPrefix = "def_apt:";
inline constexpr const char* kDefAirportMarkerPrefix = "def_airport:";

class AirportDb {
public:
    // One apt.dat file as the cache recorded it.
    struct AptFile {
        std::string path;
        std::uint64_t lastWriteTime = 0;   // whole seconds since the Unix epoch
    };

    static constexpr std::uint64_t kMapSizeStep = 134217728;   // 128 MiB
    static constexpr int kMaxPutAttempts = 8;

    // Opens nothing and starts nothing. `globalAirportsDir` is the default airports' pack folder relative
    // to the simulator root ("Custom Scenery/Global Airports/" in the plug-in).
    AirportDb(std::string dbPath, const std::shared_ptr<XpEnvironment>& environment,
              std::function<void(lmdb::dbi&, lmdb::txn&)> onDbCleared,
              std::function<bool(lmdb::dbi&, lmdb::txn&)> needsRebuild,
              std::function<bool(const std::string&)> sceneryFilter, std::string globalAirportsDir);
    // Stops the loader (waking its wait for scenery) and joins it.
    ~AirportDb();
    AirportDb(const AirportDb&) = delete;
    AirportDb& operator=(const AirportDb&) = delete;

    // Main thread.
    void init();
    void initDb();
    bool doesDbNeedRebuilding();
    bool reload(bool flag);
    void update();
    void onSceneryLoaded();
    void reset();
    std::shared_ptr<Airport> getNearestAirport(double latitude, double longitude, bool* isCustom);
    std::shared_ptr<Airport> getAirport(const std::string& icao);
    bool isLoading() const { return loading; }
    // Copies of the two maps, taken under their lock.
    AirportMap getDefaultAirports() const;
    AirportMap getCustomAirports() const;

    // Loader thread. Writes all pairs in one transaction, growing the map while it is full; false (after
    // logging why) when the batch could not be stored.
    bool putDbEntry(const std::vector<std::pair<std::string, std::string>>& entries, unsigned int flags);
    bool putDbEntry(const std::string& key, const std::string& value, unsigned int flags);
    std::vector<std::string> getSceneryPackIniCustomSceneryPaths();
    void loadAptCreateCache(const std::filesystem::path& packFolder, const std::filesystem::path& aptFile,
                            bool isDefault);

    Signal<> finishedLoading;

private:
    void loadThreadProcess(bool flag);
    // Runs `load`; when it finds the cache damaged, the cache is discarded and `rebuild` runs instead.
    void loadOrRebuild(const std::function<void()>& load, const std::function<void()>& rebuild);
    void loadAptFilesFromCache();
    void loadDefaultAirports(bool clearCache);
    void loadCustomAirports(bool clearCache);
    void loadAirportsFromCache(const std::string& prefix, AirportMap& airports);
    // One cache record, read into an airport linked to its parts, or why it could not be.
    struct DecodedRecord {
        std::string_view key;
        std::string_view value;
        std::shared_ptr<Airport> airport;
        std::string error;
    };
    static constexpr std::size_t kDecodeBatch = 2048;
    static constexpr std::size_t kDecodeSlice = 64;   // fewer records than this per thread: fewer threads
    // Decodes the records on several threads; those left when a stop is requested stay without airport.
    void decodeRecords(std::vector<DecodedRecord>& records) const;
    bool isCustomAptCacheUpToDate(const std::filesystem::path& aptDatPath);

    std::shared_ptr<XpEnvironment> lockEnvironment() const;
    // Runs `body` in a write transaction and commits, growing the map and starting again while it is full.
    // A body that returns false abandons the transaction (nothing is written, nothing logged).
    // `batchBytes`, when not 0, is the size of the distinct keys and values that the body puts with no
    // flags.
    bool runWriteBatch(const std::function<bool(lmdb::txn&)>& body, std::uint64_t batchBytes = 0);
    // Deletes every key that starts with one of the prefixes, except the prefixes (the markers) themselves.
    void clearEntries(const std::vector<std::string>& prefixes);
    bool writeAptTimestamp(const std::string& aptPath, std::uint64_t lastWriteTime, bool isDefault);
    // Every airport's record under its default or custom key, in one batch (one write transaction).
    bool putAirportRecords(const AirportMap& airports, bool isDefault);
    static constexpr std::size_t kRecordSlice = 64;   // records sized at a time on one thread
    // Opens the environment at `dbPath` (replacing unusable or damaged files) with its map size and
    // database handle.
    void openEnvironment();
    void openFiles();
    bool hasEnvironmentFiles() const;
    void removeEnvironment();
    static constexpr std::size_t kReleaseSlice = 1024;   // fewer airports than this per thread: fewer threads
    static void releaseAirports(std::vector<std::shared_ptr<Airport>>& airports);
    // Empties the database and writes its markers and revision.
    void clearDb();
    // Throws CacheDamageError when the keys are out of order or fewer or more than the database holds.
    void checkCache();
    // Replaces a damaged cache by an empty one; the loads that follow parse every apt.dat file.
    void discardDamagedCache(const std::string& reason);

    std::string dbPath;
    std::weak_ptr<XpEnvironment> environment;
    std::string globalAirportsDir;
    std::function<void(lmdb::dbi&, lmdb::txn&)> onDbCleared;
    std::function<bool(lmdb::dbi&, lmdb::txn&)> needsRebuild;
    std::function<bool(const std::string&)> sceneryFilter;
    lmdb::env env;
    lmdb::dbi dbi{std::numeric_limits<MDB_dbi>::max()};
    std::uint64_t mapSize = 0;
    AirportMap defaultAirports;
    AirportMap customAirports;
    AptFile defaultAptFile;
    std::vector<AptFile> customAptFiles;
    std::atomic<bool> loading{false};
    std::thread loaderThread;
    mutable std::mutex airportsMutex;
    std::atomic<bool> stopRequested{false};
    bool sceneryLoaded = false;
    bool calledOnce = false;
    std::mutex signalMutex;
    std::condition_variable sceneryLoadedCondition;
    // Held shared around every read transaction and exclusively while the map grows or a damaged
    // environment is replaced.
    std::shared_mutex mapGrowthMutex;

    // The maps' airports in map order with an index over their positions, for the nearest-airport
    // search; made again after any change of the maps (positionsStale, guarded by airportsMutex).
    struct PositionIndex {
        std::vector<std::shared_ptr<Airport>> airports;
        NearestPositionIndex index;
    };
    PositionIndex defaultPositions;
    PositionIndex customPositions;
    bool positionsStale = true;
};

std::string getDefaultAirportKey(const std::string& icao);
std::string getCustomAirportKey(const std::string& icao);
std::string getAptTimestampKey(const std::string& aptPath, const std::string& prefix);
// Parses a time-stamp entry; false, with `out` unchanged, when the key is none. A value without digits
// throws std::invalid_argument, one too large std::out_of_range.
bool getAptFileFromDbEntry(const std::string_view& key, const std::string_view& value, const std::string& prefix,
                           AirportDb::AptFile& out);

}  // namespace yarlo
