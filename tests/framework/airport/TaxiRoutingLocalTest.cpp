// Local coordinates, terrain snapping and debug drawing of the taxi network in the stand-in simulator.
#include "framework/airport/Airport.h"
#include "framework/airport/StartupLocationModel.h"
#include "framework/airport/TaxiRoutingNetwork.h"
#include "framework/gfx/RenderParams.h"
#include "tests/framework/airport/AirportTestSupport.h"

#include <XPLMGraphics.h>
#include <simctl/localframe.h>
#include <simctl/sim.h>
#include <simctl/terrain.h>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cmath>

using namespace yarlo;

namespace {

// Terrain height used throughout: a tilted plane over local x and z, so a snapped point's y
// depends on where it lies. At x = 100, z = 50 it gives 10 + 1 − 1 = 10 m.
double terrainAt(double x, double z) { return 10.0 + 0.01 * x - 0.02 * z; }

// Builds the position a node or location should cache. It takes the simulator's conversion at the
// given altitude, then replaces the height with the terrain under the point. The casts put x, z
// and the resulting height through single precision, so the expectation carries that rounding too
// and the checks can use a 1e-6 m tolerance.
glm::dvec3 expectedLocal(double latitude, double longitude, double altitude) {
    glm::dvec3 local;
    XPLMWorldToLocal(latitude, longitude, altitude, &local.x, &local.y, &local.z);
    local.y = static_cast<float>(terrainAt(static_cast<float>(local.x), static_cast<float>(local.z)));
    return local;
}

class TaxiRoutingLocalTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts from fresh simulator state. The local reference at 47.5, 8.5 puts the
        // nodes, 0.001 to 0.003 degrees away, within a few hundred metres of the origin.
        simctl::reset();
        simctl::setLocalReference(47.5, 8.5);
        simctl::setTerrain([](double x, double z) { return std::optional<double>(terrainAt(x, z)); });
        // 400 m is the altitude the tests below feed into their expected conversions.
        airport->setElevation(400.0);
        // The network is built with the airport and then attached to it, so the airport's update
        // and render calls reach it; the fixture keeps only a raw pointer.
        network = new TaxiRoutingNetwork(airport);
        airport->setTaxiNetwork(network);
        // Node rows give latitude, longitude, a kind and the id. Node 2 is due north of node 1,
        // and node 3 is east of node 2.
        for (const char* row : {"1201 47.5010 8.5010 init 1", "1201 47.5020 8.5010 junc 2", "1201 47.5020 8.5030 both 3"})
            add(row);
        addEdge("1202 1 2 twoway taxiway_C Alpha");
        // Edge rows name the two node ids, the direction, a type and a name; the extra rows are
        // active zones. Bravo is the only one-way edge, which the drawing tests rely on.
        addEdge("1202 2 3 oneway taxiway Bravo", "1204 ils 16");
        addEdge("1202 3 1 twoway runway 16/34");
        addEdge("1202 1 3 twoway taxiway_A Charlie", "1204 arrival 16");
        addEdge("1202 3 2 twoway taxiway_invalid Delta", "1204 departure 16", "1204 ils 34");
    }
    // Any thread fault recorded by simctl during the test fails it here.
    void TearDown() override { EXPECT_EQ(simctl::threadFaults(), 0); }

    void add(const char* row) {
        auto node = std::make_shared<TaxiRoutingNode>();
        node->init(row);
        network->addNode(node);
    }
    // Empty zone rows are passed to parseActiveZone as well as real ones.
    void addEdge(const std::string& row, const std::string& zone1 = "", const std::string& zone2 = "") {
        auto edge = std::make_unique<TaxiRoutingEdge>();
        edge->init(row);
        edge->parseActiveZone(zone1);
        edge->parseActiveZone(zone2);
        // On failure ASSERT_TRUE returns from this helper before release(), so the unique_ptr
        // frees the rejected edge. release() runs only once the network has accepted the raw
        // pointer.
        ASSERT_TRUE(network->addEdge(edge.get()));
        edge.release();
    }

    std::shared_ptr<Airport> airport = std::make_shared<Airport>();
    TaxiRoutingNetwork* network = nullptr;
};

}  // namespace

