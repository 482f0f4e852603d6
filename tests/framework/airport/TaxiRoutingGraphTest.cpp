// Taxi routing rows, the network's bookkeeping and its queries on local positions.
#include "framework/airport/Airport.h"
#include "framework/airport/TaxiRoutingNetwork.h"
#include "tests/framework/airport/AirportTestSupport.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <limits>
#include <set>

using namespace yarlo;

namespace {

// Returns the node even when its row is invalid, so tests can inspect rejected rows.
std::shared_ptr<TaxiRoutingNode> node(const std::string& row) {
    auto made = std::make_shared<TaxiRoutingNode>();
    made->init(row);
    return made;
}

// Returns the edge even when its row is invalid.
std::unique_ptr<TaxiRoutingEdge> edge(const std::string& row) {
    auto made = std::make_unique<TaxiRoutingEdge>();
    made->init(row);
    return made;
}

// A node at a local position, for the geometric queries.
std::shared_ptr<TaxiRoutingNode> placedNode(TaxiNodeId id, TaxiRoutingNodeType type, glm::dvec3 local) {
    // The row's latitude and longitude are 0 0; setLocalPosition then sets the local position the
    // geometric queries use.
    auto made = node("1201 0 0 " + std::string(enumName(type)) + " " + std::to_string(id));
    made->setLocalPosition(local.x, local.y, local.z);
    return made;
}

// The edge is released from the unique_ptr only when the network accepts it; a rejected edge is
// deleted when `made` goes out of scope.
bool addEdge(TaxiRoutingNetwork& network, const std::string& row) {
    auto made = edge(row);
    if (!network.addEdge(made.get()))
        return false;
    made.release();
    return true;
}

// The distance that is reported when there is no edge or the edge is invalid.
constexpr double kLargest = std::numeric_limits<double>::max();

}  // namespace

TEST(TaxiRoutingNode, Rows) {
    // Captures log output so that the warnings can be checked after the cases.
    const quorin::test::LogCapture log;
    struct Case {
        std::string row;
        bool valid;
        TaxiRoutingNodeType type;
        TaxiNodeId id;
        std::string name;
    };
    // Runs of spaces and tabs separate fields. The name is the id plus one trailing word, and it
    // is empty when there are two trailing words or none. A type is matched case-sensitively, and
    // a missing id or a row code other than 1201 makes the node invalid.
    for (const Case& c : {Case{"1201 47.5 8.5 init 12 gate", true, TaxiRoutingNodeType::init, 12, "12 gate"},
                          Case{"1201  47.5\t8.5 both 12", true, TaxiRoutingNodeType::both, 12, ""},
                          Case{"1201 47.5 8.5 junc 12 two words", true, TaxiRoutingNodeType::junc, 12, ""},
                          Case{"1201 47.5 8.5 Dest 12 gate", false, TaxiRoutingNodeType::invalid, 0, ""},
                          Case{"1201 47.5 8.5 dest", false, TaxiRoutingNodeType::invalid, 0, ""},
                          Case{"1202 47.5 8.5 dest 12", false, TaxiRoutingNodeType::invalid, 0, ""}}) {
        SCOPED_TRACE(c.row);
        const auto read = node(c.row);
        EXPECT_EQ(read->isValid(), c.valid);
        EXPECT_EQ(read->getType(), c.type);
        EXPECT_EQ(read->getId(), c.id);
        EXPECT_EQ(read->getName(), c.name);
    }
    // Only the unknown type "Dest" logs this warning among the cases.
    EXPECT_TRUE(log.contains("[TaxiRoutingNode:info] WARN: TaxiRoutingNode: unknown type found: Dest"));
    const auto read = node("1201 47.5 8.5 init 12 gate");
    EXPECT_EQ(read->getLatitude(), 47.5);
    EXPECT_EQ(read->getLongitude(), 8.5);
    // The geo position is ordered (longitude, latitude), the reverse of the row.
    EXPECT_EQ(read->getGeoPosition(), glm::dvec2(8.5, 47.5));
    // A non-numeric id throws rather than giving an invalid node.
    EXPECT_THROW(node("1201 47.5 8.5 init twelve"), std::invalid_argument);
}

