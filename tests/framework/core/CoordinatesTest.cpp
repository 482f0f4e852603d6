/*
 * Exercises the coordinate helpers against simctl's simulated simulator. It covers world-to-local
 * conversion and back, terrain heights with temporary or given probes, snapping to terrain, the
 * aircraft frame under pitch, roll and heading, offsets between headed positions, and aircraft
 * state read from datarefs. World points are passed as longitude, latitude, altitude. In the local
 * frame +x is east, +y is up and −z is north, as the worked cases show. SetUp resets simctl so
 * each test starts clean, and TearDown fails any test that caused a thread fault.
 */
#include "framework/core/coords/AirplanePosition.h"
#include "framework/core/coords/Coordinates.h"

#include <XPLMGraphics.h>
#include <XPLMScenery.h>
#include <simctl/datarefs.h>
#include <simctl/localframe.h>
#include <simctl/sim.h>
#include <simctl/terrain.h>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

using namespace yarlo::util;
using yarlo::math::Pose;

namespace {

// Each axis is checked separately, so a failure names the axis.
void expectNear(const glm::dvec3& actual, const glm::dvec3& expected, double tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class CoordinatesTest : public ::testing::Test {
protected:
    void SetUp() override { simctl::reset(); }
    void TearDown() override { EXPECT_EQ(simctl::threadFaults(), 0); }
};

}  // namespace

// World <-> local in the simulator: lengths match the WGS-84 ellipsoid, and conversions invert each other.
TEST_F(CoordinatesTest, LocalFrameIsTheEllipsoidsTangentPlane) {
    // At one arc minute the local y is −0.27 m. The tangent plane rises above the curved surface
    // by about d²/2R = 1855² / (2 × 6378137) ≈ 0.27 m. Moving south gives +z.
    struct Case {
        glm::dvec3 world;   // longitude, latitude, altitude
        glm::dvec3 local;
        double tolerance;
    };
    // One minute of arc at the equator: 1855.32 m along the parallel, 1842.90 m along the meridian.
    for (const auto& c : std::vector<Case>{{{0, 0, 0}, {0, 0, 0}, 1e-9},
                                           {{0, 0, 1000}, {0, 1000, 0}, 1e-9},
                                           {{1.0 / 60, 0, 0}, {1855.32, -0.27, 0}, 0.01},
                                           {{0, 1.0 / 60, 0}, {0, -0.27, -1842.90}, 0.01},
                                           {{0, -1.0 / 60, 0}, {0, -0.27, 1842.90}, 0.01}}) {
        glm::dvec3 local;
        getLocalCoord(c.world, local, false);
        expectNear(local, c.local, c.tolerance);
    }
    // Degree lengths on the ellipsoid, measured as straight lines between the local points.
    struct Span {
        double latitude, dLongitude, dLatitude, metres;
    };
    // Each span is centred on the reference, which moves to that latitude, so the chord measures
    // the degree length there. At 60° a degree of longitude is about half the equator's, 55800
    // against 111320 m. The 5 m tolerance absorbs the difference between chord and arc.
    for (const auto& s :
         std::vector<Span>{{0, 0, 1, 110574}, {45, 0, 1, 111132}, {60, 1, 0, 55800}, {0, 1, 0, 111320}}) {
        simctl::setLocalReference(s.latitude, 10.0);
        glm::dvec3 a, b;
        getLocalCoord({10.0, s.latitude - s.dLatitude / 2, 0}, a, false);
        getLocalCoord({10.0 + s.dLongitude, s.latitude + s.dLatitude / 2, 0}, b, false);
        EXPECT_NEAR(glm::distance(a, b), s.metres, 5.0) << s.latitude;
    }
}

TEST_F(CoordinatesTest, WorldLocalRoundTrips) {
    // A fixed seed keeps the random points the same on every run.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (const auto& [latitude, longitude] : std::vector<std::pair<double, double>>{
             {0, 0}, {47.46, 8.55}, {-33.95, 151.18}, {71.29, -156.77}, {-0.5, 179.95}, {89.95, 20.0}}) {
        // The references include one near the antimeridian and one near the pole, where
        // conversions are most likely to wrap.
        simctl::setLocalReference(latitude, longitude);
        EXPECT_EQ(simctl::referenceLatitude(), latitude);
        for (int i = 0; i < 50; ++i) {
            // Local points lie within ±60 km horizontally and 0 to 12 km up.
            const glm::dvec3 local(u(random) * 60000, 6000 + u(random) * 6000, u(random) * 60000);
            glm::dvec3 world, back, again;
            getWorldCoord(local, world);
            getLocalCoord(world, back, false);
            expectNear(back, local, 1e-7);
            getWorldCoord(back, again);
            EXPECT_NEAR(again.x, world.x, 1e-11);
            EXPECT_NEAR(again.y, world.y, 1e-11);
            EXPECT_NEAR(again.z, world.z, 1e-7);

            // World points lie within 0.4 degrees of the reference, with latitude clamped short of
            // the poles.
            const glm::dvec3 place(longitude + u(random) * 0.4, std::clamp(latitude + u(random) * 0.4, -89.99, 89.99),
                                   5000 + u(random) * 5000);
            glm::dvec3 placeLocal, placeBack;
            getLocalCoord(place, placeLocal, false);
            getWorldCoord(placeLocal, placeBack);
            // Near the antimeridian the longitude may come back shifted by 360, so only its
            // remainder modulo 360 must vanish.
            EXPECT_NEAR(std::remainder(placeBack.x - place.x, 360.0), 0.0, 1e-11);
            EXPECT_NEAR(placeBack.y, place.y, 1e-11);
            EXPECT_NEAR(placeBack.z, place.z, 1e-7);
        }
    }
}