TEST_F(TaxiRoutingLocalTest, NodesGetTerrainSnappedLocalPositionsAndDebugGeometry) {
    // Recording is switched on so the probe calls made by the update can be counted.
    simctl::setRecording(true);
    network->updateLocalCoords();
    // One probe serves all three nodes, and none is left alive afterwards.
    EXPECT_EQ(simctl::countCalls("XPLMCreateProbe"), 1u);
    EXPECT_EQ(simctl::liveProbes(), 0);

    for (const auto& [id, node] : network->getNodes()) {
        const glm::dvec3 expected = expectedLocal(node->getLatitude(), node->getLongitude(), 400.0);
        EXPECT_NEAR(glm::distance(node->getCachedLocalPosition(), expected), 0.0, 1e-6) << id;
    }
    const auto& points = network->getDebugPoints();
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[2].label, "3");
    // Debug points sit 0.3 m above their node's cached position.
    EXPECT_NEAR(points[2].position.y, network->getNodes().at(3)->getCachedLocalPosition().y + 0.3, 1e-9);

    struct Expected {
        std::string label;
        glm::vec4 color;
        bool oneWay;
    };
    // Entries follow the order the edges were added in SetUp. Each label is the edge name with a
    // bracketed letter tied to its type, and the colours are pinned exactly.
    const std::vector<Expected> expected{{"Alpha[C]", {1.0f, 1.0f, 0.0f, 1.0f}, false},
                                         {"Bravo[F]", {0.8f, 0.6f, 0.0f, 1.0f}, true},
                                         {"16/34[F]", {1.0f, 0.52f, 0.869f, 1.0f}, false},
                                         {"Charlie[A]", {1.0f, 0.369f, 0.357f, 1.0f}, false},
                                         {"Delta[I]", {0.224f, 0.333f, 0.545f, 1.0f}, false}};
    const auto& edges = network->getDebugEdges();
    ASSERT_EQ(edges.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(edges[i].label, expected[i].label);
        EXPECT_EQ(edges[i].color, expected[i].color) << expected[i].label;
        EXPECT_EQ(edges[i].oneWay, expected[i].oneWay);
    }
    // Edge 0 runs from node 1 to node 2, so its ends are the first two debug points.
    EXPECT_EQ(edges[0].start, points[0].position);
    EXPECT_EQ(edges[0].end, points[1].position);

    EXPECT_NEAR(network->getLocalEdgeDistance(*network->getEdges()[0]),
                glm::distance(network->getNodes().at(1)->getCachedLocalPosition(),
                              network->getNodes().at(2)->getCachedLocalPosition()),
                1e-9);
    const float heading = *network->getEdgeHeading(*network->getEdges()[0]);   // node 2 is north of node 1
    // A heading near north may come out just above 0 or just below 360; taking the smaller of
    // heading and 360 − heading catches both.
    EXPECT_LT(std::min(heading, 360.0f - heading), 0.01f);
}

TEST_F(TaxiRoutingLocalTest, TheAirportUpdatesOnlyWhenItsReferenceMovedMoreThanATenThousandth) {
    const quorin::test::LogCapture log;
    // A move of 0.0001 is not enough: nothing is logged and node 1 keeps its zero cached position,
    // so no update ran.
    airport->updateLocalCoords(glm::vec2(0.0001f, 0.0f));
    EXPECT_FALSE(log.contains("updating local coords"));
    EXPECT_EQ(network->getNodes().at(1)->getCachedLocalPosition(), glm::dvec3(0.0));
    // A move of 0.0002, given through onAirportLoaded, passes the threshold and fills in the
    // positions.
    airport->onAirportLoaded(glm::vec2(0.0002f, 0.0f));
    EXPECT_TRUE(log.contains("[airport:debug] updating local coords"));
    EXPECT_NE(network->getNodes().at(1)->getCachedLocalPosition(), glm::dvec3(0.0));
}

TEST_F(TaxiRoutingLocalTest, WithoutItsAirportNothingChanges) {
    const quorin::test::LogCapture log;
    // A default-built network has no airport, so updateLocalCoords logs an error and computes
    // nothing.
    TaxiRoutingNetwork orphan;
    auto node = std::make_shared<TaxiRoutingNode>();
    node->init("1201 47.5 8.5 init 1");
    orphan.addNode(node);
    orphan.updateLocalCoords();
    EXPECT_TRUE(log.contains("[taxi_routing_nework:error] can't update local coords, airport is invalid"));
    EXPECT_EQ(node->getCachedLocalPosition(), glm::dvec3(0.0));
    EXPECT_TRUE(orphan.getDebugPoints().empty());
}

