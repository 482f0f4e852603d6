// Route searches over the taxi networks of the real airports in multi32-test_apt.dat: every step of a
// route follows an edge the aircraft may use, parking routes end at their start-up location, entry
// routes at a hold-short node. The same networks renumbered with gaps in their node ids give the same
// routes.
#include "framework/airport/Airport.h"
#include "framework/airport/AptFileReader.h"
#include "framework/airport/GroundRoute.h"
#include "framework/airport/StartupLocationModel.h"
#include "framework/airport/TaxiRoutingNetwork.h"
#include "framework/core/math/Angles.h"
#include "tests/framework/airport/AirportTestSupport.h"

#include <XPLMGraphics.h>
#include <fmt/format.h>
#include <simctl/localframe.h>
#include <simctl/sim.h>
#include <simctl/terrain.h>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <map>

using namespace yarlo;

namespace {

using Airports = std::unordered_map<std::string, std::shared_ptr<Airport>>;
// The airports whose taxi networks have taxiways (EBHN's holds one runway edge only).
const std::vector<std::string> kNetworkAirports{"KBJC", "YBLT", "KBIX", "Y83"};

// The stop flag stays false, so the read is never cancelled; an incomplete read fails the calling
// test softly, but the airports read so far are still returned.
Airports readRealAirports() {
    const std::atomic<bool> stop{false};
    auto result = AptFileReader::read(quorin::test::realData("apt/multi32-test_apt.dat"), false, "", stop);
    EXPECT_TRUE(result.complete);
    return std::move(result.airports);
}

// Places the stand-in simulator's local frame at the airport and computes the network's local positions.
void placeAt(const Airport& airport) {
    simctl::reset();
    simctl::setLocalReference(airport.getLatitude(), airport.getLongitude());
    simctl::setTerrain([](double x, double z) { return std::optional<double>(0.002 * x + 0.001 * z); });
}

// A runway edge never carries the aircraft. Otherwise the edge's width code must not be below the
// aircraft's, compared by enum value.
bool mayCarry(const TaxiRoutingEdge& edge, AircraftWidthCode width) {
    return edge.getLocation() != TaxiRoutingEdgeLocation::runway &&
           static_cast<int>(edge.getWidthCode()) >= static_cast<int>(width);
}

// Whether the aircraft may taxi from node `from` to node `to` along one edge.
bool isStep(const TaxiRoutingNetwork& network, TaxiNodeId from, TaxiNodeId to, AircraftWidthCode width) {
    // Linear scan over every edge. A oneway edge counts only from its start node to its end node;
    // a twoway edge counts in either direction.
    for (const auto& edge : network.getEdges()) {
        if (!mayCarry(*edge, width))
            continue;
        if (edge->getStartNodeId() == from && edge->getEndNodeId() == to)
            return true;
        if (edge->getDirection() == TaxiRoutingEdgeDirection::twoway && edge->getStartNodeId() == to &&
            edge->getEndNodeId() == from)
            return true;
    }
    // No permitted edge joins the two nodes.
    return false;
}

// Follows the route's waypoints over the network's nodes from `start`, each one step from the last;
// returns the node ids walked. The waypoints after them are the route's tail.
std::vector<TaxiNodeId> walkNodes(const TaxiRoutingNetwork& network, const GroundRoute& route, TaxiNodeId start,
                                  AircraftWidthCode width) {
    // Nodes are matched by exact equality of the cached local position with the waypoint. Nodes
    // that share a position are told apart only by which one is one permitted step from the last
    // walked node.
    std::vector<TaxiNodeId> walked;
    const auto& nodes = network.getNodes();
    // The first waypoint must be the start node itself. The walk ends at the first waypoint that
    // is no node, or is not reachable in one step; that waypoint and the ones after it are left
    // out.
    for (std::size_t i = 0; i < route.getWaypointCount(); ++i) {
        const glm::dvec3& point = *route.getWaypoint(i);
        std::optional<TaxiNodeId> next;
        // When several nodes match, the first in the map's iteration order is taken.
        for (const auto& [id, node] : nodes)
            if (node && node->getCachedLocalPosition() == point &&
                (walked.empty() ? id == start : isStep(network, walked.back(), id, width))) {
                next = id;
                break;
            }
        if (!next)
            break;
        walked.push_back(*next);
    }
    return walked;
}

// t is the projection of p onto ab, clamped to [0, 1], so a point beyond either end is measured to
// that end. With a = (0,0,0), b = (100,0,0) and p = (-30,0,40), t clamps from -0.3 to 0 and the
// distance is 50.
double distanceToSegment(const glm::dvec3& p, const glm::dvec3& a, const glm::dvec3& b) {
    const glm::dvec3 ab = b - a;
    const double t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0, 1.0);
    return glm::distance(p, a + t * ab);
}

