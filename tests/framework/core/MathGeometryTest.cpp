/*
 * Checks the unit conversions and the 2D and 3D geometry helpers against values worked out by
 * hand. Exact results are compared exactly, and results that pass through square roots or
 * divisions are compared within 1e-12 or 1e-9. Table-driven tests list each input beside its
 * expected result. Several tests check a property instead of a literal: both lines give the same
 * point, or a radius is perpendicular to its tangent. Degenerate inputs such as zero vectors,
 * parallel lines and a point inside a circle are pinned down too.
 */
#include "framework/core/math/Geometry.h"
#include "framework/core/math/Units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace yarlo::math;

TEST(MathUnits, Conversions) {
    EXPECT_DOUBLE_EQ(kphToMps(36.0), 10.0);
    // The float overloads are compared with EXPECT_EQ against the same expression in float, so
    // they must do their arithmetic in single precision.
    EXPECT_EQ(kphToMps(50.0f), 50.0f / 3.6f);
    EXPECT_EQ(mpsToKph(10.0f), 10.0f * 3.6f);
    EXPECT_DOUBLE_EQ(feet2Meters(1000.0), 304.8);
    // Radius 0.5 gives a circumference of 2 * pi * 0.5, which is pi.
    EXPECT_DOUBLE_EQ(radiusToCircumference(0.5), std::numbers::pi);
}

TEST(MathGeometry, LengthsDistancesAndRays) {
    // sqrt(9 + 16 + 144) = sqrt(169) = 13.
    EXPECT_DOUBLE_EQ(length({3, 4, 12}), 13.0);
    EXPECT_DOUBLE_EQ(distance(glm::dvec2(1, 1), glm::dvec2(4, 5)), 5.0);
    EXPECT_DOUBLE_EQ(distance(glm::dvec3(1, 1, 1), glm::dvec3(4, 5, 13)), 13.0);
    EXPECT_DOUBLE_EQ(normalize(glm::dvec2(3, 4)).x, 0.6);
    EXPECT_DOUBLE_EQ(normalize(glm::dvec2(3, 4)).y, 0.8);
    EXPECT_DOUBLE_EQ(length(normalize(glm::dvec3(2, -3, 6))), 1.0);
    // Normalising a zero vector divides by a zero length; the test expects a non-finite component
    // rather than a zero vector.
    EXPECT_FALSE(std::isfinite(normalize(glm::dvec2(0, 0)).x));
    // The direction is not normalised: (1,2) + 4 * (0.5,-1) = (3,-2). A negative t walks
    // backwards: (1,2,3) - 2 * (0,1,-1) = (1,0,5).
    EXPECT_EQ(pointOnRay(glm::dvec2(1, 2), glm::dvec2(0.5, -1), 4), glm::dvec2(3, -2));
    EXPECT_EQ(pointOnRay(glm::dvec3(1, 2, 3), glm::dvec3(0, 1, -1), -2), glm::dvec3(1, 0, 5));
    // The expected values fit (x - a) / (b - a): 5 in [0,10] gives 0.5, a reversed range gives (15
    // - 10) / (0 - 10) = -0.5, and values outside the range extrapolate to -1.
    EXPECT_DOUBLE_EQ(interpolate(5, 0, 10), 0.5);
    EXPECT_DOUBLE_EQ(interpolate(15, 10, 0), -0.5);
    EXPECT_DOUBLE_EQ(interpolate(0, 10, 20), -1.0);
    // asPointf narrows to float, so 100000.3 is compared with its own float rounding. asPoint
    // widens and keeps the float rounding of 0.1.
    EXPECT_EQ(asPointf({100000.3, -1.5, 0.1}), glm::vec3(100000.3f, -1.5f, 0.1f));
    EXPECT_EQ(asPoint(glm::vec3(0.1f, 2.0f, 3.0f)), glm::dvec3(double(0.1f), 2.0, 3.0));
}

