#pragma once
// How many airports the plug-in's on-disk airport cache holds, default and custom scenery apart.
#include <filesystem>
#include <optional>

namespace simhost {

struct AirportCacheCount {
    std::size_t defaultAirports = 0;
    std::size_t customAirports = 0;
};

// Reads the LMDB environment in `cacheFolder` read-only; nothing when there is none to read.
std::optional<AirportCacheCount> countCachedAirports(const std::filesystem::path& cacheFolder);

}  // namespace simhost
