// XML form of the airport and its runways.
#include "framework/airport/Airport.h"
#include "framework/airport/AirportXmlValues.h"
#include "framework/airport/Runway.h"
#include "framework/airport/StartupLocationModel.h"
#include "framework/airport/TaxiRoutingNetwork.h"
#include "framework/core/logger/LogService.h"

#include <exception>

namespace yarlo {

using logger::LogService;
using namespace airportxml;

// Writes the airport's identity and position as attributes, then its runways, startup locations
// and taxi network (when there is one) as child elements, in that order.
pugi::xml_node Airport::appendXMLChild(pugi::xml_node& parent) const {
    pugi::xml_node element = parent.append_child("airport");
    appendText(element, "name", name);
    appendText(element, "icao", icao);
    appendText(element, "iata", iata);
    appendDouble(element, "elevation", elevation);
    appendDouble(element, "latitude", latitude);
    appendDouble(element, "longitude", longitude);
    for (const auto& runway : runways)
        runway->appendXMLChild(element);
    for (const auto& location : getStartupLocations())
        location->appendXMLChild(element);
    if (taxiNetwork)
        taxiNetwork->appendXMLChild(element);
    return element;
}

// Construction only delegates to init, so a runway built from XML is valid exactly when init
// reached the end of its reads.
Runway::Runway(const pugi::xml_node& element) { init(element); }

void Runway::init(const pugi::xml_node& element) {
    const std::string typeText = readText(element, "type");
    const auto knownType = enumFromName<RunwayType>(typeText);
    // An unknown or missing type name logs a warning and returns before any member is assigned and
    // without setting valid.
    if (!knownType) {
        LogService::getInstance().log(LogService::warn, "runway", "invalid runway data, unknown type found: {}", typeText);
        return;
    }
    // valid is set only after both ends are read; an exception part-way leaves the earlier members
    // assigned and valid unset.
    try {
        type = *knownType;
        code[0] = readText(element, "code_0");
        bearings[0] = readDouble(element, "bearing_0");
        // Coordinates are held as (latitude, longitude) pairs, first = latitude, second =
        // longitude.
        runwayEndCoord[0] = {readDouble(element, "lat_0"), readDouble(element, "lon_0")};
        code[1] = readText(element, "code_1");
        bearings[1] = readDouble(element, "bearing_1");
        runwayEndCoord[1] = {readDouble(element, "lat_1"), readDouble(element, "lon_1")};
        valid = true;
    } catch (const std::exception& e) {
        LogService::getInstance().log(LogService::warn, "runway", "invalid runway data, exception caught while parsing: {}",
                                      e.what());
    }
}

pugi::xml_node Runway::appendXMLChild(pugi::xml_node& parent) const {
    pugi::xml_node element = parent.append_child("runway");
    appendEnum(element, "type", type);
    // The suffixes 0 and 1 give the attribute names init reads, such as code_0 and lat_1, so an
    // appended runway reads back through init.
    for (std::size_t end = 0; end < 2; ++end) {
        const std::string suffix = std::to_string(end);
        appendText(element, ("code_" + suffix).c_str(), code[end]);
        appendDouble(element, ("bearing_" + suffix).c_str(), bearings[end]);
        appendDouble(element, ("lat_" + suffix).c_str(), runwayEndCoord[end].first);
        appendDouble(element, ("lon_" + suffix).c_str(), runwayEndCoord[end].second);
    }
    return element;
}

}  // namespace yarlo
