/*
 * Packs start-up locations into three buffers and rebuilds full StartupLocationModel objects from
 * them. The buffers are a location array, one byte per airplane type, and a single string holding
 * all texts. A Location refers into the other two buffers by offset and count, so add and addText
 * append in step, and make reads those ranges back. shrink only drops spare capacity.
 */
#include "framework/airport/CompactStartupLocations.h"

#include <limits>
#include <stdexcept>

namespace yarlo {

CompactStartupLocations::TextRange CompactStartupLocations::addText(std::string_view value) {
    // The bound is written as a subtraction so the sum cannot wrap, which keeps every offset and
    // size within uint32 as long as `text` grows only through here. For example, with 5 characters
    // stored, "A12" gets {5, 3} and `text` grows to 8.
    if (value.size() > std::numeric_limits<std::uint32_t>::max() - text.size())
        throw std::length_error("start-up location text too long");
    const TextRange range{static_cast<std::uint32_t>(text.size()), static_cast<std::uint32_t>(value.size())};
    text.append(value);
    return range;
}

bool CompactStartupLocations::add(const StartupLocationModel& from) {
    // Both limits are checked before anything is appended. The type count must fit
    // airplaneTypeCount, and the new end of `airplaneTypes` must still fit a uint32 offset.
    if (from.airplaneTypes.size() > std::numeric_limits<std::uint16_t>::max() ||
        airplaneTypes.size() > std::numeric_limits<std::uint32_t>::max() - from.airplaneTypes.size())
        return false;
    Location made;
    made.longitude = from.longitude;
    made.latitude = from.latitude;
    made.heading = from.heading;
    made.name = addText(from.name);
    made.airlineCode = addText(from.airlineCode);
    made.airplaneTypesBegin = static_cast<std::uint32_t>(airplaneTypes.size());
    made.airplaneTypeCount = static_cast<std::uint16_t>(from.airplaneTypes.size());
    for (const StartupLocAirpType type : from.airplaneTypes)
        airplaneTypes.push_back(static_cast<std::uint8_t>(type));
    made.type = static_cast<std::uint8_t>(from.type);
    made.widthCode = static_cast<std::uint8_t>(from.widthCode);
    made.operationType = static_cast<std::uint8_t>(from.operationType);
    made.legacy = from.isLegacy;
    made.dataValid = from.dataValid;
    made.metaValid = from.metaValid;
    locations.push_back(made);
    return true;
}

std::shared_ptr<StartupLocationModel> CompactStartupLocations::make(const Location& from,
                                                                    const std::weak_ptr<Airport>& airport) const {
    auto location = std::make_shared<StartupLocationModel>();
    // The compact form does not store the airport, so the caller supplies it again.
    location->airport = airport;
    location->isLegacy = from.legacy;
    location->dataValid = from.dataValid;
    location->name = textOf(from.name);
    location->type = static_cast<StartupLocType>(from.type);
    location->longitude = from.longitude;
    location->latitude = from.latitude;
    location->heading = from.heading;
    location->airplaneTypes.reserve(from.airplaneTypeCount);
    for (std::uint32_t i = 0; i < from.airplaneTypeCount; ++i)
        location->airplaneTypes.push_back(static_cast<StartupLocAirpType>(airplaneTypes[from.airplaneTypesBegin + i]));
    location->metaValid = from.metaValid;
    location->airlineCode = textOf(from.airlineCode);
    location->widthCode = static_cast<AircraftWidthCode>(from.widthCode);
    location->operationType = static_cast<StartupLocOpType>(from.operationType);
    return location;
}

void CompactStartupLocations::shrink() {
    locations.shrink_to_fit();
    airplaneTypes.shrink_to_fit();
    text.shrink_to_fit();
}

}  // namespace yarlo