TEST_F(TaxiRoutingLocalTest, StartupLocationLocalPositionUsesTheAirportElevation) {
    StartupLocationModel location(airport);
    location.init("1300 47.5015 8.5012 90 gate jets G1");
    // Snapped, the startup location converts at the airport's 400 m elevation and then takes the
    // terrain height; unsnapped, it keeps 400 m as the converted height.
    const glm::dvec3 snapped = location.getLocalPosition(true);
    EXPECT_NEAR(glm::distance(snapped, expectedLocal(47.5015, 8.5012, 400.0)), 0.0, 1e-6);
    glm::dvec3 unsnapped;
    XPLMWorldToLocal(47.5015, 8.5012, 400.0, &unsnapped.x, &unsnapped.y, &unsnapped.z);
    EXPECT_NEAR(glm::distance(location.getLocalPosition(false), unsnapped), 0.0, 1e-9);
    // After the fixture drops its airport, the expected altitude is 0, so the location must fall
    // back when no airport is left.
    airport.reset();
    network = nullptr;
    XPLMWorldToLocal(47.5015, 8.5012, 0.0, &unsnapped.x, &unsnapped.y, &unsnapped.z);
    EXPECT_NEAR(glm::distance(location.getLocalPosition(false), unsnapped), 0.0, 1e-9);
}

TEST_F(TaxiRoutingLocalTest, NearestEdgeAlongAHeading) {
    TaxiRoutingNetwork grid;
    // These nodes get their local positions directly, so no world conversion is involved; their
    // rows carry zero latitude and longitude.
    const auto place = [&](TaxiNodeId id, glm::dvec3 at) {
        auto node = std::make_shared<TaxiRoutingNode>();
        node->init("1201 0 0 junc " + std::to_string(id));
        node->setLocalPosition(at.x, at.y, at.z);
        grid.addNode(node);
    };
    // In the local frame −z is north and +z is south.
    place(1, {-50, 0, -30});   // an east-west edge 30 m north of the origin
    place(2, {50, 0, -30});
    place(3, {-50, 0, 40});    // and one 40 m south
    place(4, {50, 0, 40});
    for (const char* row : {"1202 1 2 twoway taxiway_C north", "1202 3 4 twoway taxiway_C south"}) {
        auto edge = std::make_unique<TaxiRoutingEdge>();
        edge->init(row);
        grid.addEdge(edge.release());
    }
    struct Case {
        double heading;
        bool searchAhead;
        std::string edge;
        double z;
    };
    // Each case gives the heading in degrees, the search flag, the expected edge and the z of the
    // point found on it. Heading 90 runs east, parallel to both edges, and is expected to find
    // none.
    for (const Case& c : {Case{0, true, "north", -30}, Case{180, true, "north", -30}, Case{0, false, "south", 40},
                          Case{180, false, "north", -30}, Case{90, true, "", 0}}) {
        SCOPED_TRACE(c.heading);
        // Starting every axis at 1.0 shows that a miss resets the point to zero rather than
        // leaving it untouched.
        glm::dvec3 point(1.0);
        std::shared_ptr<TaxiRoutingEdge> edge;
        grid.getNearestEdgeDirected({0, 0, 0}, c.heading, point, edge, c.searchAhead);
        if (c.edge.empty()) {
            EXPECT_FALSE(edge);
            EXPECT_EQ(point, glm::dvec3(0.0));
            continue;
        }
        ASSERT_TRUE(edge);
        EXPECT_EQ(edge->getIdentifier(), c.edge);
        EXPECT_NEAR(point.x, 0.0, 1e-9);
        EXPECT_NEAR(point.z, c.z, 1e-9);
        // The point found is snapped to the fixture's terrain, so its y is the plane's height at x
        // = 0 and the edge's z.
        EXPECT_FLOAT_EQ(static_cast<float>(point.y), static_cast<float>(terrainAt(point.x, point.z)));
    }
    // No probe created by the searches is still alive.
    EXPECT_EQ(simctl::liveProbes(), 0);

    place(5, {-50, 0, 30});    // a third edge 30 m south: as far behind as "north" is ahead
    place(6, {50, 0, 30});
    auto edge = std::make_unique<TaxiRoutingEdge>();
    edge->init("1202 5 6 twoway taxiway_C near-south");
    grid.addEdge(edge.release());
    glm::dvec3 point;
    std::shared_ptr<TaxiRoutingEdge> hit;
    // With "north" 30 m ahead and "near-south" 30 m behind, the forward search is expected to
    // return "near-south".
    grid.getNearestEdgeDirected({0, 0, 0}, 0.0, point, hit, true);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->getIdentifier(), "near-south");
}