// Whether p lies on an edge that has `node` at one end.
bool liesOnEdgeAt(const TaxiRoutingNetwork& network, const glm::dvec3& p, TaxiNodeId node) {
    // Only edges with `node` at one end are tried. The 1e-6 m tolerance absorbs rounding in a
    // point computed on the segment.
    for (const auto& edge : network.getEdges()) {
        if (edge->getStartNodeId() != node && edge->getEndNodeId() != node)
            continue;
        // at() throws if an edge names a node that is not in the map.
        const auto& a = network.getNodes().at(edge->getStartNodeId())->getCachedLocalPosition();
        const auto& b = network.getNodes().at(edge->getEndNodeId())->getCachedLocalPosition();
        if (distanceToSegment(p, a, b) < 1e-6)
            return true;
    }
    return false;
}

// Converts (longitude, latitude) to the local frame, then replaces the height with placeAt's
// terrain plane. The plane is evaluated on float-rounded x and z, and the result is stored rounded
// to float.
glm::dvec3 localOf(const glm::dvec2& lonLat, double elevation) {
    glm::dvec3 local;
    XPLMWorldToLocal(lonLat.y, lonLat.x, elevation, &local.x, &local.y, &local.z);
    local.y = static_cast<float>(0.002 * static_cast<float>(local.x) + 0.001 * static_cast<float>(local.z));
    return local;
}

// From the airport's first start-up location, facing as parked there. (Runway ends are no start: at the
// smaller airports the runway is the only way between the runway ends and the aprons.)
struct Departure {
    glm::dvec2 lonLat;
    // Heading of the start-up location as stored in the z of getLocation; departureOf passes it
    // unchanged as the departure heading.
    double heading;
};
Departure departureOf(const Airport& airport) {
    // getLocation packs longitude, latitude and heading into x, y and z, so lonLat is {x, y} and
    // heading is z; front() needs at least one start-up location at the airport.
    const glm::dvec3 at = airport.getStartupLocations().front()->getLocation();
    return {{at.x, at.y}, at.z};
}

}  // namespace