TEST_F(CoordinatesTest, TerrainHeightUnderAPoint) {
    simctl::setTerrain([](double x, double z) -> std::optional<double> {
        // Beyond x = 5000 the terrain reports no scenery.
        if (x > 5000)
            return std::nullopt;   // no scenery out there
        return 100.0 + 0.01 * x - 0.02 * z;
    });
    struct Case {
        double x, z, y, height;
    };
    // Worked case: at (1000, −500) the plane gives 100 + 10 + 10 = 120. Off the scenery the given
    // y comes back unchanged, as in the last two cases.
    for (const auto& c : std::vector<Case>{{0, 0, 0, 100},
                                           {1000, -500, 3000, 120},
                                           {-2000, 250, -50, 75},
                                           {6000, 0, 123.5, 123.5},
                                           {7000, 10, -4.25, -4.25}}) {
        EXPECT_NEAR(getTerrainHeight(c.x, c.z, c.y), c.height, 1e-4) << c.x << "," << c.z;
        // No probe is left alive after each call.
        EXPECT_EQ(simctl::liveProbes(), 0);
    }
}

TEST_F(CoordinatesTest, TemporaryOrGivenProbe) {
    simctl::setRecording(true);
    // Without a probe, each call creates and destroys its own.
    getTerrainHeight(1, 2, 3);
    getTerrainHeight(1, 2, 3);
    EXPECT_EQ(simctl::countCalls("XPLMCreateProbe"), 2u);
    EXPECT_EQ(simctl::countCalls("XPLMDestroyProbe"), 2u);
    EXPECT_EQ(simctl::liveProbes(), 0);

    simctl::clearRecordedCalls();
    XPLMProbeRef probe = XPLMCreateProbe(xplm_ProbeY);
    glm::dvec3 local;
    // Given a probe, both calls probe with it and neither creates nor destroys one, so the caller
    // stays responsible for it.
    getTerrainHeight(1, 2, 3, probe);
    getLocalCoord({0.01, 0.01, 500}, local, true, probe);
    EXPECT_EQ(simctl::countCalls("XPLMCreateProbe"), 1u);
    EXPECT_EQ(simctl::countCalls("XPLMProbeTerrainXYZ"), 2u);
    EXPECT_EQ(simctl::countCalls("XPLMDestroyProbe"), 0u);
    XPLMDestroyProbe(probe);
}

TEST_F(CoordinatesTest, LocalCoordinatesSnapToTerrain) {
    simctl::setLocalReference(47.0, 8.0);
    simctl::setTerrain([](double x, double z) -> std::optional<double> {
        if (z < -2000)
            return std::nullopt;
        return 400.0 + x / 100.0;
    });
    const glm::dvec3 near(8.01, 47.0, 900.0);
    glm::dvec3 free, snapped;
    getLocalCoord(near, free, false);
    getLocalCoord(near, snapped, true);
    // The unsnapped height stays near the requested 900 m.
    EXPECT_NEAR(free.y, 900.0, 1.0);
    EXPECT_EQ(snapped.x, free.x);
    EXPECT_EQ(snapped.z, free.z);
    EXPECT_NEAR(snapped.y, 400.0 + free.x / 100.0, 1e-3);
    // Off the scenery the converted height stays.
    const glm::dvec3 far(8.0, 47.1, 900.0);
    // Latitude 47.1 lies about 11 km north, so z is below −2000 and the terrain reports nothing
    // there.
    getLocalCoord(far, free, false);
    getLocalCoord(far, snapped, true);
    EXPECT_EQ(snapped.y, free.y);
}

