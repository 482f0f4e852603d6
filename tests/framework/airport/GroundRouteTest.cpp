// Ground routes: waypoints and terrain snapping, distances along the route, nearest points and smoothing.
#include "framework/airport/GroundRoute.h"

#include <simctl/sim.h>
#include <simctl/terrain.h>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using yarlo::GroundRoute;

namespace {

void expectNear(const glm::dvec3& actual, const glm::dvec3& expected, double tolerance = 1e-12) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class GroundRouteTest : public ::testing::Test {
protected:
    void SetUp() override { simctl::reset(); }
    void TearDown() override {
        EXPECT_EQ(simctl::liveProbes(), 0);
        EXPECT_EQ(simctl::threadFaults(), 0);
    }

    static std::unique_ptr<GroundRoute> route(std::initializer_list<glm::dvec3> waypoints) {
        auto result = std::make_unique<GroundRoute>(0.0);
        for (const auto& p : waypoints)
            result->addWaypoint(p, false);
        return result;
    }
};

}  // namespace

TEST_F(GroundRouteTest, WaypointsCloserThanATenthOfAMetreAreDropped) {
    GroundRoute r(0.0);
    EXPECT_EQ(r.getSegmentCount(), 0u);
    r.addWaypoint({0, 0, 0}, false);
    EXPECT_EQ(r.getSegmentCount(), 0u);
    r.addWaypoint({0.05, 0, 0}, false);
    r.addWaypoint({0.1, 0, 0}, false);     // exactly 0.1 m away: dropped too
    EXPECT_EQ(r.getWaypointCount(), 1u);
    r.addWaypoint({0.2, 0, 0}, false);
    ASSERT_EQ(r.getWaypointCount(), 2u);
    EXPECT_EQ(r.getSegmentCount(), 1u);
    expectNear(*r.getWaypoint(1), {0.2, 0, 0});
    expectNear(*r.getWaypoint(2), {0, 0, 0});    // past the end: a shared zero point
    EXPECT_EQ(r.getWaypoint(2), r.getWaypoint(99));
}

TEST_F(GroundRouteTest, SnappedWaypointsTakeTheTerrainHeightThroughTheRoutesOwnProbe) {
    simctl::setTerrain([](double x, double z) { return std::optional<double>(5.0 + 0.5 * x - 0.25 * z); });
    {
        GroundRoute r(100.0);
        EXPECT_EQ(simctl::liveProbes(), 1);
        r.addWaypoint({4, 50, 8}, true);     // terrain at (4, 8): 5 + 2 - 2 = 5
        r.addWaypoint({10, 50, 8}, false);
        expectNear(*r.getWaypoint(0), {4, 5, 8}, 1e-6);
        expectNear(*r.getWaypoint(1), {10, 50, 8});
        // The distance along the route counts the snapped height: sqrt(6^2 + 45^2).
        EXPECT_NEAR(r.getDistanceAlongRoute({10, 50, 8}, 0).distance, std::sqrt(36.0 + 45.0 * 45.0), 1e-6);
        EXPECT_EQ(simctl::liveProbes(), 1);
    }
    EXPECT_EQ(simctl::liveProbes(), 0);
}

TEST_F(GroundRouteTest, NearestPointOnTheRoute) {
    // Out 10 m east, 4 m south, and back west: the first and the last segment are 4 m apart.
    const auto r = route({{0, 0, 0}, {10, 0, 0}, {10, 0, 4}, {0, 0, 4}});
    struct Case {
        glm::dvec3 p;
        std::size_t first;
        glm::dvec3 point;
        std::size_t segment;
    };
    const Case cases[] = {
        {{3, 0, -1}, 0, {3, 0, 0}, 0},      // projects inside the first segment
        {{-5, 0, -1}, 0, {0, 0, 0}, 0},     // before the start: the first waypoint
        {{14, 0, 2}, 0, {10, 0, 2}, 1},
        {{5, 0, 2}, 0, {5, 0, 4}, 2},       // equally near the first and the last: the later wins
        {{3, 0, -1}, 1, {3, 0, 4}, 2},      // the search starts at segment 1
        {{3, 0, -1}, 3, {0, 0, 4}, 2},      // past the last segment: the last waypoint
        {{-3, 0, 9}, 2, {0, 0, 4}, 2},      // beyond the end: the last waypoint
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.z << " from " << c.first);
        const auto nearest = r->getNearestPoint(c.p, c.first);
        expectNear(nearest.point, c.point);
        EXPECT_EQ(nearest.segment, c.segment);
    }
}

