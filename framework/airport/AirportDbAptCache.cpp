// One apt.dat file into the database: parsed, published in its map, and written to the cache followed
// by its time stamp.
#include "framework/airport/AirportDb.h"

#include "framework/airport/AptFileReader.h"
#include "framework/airport/AptFileTime.h"
#include "framework/airport/CacheIntegrity.h"
#include "framework/core/logger/LogService.h"

namespace fs = std::filesystem;

namespace yarlo {

using logger::LogService;

namespace {
constexpr const char* kTag = "airportdb";
}

void AirportDb::loadAptCreateCache(const fs::path& packFolder, const fs::path& aptFile, bool isDefault) {
    auto& log = LogService::getInstance();
    try {
        log.log(LogService::info, kTag, "Loading airport data from apt file and generating cache {}", aptFile.string());
        const std::string wuxPath = (packFolder / "wux.xml").string();
        std::error_code ec;
        const bool wuxSupport = fs::exists(wuxPath, ec);
        // Taken before reading: a file changed while it is read is then read again at the next start.
        std::uint64_t seconds = 0;
        if (fs::exists(aptFile, ec))
            seconds = lastWriteSeconds(aptFile);

        AptFileReader::Result result = AptFileReader::read(aptFile, wuxSupport, wuxPath, stopRequested);
        if (!result.opened) {
            log.log(LogService::warn, kTag, "Unable to read airport data for scenery {}", packFolder.string());
        } else {
            {
                std::lock_guard lock(airportsMutex);
                AirportMap& target = isDefault ? defaultAirports : customAirports;
                for (const auto& [icao, airport] : result.airports)
                    target[icao] = airport;
                positionsStale = true;
            }
            if (!result.complete) {
                // Only the database's destructor stops a read. A part of a file would be parsed again at
                // the next start all the same, so nothing of it is written: the stop stays prompt.
                log.log(LogService::info, kTag, "reading stopped before the end of {}, nothing of it is cached",
                        aptFile.string());
            } else {
                log.log(LogService::info, kTag, "populating cache database...");
                // The time stamp says that every airport of the file is in the cache: not so after a failed write.
                if (putAirportRecords(result.airports, isDefault)) {
                    log.log(LogService::info, kTag, "updating apt timestamp...");
                    writeAptTimestamp(aptFile.string(), seconds, isDefault);
                }
            }
        }
        if (stopRequested) {
            // The destructor empties the maps: the file's airports end with this table, on several threads
            // rather than one after the other here.
            std::vector<std::shared_ptr<Airport>> airports;
            airports.reserve(result.airports.size());
            for (auto& entry : result.airports)
                airports.push_back(std::move(entry.second));
            result.airports.clear();
            releaseAirports(airports);
        }
        log.log(LogService::info, kTag, "Done loading airport data from apt file and generating cache for {}",
                aptFile.string());
    } catch (const CacheDamageError&) {
        throw;   // the loader discards the cache and parses every file again
    } catch (const std::exception& e) {
        log.log(LogService::error, kTag, "Exception caught while trying to generate cache for apt file {} with error: {}",
                aptFile.string(), e.what());
    }
}

}  // namespace yarlo
