// Parking and runway entry route searches over small networks laid out in local metres. Node ids have
// gaps, so that graph node numbers and node ids differ.
#include "framework/airport/Airport.h"
#include "framework/airport/GroundRoute.h"
#include "framework/airport/StartupLocationModel.h"
#include "framework/airport/TaxiRoutingNetwork.h"
#include "tests/framework/airport/AirportTestSupport.h"
#include "tests/framework/airport/TaxiRouteTestSupport.h"

#include <simctl/localframe.h>
#include <simctl/sim.h>
#include <simctl/terrain.h>

#include <gtest/gtest.h>

using namespace yarlo;
using quorin::test::EdgeRows;
using quorin::test::LocalNode;
using quorin::test::lonLatOf;

namespace {

// Ground points (x, z) of a route; every height is the flat ground's 0.
using Path = std::vector<glm::dvec2>;

void expectPath(const std::shared_ptr<GroundRoute>& route, const Path& expected) {
    ASSERT_TRUE(route);
    const auto points = quorin::test::waypointsOf(*route);
    ASSERT_EQ(points.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(points[i].x, expected[i].x, 1e-6) << "waypoint " << i;
        EXPECT_NEAR(points[i].y, 0.0, 1e-6) << "waypoint " << i;
        EXPECT_NEAR(points[i].z, expected[i].y, 1e-6) << "waypoint " << i;
    }
}

class TaxiRouteSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        simctl::reset();
        simctl::setLocalReference(47.0, 8.0);
    }
    void TearDown() override {
        EXPECT_EQ(simctl::liveProbes(), 0);
        EXPECT_EQ(simctl::threadFaults(), 0);
    }
};

// Start node 5 (the only one of usage both) in the south-west; taxiway A runs east along z = 0, D along
// z = -100, with B (narrow) and C north-south between them and E, F a longer way round by the west.
//
//   70 (0,-120)
//     |   F
//     E    `-- 42 (100,-100) ---D--- 58 (200,-100)
//     |        |B                    |C
//    5 (0,0) --A-- 17 (100,0) --A-- 23 (200,0)
const std::vector<LocalNode> kParkingNodes{{5, "both", 0, 0},       {17, "junc", 100, 0},  {23, "junc", 200, 0},
                                           {42, "junc", 100, -100}, {58, "junc", 200, -100}, {70, "junc", 0, -120}};

std::vector<EdgeRows> parkingEdges(const std::string& edgeB = "1202 17 42 twoway taxiway_B B",
                                   const std::string& edgeD = "1202 42 58 twoway taxiway_E D") {
    return {{"1202 5 17 twoway taxiway_E A"}, {"1202 17 23 twoway taxiway_E A"}, {edgeB},
            {"1202 23 58 twoway taxiway_C C"}, {edgeD}, {"1202 5 70 twoway taxiway_E E"},
            {"1202 70 42 twoway taxiway_E F"}};
}

}  // namespace

