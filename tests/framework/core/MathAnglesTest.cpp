/*
 * Tests the angle helpers of yarlo::math: normalising degrees into [0, 360) and [-180, 180), angle
 * windows, signed heading differences, headings of ground vectors and vectors for a heading,
 * great-circle bearings, and angles between 3D vectors. The cases fix the conventions: heading 0
 * points along -z in 3D and -y in the 2D ground form, and 90 along +x.
 */
#include "framework/core/math/Angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace yarlo::math;

namespace {
constexpr double kPi = std::numbers::pi;
}

// 180 maps to -180 and -180 to 180 in the two forms, so the ranges are half-open. -1e-20 + 360
// rounds to exactly 360 in double, yet the expected result is 0, so the 360 form never returns
// 360.
TEST(MathAngles, NormalizeInto360And180) {
    struct Case {
        double in, to360, to180;
    };
    for (const auto& c : std::vector<Case>{{-90, 270, -90},
                                           {720, 0, 0},
                                           {359.5, 359.5, -0.5},
                                           {190, 190, -170},
                                           {180, 180, -180},
                                           {-180, 180, -180},
                                           {-190, 170, 170},
                                           {-0.5, 359.5, -0.5},
                                           {725.25, 5.25, 5.25},
                                           {-1e-20, 0, 0}}) {
        EXPECT_DOUBLE_EQ(normalizeAngle360Deg(c.in), c.to360) << c.in;
        EXPECT_DOUBLE_EQ(normalizeAngle180Deg(c.in), c.to180) << c.in;
    }
    // The float form stays in single precision.
    EXPECT_EQ(normalizeAngle180Deg(190.3f), (190.3f + 180.0f - 360.0f) - 180.0f);
    // 180 and -540 both land on -180, the closed end of the range.
    EXPECT_EQ(normalizeAngle180Deg(180.0f), -180.0f);
    EXPECT_EQ(normalizeAngle180Deg(-540.0f), -180.0f);
}

// When from exceeds to the window wraps through 0, so 350..10 holds 5 and -5 but not 349 or 180.
// Both ends count as inside, equal ends accept any angle, and 370 is reduced to 10 before testing.
TEST(MathAngles, AngleWindows) {
    struct Case {
        float angle, from, to;
        bool inside;
    };
    for (const auto& c : std::vector<Case>{{5, 350, 10, true},
                                           {180, 350, 10, false},
                                           {20, 10, 30, true},
                                           {40, 10, 30, false},
                                           {10, 10, 30, true},
                                           {30, 10, 30, true},
                                           {-5, 350, 10, true},
                                           {370, 0, 20, true},
                                           {123, 50, 50, true},
                                           {349, 350, 10, false}})
        EXPECT_EQ(isAngleBetween(c.angle, c.from, c.to), c.inside) << c.angle << " in " << c.from << ".." << c.to;
}

// headingDifference gives the signed shortest turn from a to b: +20 for 350 to 10, and +180 for
// opposite headings either way. smallestAngleBetween works in radians and wraps a minus b, the
// other way round, so 3 - (-3) = 6 becomes 6 - 2π, about -0.28.
TEST(MathAngles, HeadingDifferencesAndReversal) {
    struct Case {
        double a, b, difference;
    };
    for (const auto& c : std::vector<Case>{
             {10, 20, 10}, {20, 10, -10}, {350, 10, 20}, {10, 350, -20}, {0, 180, 180}, {180, 0, 180}, {90, 90, 0}})
        EXPECT_DOUBLE_EQ(headingDifference(c.a, c.b), c.difference) << c.a << " -> " << c.b;
    for (const auto& [in, out] : std::vector<std::pair<double, double>>{{0, 180}, {90, 270}, {270, 90}, {-90, 90}})
        EXPECT_DOUBLE_EQ(reverseHeading(in), out) << in;
    EXPECT_NEAR(smallestAngleBetween(0.1, 2 * kPi - 0.1), 0.2, 1e-12);
    EXPECT_NEAR(smallestAngleBetween(2 * kPi - 0.1, 0.1), -0.2, 1e-12);
    EXPECT_NEAR(smallestAngleBetween(3.0, -3.0), 6.0 - 2 * kPi, 1e-12);
}

