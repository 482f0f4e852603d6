/*
 * Tests that the camera plugin's pose helpers use the local frame's axes and angle conventions.
 * They also check the conversions between view points (relative to the aircraft or to an airport)
 * and simulator camera positions, the action-camera offset, the look-at rotation towards the
 * aircraft, and the interpolation and ray-plane helpers. Before each fixture test the simulator
 * state is reset and the local reference point is fixed, so world-to-local conversions give the
 * same numbers every run. The conversions read the user aircraft's pose from the simulator, so
 * each test places the aircraft with placeAircraft before it converts anything.
 */
#include "plugin/camera/PoseConversions.h"

#include "framework/core/coords/Coordinates.h"
#include "plugin/camera/CameraMath.h"
#include "plugin/camera/PoseRotation.h"
#include "tests/plugin/camera/SimAircraft.h"

#include <XPLMGraphics.h>
#include <simctl/localframe.h>
#include <simctl/sim.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace quorin;
using quorin::test::AircraftPlacement;
using quorin::test::placeAircraft;

namespace {

// Two headings are the same direction (whole turns apart).
double headingGap(double a, double b) {
    // fmod of the absolute difference gives 0 to 360, and taking the smaller of d and 360 - d
    // folds it to 0 to 180: 350 and -10 give 0, while 10 and 350 give min(340, 20) = 20.
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

// Sets all seven fields, with zoom 1 unless a zoom is given.
ViewPoint makeViewPoint(float x, float y, float z, float heading, float pitch, float roll, float zoom = 1.0f) {
    ViewPoint vp;
    vp.x = x, vp.y = y, vp.z = z, vp.heading = heading, vp.pitch = pitch, vp.roll = roll, vp.zoom = zoom;
    return vp;
}

class PoseConversionsTest : public ::testing::Test {
protected:
    // Resetting first keeps datarefs from an earlier test from leaking in. The reference latitude
    // and longitude pin the local origin that XPLMWorldToLocal and XPLMLocalToWorld use.
    void SetUp() override {
        simctl::reset();
        simctl::setLocalReference(47.45, 8.56);
    }
};

}  // namespace

TEST(PoseRotation, FollowsTheConventionsOfTheLocalFrame) {
    using utilities::poseRotation;
    // The body's +z axis is the rear. With heading 90 (nose east) it turns to -x, so local +x is
    // east and, by the same rule, +z is south.
    const glm::dvec3 rearAtHeading90 = poseRotation(90.0, 0.0, 0.0) * glm::dvec3(0, 0, 1);
    EXPECT_NEAR(rearAtHeading90.x, -1.0, 1e-12);   // the rear axis points west
    EXPECT_NEAR(rearAtHeading90.z, 0.0, 1e-12);
    const glm::dvec3 rearAtPitch10 = poseRotation(0.0, 10.0, 0.0) * glm::dvec3(0, 0, 1);
    EXPECT_NEAR(rearAtPitch10.y, -std::sin(10.0 * M_PI / 180.0), 1e-12);   // slightly down
    const glm::dvec3 rightAtRoll20 = poseRotation(0.0, 0.0, 20.0) * glm::dvec3(1, 0, 0);
    EXPECT_NEAR(rightAtRoll20.y, -std::sin(20.0 * M_PI / 180.0), 1e-12);   // the right wing goes down
}

TEST(PoseRotation, AnglesComeBackFromTheirRotation) {
    // The cases include a pitch close to 90, a roll of 170 and negative headings, and each must
    // survive rotation and recovery to within 1e-9 degrees.
    const std::vector<glm::dvec3> cases{{0, 0, 0}, {90, 10, 20}, {-135, -45, 170}, {179, 89, -30}, {-20, 0, -90}};
    for (const auto& angles : cases) {
        const glm::dvec3 back = utilities::anglesFromRotation(utilities::poseRotation(angles.x, angles.y, angles.z));
        EXPECT_NEAR(back.x, angles.x, 1e-9);
        EXPECT_NEAR(back.y, angles.y, 1e-9);
        EXPECT_NEAR(back.z, angles.z, 1e-9);
    }
    // A heading of 270 comes back as -90, so recovered headings are folded into a range around
    // zero and are not kept as given.
    const glm::dvec3 wrapped = utilities::anglesFromRotation(utilities::poseRotation(270.0, 0.0, 0.0));
    EXPECT_NEAR(wrapped.x, -90.0, 1e-9);
}

// With a zero offset, the camera's position and attitude are the aircraft's, and the zoom is
// copied from the view point.
TEST_F(PoseConversionsTest, ViewPointAtTheReferencePointTakesTheAircraftsPose) {
    placeAircraft({120.0, 15.0, -300.0, 90.0f, 0.0f, 0.0f});
    const XPLMCameraPosition_t camera = utilities::viewPointToCameraPosition(makeViewPoint(0, 0, 0, 0, 0, 0));
    EXPECT_FLOAT_EQ(camera.x, 120.0f);
    EXPECT_FLOAT_EQ(camera.y, 15.0f);
    EXPECT_FLOAT_EQ(camera.z, -300.0f);
    EXPECT_NEAR(camera.heading, 90.0f, 1e-4);
    EXPECT_NEAR(camera.pitch, 0.0f, 1e-4);
    EXPECT_NEAR(camera.roll, 0.0f, 1e-4);
    EXPECT_EQ(camera.zoom, 1.0f);

    // 10 m to the rear of an aircraft heading east is 10 m west of it.
    const XPLMCameraPosition_t behind = utilities::viewPointToCameraPosition(makeViewPoint(0, 0, 10, 0, 0, 0, 2.5f));
    // The offset is along the rear axis (+z), which points west at heading 90, so x goes from 120
    // to 120 - 10 = 110 and z does not change.
    EXPECT_NEAR(behind.x, 110.0f, 1e-4);
    EXPECT_NEAR(behind.z, -300.0f, 1e-4);
    EXPECT_EQ(behind.zoom, 2.5f);
}

// Each result is checked against the framework's airplane-to-world transform for three attitudes,
// one of them kilometres from the origin.
TEST_F(PoseConversionsTest, PositionsAgreeWithTheFrameworksAircraftTransform) {
    const std::vector<AircraftPlacement> aircraft{
        {0, 0, 0, 0, 0, 0}, {-1520.5, 312.0, 8870.25, 237.5f, 12.0f, -31.0f}, {40, 2, -60, -45.0f, -8.0f, 60.0f}};
    const std::vector<ViewPoint> views{makeViewPoint(-0.45f, 1.1f, -14.2f, 0, 0, 0),
                                       makeViewPoint(25.0f, -3.0f, 40.0f, 170, -20, 5)};
    for (const auto& a : aircraft) {
        placeAircraft(a);
        yarlo::math::Pose pose;
        pose.pos = {a.x, a.y, a.z};
        // The framework pose calls heading, pitch and roll psi, theta and phi.
        pose.psi = a.heading, pose.theta = a.pitch, pose.phi = a.roll;
        for (const auto& vp : views) {
            const XPLMCameraPosition_t camera = utilities::viewPointToCameraPosition(vp);
            const glm::dvec3 expected = yarlo::util::airplaneToWorldCoordinates({vp.x, vp.y, vp.z}, pose);
            EXPECT_NEAR(camera.x, expected.x, 1e-3);
            EXPECT_NEAR(camera.y, expected.y, 1e-3);
            EXPECT_NEAR(camera.z, expected.z, 1e-3);
        }
        // A camera looking straight ahead from the aircraft has the aircraft's attitude.
        const XPLMCameraPosition_t ahead = utilities::viewPointToCameraPosition(makeViewPoint(0, 0, 0, 0, 0, 0));
        // The heading is compared with headingGap because it may come back wrapped, for example
        // 237.5 as -122.5.
        EXPECT_LT(headingGap(ahead.heading, a.heading), 1e-3);
        EXPECT_NEAR(ahead.pitch, a.pitch, 1e-3);
        EXPECT_NEAR(ahead.roll, a.roll, 1e-3);
    }
}

// Both directions are checked: view point to camera to view point, and camera to view point to
// camera.
TEST_F(PoseConversionsTest, AircraftViewPointsRoundTripAtAnyAttitude) {
    const std::vector<AircraftPlacement> aircraft{
        {0, 0, 0, 0, 0, 0}, {500, 80, -2500, 200.0f, 15.0f, -25.0f}, {-30, 1, 12, -100.0f, -5.0f, 45.0f}};
    const std::vector<ViewPoint> views{makeViewPoint(-0.45f, 1.1f, -14.2f, 10, -5, 0),
                                       makeViewPoint(12.0f, 3.0f, 20.0f, -150, 30, 15),
                                       makeViewPoint(0, 0, 0, 350, 0, -60)};
    for (const auto& a : aircraft) {
        placeAircraft(a);
        for (const auto& vp : views) {
            // View point to camera and back.
            ViewPoint back = makeViewPoint(9, 9, 9, 9, 9, 9, 4.0f);
            utilities::cameraPositionToAircraftViewPoint(utilities::viewPointToCameraPosition(vp), back);
            EXPECT_NEAR(back.x, vp.x, 1e-3);
            EXPECT_NEAR(back.y, vp.y, 1e-3);
            EXPECT_NEAR(back.z, vp.z, 1e-3);
            EXPECT_LT(headingGap(back.heading, vp.heading), 1e-3);
            EXPECT_NEAR(back.pitch, vp.pitch, 1e-3);
            EXPECT_NEAR(back.roll, vp.roll, 1e-3);
            EXPECT_EQ(back.zoom, 4.0f);   // the zoom is left as it was

            // Camera to view point and back.
            XPLMCameraPosition_t camera{static_cast<float>(a.x) + vp.x, static_cast<float>(a.y) + vp.y,
                                        static_cast<float>(a.z) + vp.z, vp.pitch, vp.heading, vp.roll, 1.0f};
            ViewPoint relative;
            utilities::cameraPositionToAircraftViewPoint(camera, relative);
            const XPLMCameraPosition_t again = utilities::viewPointToCameraPosition(relative);
            EXPECT_NEAR(again.x, camera.x, 1e-3);
            EXPECT_NEAR(again.y, camera.y, 1e-3);
            EXPECT_NEAR(again.z, camera.z, 1e-3);
            EXPECT_LT(headingGap(again.heading, camera.heading), 1e-3);
            EXPECT_NEAR(again.pitch, camera.pitch, 1e-3);
            EXPECT_NEAR(again.roll, camera.roll, 1e-3);
        }
    }
}

// The airport's local point comes from XPLMWorldToLocal. The camera sits 100, 30 and -50 m from
// it, and the view point must hold exactly those offsets.
TEST_F(PoseConversionsTest, AirportViewPointsAreOffsetsFromTheReferencePoint) {
    const float latitude = 47.46f, longitude = 8.55f, elevation = 432.0f;
    double ax = 0, ay = 0, az = 0;
    XPLMWorldToLocal(latitude, longitude, elevation, &ax, &ay, &az);
    const XPLMCameraPosition_t camera{static_cast<float>(ax + 100.0), static_cast<float>(ay + 30.0),
                                      static_cast<float>(az - 50.0), 5.0f, 271.0f, -2.0f, 3.0f};
    ViewPoint vp;
    vp.zoom = 1.5f;
    // The camera's zoom of 3 is not copied, so vp keeps its 1.5. The angles are copied unchanged.
    utilities::cameraPositionToAirportViewPoint(camera, vp, latitude, longitude, elevation);
    // The 2e-3 tolerance allows for single-precision positions some distance from the local
    // origin.
    EXPECT_NEAR(vp.x, 100.0f, 2e-3);
    EXPECT_NEAR(vp.y, 30.0f, 2e-3);
    EXPECT_NEAR(vp.z, -50.0f, 2e-3);
    EXPECT_EQ(vp.heading, 271.0f);
    EXPECT_EQ(vp.pitch, 5.0f);
    EXPECT_EQ(vp.roll, -2.0f);
    EXPECT_EQ(vp.zoom, 1.5f);
}

// Starts and expectations are in XPLMCameraPosition_t order. In the first case y goes 2 + 0.04 -
// 0.10 = 1.94 and z goes -5 + 0.4 = -4.6. In the second, heading 90 sends the 0.4 m rear offset to
// -x, while pitch 30 and roll 40 change nothing. In the last case pitch 90 turns the rear axis
// down, so y = -1.2 - 0.1 = -1.3, and the 4 cm up lands on z.
TEST(ActionCamera, MovesBehindTheEyePoint) {
    struct Case {
        XPLMCameraPosition_t start;
        bool external;
        XPLMCameraPosition_t expected;
    };
    const std::vector<Case> cases{
        // Heading only: 0.4 m to the rear, 4 cm up, 10 cm down; the zoom stays.
        {{10, 2, -5, 0, 0, 0, 1.5f}, false, {10, 1.94f, -4.6f, 0, 0, 0, 1.5f}},
        {{0, 0, 0, 30, 90, 40, 1}, false, {-0.4f, -0.06f, 0, 30, 90, 40, 1}},
        // External: 1.2 m along the camera's own axes and zoom 3.
        {{0, 0, 0, 0, 0, 0, 1}, true, {0, -0.06f, 1.2f, 0, 0, 0, 3}},
        {{0, 0, 0, 90, 0, 0, 1}, true, {0, -1.3f, 0.04f, 90, 0, 0, 3}},
    };
    for (const auto& c : cases) {
        XPLMCameraPosition_t camera = c.start;
        utilities::calculateActionCamPosition(&camera, c.external);
        EXPECT_NEAR(camera.x, c.expected.x, 1e-5);
        EXPECT_NEAR(camera.y, c.expected.y, 1e-5);
        EXPECT_NEAR(camera.z, c.expected.z, 1e-5);
        // The angles must be left exactly as they were, so they are compared with EXPECT_EQ.
        EXPECT_EQ(camera.pitch, c.expected.pitch);
        EXPECT_EQ(camera.heading, c.expected.heading);
        EXPECT_EQ(camera.roll, c.expected.roll);
        EXPECT_EQ(camera.zoom, c.expected.zoom);
    }
}

// The aircraft is at (200, 50, -400). From (200, 0, -300) it is 100 m north (-z) and 50 m up, so
// pitch = atan(50/100) = 26.565 degrees. From (300, 150, -400) it is 100 m west and 100 m down, so
// -45.
TEST_F(PoseConversionsTest, RotationToAircraftLooksAtIt) {
    placeAircraft({200.0, 50.0, -400.0, 0, 0, 0});
    struct Case {
        glm::dvec3 from;
        double heading;
        double pitch;
    };
    const std::vector<Case> cases{
        {{200.0, 0.0, -300.0}, 0.0, 26.565051177},   // 100 m south, 50 m below: looks north and up
        {{100.0, 50.0, -400.0}, 90.0, 0.0},          // west of it: looks east
        {{300.0, 150.0, -400.0}, -90.0, -45.0},      // east and above: looks west and down
        {{200.0, -10.0, -400.0}, 0.0, 90.0},         // straight below
    };
    for (const auto& c : cases) {
        const glm::dvec3 r = utilities::getRotationToAircraft(c.from);
        // Looking straight up, the heading is undefined, so only the pitch is checked.
        if (c.pitch != 90.0) {
            EXPECT_LT(headingGap(r.x, c.heading), 0.01) << r.x;
        }
        EXPECT_NEAR(r.y, c.pitch, 1e-6);
        // The look-at rotation never rolls.
        EXPECT_EQ(r.z, 0.0);
    }
}

// lerp extrapolates past t = 1: 2 + 1.5 * (6 - 2) = 8. lerpAngle adds the shorter signed
// difference times t and does not wrap the result, so 350 to 10 gives 350 + 20 * 0.5 = 360. A
// 180-degree gap is taken in the positive direction (0 to 180 gives 90, 180 to 0 gives 270), and
// -170 to 170 goes -20 to reach -180.
TEST(CameraMath, LerpAndTheShorterWayRound) {
    EXPECT_FLOAT_EQ(utilities::lerp(2.0f, 6.0f, 0.25f), 3.0f);
    EXPECT_FLOAT_EQ(utilities::lerp(2.0f, 6.0f, 1.5f), 8.0f);
    const std::vector<std::array<float, 4>> angles{
        {350, 10, 0.5f, 360}, {10, 350, 0.5f, 0}, {0, 180, 0.5f, 90}, {180, 0, 0.5f, 270},
        {90, 80, 1.0f, 80},   {-170, 170, 0.5f, -180},
    };
    for (const auto& [a, b, t, expected] : angles)
        EXPECT_FLOAT_EQ(utilities::lerpAngle(a, b, t), expected) << a << " to " << b;
}

TEST(CameraMath, RayPlaneIntersection) {
    const glm::vec3 up(0, 1, 0);
    // The ground plane y = 2 (n . q - 2 = 0).
    auto hit = utilities::rayPlaneIntersection(up, -2.0f, {1, 10, 3}, {0, -1, 0});
    ASSERT_TRUE(hit.has_value());
    EXPECT_FLOAT_EQ(hit->x, 1.0f);
    EXPECT_FLOAT_EQ(hit->y, 2.0f);
    EXPECT_FLOAT_EQ(hit->z, 3.0f);
    // The direction is not normalised: from y = 4 with dy = -2 the ray meets y = 0 after t = 2, at
    // x = 2 * 1 = 2.
    auto slanted = utilities::rayPlaneIntersection(up, 0.0f, {0, 4, 0}, {1, -2, 0});
    ASSERT_TRUE(slanted.has_value());
    EXPECT_FLOAT_EQ(slanted->x, 2.0f);
    EXPECT_FALSE(utilities::rayPlaneIntersection(up, 0.0f, {0, 4, 0}, {1, 0, 0}));      // parallel
    EXPECT_FALSE(utilities::rayPlaneIntersection(up, 0.0f, {0, 4, 0}, {0, 1, 0}));      // pointing away
    // A ray that starts on the plane counts as no hit.
    EXPECT_FALSE(utilities::rayPlaneIntersection(up, 0.0f, {0, 0, 0}, {0, -1, 0}));     // at the origin
}