TEST_F(CoordinatesTest, AircraftFrameWorkedNumbers) {
    // Pitch, roll and heading are in degrees. In the aircraft frame x points along the right wing,
    // y points up and −z points out of the nose.
    struct Case {
        float pitch, roll, heading;
        glm::dvec3 in, out;   // aircraft frame -> offset from pos in the local frame
    };
    const double h = std::sqrt(0.5);
    // Worked, last case: roll 90 turns the right wing (1, 0, 0) into (0, −1, 0). Pitch 30 then
    // tilts it about x to y = −cos 30 = −0.866 and z = −sin 30 = −0.5, toward the nose.
    for (const auto& c : std::vector<Case>{{0, 0, 0, {1, 2, 3}, {1, 2, 3}},
                                           {0, 0, 90, {0, 0, -1}, {1, 0, 0}},
                                           {0, 0, 180, {0, 0, -1}, {0, 0, 1}},
                                           {0, 0, 90, {1, 0, 0}, {0, 0, 1}},    // right wing points south
                                           {90, 0, 0, {0, 0, -1}, {0, 1, 0}},   // nose up
                                           {0, 90, 0, {1, 0, 0}, {0, -1, 0}},   // right wing down
                                           {45, 0, 90, {0, 0, -1}, {h, h, 0}},
                                           {0, 90, 90, {1, 0, 0}, {0, -1, 0}},
                                           {30, 90, 0, {1, 0, 0}, {0, -std::sqrt(3.0) / 2, -0.5}}}) {
        const Pose pose{{1000, 50, -2000}, c.pitch, c.roll, c.heading};
        expectNear(airplaneToWorldCoordinates(c.in, pose), pose.pos + c.out, 1e-6);
    }
}

TEST_F(CoordinatesTest, AircraftFrameMatchesPoseRotationAndInverts) {
    std::mt19937 random(5);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int i = 0; i < 200; ++i) {
        const Pose pose{{u(random) * 20000, u(random) * 3000, u(random) * 20000},
                        float(u(random) * 90),
                        float(u(random) * 180),
                        float(u(random) * 360)};
        const glm::dvec3 p(u(random) * 40, u(random) * 10, u(random) * 40);
        // Ry(-h) * Rx(p) * Rz(-r), then the translation.
        const glm::dmat4 rotation = glm::rotate(glm::dmat4(1.0), -double(pose.psi * 0.017453292f), {0, 1, 0}) *
                                    glm::rotate(glm::dmat4(1.0), double(pose.theta * 0.017453292f), {1, 0, 0}) *
                                    glm::rotate(glm::dmat4(1.0), -double(pose.phi * 0.017453292f), {0, 0, 1});
        // 0.017453292f is π/180 and turns the float degrees into radians. The helper must agree
        // with that composed rotation to within 1e-9.
        const glm::dvec3 local = airplaneToWorldCoordinates(p, pose);
        expectNear(local, pose.pos + glm::dvec3(rotation * glm::dvec4(p, 1.0)), 1e-9);
        // Back again, within the single precision that the local point is rounded to.
        const double tolerance = 4 * std::numeric_limits<float>::epsilon() * glm::length(local);
        // The tolerance grows with distance from the origin: four float epsilons per metre of the
        // local point's length.
        expectNear(worldToAirplaneCoordinates(local, pose), p, tolerance);
    }
}

TEST_F(CoordinatesTest, AircraftLocalWorldRoundTripThroughTheSimulator) {
    // Here the point also goes out to world coordinates and back before the inverse is applied, at
    // a reference near 51.47, −0.45.
    simctl::setLocalReference(51.47, -0.45);
    std::mt19937 random(9);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int i = 0; i < 100; ++i) {
        const Pose pose{{u(random) * 8000, 200 + u(random) * 150, u(random) * 8000},
                        float(u(random) * 30),
                        float(u(random) * 60),
                        float(180 + u(random) * 180)};
        const glm::dvec3 p(u(random) * 30, u(random) * 5, u(random) * 30);
        glm::dvec3 world, local;
        getWorldCoord(airplaneToWorldCoordinates(p, pose), world);
        getLocalCoord(world, local, false);
        const double tolerance = 4 * std::numeric_limits<float>::epsilon() * glm::length(local);
        expectNear(worldToAirplaneCoordinates(local, pose), p, tolerance);
    }
}