TEST(MathGeometry, SideOfLine) {
    const glm::dvec2 a(0, 0), b(2, 0);
    // The result is the cross product of (b - a) and (p - a). (2,0)x(1,3) = 6 on the left,
    // (2,0)x(1,-1) = -2 on the right, and a point on the line gives 0 even beyond b.
    EXPECT_DOUBLE_EQ(directionOfPointFromLine(a, b, {1, 3}), 6.0);
    EXPECT_DOUBLE_EQ(directionOfPointFromLine(a, b, {1, -1}), -2.0);
    EXPECT_DOUBLE_EQ(directionOfPointFromLine(a, b, {7, 0}), 0.0);
}

TEST(MathGeometry, LineToLineIntersection) {
    struct Case {
        glm::dvec2 p1, p2, p3, p4;
        bool meets;
    };
    // The inputs are infinite lines, not segments, so the second case meets at parameters outside
    // [0,1] and still counts.
    for (const auto& c : std::vector<Case>{{{0, 0}, {2, 0}, {1, -1}, {1, 1}, true},
                                           {{0, 0}, {1, 1}, {4, 0}, {3, 1}, true},       // meet beyond both segments
                                           {{0, 0}, {1, 1}, {0, 1}, {1, 2}, false},      // parallel
                                           {{0, 0}, {0, 1}, {1, 0}, {1, 5}, false},      // both vertical
                                           {{0, 0}, {0, 1}, {1, 5}, {1, 0}, false},      // vertical, opposite ways
                                           {{0, 0}, {2, 2}, {1, 1}, {3, 3}, false}}) {   // collinear
        // The -99 sentinels show that a false return leaves ua and ub untouched.
        double ua = -99, ub = -99;
        ASSERT_EQ(lineToLineIntersection2D(c.p1, c.p2, c.p3, c.p4, ua, ub), c.meets);
        if (!c.meets) {
            EXPECT_EQ(ua, -99);
            EXPECT_EQ(ub, -99);
            continue;
        }
        // Each meeting case checks that the two parametric points coincide, so it does not depend
        // on the exact parameters.
        const glm::dvec2 onA = c.p1 + ua * (c.p2 - c.p1);
        const glm::dvec2 onB = c.p3 + ub * (c.p4 - c.p3);
        EXPECT_NEAR(onA.x, onB.x, 1e-12);
        EXPECT_NEAR(onA.y, onB.y, 1e-12);
    }
    double ua = 0, ub = 0;
    ASSERT_TRUE(lineToLineIntersection2D({0, 0}, {2, 0}, {1, -1}, {1, 1}, ua, ub));
    // The lines cross at (1,0), halfway along each input pair.
    EXPECT_DOUBLE_EQ(ua, 0.5);
    EXPECT_DOUBLE_EQ(ub, 0.5);
    ASSERT_TRUE(lineToLineIntersection2D({0, 0}, {1, 1}, {4, 0}, {3, 1}, ua, ub));
    // The lines through (0,0),(1,1) and (4,0),(3,1) meet at (2,2), two direction lengths along
    // each.
    EXPECT_DOUBLE_EQ(ua, 2.0);
    EXPECT_DOUBLE_EQ(ub, 2.0);
}

TEST(MathGeometry, RayAgainstSegment) {
    struct Case {
        glm::dvec2 origin, direction, a, b;
        double t;
    };
    // t is measured in units of the direction, and -1 means no hit: behind the origin, parallel,
    // or crossing outside the segment. Touching an end counts as a hit. A direction of (2,0)
    // halves t to 2.5.
    for (const auto& c : std::vector<Case>{{{0, 0}, {1, 0}, {5, -1}, {5, 1}, 5},
                                           {{0, 0}, {1, 0}, {-5, -1}, {-5, 1}, -1},   // behind the origin
                                           {{0, 0}, {1, 0}, {1, 1}, {9, 1}, -1},      // parallel
                                           {{0, 0}, {1, 0}, {5, 0.5}, {5, 2}, -1},    // passes beside the segment
                                           {{0, 0}, {1, 0}, {5, 0}, {5, 2}, 5},       // touches its end
                                           {{0, 0}, {2, 0}, {5, -1}, {5, 1}, 2.5},    // in units of the direction
                                           {{1, 1}, {0, -1}, {0, -3}, {3, -3}, 4}})
        EXPECT_DOUBLE_EQ(intersectRayLineSegment(c.origin, c.direction, c.a, c.b), c.t);
}

