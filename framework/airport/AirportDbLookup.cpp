// The airport the aircraft is at, and single airports by ICAO code from the maps or the cache.
#include "framework/airport/AirportDb.h"

#include "framework/airport/AirportRecord.h"
#include "framework/airport/CacheTransaction.h"
#include "framework/airport/StartupLocationModel.h"
#include "framework/airport/TaxiRoutingNetwork.h"
#include "framework/core/logger/LogService.h"

#include <XPLMNavigation.h>

#include <array>

namespace yarlo {

using logger::LogService;

namespace {

constexpr const char* kTag = "airportdb";

// Tests plain ASCII ranges, so the result does not depend on the locale or on whether char is
// signed.
bool isAsciiAlphanumeric(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

// While the list loads, the simulator's navaid database answers instead of the maps: its nearest
// airport's id, cut to letters and digits, goes through getAirport, which can read the cache.
// Otherwise both maps are searched through their position indexes. isCustom may be null and is
// left untouched on that early path.
std::shared_ptr<Airport> AirportDb::getNearestAirport(double latitude, double longitude, bool* isCustom) {
    auto& log = LogService::getInstance();
    if (loading) {
        log.log(LogService::info, kTag, "airports list is loading, getting current airport from navaid info...");
        float lat = static_cast<float>(latitude);
        float lon = static_cast<float>(longitude);
        const XPLMNavRef ref = XPLMFindNavAid(nullptr, nullptr, &lat, &lon, nullptr, xplm_Nav_Airport);
        if (ref == XPLM_NAV_NOT_FOUND)
            return nullptr;
        std::array<char, 256> id{};
        XPLMGetNavAidInfo(ref, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, id.data(), nullptr, nullptr);
        // Keeps the scan below within the buffer even if the call filled all 256 bytes without a
        // terminator.
        id.back() = '\0';
        std::string cleaned;
        for (const char* c = id.data(); *c; ++c)
            if (isAsciiAlphanumeric(*c))
                cleaned += *c;
        // An id with no letters or digits gives null instead of a lookup under an empty key.
        return cleaned.empty() ? nullptr : getAirport(cleaned);
    }

    std::shared_ptr<Airport> result;
    bool fromCustom = false;
    {
        std::lock_guard lock(airportsMutex);
        // getAirport sets positionsStale after adding an airport; both indexes are then rebuilt
        // under the same lock, so point i of an index and airports[i] always name the same
        // airport.
        if (positionsStale) {
            for (auto [map, positions] : {std::pair{&defaultAirports, &defaultPositions}, std::pair{&customAirports, &customPositions}}) {
                std::vector<NearestPositionIndex::Position> points;
                points.reserve(map->size());
                positions->airports.clear();
                positions->airports.reserve(map->size());
                for (const auto& [icao, airport] : *map) {
                    points.push_back({airport->getLatitude(), airport->getLongitude()});
                    positions->airports.push_back(airport);
                }
                positions->index = NearestPositionIndex(std::move(points));
            }
            positionsStale = false;
        }
        // An empty index gives no result, so each lambda is called only after the check for its
        // own result below.
        const auto custom = customPositions.index.nearest(latitude, longitude);
        const auto fallback = defaultPositions.index.nearest(latitude, longitude);
        const auto customAirport = [&] { return customPositions.airports[custom->index]; };
        const auto defaultAirport = [&] { return defaultPositions.airports[fallback->index]; };
        if (custom && fallback) {
            // A custom airport wins when it shares the ICAO of the nearest default one, at any
            // distance, or when it is strictly nearer. For example, custom at 2 km and default at
            // 1 km with the same ICAO gives custom; with different ICAOs it gives default, as does
            // a tie.
            fromCustom = customAirport()->getICAO() == defaultAirport()->getICAO() || custom->distance < fallback->distance;
            result = fromCustom ? customAirport() : defaultAirport();
        } else if (custom) {
            result = customAirport();
            fromCustom = true;
        } else if (fallback) {
            result = defaultAirport();
        }
    }
    if (result)
        log.log(LogService::debug, kTag, "nearest airport found {} - using {} airport", result->getICAO(),
                fromCustom ? "custom" : "default");
    // Set to false when nothing was found.
    if (isCustom)
        *isCustom = fromCustom;
    return result;
}

// The maps come first. The cache is then read with the custom key before the default key, so a
// cached custom record shadows the default one. Null when neither key exists or the record fails
// to parse.
std::shared_ptr<Airport> AirportDb::getAirport(const std::string& icao) {
    {
        std::lock_guard lock(airportsMutex);
        if (const auto found = customAirports.find(icao); found != customAirports.end())
            return found->second;
        if (const auto found = defaultAirports.find(icao); found != defaultAirports.end())
            return found->second;
    }

    auto airport = std::make_shared<Airport>();
    bool fromCustom = true;
    {
        CacheReadTransaction read(env, mapGrowthMutex);
        const std::string customKey = getCustomAirportKey(icao);
        const std::string defaultKey = getDefaultAirportKey(icao);
        const lmdb::val customKeyVal(customKey);
        const lmdb::val defaultKeyVal(defaultKey);
        lmdb::val value;
        // dbi_get returns false when the key is absent.
        if (!lmdb::dbi_get(read, dbi, customKeyVal, value)) {
            fromCustom = false;
            if (!lmdb::dbi_get(read, dbi, defaultKeyVal, value))
                return nullptr;
        }
        try {
            // LMDB values stay valid only while the transaction is open, so the record is parsed
            // inside this scope.
            readAirportRecord(std::string_view(value.data(), value.size()), *airport);
        } catch (const std::exception& e) {
            LogService::getInstance().log(LogService::error, kTag,
                                          "Exception caught while trying to load airport[{}] from db cache: {}", icao,
                                          e.what());
            return nullptr;
        }
    }
    // Linked back to their airport as when the loader reads the cache.
    for (const auto& location : airport->getStartupLocations())
        location->setAirport(airport);
    if (const auto network = airport->getTaxiNetwork())
        network->setAirport(airport);

    // Stored under the map that matches the key it came from. Marking the positions stale makes
    // the next getNearestAirport rebuild the indexes, this airport included.
    std::lock_guard lock(airportsMutex);
    (fromCustom ? customAirports : defaultAirports)[icao] = airport;
    positionsStale = true;
    return airport;
}

}  // namespace yarlo