TEST_F(TaxiRoutingLocalTest, DebugDrawing) {
    network->updateLocalCoords();
    struct Line {
        glm::vec3 from, to;
        glm::vec4 color;
    };
    std::vector<Line> lines;
    std::vector<std::string> texts;
    int points = 0;
    gfx::RenderParams params;
    // The callbacks record what the airport draws instead of drawing it.
    params.debugDraw.line = [&](const glm::vec3& from, const glm::vec3& to, const glm::vec4& color) {
        lines.push_back({from, to, color});
    };
    params.debugDraw.point = [&](const glm::vec3&, float size, const glm::vec4& color, int segments) {
        // Every node marker is a white point of size 3 with 6 segments.
        EXPECT_EQ(size, 3.0f);
        EXPECT_EQ(color, glm::vec4(1.0f));
        EXPECT_EQ(segments, 6);
        ++points;
    };
    params.debugDraw.text = [&](const glm::vec3&, const std::string& text, const glm::vec3&) { texts.push_back(text); };

    simctl::setRecording(true);
    // The 3D pass sets the graphics state once and draws geometry only; labels come from the
    // window pass.
    airport->onRenderPhasePostModern3D(params);
    EXPECT_EQ(simctl::countCalls("XPLMSetGraphicsState"), 1u);
    EXPECT_NE(std::find(simctl::recordedCalls().begin(), simctl::recordedCalls().end(),
                        "XPLMSetGraphicsState(0, 0, 0, 0, 0, 1, 1)"),
              simctl::recordedCalls().end());
    EXPECT_EQ(points, 3);
    ASSERT_EQ(lines.size(), 5u + 2u);   // five edges, two arrow strokes for the one-way edge
    const auto& oneWay = network->getDebugEdges()[1];
    const glm::vec3 middle((oneWay.start + oneWay.end) / 2.0);
    for (std::size_t i : {2u, 3u}) {
        EXPECT_EQ(lines[i].from, middle);
        // Each stroke starts at the edge's midpoint and is 5 m long.
        EXPECT_NEAR(glm::distance(glm::dvec3(lines[i].to), glm::dvec3(middle)), 5.0, 1e-3);
        EXPECT_EQ(lines[i].color, oneWay.color);
    }
    // The arrow strokes point back from the middle, 135 degrees either side of the edge's heading.
    const glm::vec3 along = glm::normalize(glm::vec3(oneWay.end - oneWay.start) * glm::vec3(1, 0, 1));
    // along is the edge's direction with height dropped. A dot product below −0.7 puts a stroke
    // more than about 134 degrees away from it.
    EXPECT_LT(glm::dot(glm::normalize(lines[2].to - lines[2].from), along), -0.7f);
    EXPECT_LT(glm::dot(glm::normalize(lines[3].to - lines[3].from), along), -0.7f);

    airport->onRenderPhasePostWindow(params);
    // The window pass draws the node ids first, then the edge labels in edge order.
    EXPECT_EQ(texts, (std::vector<std::string>{"1", "2", "3", "Alpha[C]", "Bravo[F]", "16/34[F]", "Charlie[A]", "Delta[I]"}));

    // With both kinds of drawing switched off, neither pass may call any callback.
    network->setDebugDrawingGeometries(false);
    network->setDebugDrawingLabels(false);
    gfx::RenderParams empty;   // would throw if anything were drawn
    EXPECT_NO_THROW(airport->onRenderPhasePostModern3D(empty));
    EXPECT_NO_THROW(airport->onRenderPhasePostWindow(empty));
    network->setDebugDrawingLabels(true);
    // With labels back on, the window pass calls the empty text function, which throws
    // std::bad_function_call.
    EXPECT_THROW(airport->onRenderPhasePostWindow(empty), std::bad_function_call);
}
