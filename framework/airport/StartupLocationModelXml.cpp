// XML form of a start-up location.
#include "framework/airport/AirportXmlValues.h"
#include "framework/airport/StartupLocationModel.h"
#include "framework/core/logger/LogService.h"
#include "framework/core/util/StringUtils.h"

namespace yarlo {

using logger::LogService;
using namespace airportxml;

namespace {

// Uses the same tag as the apt.dat reader, so warnings from both readers log under one name.
void warn(const std::string& message) {
    LogService::getInstance().log(LogService::info, "StartupLocationModel", "{}", message);
}

}  // namespace

void StartupLocationModel::init(const pugi::xml_node& element) {
    latitude = readDouble(element, "latitude");
    longitude = readDouble(element, "longitude");
    heading = readDouble(element, "heading");
    name = readText(element, "name");

    const std::string typeText = readText(element, "type");
    const auto knownType = enumFromName<StartupLocType>(typeText);
    if (!knownType) {
        warn("WARN: StartupLocationModel: unknown location type code found: " + typeText);
        // An unknown type stops here: position, heading and name are already set, but dataValid
        // stays false and no airplane types are read.
        return;
    }
    type = *knownType;

    // Each airplane_type child holds one type; known ones are appended to the list without
    // clearing it first, unknown ones are skipped with a warning.
    for (const pugi::xml_node airplane : element.children("airplane_type")) {
        const std::string text = readText(airplane, "type");
        if (const auto known = enumFromName<StartupLocAirpType>(text))
            airplaneTypes.push_back(*known);
        else
            warn("WARN: StartupLocationModel: unknown airplane type code found: " + text);
    }
    // The location counts as valid once its type is known, whatever the metadata below holds.
    dataValid = true;
    isLegacy = readBool(element, "is_legacy");
    // metaValid is not written to XML; it is rebuilt here, true only if both the width and the
    // operation type below are recognised.
    metaValid = true;

    const std::string width = readText(element, "width_code");
    // As in parseMeta, the width is lowercased before the lookup and the operation type is not.
    if (const auto known = enumFromName<AircraftWidthCode>(util::lowercase(width))) {
        widthCode = *known;
    } else {
        warn("WARN: StartupLocationModel: unknown width code found: " + width + ", defaulting to f");
        widthCode = AircraftWidthCode::f;
        metaValid = false;
    }

    const std::string operation = readText(element, "operation_type");
    if (const auto known = enumFromName<StartupLocOpType>(operation)) {
        operationType = *known;
    } else {
        warn("WARN: StartupLocationModel: unknown operation type code found: " + operation + ", defaulting to none");
        operationType = StartupLocOpType::none;
        metaValid = false;
    }
    airlineCode = readText(element, "airline_code");
}

pugi::xml_node StartupLocationModel::appendXMLChild(pugi::xml_node& parent) const {
    // Writes every field init reads; dataValid and metaValid are left out because the reader
    // derives them.
    pugi::xml_node element = parent.append_child("startup_location");
    appendDouble(element, "latitude", latitude);
    appendDouble(element, "longitude", longitude);
    appendDouble(element, "heading", heading);
    appendText(element, "name", name);
    appendText(element, "airline_code", airlineCode);
    appendEnum(element, "type", type);
    appendEnum(element, "width_code", widthCode);
    appendEnum(element, "operation_type", operationType);
    for (const StartupLocAirpType airplane : airplaneTypes) {
        pugi::xml_node child = element.append_child("airplane_type");
        appendEnum(child, "type", airplane);
    }
    appendBool(element, "is_legacy", isLegacy);
    return element;
}

}  // namespace yarlo