TEST(TaxiRoutingEdge, Rows) {
    const quorin::test::LogCapture log;
    struct Case {
        std::string row;
        bool valid;
        TaxiRoutingEdgeLocation location;
        AircraftWidthCode width;
        std::string identifier;
    };
    // The width letter is case-insensitive. An unknown, missing or extra letter falls back to f.
    // Runway edges report f whatever their suffix. The identifier's words are joined by single
    // spaces. An uppercase direction, an unknown location or a missing location makes the row
    // invalid.
    for (const Case& c : {Case{"1202 5 6 twoway taxiway_D A1", true, TaxiRoutingEdgeLocation::taxiway, AircraftWidthCode::d, "A1"},
                          Case{"1202 5 6 twoway taxiway_d A1", true, TaxiRoutingEdgeLocation::taxiway, AircraftWidthCode::d, "A1"},
                          Case{"1202 5 6 oneway taxiway_X", true, TaxiRoutingEdgeLocation::taxiway, AircraftWidthCode::f, ""},
                          Case{"1202 5 6 oneway taxiway", true, TaxiRoutingEdgeLocation::taxiway, AircraftWidthCode::f, ""},
                          Case{"1202 5 6 oneway taxiway_A_B Alpha  Two", true, TaxiRoutingEdgeLocation::taxiway, AircraftWidthCode::f, "Alpha Two"},
                          Case{"1202 5 6 twoway runway 16L/34R", true, TaxiRoutingEdgeLocation::runway, AircraftWidthCode::f, "16L/34R"},
                          Case{"1202 5 6 twoway runway_C 16", true, TaxiRoutingEdgeLocation::runway, AircraftWidthCode::f, "16"},
                          Case{"1202 5 6 TWOWAY taxiway_A A", false, TaxiRoutingEdgeLocation::invalid, AircraftWidthCode::invalid, ""},
                          Case{"1202 5 6 twoway apron A", false, TaxiRoutingEdgeLocation::invalid, AircraftWidthCode::invalid, ""},
                          Case{"1202 5 6 twoway", false, TaxiRoutingEdgeLocation::invalid, AircraftWidthCode::invalid, ""}}) {
        SCOPED_TRACE(c.row);
        const auto read = edge(c.row);
        EXPECT_EQ(read->isValid(), c.valid);
        EXPECT_EQ(read->getLocation(), c.location);
        EXPECT_EQ(read->getWidthCode(), c.width);
        EXPECT_EQ(read->getIdentifier(), c.identifier);
    }
    // Start node, end node and direction are read from the row as written.
    const auto twoWay = edge("1202 5 6 oneway taxiway_B B");
    EXPECT_EQ(twoWay->getStartNodeId(), 5u);
    EXPECT_EQ(twoWay->getEndNodeId(), 6u);
    EXPECT_EQ(twoWay->getDirection(), TaxiRoutingEdgeDirection::oneway);
    EXPECT_TRUE(log.contains("[TaxiRoutingEdge:warn] unknown width code found: X, defaulting to f."));
    // Exactly two of the rows above log the missing width code.
    EXPECT_EQ(log.count("[TaxiRoutingEdge:warn] taxiway width code not found, defaulting to f."), 2u);
    EXPECT_TRUE(log.contains("[TaxiRoutingEdge:warn] unknown direction found: TWOWAY"));
    EXPECT_TRUE(log.contains("[TaxiRoutingEdge:warn] unknown location found: apron"));
    // A non-numeric node id throws.
    EXPECT_THROW(edge("1202 five 6 twoway taxiway_A"), std::invalid_argument);
}