TEST_F(GroundRouteTest, DistanceAlongTheRoute) {
    const auto r = route({{0, 0, 0}, {10, 0, 0}, {10, 0, 4}, {0, 0, 4}});
    struct Case {
        glm::dvec3 p;
        std::size_t first;
        double distance;
        std::size_t segment;
    };
    const Case cases[] = {
        {{3, 0, -1}, 0, 3.0, 0},
        {{14, 0, 2}, 0, 12.0, 1},
        {{2, 0, 7}, 0, 22.0, 2},   // 10 + 4 + 8
        {{3, 0, -1}, 1, 21.0, 2},
        {{3, 0, -1}, 5, 24.0, 2},  // past the last segment: the whole length
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.z << " from " << c.first);
        const auto along = r->getDistanceAlongRoute(c.p, c.first);
        EXPECT_NEAR(along.distance, c.distance, 1e-12);
        EXPECT_EQ(along.segment, c.segment);
    }
}

TEST_F(GroundRouteTest, RoutesOfNoneOrOneWaypoint) {
    const auto empty = route({});
    expectNear(empty->getNearestPoint({3, 0, 4}, 0).point, {0, 0, 0});
    EXPECT_EQ(empty->getDistanceAlongRoute({3, 0, 4}, 0).distance, 0.0);
    EXPECT_TRUE(empty->getWaypoints(true).empty());

    // A route of one waypoint is that point, at distance 0 along it, wherever it lies in the frame.
    const auto single = route({{30, 0, 40}});
    const auto nearest = single->getNearestPoint({0, 0, 0}, 0);
    expectNear(nearest.point, {30, 0, 40});
    EXPECT_EQ(nearest.segment, 0u);
    EXPECT_EQ(single->getDistanceAlongRoute({0, 0, 0}, 0).distance, 0.0);
    EXPECT_EQ(single->getDistanceAlongRoute({0, 0, 0}, 0).segment, 0u);
}

TEST_F(GroundRouteTest, TheFirstSmoothingRequestDecidesTheCachedSpline) {
    const auto fine = route({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}});
    const auto samples = fine->getWaypoints(true);
    EXPECT_EQ(samples.size(), 200u);   // one per tenth of a metre of the 20.003 m curve
    ASSERT_TRUE(fine->getSpline());
    EXPECT_EQ(fine->getSpline()->getApproximatePoints().size(), 200u);
    EXPECT_EQ(fine->getSpline()->getApproximatePoints()[7], samples[7]);

    const auto coarse = route({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}});
    const auto spline = coarse->getSpline();
    EXPECT_EQ(spline->getApproximatePoints().size(), 2u);   // the two control points before the last
    EXPECT_EQ(coarse->getWaypoints(true).size(), 2u);
    coarse->addWaypoint({0, 0, 10}, false);                 // later waypoints do not renew it
    EXPECT_EQ(coarse->getSpline(), spline);

    // The plain waypoints share the route's points.
    const auto plain = coarse->getWaypoints(false);
    ASSERT_EQ(plain.size(), 4u);
    EXPECT_EQ(plain[1], coarse->getWaypoint(1));
}

TEST_F(GroundRouteTest, OffsetWaypointsAreNewRaisedPoints) {
    const auto r = route({{0, 1, 0}, {10, 2, 0}, {10, 3, 10}});
    const auto raised = r->getWaypointsWithOffset(1.5f, false);
    ASSERT_EQ(raised.size(), 3u);
    expectNear(*raised[2], {10, 4.5, 10});
    EXPECT_NE(raised[0], r->getWaypoint(0));
    expectNear(*r->getWaypoint(0), {0, 1, 0});

    // Smoothed offsets sample a spline of their own at 0.1 m and leave the route's cache alone.
    const auto smooth = r->getWaypointsWithOffset(-0.5f, true);
    EXPECT_GT(smooth.size(), 190u);
    expectNear(*smooth[0], {0, 0.5, 0});
    EXPECT_LT(r->getSpline()->getApproximatePoints().size(), 3u);   // made now, at 100 m spacing
}
