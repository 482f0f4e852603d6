#pragma once
// Helpers of the route search tests: a taxi network laid out in local metres, placed on the stand-in
// simulator's flat ground, and the waypoints of a route as plain positions.
#include "framework/airport/Airport.h"
#include "framework/airport/GroundRoute.h"
#include "framework/airport/TaxiRoutingNetwork.h"

#include <XPLMGraphics.h>
#include <fmt/format.h>
#include <simctl/localframe.h>
#include <simctl/sim.h>

#include <memory>
#include <string>
#include <vector>

namespace quorin::test {

// (longitude, latitude) of the local ground point (x, z).
inline glm::dvec2 lonLatOf(double x, double z) {
    double latitude = 0.0, longitude = 0.0, altitude = 0.0;
    XPLMLocalToWorld(x, 0.0, z, &latitude, &longitude, &altitude);
    return {longitude, latitude};
}

struct LocalNode {
    yarlo::TaxiNodeId id;
    const char* usage;
    double x;
    double z;
};

// An edge row 1202 and the zone rows 1204 that follow it.
struct EdgeRows {
    EdgeRows(std::string edgeRow, std::vector<std::string> zoneRows = {})
        : edge(std::move(edgeRow)), zones(std::move(zoneRows)) {}
    std::string edge;
    std::vector<std::string> zones;
};

// An airport whose taxi network is read from rows, with node positions given in local metres.
inline std::shared_ptr<yarlo::Airport> airportWithNetwork(const std::vector<LocalNode>& nodes,
                                                          const std::vector<EdgeRows>& edges) {
    // At sea level, so that nodes placed through lonLatOf come back at their local (x, z).
    auto airport = std::make_shared<yarlo::Airport>();
    airport->setLatitude(simctl::referenceLatitude());
    airport->setLongitude(simctl::referenceLongitude());
    auto* network = new yarlo::TaxiRoutingNetwork(airport);
    airport->setTaxiNetwork(network);
    for (const LocalNode& n : nodes) {
        const glm::dvec2 at = lonLatOf(n.x, n.z);
        auto node = std::make_shared<yarlo::TaxiRoutingNode>();
        node->init(fmt::format("1201 {:.17g} {:.17g} {} {}", at.y, at.x, n.usage, n.id));
        network->addNode(node);
    }
    for (const EdgeRows& rows : edges) {
        auto edge = std::make_unique<yarlo::TaxiRoutingEdge>();
        edge->init(rows.edge);
        for (const auto& zone : rows.zones)
            edge->parseActiveZone(zone);
        if (network->addEdge(edge.get()))
            edge.release();
    }
    airport->onAirportLoaded(glm::vec2(static_cast<float>(airport->getLatitude()),
                                       static_cast<float>(airport->getLongitude())));
    return airport;
}

inline std::vector<glm::dvec3> waypointsOf(const yarlo::GroundRoute& route) {
    std::vector<glm::dvec3> points;
    for (std::size_t i = 0; i < route.getWaypointCount(); ++i)
        points.push_back(*route.getWaypoint(i));
    return points;
}

}  // namespace quorin::test