TEST(TaxiRoutingEdge, ActiveZones) {
    const quorin::test::LogCapture log;
    auto read = edge("1202 1 2 twoway taxiway_E A");
    // Rows with an unknown type ("ILS") or no runway list ("arrival") are dropped, which leaves
    // two zones.
    read->parseActiveZone("1204 ils 16,34");
    read->parseActiveZone("1204 departure 16L,,34R,");
    read->parseActiveZone("1204 ILS 16");
    read->parseActiveZone("1204 arrival");
    ASSERT_EQ(read->getActiveZones().size(), 2u);
    EXPECT_EQ(read->getActiveZones()[0].type, TaxiRoutingEdgeActiveZoneType::ils);
    EXPECT_EQ(read->getActiveZones()[0].runways, (std::vector<std::string>{"16", "34"}));
    // Empty entries between commas are kept, but a trailing comma adds none: "16L,,34R," gives
    // {"16L", "", "34R"}.
    EXPECT_EQ(read->getActiveZones()[1].runways, (std::vector<std::string>{"16L", "", "34R"}));
    EXPECT_TRUE(log.contains("[TaxiRoutingEdgeActiveZone:warn] unknown type found: ILS"));
    // True when the edge has a zone of any of the listed types.
    EXPECT_TRUE(read->isOnActiveZone({TaxiRoutingEdgeActiveZoneType::ils}));
    EXPECT_TRUE(read->isOnActiveZone({TaxiRoutingEdgeActiveZoneType::arrival, TaxiRoutingEdgeActiveZoneType::departure}));
    EXPECT_FALSE(read->isOnActiveZone({TaxiRoutingEdgeActiveZoneType::arrival}));
}

// Builds a four-node network and checks the node and edge bookkeeping, the follow-me start
// candidates and the runway identifiers.
TEST(TaxiRoutingNetwork, NodesAndEdgesAndFollowMeCandidates) {
    TaxiRoutingNetwork network;
    EXPECT_TRUE(network.addNode(node("1201 1 1 init 1")));
    EXPECT_TRUE(network.addNode(node("1201 1 1 both 2")));
    EXPECT_TRUE(network.addNode(node("1201 1 1 junc 3")));
    EXPECT_TRUE(network.addNode(node("1201 1 1 dest 4")));
    // A node with an existing id replaces the stored node, as the latitude check below confirms.
    EXPECT_TRUE(network.addNode(node("1201 2 2 dest 4 again")));   // replaces the first node 4
    // A node of unknown type is refused and not counted.
    EXPECT_FALSE(network.addNode(node("1201 1 1 nowhere 5")));
    EXPECT_EQ(network.getNodeCount(), 4u);
    EXPECT_EQ(network.getNodes().at(4)->getLatitude(), 2.0);

    EXPECT_TRUE(addEdge(network, "1202 1 2 twoway taxiway_C A"));
    // An edge naming a missing node, or an invalid edge, is refused.
    EXPECT_FALSE(addEdge(network, "1202 1 9 twoway taxiway_C A"));     // no node 9
    EXPECT_FALSE(addEdge(network, "1202 1 2 TWOWAY taxiway_C A"));     // invalid
    auto arrival = edge("1202 2 3 twoway taxiway_C B");
    arrival->parseActiveZone("1204 arrival 16");
    EXPECT_TRUE(network.addEdge(arrival.release()));
    auto ils = edge("1202 3 4 twoway taxiway_C C");
    ils->parseActiveZone("1204 ils 16");
    EXPECT_TRUE(network.addEdge(ils.release()));
    // The same runway in both directions is stored as two edges.
    EXPECT_TRUE(addEdge(network, "1202 1 4 twoway runway 16/34"));
    EXPECT_TRUE(addEdge(network, "1202 4 1 twoway runway 16/34"));
    EXPECT_TRUE(addEdge(network, "1202 2 4 twoway runway 09/27"));

    EXPECT_EQ(network.getEdgeCount(), 6u);
    const auto& followMe = network.getValidFollowMeStartNodes();
    // Each of the four nodes is a follow-me start candidate here.
    EXPECT_EQ(std::set<TaxiNodeId>(followMe.begin(), followMe.end()), (std::set<TaxiNodeId>{1, 2, 3, 4}));
    // Runway ids come in first-seen order, each only once, although 16/34 has two edges.
    EXPECT_EQ(network.getRunwayIds(), (std::vector<std::string>{"16/34", "09/27"}));
    EXPECT_EQ(network.getGraphStatistics(), "Graph has 0 nodes and 0 arcs.");
    EXPECT_TRUE(network.isDebugDrawingGeometries());
    EXPECT_TRUE(network.isDebugDrawingLabels());
}