TEST_F(CoordinatesTest, OffsetBetweenHeadedPositions) {
    simctl::setLocalReference(0, 0);
    const double arcMinute = 1.0 / 60;
    struct Case {
        glm::dvec3 a, b;   // longitude, latitude, heading
        glm::dvec3 out;
        double tolerance;
    };
    for (const auto& c : std::vector<Case>{
             {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 1e-12},
             {{0, 0, 30}, {0, 0, 350}, {0, 0, 40}, 1e-9},
             {{0, 0, 350}, {0, 0, 30}, {0, 0, -40}, 1e-9},
             {{0, 0, 0}, {0, arcMinute, 0}, {1842.90, 0, 0}, 0.01},          // b straight ahead
             {{0, 0, 0}, {0, arcMinute, 90}, {0, -1842.90, -90}, 0.01},      // b off to the left of its heading
             {{0, 0, 200}, {arcMinute, 0, 270}, {-1855.32, 0, -70}, 0.01},   // b behind
         }) {
        // out.x is the a-to-b distance along b's heading, negative when behind, and out.y is the
        // distance across it, with left negative. out.z is a's heading minus b's, wrapped into
        // ±180: 30 − 350 = −320 becomes 40.
        glm::dvec3 out;
        getLonLatHdgOffset(c.a, c.b, out);
        expectNear(out, c.out, c.tolerance);
    }
    // Headings are not altitudes: the distance is the one at sea level whatever the headings.
    glm::dvec3 atSeaLevelA, atSeaLevelB, out;
    XPLMWorldToLocal(0, 0, 0, &atSeaLevelA.x, &atSeaLevelA.y, &atSeaLevelA.z);
    XPLMWorldToLocal(0, 0.05, 0, &atSeaLevelB.x, &atSeaLevelB.y, &atSeaLevelB.z);
    // The heading of 359 sits where an altitude would go, yet the horizontal distance must equal
    // the sea-level one between longitudes 0 and 0.05.
    getLonLatHdgOffset({0, 0, 0}, {0.05, 0, 359}, out);
    EXPECT_NEAR(std::hypot(out.x, out.y), std::hypot(atSeaLevelB.x - atSeaLevelA.x, atSeaLevelB.z - atSeaLevelA.z),
                1e-6);
}

TEST_F(CoordinatesTest, AircraftStateFromDatarefs) {
    // These datarefs are what the helpers read: position, attitude and the pilot's eye offset.
    simctl::setDouble("sim/flightmodel/position/local_x", 1234.5);
    simctl::setDouble("sim/flightmodel/position/local_y", 250.25);
    simctl::setDouble("sim/flightmodel/position/local_z", -4321.75);
    simctl::setFloat("sim/flightmodel/position/theta", 0.0f);
    simctl::setFloat("sim/flightmodel/position/phi", 0.0f);
    simctl::setFloat("sim/flightmodel/position/psi", 90.0f);
    simctl::setFloat("sim/aircraft/view/acf_peX", 0.0f);
    simctl::setFloat("sim/aircraft/view/acf_peY", 1.5f);
    simctl::setFloat("sim/aircraft/view/acf_peZ", -12.0f);

    glm::dvec3 position;
    getAirplaneLocalPosition(position);
    EXPECT_EQ(position, glm::dvec3(1234.5, 250.25, -4321.75));
    const Pose pose = getAirplaneLocalPose();
    EXPECT_EQ(pose.pos, position);
    EXPECT_EQ(pose.psi, 90.0f);
    // The eye offset comes back as stored, in the aircraft frame.
    EXPECT_EQ(getPilotHeadPositionLocal(), glm::dvec3(0, 1.5, -12));
    // The eye point 12 m ahead of the reference point, heading east.
    expectNear(getPilotHeadPositionWorld(), {1246.5, 251.75, -4321.75}, 1e-6);

    simctl::setFloat("sim/flightmodel/position/theta", 5.5f);
    simctl::setFloat("sim/flightmodel/position/phi", -12.25f);
    simctl::setFloat("sim/flightmodel/position/psi", 271.0f);
    glm::vec3 attitude;
    // Attitude comes back as pitch, roll and heading, the order of theta, phi and psi.
    getAirplaneAttitude(attitude);
    EXPECT_EQ(attitude, glm::vec3(5.5f, -12.25f, 271.0f));
    const Pose turned = getAirplaneLocalPose();
    EXPECT_EQ(turned.theta, 5.5f);
    EXPECT_EQ(turned.phi, -12.25f);
    EXPECT_EQ(turned.psi, 271.0f);
}
