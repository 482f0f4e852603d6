#pragma once
// An airport's start-up locations in flat arrays, as the apt.dat reader and the cache reader keep them;
// the airport makes their objects when they are first asked for.
#include "framework/airport/StartupLocationModel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace yarlo {

class CompactStartupLocations {
public:
    struct TextRange {
        std::uint32_t begin = 0;
        std::uint32_t size = 0;
    };
    struct Location {
        double longitude = 0.0;
        double latitude = 0.0;
        double heading = 0.0;
        TextRange name;
        TextRange airlineCode;
        std::uint32_t airplaneTypesBegin = 0;   // into `airplaneTypes`
        std::uint16_t airplaneTypeCount = 0;
        std::uint8_t type = 0;            // StartupLocType
        std::uint8_t widthCode = 0;       // AircraftWidthCode
        std::uint8_t operationType = 0;   // StartupLocOpType
        bool legacy = false;
        bool dataValid = false;
        bool metaValid = false;
    };

    std::vector<Location> locations;   // in the order they were added
    std::vector<std::uint8_t> airplaneTypes;
    std::string text;

    std::string_view textOf(TextRange range) const { return std::string_view(text).substr(range.begin, range.size); }
    TextRange addText(std::string_view value);
    // Appends what the location holds but its airport and its main-thread positions; false (nothing
    // added) when it has more airplane types than a location here can hold.
    bool add(const StartupLocationModel& location);
    std::shared_ptr<StartupLocationModel> make(const Location& location, const std::weak_ptr<Airport>& airport) const;
    void shrink();
};

}  // namespace yarlo