// Each airport's own first start-up location is the departure for every parking route at that
// airport.
TEST(TaxiRoutesRealAirportsTest, ParkingRoutesToEveryStartupLocationFollowTheNetwork) {
    const Airports airports = readRealAirports();
    std::size_t routed = 0;
    for (const std::string& icao : kNetworkAirports) {
        SCOPED_TRACE(icao);
        const auto& airport = airports.at(icao);
        const auto network = airport->getTaxiNetwork();
        // The ASSERTs return from the whole test, so a missing network or start node stops every
        // later airport.
        ASSERT_TRUE(network);
        placeAt(*airport);
        // Runs after placeAt, so the local frame is already at this airport.
        airport->onAirportLoaded(glm::vec2(static_cast<float>(airport->getLatitude()),
                                           static_cast<float>(airport->getLongitude())));
        const Departure from = departureOf(*airport);
        std::size_t routedHere = 0;
        for (const auto& location : airport->getStartupLocations()) {
            SCOPED_TRACE(static_cast<std::string>(*location));
            // The route is searched with the location's own width code, and walkNodes checks each
            // step with the same code.
            const AircraftWidthCode width = location->getWidthCode();
            // The last argument equals the 20 m used for the approach point below.
            const auto route = airport->getRoute(from.lonLat, static_cast<float>(from.heading), location, width, 20.0);
            // A location without a route is skipped here, but the count check after the loop still
            // fails for it.
            if (!route)
                continue;
            ++routedHere;
            // With a heading weight of 1.0, nodes ahead of the parked heading are preferred to
            // nearer ones behind.
            const auto start = network->getNearestFollowMeStartNode(localOf(from.lonLat, airport->getElevation()),
                                                                    from.heading, 1.0);
            ASSERT_TRUE(start);
            const auto walked = walkNodes(*network, *route, start->getId(), width);
            ASSERT_FALSE(walked.empty());
            // After the nodes: the point joining the destination's edge (left out when it is the last node
            // itself), a side point 20 m beside the approach point when the approach looked sideways, then
            // the approach point 20 m behind the parking position, and the parking position.
            const std::size_t count = route->getWaypointCount();
            // The parking position and the approach point are always present; the join point and
            // the side point are each optional, which gives two to four waypoints after the nodes.
            ASSERT_GE(count, walked.size() + 2);
            ASSERT_LE(count, walked.size() + 4);
            const glm::dvec3 parked = location->getLocalPosition(true);
            // The approach point lies 20 m from the parked position, along the reverse of the
            // parking heading.
            const glm::dvec3 approach =
                parked + 20.0 * math::headingVector(math::reverseHeading(location->getHeading()) * math::kDegToRad);
            EXPECT_LT(glm::distance(*route->getWaypoint(count - 1), parked), 1e-9);
            EXPECT_LT(glm::distance(*route->getWaypoint(count - 2), approach), 1e-9);
            const auto joins = [&](std::size_t i) { return liesOnEdgeAt(*network, *route->getWaypoint(i), walked.back()); };
            const auto beside = [&](std::size_t i) {
                return std::abs(glm::distance(*route->getWaypoint(i), approach) - 20.0) < 1e-9;
            };
            // With four extra waypoints, both optional points are present, in the order join, then
            // side point.
            if (count == walked.size() + 4) {
                EXPECT_TRUE(joins(walked.size()));
                EXPECT_TRUE(beside(walked.size() + 1));
            } else if (count == walked.size() + 3) {
                // With three extra waypoints, only one optional point is present, and it may be
                // either kind.
                EXPECT_TRUE(joins(walked.size()) || beside(walked.size()));
            }
        }
        // Every start-up location of the airport must have been routed.
        EXPECT_EQ(routedHere, airport->getStartupLocations().size());
        routed += routedHere;
    }
    // One term per airport, in kNetworkAirports order. Each term is that airport's start-up
    // location count, because the check above requires every location to be routed.
    EXPECT_EQ(routed, 37u + 50u + 24u + 5u);
}

// EBHN's network is a single runway edge. mayCarry excludes runway edges, so no start node exists
// and every search comes back empty.
TEST(TaxiRoutesRealAirportsTest, ANetworkOfOnlyARunwayEdgeHasNoStartNode) {
    const Airports airports = readRealAirports();
    const auto& airport = airports.at("EBHN");
    placeAt(*airport);
    airport->onAirportLoaded(glm::vec2(static_cast<float>(airport->getLatitude()),
                                       static_cast<float>(airport->getLongitude())));
    const Departure from = departureOf(*airport);
    for (const auto& location : airport->getStartupLocations())
        EXPECT_FALSE(airport->getRoute(from.lonLat, static_cast<float>(from.heading), location, AircraftWidthCode::a, 20.0));
    // "15/33" is the identifier of the single runway edge.
    EXPECT_TRUE(airport->getTaxiNetwork()
                    ->calculateRunwayEntryRoutes(from.lonLat, from.heading, "15/33", AircraftWidthCode::a)
                    .empty());
}