TEST_F(TaxiRouteSearchTest, ParkingRoutes) {
    struct Case {
        std::string what;
        std::string edgeB;
        std::string edgeD;
        double startHeading;
        AircraftWidthCode width;
        glm::dvec2 parking;   // local (x, z)
        double parkingHeading;
        double approach;
        Path expected;
        int arcs;
    };
    const std::string b = "1202 17 42 twoway taxiway_B B";
    const std::string d = "1202 42 58 twoway taxiway_E D";
    // Parked at (150, -60) facing south, approached from 20 m behind: Q (150, -80), joining D at (150, -100).
    const Path tailAtD{{150, -100}, {150, -80}, {150, -60}};
    const auto via = [&](Path nodes) {
        nodes.insert(nodes.end(), tailAtD.begin(), tailAtD.end());
        return nodes;
    };
    const Case cases[] = {
        {"shortest way, by A and B", b, d, 90, AircraftWidthCode::a, {150, -60}, 180, 20,
         via({{0, 0}, {100, 0}, {100, -100}}), 14},
        {"facing west, leaving east by A is priced out: round by E and F", b, d, 270, AircraftWidthCode::a,
         {150, -60}, 180, 20, via({{0, 0}, {0, -120}, {100, -100}}), 14},
        {"B is too narrow for width c", b, d, 90, AircraftWidthCode::c, {150, -60}, 180, 20,
         via({{0, 0}, {0, -120}, {100, -100}}), 12},
        {"a runway edge carries no route", "1202 17 42 twoway runway 09/27", d, 90, AircraftWidthCode::a,
         {150, -60}, 180, 20, via({{0, 0}, {0, -120}, {100, -100}}), 12},
        {"one-way D entered at its start 58, though 42 is nearer", b, "1202 58 42 oneway taxiway_E D", 90,
         AircraftWidthCode::a, {150, -60}, 180, 20, via({{0, 0}, {100, 0}, {200, 0}, {200, -100}}), 13},
        {"no edge is wide enough for width f", b, d, 90, AircraftWidthCode::f, {150, -60}, 180, 20, {}, 0},
        // Nose towards D, 10 m off it: the approach looks sideways, both sides are 15 m from D and the
        // left wins the tie.
        {"side probe, left", b, d, 90, AircraftWidthCode::a, {150, -90}, 0, 5,
         {{0, 0}, {100, 0}, {100, -100}, {145, -100}, {145, -85}, {150, -85}, {150, -90}}, 14},
        {"side probe with the heading 360", b, d, 90, AircraftWidthCode::a, {150, -90}, 360, 5,
         {{0, 0}, {100, 0}, {100, -100}, {145, -100}, {145, -85}, {150, -85}, {150, -90}}, 14},
        // Near the corner at 58: the right probe finds C 7 m away, nearer than D.
        {"side probe, right", b, d, 90, AircraftWidthCode::a, {188, -96}, 0, 5,
         {{0, 0}, {100, 0}, {200, 0}, {200, -91}, {193, -91}, {188, -91}, {188, -96}}, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto airport = airportWithNetwork(kParkingNodes, parkingEdges(c.edgeB, c.edgeD));
        const auto network = airport->getTaxiNetwork();
        const glm::dvec2 parking = lonLatOf(c.parking.x, c.parking.y);
        const auto route = network->calculateParkingRoute(lonLatOf(-10, 0), c.startHeading, parking,
                                                          c.parkingHeading, c.width, c.approach);
        EXPECT_EQ(network->getGraphStatistics(), "Graph has 6 nodes and " + std::to_string(c.arcs) + " arcs.");
        if (c.expected.empty()) {
            EXPECT_FALSE(route);
            continue;
        }
        expectPath(route, c.expected);
    }
}

TEST_F(TaxiRouteSearchTest, TheAirportRoutesToAStartupLocation) {
    const auto airport = airportWithNetwork(kParkingNodes, parkingEdges());
    const glm::dvec2 gate = lonLatOf(150, -60);
    StartupLocationModel location(airport);
    location.init(fmt::format("1300 {:.17g} {:.17g} 180 gate jets G1", gate.y, gate.x));
    airport->addStartupLoc(location);
    const auto route = airport->getRoute(lonLatOf(-10, 0), 90.0f, airport->getStartupLocations().front(),
                                         AircraftWidthCode::a, 20.0);
    expectPath(route, {{0, 0}, {100, 0}, {100, -100}, {150, -100}, {150, -80}, {150, -60}});
    EXPECT_NEAR(route->getDistanceAlongRoute({150, 0, -60}, 0).distance, 100.0 + 100.0 + 50.0 + 20.0 + 20.0, 1e-6);

    Airport withoutNetwork;
    EXPECT_FALSE(withoutNetwork.getRoute(lonLatOf(-10, 0), 90.0f, airport->getStartupLocations().front(),
                                         AircraftWidthCode::a, 20.0));
}

TEST_F(TaxiRouteSearchTest, NoRouteWithoutAStartNodeOrWithoutTheAirport) {
    std::vector<LocalNode> nodes = kParkingNodes;
    nodes[0].usage = "junc";
    const auto noStart = airportWithNetwork(nodes, parkingEdges());
    EXPECT_FALSE(noStart->getTaxiNetwork()->calculateParkingRoute(lonLatOf(0, 0), 90, lonLatOf(150, -60), 180,
                                                                  AircraftWidthCode::a, 20));
    EXPECT_TRUE(noStart->getTaxiNetwork()->calculateRunwayEntryRoutes(lonLatOf(0, 0), 90, "09/27",
                                                                      AircraftWidthCode::a).empty());

    const quorin::test::LogCapture log;
    auto airport = airportWithNetwork(kParkingNodes, parkingEdges());
    const auto network = airport->getTaxiNetwork();
    airport.reset();
    EXPECT_FALSE(network->calculateParkingRoute(lonLatOf(0, 0), 90, lonLatOf(150, -60), 180, AircraftWidthCode::a, 20));
    EXPECT_TRUE(network->calculateRunwayEntryRoutes(lonLatOf(0, 0), 90, "09/27", AircraftWidthCode::a).empty());
    EXPECT_TRUE(log.contains("[taxi_routing_network:error] can't calculate parking route, invalid airport"));
    EXPECT_TRUE(log.contains("[taxi_routing_network:error] can't calculate runway entry route, invalid airport"));
}

namespace {

// Runway 09/27 along z = 0 with nodes 100, 150 and 300; connectors A1 and A2 from the parallel taxiway A
// (z = 150) end in a departure zone; X, a taxiway beside the runway, reaches 150 only through 100.
//
//    7 (0,150) ----A---- 9 (300,150)
//       |A1                 |A2
//    31 (0,60)           33 (300,60)
//       |A1 zone            |A2 zone
//   100 (0,0) ==09/27== 150 ==09/27== 300
//       `------X--------'
const std::vector<LocalNode> kRunwayNodes{{7, "both", 0, 150},  {9, "junc", 300, 150}, {31, "junc", 0, 60},
                                          {33, "junc", 300, 60}, {100, "junc", 0, 0},  {150, "junc", 150, 0},
                                          {300, "junc", 300, 0}};

std::vector<EdgeRows> runwayEdges(std::vector<std::string> zonesOfA = {}, std::vector<std::string> zonesOfA2 = {}) {
    const std::vector<std::string> runwayZones{"1204 departure 09,27", "1204 arrival 09,27"};
    return {{"1202 7 9 twoway taxiway_E A", zonesOfA},
            {"1202 7 31 twoway taxiway_E A1"},
            {"1202 31 100 twoway taxiway_E A1", {"1204 departure 09,27"}},
            {"1202 9 33 twoway taxiway_E A2", zonesOfA2},
            {"1202 33 300 twoway taxiway_E A2", {"1204 departure 27"}},
            {"1202 100 150 twoway runway 09/27", runwayZones},
            {"1202 150 300 twoway runway 09/27", runwayZones},
            {"1202 150 100 twoway taxiway_E X"}};
}

struct ExpectedEntry {
    TaxiNodeId hold;
    std::string zoneEdge;   // "start-end"
    Path route;
};

void expectEntries(const std::vector<std::shared_ptr<TaxiRoutingNetwork::RunwayEntryRoute>>& entries,
                   const std::vector<ExpectedEntry>& expected) {
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(entries[i]->holdNode && entries[i]->zoneEdge);
        EXPECT_EQ(entries[i]->holdNode->getId(), expected[i].hold);
        EXPECT_EQ(std::to_string(entries[i]->zoneEdge->getStartNodeId()) + "-" +
                      std::to_string(entries[i]->zoneEdge->getEndNodeId()),
                  expected[i].zoneEdge);
        expectPath(entries[i]->route, expected[i].route);
    }
}

}  // namespace

