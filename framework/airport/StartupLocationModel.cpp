/*
 * Fills a start-up location from apt.dat rows and derives simulator-side vectors from it. init
 * sends a 1300 row to parseStartupLocLine and a 15 row to the legacy reader, which fills the
 * metadata with defaults; a following 1301 row goes to parseMeta. dataValid marks a usable
 * location, while metaValid tracks separately whether width and operation type were recognised.
 */
#include "framework/airport/StartupLocationModel.h"

#include "framework/airport/Airport.h"
#include "framework/airport/AptNumbers.h"
#include "framework/airport/AptRowFields.h"
#include "framework/core/coords/Coordinates.h"
#include "framework/core/logger/LogService.h"
#include "framework/core/math/Angles.h"
#include "framework/core/util/StringUtils.h"

#include <algorithm>
#include <sstream>

namespace yarlo {

using logger::LogService;

namespace {

constexpr const char* kTag = "StartupLocationModel";
// pi / 180; a heading of 90 degrees becomes about 1.5708 radians.
constexpr double kDegreesToRadians = 0.017453292519943295;

void warn(const std::string& message) { LogService::getInstance().log(LogService::info, kTag, "{}", message); }

// The fields after the four-character row-code column.
apt::RowFields fieldsAfterCodeColumn(std::string_view line) {
    // A line too short for the code column throws as std::string::substr would; init and parseMeta
    // only call this after a four-character prefix matched.
    if (line.size() < 4)
        throw std::out_of_range("basic_string::substr");
    return apt::RowFields(line.substr(4));
}

}  // namespace

void StartupLocationModel::init(std::string_view line) {
    // "1300" is tested first; any other line starting with "15" is read as a legacy row.
    if (line.starts_with("1300"))
        parseStartupLocLine(line);
    else if (line.starts_with("15"))
        parseLegacyStartupLocLine(line);
}

void StartupLocationModel::parseStartupLocLine(std::string_view line) {
    const apt::RowFields fields = fieldsAfterCodeColumn(line);
    if (fields.size() < 6)
        return;
    // These are set before the type check, so an unknown type leaves them filled while dataValid
    // stays false.
    latitude = apt::toDouble(fields[0]);
    longitude = apt::toDouble(fields[1]);
    heading = apt::toDouble(fields[2]);

    const std::string_view typeField = fields[3];
    if (const auto known = enumFromName<StartupLocType>(typeField)) {
        type = *known;
    } else if (util::lowercase(std::string(typeField)) == "tie-down") {
        type = StartupLocType::tie_down;
    } else {
        warn("WARN: StartupLocationModel: unknown location type found: " + std::string(typeField));
        return;
    }

    // Field 4 is a pipe-separated list such as "heavy|jets"; unknown names are skipped with a
    // warning and the location still becomes valid, possibly with no airplane types.
    apt::forEachPiece(fields[4], '|', [&](std::string_view piece) {
        if (const auto known = enumFromName<StartupLocAirpType>(piece))
            airplaneTypes.push_back(*known);
        else
            warn("WARN: StartupLocationModel: unknown airplane type found: " + std::string(piece));
    });
    name = fields.joinFrom(5);
    dataValid = true;
}

void StartupLocationModel::parseLegacyStartupLocLine(std::string_view line) {
    // The row code is the first word, whatever its width.
    const apt::RowFields words(line);
    if (words.size() < 5)
        return;
    // Words: 0 is the row code, 1 latitude, 2 longitude, 3 heading, 4 onward the name.
    latitude = apt::toDouble(words[1]);
    longitude = apt::toDouble(words[2]);
    heading = apt::toDouble(words[3]);
    // A legacy row has no metadata row, so these defaults take the place of what parseMeta would
    // set, and metaValid stays false.
    type = StartupLocType::misc;
    airplaneTypes.push_back(StartupLocAirpType::all);
    widthCode = AircraftWidthCode::f;
    operationType = StartupLocOpType::none;
    metaValid = false;
    name = words.joinFrom(4);
    isLegacy = true;
    dataValid = true;
}

void StartupLocationModel::parseMeta(std::string_view line) {
    if (!line.starts_with("1301"))
        return;
    const apt::RowFields fields = fieldsAfterCodeColumn(line);
    if (fields.size() < 2)
        return;
    // Set first and cleared by either unknown field below, so it ends true only when both width
    // and operation type are recognised.
    metaValid = true;

    const std::string width(fields[0]);
    // The width is lowercased before the lookup, so "F" matches "f"; the operation type is looked
    // up as written.
    if (const auto known = enumFromName<AircraftWidthCode>(util::lowercase(width))) {
        widthCode = *known;
    } else {
        warn("WARN: StartupLocationModel: unknown width code found: " + width + ", defaulting to f");
        widthCode = AircraftWidthCode::f;
        metaValid = false;
    }

    if (const auto known = enumFromName<StartupLocOpType>(fields[1])) {
        operationType = *known;
    } else {
        warn("WARN: StartupLocationModel: unknown operation type code found: " + std::string(fields[1]) +
             ", defaulting to none");
        operationType = StartupLocOpType::none;
        metaValid = false;
    }

    // Only the third field is taken as the airline code.
    if (fields.size() > 2)
        airlineCode = std::string(fields[2]);
}

const glm::dvec3& StartupLocationModel::getHeadingVector() {
    // Recomputed on every call; the returned reference stays valid until the next call overwrites
    // the member.
    headingVector = math::headingVector(heading * kDegreesToRadians);
    return headingVector;
}

const glm::dvec3& StartupLocationModel::getLocalPosition(bool snapToTerrain) {
    const auto owner = airport.lock();
    // With the airport gone or never linked, a height of 0 is used.
    const double height = owner ? owner->getElevation() : 0.0;
    util::getLocalCoord(glm::dvec3(longitude, latitude, height), localPosition, snapToTerrain, nullptr);
    return localPosition;
}

// False when either list is empty.
bool StartupLocationModel::isAnyOfAircraftTypesAllowed(const std::vector<StartupLocAirpType>& types) {
    return std::any_of(airplaneTypes.begin(), airplaneTypes.end(), [&](StartupLocAirpType own) {
        return std::find(types.begin(), types.end(), own) != types.end();
    });
}

StartupLocationModel::operator std::string() const {
    try {
        std::ostringstream text;
        text << "StartupLocationModel(" << name << ", " << enumName(type) << ", " << latitude << ", " << longitude
             << ", " << heading << ", ";
        for (std::size_t i = 0; i < airplaneTypes.size(); ++i)
            text << (i ? "|" : "") << enumName(airplaneTypes[i]);
        text << ", " << enumName(widthCode) << ", " << enumName(operationType) << ", " << airlineCode << ")";
        return text.str();
    } catch (...) {
        return "StartupLocationModel(" + name + ")";
    }
}

}  // namespace yarlo