TEST(TaxiRoutesRealAirportsTest, RunwayEntryRoutesEndAtAHoldShortNode) {
    const Airports airports = readRealAirports();
    std::size_t entries = 0;
    for (const std::string& icao : kNetworkAirports) {
        SCOPED_TRACE(icao);
        const auto& airport = airports.at(icao);
        const auto network = airport->getTaxiNetwork();
        placeAt(*airport);
        airport->onAirportLoaded(glm::vec2(static_cast<float>(airport->getLatitude()),
                                           static_cast<float>(airport->getLongitude())));
        const Departure from = departureOf(*airport);
        const auto start = network->getNearestFollowMeStartNode(localOf(from.lonLat, airport->getElevation()),
                                                                from.heading, 1.0);
        ASSERT_TRUE(start);
        // Entry routes are checked for every runway identifier the network knows.
        for (const std::string& runway : network->getRunwayIds()) {
            SCOPED_TRACE(runway);
            // Both end nodes of each edge of this runway. Duplicates do no harm, because the list
            // is only searched for a count of zero.
            std::vector<TaxiNodeId> runwayNodes;
            for (const auto& edge : network->getEdges())
                if (edge->getLocation() == TaxiRoutingEdgeLocation::runway && edge->getIdentifier() == runway) {
                    runwayNodes.push_back(edge->getStartNodeId());
                    runwayNodes.push_back(edge->getEndNodeId());
                }
            for (const auto& entry :
                 network->calculateRunwayEntryRoutes(from.lonLat, from.heading, runway, AircraftWidthCode::a)) {
                ++entries;
                const TaxiNodeId hold = entry->holdNode->getId();
                // An entry route is nodes only, so the walk must cover every waypoint.
                const auto walked = walkNodes(*network, *entry->route, start->getId(), AircraftWidthCode::a);
                ASSERT_EQ(walked.size(), entry->route->getWaypointCount());
                EXPECT_EQ(walked.back(), hold);
                // Only the hold node may belong to the runway.
                for (std::size_t i = 0; i + 1 < walked.size(); ++i)
                    EXPECT_EQ(std::count(runwayNodes.begin(), runwayNodes.end(), walked[i]), 0) << walked[i];
                // At the hold node exactly one edge has an active zone, the entry's, and another has none.
                int zoneEdges = 0, otherEdges = 0;
                // Counts the edges at the hold node, split by whether they have active zones.
                for (const auto& edge : network->getEdges()) {
                    if (edge->getStartNodeId() != hold && edge->getEndNodeId() != hold)
                        continue;
                    if (edge->getActiveZones().empty()) {
                        ++otherEdges;
                    } else {
                        ++zoneEdges;
                        // The single zoned edge must be the very edge the entry reports, compared
                        // by pointer.
                        EXPECT_EQ(edge, entry->zoneEdge);
                    }
                }
                EXPECT_EQ(zoneEdges, 1);
                // At least one zone-free edge leaves the hold node; that is the side the aircraft
                // holds on.
                EXPECT_GE(otherEdges, 1);
            }
        }
    }
    // A lower bound over all four airports, so the loops cannot pass vacuously.
    EXPECT_GE(entries, 20u) << entries;
}

namespace {

// A copy of the airport whose network's node ids are spread out: id -> 10 id + 1000003.
TaxiNodeId spread(TaxiNodeId id) { return 10 * id + 1000003; }

// Rebuilds the airport's network from text rows, as a reader would. Node names are not carried
// over.
std::shared_ptr<Airport> renumbered(const Airport& original) {
    auto airport = std::make_shared<Airport>();
    // The elevation is copied along with the position, so localOf gives the same point for both
    // airports.
    airport->setElevation(original.getElevation());
    airport->setLatitude(original.getLatitude());
    airport->setLongitude(original.getLongitude());
    auto* network = new TaxiRoutingNetwork(airport);
    airport->setTaxiNetwork(network);
    const auto source = original.getTaxiNetwork();
    // Each node keeps its latitude and longitude in full 17-digit precision, so the copy's local
    // positions equal the original's. Id 12 becomes 1000123.
    for (const auto& [id, node] : source->getNodes()) {
        auto copy = std::make_shared<TaxiRoutingNode>();
        copy->init(fmt::format("1201 {:.17g} {:.17g} {} {}", node->getLatitude(), node->getLongitude(),
                               enumName(node->getType()), spread(id)));
        EXPECT_TRUE(network->addNode(copy));
    }
    // The width code is written only for taxiway edges; runway edges get the plain "runway"
    // location.
    for (const auto& edge : source->getEdges()) {
        const std::string location = edge->getLocation() == TaxiRoutingEdgeLocation::runway
                                         ? "runway"
                                         : "taxiway_" + std::string(enumName(edge->getWidthCode()));
        // As the apt.dat reader does it: the edge is added, then its zone rows are applied.
        auto* copy = new TaxiRoutingEdge;
        copy->init(fmt::format("1202 {} {} {} {} {}", spread(edge->getStartNodeId()), spread(edge->getEndNodeId()),
                               enumName(edge->getDirection()), location, edge->getIdentifier()));
        EXPECT_TRUE(network->addEdge(copy));
        // Zones are parsed after addEdge has accepted the edge; the copy keeps the same order of
        // zones and of runways within each zone.
        for (const auto& zone : edge->getActiveZones())
            copy->parseActiveZone(fmt::format("1204 {} {}", enumName(zone.type), fmt::join(zone.runways, ",")));
    }
    return airport;
}

}  // namespace