// The 2D vector's y runs south, so (0, -1) is 0 and (0, 1) is 180, reported as -180 in signed
// form. The 3D overload uses x and z and ignores y, as the 7.0 shows.
TEST(MathAngles, HeadingOfGroundVectors) {
    struct Case {
        glm::dvec2 v;
        double unsignedHeading, signedHeading;
    };
    for (const auto& c : std::vector<Case>{{{0, -1}, 0, 0},
                                           {{1, 0}, 90, 90},
                                           {{0, 1}, 180, -180},
                                           {{-1, 0}, 270, -90},
                                           {{1, -1}, 45, 45},
                                           {{-1, 1}, 225, -135}}) {
        EXPECT_NEAR(calculateHeading(c.v, false), c.unsignedHeading, 1e-12) << c.v.x << "," << c.v.y;
        EXPECT_NEAR(calculateHeading(c.v, true), c.signedHeading, 1e-12) << c.v.x << "," << c.v.y;
        EXPECT_NEAR(calculateHeading(glm::dvec3(c.v.x, 7.0, c.v.y), false), c.unsignedHeading, 1e-12);
    }
}

// headingVector takes radians and returns a unit vector in the x-z plane; the out-parameter form
// overwrites every component of the 9.0-filled vector. The geodetic form gives east as x and north
// as y, which is -z in the 3D form.
TEST(MathAngles, HeadingVectorsInvertCalculateHeading) {
    const glm::dvec3 north = headingVector(0.0);
    EXPECT_EQ(north, glm::dvec3(0, 0, -1));
    const glm::dvec3 east = headingVector(kPi / 2);
    EXPECT_NEAR(east.x, 1.0, 1e-15);
    EXPECT_NEAR(east.z, 0.0, 1e-15);
    for (double heading = 0.5; heading < 360.0; heading += 17.25) {
        glm::dvec3 out(9.0);
        headingVector(heading * kDegToRad, out);
        EXPECT_EQ(out, headingVector(heading * kDegToRad));
        EXPECT_NEAR(calculateHeading(out, false), heading, 1e-9);
        const glm::dvec2 geo = headingVectorGeodetic(heading * kDegToRad);
        EXPECT_NEAR(geo.x, out.x, 1e-15);    // east
        EXPECT_NEAR(geo.y, -out.z, 1e-15);   // north is -z
    }
}

// Coordinates are latitude then longitude, since one degree of longitude east gives 90. The second
// component is always the first plus 180 without wrapping, which is why a start of 180 gives 360
// and -90 gives 90.
TEST(MathAngles, GreatCircleBearings) {
    struct Case {
        glm::dvec2 from, to, expected;
        double tolerance;
    };
    for (const auto& c : std::vector<Case>{{{0, 0}, {0, 1}, {90, 270}, 1e-12},
                                           {{0, 1}, {0, 0}, {-90, 90}, 1e-12},
                                           {{0, 0}, {1, 0}, {0, 180}, 1e-12},
                                           {{0, 0}, {-1, 0}, {180, 360}, 1e-12},
                                           // Land's End to John o' Groats: initial bearing 009°07'11".
                                           {{50.0664, -5.7147}, {58.6439, -3.0700}, {9.1197, 189.1197}, 1e-3}}) {
        const glm::dvec2 h = headingsFromCoordinates(c.from, c.to);
        EXPECT_NEAR(h.x, c.expected.x, c.tolerance);
        EXPECT_NEAR(h.y, c.expected.y, c.tolerance);
    }
}

// The y difference of 9 leaves the expected π/4 to the x and z differences of 1 and 1. Opposite
// vectors of different length give π, within a looser tolerance.
TEST(MathAngles, AnglesBetweenVectors) {
    EXPECT_NEAR(angleOfDifference({1, 0, 1}, {2, 9, 2}), kPi / 4, 1e-15);
    EXPECT_NEAR(angleOfDifference({0, 0, 0}, {-1, 0, 0}), kPi, 1e-15);
    EXPECT_NEAR(angleBetweenRadian({1, 0, 0}, {0, 0, 2}), kPi / 2, 1e-15);
    EXPECT_NEAR(angleBetweenRadian({1, 2, 3}, {-2, -4, -6}), kPi, 1e-7);
    // Parallel vectors whose normalised dot product rounds above 1 still give 0, not NaN.
    for (const glm::dvec3 v : {glm::dvec3(1, 1, 1), glm::dvec3(0.1, 0.7, 0.3), glm::dvec3(3, 5, 7)}) {
        const double angle = angleBetweenRadian(v, v * 3.0);
        EXPECT_FALSE(std::isnan(angle));
        EXPECT_NEAR(angle, 0.0, 1e-7);
    }
}