// Ends of the departure-zoned edge (1, 2) and of the runway edge (3, 4) are all excluded, so no
// node is left as a candidate.
TEST(TaxiRoutingNetwork, ArrivalZonesKeepEndsFromTheFollowMeCandidates) {
    TaxiRoutingNetwork network;
    for (const char* row : {"1201 1 1 init 1", "1201 1 1 init 2", "1201 1 1 init 3", "1201 1 1 init 4"})
        network.addNode(node(row));
    auto arrival = edge("1202 1 2 twoway taxiway_C B");
    arrival->parseActiveZone("1204 departure 16");
    network.addEdge(arrival.release());
    addEdge(network, "1202 3 4 oneway runway 16");
    EXPECT_TRUE(network.getValidFollowMeStartNodes().empty());
}

// Nodes 3 and 4 share a position, so edge "zero" has length 0.
TEST(TaxiRoutingNetwork, EdgeLengthHeadingAndNearestEdge) {
    TaxiRoutingNetwork network;
    network.addNode(placedNode(1, TaxiRoutingNodeType::junc, {0, 0, 0}));
    network.addNode(placedNode(2, TaxiRoutingNodeType::junc, {100, 0, 0}));     // east of 1
    network.addNode(placedNode(3, TaxiRoutingNodeType::junc, {100, 0, -100}));  // north of 2
    network.addNode(placedNode(4, TaxiRoutingNodeType::junc, {100, 0, -100}));  // on 3

    glm::dvec3 point;
    std::shared_ptr<TaxiRoutingEdge> nearest;
    double distance = 0;
    // With no edges, the query reports no edge, kLargest and a zero point.
    network.getNearestEdge({50, 0, 10}, point, nearest, distance);
    EXPECT_FALSE(nearest);
    EXPECT_EQ(distance, kLargest);
    EXPECT_EQ(point, glm::dvec3(0.0));

    addEdge(network, "1202 1 2 twoway taxiway_C east");
    addEdge(network, "1202 2 3 oneway taxiway_C north");
    addEdge(network, "1202 3 4 oneway taxiway_C zero");
    const auto& edges = network.getEdges();
    // Local x grows east and -z is north: edge 1 to 2 runs 100 m east at heading 90, and edge 2 to
    // 3 runs north at heading 0.
    EXPECT_DOUBLE_EQ(network.getLocalEdgeDistance(*edges[0]), 100.0);
    EXPECT_FLOAT_EQ(*network.getEdgeHeading(*edges[0]), 90.0f);
    EXPECT_FLOAT_EQ(*network.getEdgeHeading(*edges[1]), 0.0f);
    TaxiRoutingEdge invalid;
    // A default edge has no usable nodes: the largest distance and no heading.
    EXPECT_EQ(network.getLocalEdgeDistance(invalid), kLargest);
    EXPECT_FALSE(network.getEdgeHeading(invalid));

    struct Case {
        glm::dvec3 from;
        std::string edge;
        glm::dvec3 point;
        double distance;
    };
    // (-30, 0, 40) projects before node 1, so it measures to (0,0,0): √(30² + 40²) = 50. (95, 0,
    // 5) is 5 m from "east" but √(5² + 5²) ≈ 7.07 m from the start of "north", so "east" wins.
    for (const Case& c : {Case{{50, 0, 10}, "east", {50, 0, 0}, 10}, Case{{-30, 0, 40}, "east", {0, 0, 0}, 50},
                          Case{{110, 0, -60}, "north", {100, 0, -60}, 10}, Case{{95, 0, 5}, "east", {95, 0, 0}, 5}}) {
        network.getNearestEdge(c.from, point, nearest, distance);
        ASSERT_TRUE(nearest);
        EXPECT_EQ(nearest->getIdentifier(), c.edge);
        EXPECT_NEAR(distance, c.distance, 1e-9);
        EXPECT_NEAR(glm::distance(point, c.point), 0.0, 1e-9);
    }
}