// The node ids in KBJC are renumbered with gaps.
TEST(TaxiRoutesRealAirportsTest, NodeIdsWithGapsGiveTheSameRoutes) {
    const Airports airports = readRealAirports();
    const auto& original = airports.at("KBJC");
    const auto copy = renumbered(*original);
    // Only the original is placed. The copy has the same latitude and longitude, so both share one
    // local frame.
    placeAt(*original);
    for (const auto& airport : {original, copy})
        airport->onAirportLoaded(glm::vec2(static_cast<float>(airport->getLatitude()),
                                           static_cast<float>(airport->getLongitude())));

    // An ASSERT inside a void lambda returns from the lambda only; the test goes on with the next
    // route.
    const auto samePoints = [](const GroundRoute& a, const GroundRoute& b) {
        ASSERT_EQ(a.getWaypointCount(), b.getWaypointCount());
        for (std::size_t i = 0; i < a.getWaypointCount(); ++i)
            EXPECT_EQ(*a.getWaypoint(i), *b.getWaypoint(i)) << i;
    };
    const Departure from = departureOf(*original);
    std::size_t compared = 0;
    // Every start-up location is a parking destination, searched for width code a with a 25 m
    // approach.
    for (const auto& location : original->getStartupLocations()) {
        const glm::dvec3 at = location->getLocation();
        const auto expected = original->getTaxiNetwork()->calculateParkingRoute(
            from.lonLat, from.heading, {at.x, at.y}, at.z, AircraftWidthCode::a, 25.0);
        const auto actual = copy->getTaxiNetwork()->calculateParkingRoute(from.lonLat, from.heading, {at.x, at.y},
                                                                          at.z, AircraftWidthCode::a, 25.0);
        // Either both networks find a route or neither does.
        ASSERT_EQ(static_cast<bool>(expected), static_cast<bool>(actual));
        if (expected) {
            samePoints(*expected, *actual);
            compared += expected->getWaypointCount();
        }
    }
    // More than 200 compared waypoints shows that many routes were actually found.
    EXPECT_GT(compared, 200u) << compared;

    std::size_t entries = 0;
    for (const std::string& runway : original->getTaxiNetwork()->getRunwayIds()) {
        SCOPED_TRACE(runway);
        const auto expected = original->getTaxiNetwork()->calculateRunwayEntryRoutes(from.lonLat, from.heading,
                                                                                     runway, AircraftWidthCode::a);
        const auto actual =
            copy->getTaxiNetwork()->calculateRunwayEntryRoutes(from.lonLat, from.heading, runway, AircraftWidthCode::a);
        // Entries must come back in the same order, because they are compared index by index.
        ASSERT_EQ(actual.size(), expected.size());
        entries += expected.size();
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // The hold node and the zone edge must be the original's, mapped through spread.
            EXPECT_EQ(actual[i]->holdNode->getId(), spread(expected[i]->holdNode->getId()));
            EXPECT_EQ(actual[i]->zoneEdge->getStartNodeId(), spread(expected[i]->zoneEdge->getStartNodeId()));
            samePoints(*expected[i]->route, *actual[i]->route);
        }
    }
    // At least five entries at KBJC.
    EXPECT_GE(entries, 5u) << entries;
}
