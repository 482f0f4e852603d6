// The Catmull-Rom spline: coefficients, arc-length samples and lookups by distance, in worked numbers.
#include "framework/airport/CatmullRomSpline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using yarlo::CatmullRomSpline;

namespace {

std::vector<CatmullRomSpline::Point> points(std::initializer_list<glm::dvec3> list) {
    std::vector<CatmullRomSpline::Point> result;
    for (const auto& p : list)
        result.push_back(std::make_shared<glm::dvec3>(p));
    return result;
}

void expectNear(const glm::dvec3& actual, const glm::dvec3& expected, double tolerance = 1e-12) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace

// Through (0,0,0) and (10,0,0) the outer neighbours are (-1000,0,0) and (1010,0,0). With alpha 0.5 the
// knot spacings are sqrt(1000), sqrt(10), sqrt(1000): both end tangents are (1 - tension) 200/11, with
// tension 0.5 100/11.
TEST(CatmullRomSplineTest, TwoPointsGiveOneSegmentWithNeighboursAHundredLengthsOut) {
    const CatmullRomSpline spline(points({{0, 0, 0}, {10, 0, 0}}), 2.5, 0.5f, 0.5f);
    ASSERT_EQ(spline.getSegments().size(), 1u);
    const auto& segment = spline.getSegments()[0];
    expectNear(segment.a, {-20.0 / 11.0, 0, 0});
    expectNear(segment.b, {30.0 / 11.0, 0, 0});
    expectNear(segment.c, {100.0 / 11.0, 0, 0});
    expectNear(segment.d, {0, 0, 0});
    expectNear(segment.getPoint(1.0), {10, 0, 0});
    expectNear(segment.getPoint(0.5), {5, 0, 0});

    // The last parameter step ends just short of t = 1.
    EXPECT_NEAR(spline.getApproximateLength(), 10.0, 1e-12);
    EXPECT_LT(spline.getApproximateLength(), 10.0);
    EXPECT_DOUBLE_EQ(segment.length, spline.getApproximateLength());

    // A sample at the start, then one each time 2.5 m of chords have been walked; the far end is none.
    const std::vector<double> distances{0.0, 2.500836042499876, 5.001045454543231, 7.501191189612065};
    ASSERT_EQ(spline.getApproximatePointDistances().size(), distances.size());
    for (std::size_t i = 0; i < distances.size(); ++i) {
        EXPECT_NEAR(spline.getApproximatePointDistances()[i], distances[i], 1e-9) << i;
        expectNear(*spline.getApproximatePoints()[i], {distances[i], 0, 0}, 1e-9);
    }
}

TEST(CatmullRomSplineTest, AlphaAndTensionShapeTheTangentsAndAreClamped) {
    struct Case {
        float alpha;
        float tension;
        glm::dvec3 a, b, c;
    };
    // Alpha 0 is the uniform form: tangent (1 - tension) (p2 - p0) / 2 = 0.5 * 505. Tension 0 with
    // alpha 1 gives unit-speed tangents on a straight line: the segment is linear. Out-of-range values
    // are clamped to 0..1.
    const Case cases[] = {
        {0.0f, 0.5f, {485, 0, 0}, {-727.5, 0, 0}, {252.5, 0, 0}},
        {-3.0f, 0.5f, {485, 0, 0}, {-727.5, 0, 0}, {252.5, 0, 0}},
        {1.0f, 0.0f, {0, 0, 0}, {0, 0, 0}, {10, 0, 0}},
        {7.0f, -2.0f, {0, 0, 0}, {0, 0, 0}, {10, 0, 0}},
        {0.5f, 1.0f, {-20, 0, 0}, {30, 0, 0}, {0, 0, 0}},
        {0.5f, 9.0f, {-20, 0, 0}, {30, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "alpha " << c.alpha << " tension " << c.tension);
        const CatmullRomSpline spline(points({{0, 0, 0}, {10, 0, 0}}), 1.0, c.alpha, c.tension);
        ASSERT_EQ(spline.getSegments().size(), 1u);
        expectNear(spline.getSegments()[0].a, c.a, 1e-9);
        expectNear(spline.getSegments()[0].b, c.b, 1e-9);
        expectNear(spline.getSegments()[0].c, c.c, 1e-9);
    }
}

// A right-angle corner: the inner tangents follow the neighbours, the curve bulges out of the corner,
// and the two halves are mirror images of each other.
TEST(CatmullRomSplineTest, ACornerIsRoundedSymmetrically) {
    const CatmullRomSpline spline(points({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}), 1.0, 0.5f, 0.95f);
    ASSERT_EQ(spline.getSegments().size(), 2u);
    const auto& first = spline.getSegments()[0];
    const auto& second = spline.getSegments()[1];
    // The route's tension 0.95 as a float: 1 - 0.95f is 0.05000001192...
    const double slack = 1.0 - static_cast<double>(0.95f);
    expectNear(first.a, {-18.840908814560283, 0, 0.25000005960464483}, 1e-9);
    expectNear(first.b, {27.93181768872521, 0, -0.25000005960464483}, 1e-9);
    expectNear(first.c, {slack * 200.0 / 11.0, 0, 0}, 1e-12);
    expectNear(second.c, {slack * 5.0, 0, slack * 5.0}, 1e-12);
    expectNear(second.getPoint(0.0), {10, 0, 0});
    expectNear(second.getPoint(1.0), {10, 0, 10}, 1e-12);
    EXPECT_GT(first.getPoint(0.9).x, 0.0);
    EXPECT_LT(first.getPoint(0.9).z, 0.0);   // bulges outward, away from the corner's inside

    EXPECT_NEAR(first.length, 10.001606645721944, 1e-9);
    EXPECT_NEAR(second.length, first.length, 1e-9);
    EXPECT_NEAR(spline.getApproximateLength(), 20.003213291443856, 1e-9);
    // Every control point but the last is a sample; one per metre of arc in between.
    ASSERT_EQ(spline.getApproximatePoints().size(), 20u);
    expectNear(*spline.getApproximatePoints()[0], {0, 0, 0});
    const auto& distances = spline.getApproximatePointDistances();
    EXPECT_NEAR(distances[1], 1.0002288035170785, 1e-9);
    EXPECT_NEAR(distances[19], 19.006698535584224, 1e-9);
    for (std::size_t i = 1; i < distances.size(); ++i)
        EXPECT_GT(distances[i], distances[i - 1]);
}

TEST(CatmullRomSplineTest, PointAtDistanceReturnsTheSampleAtOrBeforeIt) {
    const CatmullRomSpline spline(points({{0, 0, 0}, {10, 0, 0}}), 2.5, 0.5f, 0.95f);
    // Samples at about 0, 2.5, 5.0 and 7.5 m.
    struct Case {
        double distance;
        std::size_t hint;
        glm::dvec3 point;
        std::size_t index;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {-1.0, 2, {0, 0, 0}, 0},                    // before the start: the first control point
        {0.0, 0, {0, 0, 0}, 0},
        {3.0, 0, {2.500642544184884, 0, 0}, 1},    // searched up from the hint
        {3.0, 3, {2.500642544184884, 0, 0}, 1},    // searched down from the hint
        {3.0, 99, {2.500642544184884, 0, 0}, 1},   // a hint past the end starts at 0
        {5.5, 1, {5.001454545424962, 0, 0}, 2},
        {9.0, 0, {5.001454545424962, 0, 0}, 2},    // the index stops one short of the last sample
        {10.0, 0, {10, 0, 0}, 3},                   // the full length: the last control point
        {nan, 0, {10, 0, 0}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        const auto result = spline.getPointAtDistance(c.distance, c.hint);
        expectNear(result.point, c.point, 1e-9);
        EXPECT_EQ(result.index, c.index);
    }
}

TEST(CatmullRomSplineTest, SplinesWithFewSamplesOrPoints) {
    // One sample only: a spacing longer than the segment.
    const CatmullRomSpline coarse(points({{0, 0, 0}, {10, 0, 0}}), 100.0, 0.5f, 0.95f);
    ASSERT_EQ(coarse.getApproximatePoints().size(), 1u);
    EXPECT_EQ(coarse.getPointAtDistance(5.0, 3).index, 0u);
    expectNear(coarse.getPointAtDistance(5.0, 3).point, {0, 0, 0});

    const CatmullRomSpline single(points({{1, 2, 3}}), 1.0, 0.5f, 0.95f);
    EXPECT_TRUE(single.getSegments().empty());
    EXPECT_TRUE(single.getApproximatePoints().empty());
    EXPECT_EQ(single.getApproximateLength(), 0.0);
    for (const double d : {-1.0, 0.0, 4.0}) {
        expectNear(single.getPointAtDistance(d, 0).point, {1, 2, 3});
        EXPECT_EQ(single.getPointAtDistance(d, 0).index, 0u);
    }

    const CatmullRomSpline empty({}, 0.0, 0.5f, 0.95f);
    EXPECT_EQ(empty.getApproximateLength(), 0.0);
    expectNear(empty.getPointAtDistance(1.0, 5).point, {0, 0, 0});
    EXPECT_EQ(empty.getPointAtDistance(1.0, 5).index, 0u);

    // A zero spacing is raised to the double epsilon: every step becomes a sample.
    const CatmullRomSpline dense(points({{0, 0, 0}, {1, 0, 0}}), 0.0, 0.5f, 0.95f);
    EXPECT_EQ(dense.getApproximatePoints().size(), 10001u);
}