TEST_F(TaxiRouteSearchTest, RunwayEntryRoutesHoldShortAtTheZoneEdges) {
    const auto airport = airportWithNetwork(kRunwayNodes, runwayEdges());
    const auto network = airport->getTaxiNetwork();
    // One entry per reachable runway node, in the order the runway edges name them: 100, (150), 300.
    expectEntries(network->calculateRunwayEntryRoutes(lonLatOf(0, 160), 90, "09/27", AircraftWidthCode::e),
                  {{31, "31-100", {{0, 150}, {0, 60}}}, {33, "33-300", {{0, 150}, {300, 150}, {300, 60}}}});
    EXPECT_EQ(network->getGraphStatistics(), "Graph has 7 nodes and 12 arcs.");

    EXPECT_TRUE(network->calculateRunwayEntryRoutes(lonLatOf(0, 160), 90, "18/36", AircraftWidthCode::e).empty());
    EXPECT_TRUE(network->calculateRunwayEntryRoutes(lonLatOf(0, 160), 90, "09", AircraftWidthCode::e).empty());
    // Every taxiway is width e: nothing carries an aircraft of width f.
    EXPECT_TRUE(network->calculateRunwayEntryRoutes(lonLatOf(0, 160), 90, "09/27", AircraftWidthCode::f).empty());
}

TEST_F(TaxiRouteSearchTest, NoEntryWhereNoNodeHasExactlyOneZoneEdgeAndAnother) {
    // With zones on A and A2 too, 9 and 33 each meet two zone edges: the way to 300 has no hold node.
    const auto airport = airportWithNetwork(kRunwayNodes, runwayEdges({"1204 ils 09"}, {"1204 ils 09"}));
    expectEntries(airport->getTaxiNetwork()->calculateRunwayEntryRoutes(lonLatOf(0, 160), 90, "09/27",
                                                                        AircraftWidthCode::a),
                  {{31, "31-100", {{0, 150}, {0, 60}}}});
}
