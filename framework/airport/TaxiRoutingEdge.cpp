/*
 * Parses taxi routing edges: init reads a 1202 row into node ids, direction, location with its
 * width code, and name, and parseActiveZone adds one zone for each 1204 row that follows. The edge
 * becomes valid only when direction and location were both recognised; zones are appended
 * independently and isOnActiveZone queries them by type.
 */
#include "framework/airport/TaxiRoutingEdge.h"

#include "framework/airport/AptFileFields.h"
#include "framework/airport/AptNumbers.h"
#include "framework/airport/AptRowFields.h"
#include "framework/core/logger/LogService.h"
#include "framework/core/util/StringUtils.h"

#include <algorithm>
#include <cstring>

namespace yarlo {

using logger::LogService;

namespace {

constexpr const char* kTag = "TaxiRoutingEdge";

void warn(const char* tag, const std::string& message) {
    LogService::getInstance().log(LogService::warn, tag, "{}", message);
}

}  // namespace

void TaxiRoutingEdge::init(std::string_view row) {
    if (!AptFileFields::isLineAptField(row, AptFileFields::TaxiRoutingEdge))
        return;
    // Fields numbered from 1 after the row code: start id, end id, direction, location, [name words].
    const apt::RowFields fields(row.substr(std::strlen(AptFileFields::TaxiRoutingEdge)));
    if (fields.size() < 4)
        return;
    // The ids are converted before the direction check, so a row with a bad direction still leaves
    // them set.
    startNodeId = apt::toULong(fields[0]);
    endNodeId = apt::toULong(fields[1]);
    const auto knownDirection = enumFromName<TaxiRoutingEdgeDirection>(fields[2]);
    if (!knownDirection) {
        warn(kTag, "unknown direction found: " + std::string(fields[2]));
        return;
    }
    direction = *knownDirection;
    // Location is matched by prefix; a runway edge always takes width f.
    if (fields[3].starts_with("taxiway")) {
        location = TaxiRoutingEdgeLocation::taxiway;
        readLocation(fields[3]);
    } else if (fields[3].starts_with("runway")) {
        location = TaxiRoutingEdgeLocation::runway;
        widthCode = AircraftWidthCode::f;
    } else {
        warn(kTag, "unknown location found: " + std::string(fields[3]));
        return;
    }
    // Fields 4 onward, joined, form the edge's name; without them the name is empty.
    identifier = fields.size() >= 5 ? fields.joinFrom(4) : std::string();
    valid = true;
}

// "taxiway_X" carries the width code X; without exactly one suffix the edge takes every width.
void TaxiRoutingEdge::readLocation(std::string_view field) {
    // "taxiway_C" splits into "taxiway" and "C", so count is 2 and "C" is lowercased and looked
    // up; "taxiway" alone or "taxiway_C_x" fall back to f.
    std::size_t count = 0;
    std::string_view suffix;
    apt::forEachPiece(field, '_', [&](std::string_view piece) {
        if (++count == 2)
            suffix = piece;
    });
    if (count != 2) {
        widthCode = AircraftWidthCode::f;
        warn(kTag, "taxiway width code not found, defaulting to f.");
        return;
    }
    if (const auto known = enumFromName<AircraftWidthCode>(util::lowercase(std::string(suffix)))) {
        widthCode = *known;
    } else {
        warn(kTag, "unknown width code found: " + std::string(suffix) + ", defaulting to f.");
        widthCode = AircraftWidthCode::f;
    }
}

void TaxiRoutingEdge::parseActiveZone(std::string_view row) {
    if (!AptFileFields::isLineAptField(row, AptFileFields::TaxiRoutingEdgeActiveZone))
        return;
    const apt::RowFields fields(row.substr(std::strlen(AptFileFields::TaxiRoutingEdgeActiveZone)));
    if (fields.size() < 2)
        return;
    // Field 0 is the zone type and field 1 a comma-separated runway list, such as "09L,27R" giving
    // two entries; an unknown type adds no zone.
    const auto zoneType = enumFromName<TaxiRoutingEdgeActiveZoneType>(fields[0]);
    if (!zoneType) {
        warn("TaxiRoutingEdgeActiveZone", "unknown type found: " + std::string(fields[0]));
        return;
    }
    TaxiEdgeActiveZone zone;
    zone.type = *zoneType;
    apt::forEachPiece(fields[1], ',', [&](std::string_view runway) { zone.runways.emplace_back(runway); });
    activeZones.push_back(std::move(zone));
}

bool TaxiRoutingEdge::isOnActiveZone(const std::vector<TaxiRoutingEdgeActiveZoneType>& types) const {
    // False when the edge has no zones or types is empty.
    return std::any_of(activeZones.begin(), activeZones.end(), [&](const TaxiEdgeActiveZone& zone) {
        return std::find(types.begin(), types.end(), zone.type) != types.end();
    });
}

}  // namespace yarlo