// Node 3 is only 10 m away, but as a junc it is never a start node.
TEST(TaxiRoutingNetwork, BestFollowMeStartNode) {
    TaxiRoutingNetwork network;
    network.addNode(placedNode(1, TaxiRoutingNodeType::init, {0, 0, -100}));   // 100 m north
    network.addNode(placedNode(2, TaxiRoutingNodeType::both, {0, 0, 80}));     // 80 m south
    network.addNode(placedNode(3, TaxiRoutingNodeType::junc, {0, 0, -10}));    // near, but no start node
    network.addNode(placedNode(4, TaxiRoutingNodeType::init, {100, 0, 0}));    // east, 100 m
    network.addNode(placedNode(5, TaxiRoutingNodeType::init, {-100, 0, 0}));   // west, 100 m
    for (const char* row : {"1202 1 3 twoway taxiway_C a", "1202 2 3 twoway taxiway_C b", "1202 4 3 twoway taxiway_C c",
                            "1202 5 3 twoway taxiway_C d"})
        addEdge(network, row);

    // A weight of 0 ranks by distance alone: node 2 at 80 m beats node 1 at 100 m.
    EXPECT_EQ(network.getNearestFollowMeStartNode({0, 0, 0}, 0.0, 0.0)->getId(), 2u);     // nearest, heading ignored
    // Facing north with weight 1, node 1 ahead wins over node 2 behind.
    EXPECT_EQ(network.getNearestFollowMeStartNode({0, 0, 0}, 0.0, 1.0)->getId(), 1u);     // 100 ahead beats 80 behind
    EXPECT_EQ(network.getNearestFollowMeStartNode({0, 0, 0}, 0.0, -5.0)->getId(), 2u);    // a negative weight counts as 0
    // Facing south, node 2 is ahead and wins.
    EXPECT_EQ(network.getNearestFollowMeStartNode({0, 0, 0}, 180.0, 1.0)->getId(), 2u);

    // A tie in cost goes to the lower id (6), although node 7 was added first.
    TaxiRoutingNetwork sideways;   // east and west at equal cost: the lower id
    sideways.addNode(placedNode(7, TaxiRoutingNodeType::init, {-100, 0, 0}));
    sideways.addNode(placedNode(6, TaxiRoutingNodeType::both, {100, 0, 0}));
    addEdge(sideways, "1202 6 7 twoway taxiway_C e");
    EXPECT_EQ(sideways.getNearestFollowMeStartNode({0, 0, 0}, 0.0, 1.0)->getId(), 6u);
    TaxiRoutingNetwork empty;
    // An empty network gives no start node.
    EXPECT_FALSE(empty.getNearestFollowMeStartNode({0, 0, 0}, 0.0, 1.0));
}

TEST(TaxiRoutingNetwork, TrimNodesDropsEmptyEntriesOnly) {
    TaxiRoutingNetwork network;
    network.addNode(placedNode(1, TaxiRoutingNodeType::init, {0, 0, 0}));
    network.addNode(placedNode(2, TaxiRoutingNodeType::init, {10, 0, 0}));
    addEdge(network, "1202 1 2 twoway taxiway_C a");
    auto airport = std::make_shared<Airport>();
    // The network holds the airport so that lock() gives the same pointer back.
    network.setAirport(airport);
    EXPECT_EQ(network.getAirport().lock(), airport);
    // Neither node is empty, so trimming keeps both.
    network.trimNodes();
    EXPECT_EQ(network.getNodeCount(), 2u);
}
