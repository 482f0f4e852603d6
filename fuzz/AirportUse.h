/*
 * Runs a decoded airport through the read paths, the XML writer and the cache record writer and
 * reader, all from `useAirport`. The three read helpers feed each value they read into `sink` and
 * check that no runway, start-up location, node or edge pointer is null. `useAirport` then writes
 * the cache record, reads it into a new airport and compares names, coordinates, counts and XML
 * text with the original. The XML of the original is taken before the round trip, so both texts
 * come from the same writer.
 */
#pragma once
// A decoded airport used as the plug-in uses one: its runways, tower, beacon, windsocks, start-up
// locations and taxi network are read, it is written as XML, and its cache record reads back into
// the same airport.
#include "framework/airport/Airport.h"
#include "framework/airport/AirportRecord.h"
#include "framework/airport/Runway.h"
#include "framework/airport/StartupLocationModel.h"
#include "framework/airport/TaxiRoutingEdge.h"
#include "framework/airport/TaxiRoutingNetwork.h"
#include "framework/airport/TaxiRoutingNode.h"
#include "fuzz/FuzzSupport.h"

#include <pugixml.hpp>

#include <memory>
#include <sstream>

namespace quorin::fuzz {

inline void readRunways(const yarlo::Airport& airport) {
    for (const auto& runway : airport.getRunways()) {
        FUZZ_CHECK(runway != nullptr);
        sink(runway->getBearings()[0] + runway->getBearings()[1] + static_cast<double>(runway->getType()));
        for (const auto& end : runway->getRunwayEndCoord())
            sink(end.first + end.second);
        sink(static_cast<double>(runway->getCode()[0].size() + runway->getCode()[1].size() + runway->isValid()));
    }
    // Taking the addresses lets one loop read both points; the braced list needs both getters to
    // return the same type by reference.
    for (const auto* point : {&airport.getViewpoint(), &airport.getLightBeacon()})
        sink(point->getLatitude() + point->getLongitude() + point->getElevation());
    for (const auto& windsock : airport.getWindsocks())
        sink(windsock->getLatitude() + windsock->getLongitude());
}

inline void readStartupLocations(const yarlo::Airport& airport) {
    for (const auto& location : airport.getStartupLocations()) {
        FUZZ_CHECK(location != nullptr);
        const auto position = location->getLocation();
        sink(position.x + position.y + position.z + location->getHeading());
        sink(static_cast<double>(location->getName().size() + location->getAirplaneTypes().size() +
                                   location->getAirlineCode().size() + location->isValid()));
        sink(static_cast<double>(location->getType()) + static_cast<double>(location->getWidthCode()) +
               static_cast<double>(location->getOperationType()));
    }
}

// An airport without a taxi network reads nothing more; nodes are keyed by id, and the id is read
// along with each node.
inline void readNetwork(const yarlo::Airport& airport) {
    const auto network = airport.getTaxiNetwork();
    if (!network)
        return;
    for (const auto& [id, node] : network->getNodes()) {
        FUZZ_CHECK(node != nullptr);
        sink(node->getLatitude() + node->getLongitude() + static_cast<double>(id));
    }
    for (const auto& edge : network->getEdges()) {
        FUZZ_CHECK(edge != nullptr);
        sink(static_cast<double>(edge->getStartNodeId() + edge->getEndNodeId() + edge->getActiveZones().size()));
    }
    sink(static_cast<double>(network->getRunwayIds().size()));
}

// Packs both counts into one number to compare them at once: 3 nodes and 7 edges give 300007, and
// an airport without a network gives 0, the same as an empty network.
inline std::size_t networkSize(const yarlo::Airport& airport) {
    const auto network = airport.getTaxiNetwork();
    return network ? network->getNodeCount() * 100000 + network->getEdgeCount() : 0;
}

// The document itself is the parent, so the airport's element becomes the top element, and `save`
// formats it the same way every time.
inline std::string xmlOf(const yarlo::Airport& airport) {
    pugi::xml_document document;
    pugi::xml_node root = document;
    airport.appendXMLChild(root);
    std::ostringstream text;
    document.save(text);
    return text.str();
}

inline void useAirport(const yarlo::Airport& airport) {
    readRunways(airport);
    readStartupLocations(airport);
    readNetwork(airport);
    const std::string xml = xmlOf(airport);

    // What the writer wrote, the reader reads whole.
    const std::string record = yarlo::writeAirportRecord(airport);
    // A new airport, so nothing of the original can carry over into what the record restores.
    auto restored = std::make_shared<yarlo::Airport>();
    yarlo::readAirportRecord(record, *restored);
    FUZZ_CHECK(restored->getICAO() == airport.getICAO());
    FUZZ_CHECK(restored->getName() == airport.getName());
    FUZZ_CHECK(sameBits(restored->getLatitude(), airport.getLatitude()));
    FUZZ_CHECK(sameBits(restored->getLongitude(), airport.getLongitude()));
    FUZZ_CHECK(restored->getRunways().size() == airport.getRunways().size());
    FUZZ_CHECK(restored->getStartupLocations().size() == airport.getStartupLocations().size());
    FUZZ_CHECK(networkSize(*restored) == networkSize(airport));
    // The XML comparison covers what the counts do not, such as each runway's and location's
    // contents.
    FUZZ_CHECK(xmlOf(*restored) == xml);
}

}  // namespace quorin::fuzz