TEST(MathGeometry, SegmentAgainstCircle) {
    const Circle2D unit{{0, 0}, 1};
    struct Case {
        glm::dvec2 p1, p2;
        std::vector<glm::dvec2> points;
    };
    // Points come back in order along p1 to p2, so reversing the segment reverses them. A segment
    // wholly inside the circle gives none, and a tangent gives the same point twice.
    for (const auto& c : std::vector<Case>{{{-2, 0}, {2, 0}, {{-1, 0}, {1, 0}}},
                                           {{2, 0}, {-2, 0}, {{1, 0}, {-1, 0}}},
                                           {{0, 0}, {0.5, 0}, {}},
                                           {{0, 0}, {2, 0}, {{1, 0}}},
                                           {{-2, 1}, {2, 1}, {{0, 1}, {0, 1}}},   // tangent: the point twice
                                           {{-2, 3}, {2, 3}, {}}}) {
        const auto points = intersectLineCircle(c.p1, c.p2, unit);
        ASSERT_EQ(points.size(), c.points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(points[i].x, c.points[i].x, 1e-12);
            EXPECT_NEAR(points[i].y, c.points[i].y, 1e-12);
        }
    }
    // On the line x = 10, the circle centred at y = 7 with radius 1.5 spans 5.5 to 8.5. The
    // segment runs upward, so 5.5 comes first.
    const auto shifted = intersectLineCircle({10, 5}, {10, 9}, Circle2D{{10, 7}, 1.5});
    ASSERT_EQ(shifted.size(), 2u);
    EXPECT_NEAR(shifted[0].y, 5.5, 1e-12);
    EXPECT_NEAR(shifted[1].y, 8.5, 1e-12);
}

TEST(MathGeometry, TangentPoints) {
    // From distance d = 2 to a unit circle, the tangent x is r²/d = 0.5 and y is ±sqrt(1 - 0.25).
    // The negative-y point comes first.
    const auto [first, second] = calculateTangentPoints({2, 0}, Circle2D{{0, 0}, 1});
    EXPECT_NEAR(first.x, 0.5, 1e-12);
    EXPECT_NEAR(first.y, -std::sqrt(3.0) / 2, 1e-12);
    EXPECT_NEAR(second.x, 0.5, 1e-12);
    EXPECT_NEAR(second.y, std::sqrt(3.0) / 2, 1e-12);
    // Tangent points lie on the circle, and the radius to each is square to the line from p.
    for (const auto& [p, circle] : std::vector<std::pair<glm::dvec2, Circle2D>>{
             {{5, 7}, {{1, -2}, 3}}, {{-40, 3}, {{2, 2}, 10}}, {{0.5, 0.5}, {{0, 0}, 0.3}}}) {
        const auto [a, b] = calculateTangentPoints(p, circle);
        for (const glm::dvec2& t : {a, b}) {
            EXPECT_NEAR(distance(t, circle.center), circle.radius, 1e-9);
            EXPECT_NEAR(glm::dot(t - circle.center, t - p), 0.0, 1e-9);
        }
        EXPECT_GT(distance(a, b), 0.0);
    }
    // A point inside the circle has no tangent; the test expects non-finite coordinates.
    const auto inside = calculateTangentPoints({0.1, 0}, Circle2D{{0, 0}, 1});
    EXPECT_FALSE(std::isfinite(inside.first.x));
}
