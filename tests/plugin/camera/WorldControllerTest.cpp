#include "plugin/camera/WorldCameraController.h"

#include "plugin/camera/PoseConversions.h"
#include "tests/plugin/camera/ControllerFixture.h"
#include "tests/plugin/camera/LogCapture.h"

#include <XPLMGraphics.h>

#include <algorithm>
#include <cmath>

using namespace quorin;
using namespace quorin::test;

namespace {

constexpr int kKeyDown = 8;

std::shared_ptr<WorldViewPoint> worldView(WorldViewPoint::ViewType type, float x, float y, float z,
                                          float heading = 0.0f, float pitch = 0.0f) {
    auto vp = std::make_shared<WorldViewPoint>();
    vp->viewType = type;
    vp->x = x, vp->y = y, vp->z = z, vp->heading = heading, vp->pitch = pitch;
    return vp;
}

// Compass heading and pitch from `from` towards `to` in the local frame.
std::pair<double, double> lookingAt(const XPLMCameraPosition_t& from, const glm::dvec3& to) {
    const double dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
    return {std::atan2(dx, -dz) * 180.0 / M_PI, std::atan2(dy, std::sqrt(dx * dx + dz * dz)) * 180.0 / M_PI};
}

class WorldControllerTest : public ControllerFixture {
protected:
    // The airport's reference point is the local origin (at sea level).
    void place(const std::shared_ptr<ViewPoint>& vp) {
        controller.setFromViewPoint(vp, 47.45, 8.56, 0.0);
        controller.setEnabled(true);
    }
    WorldCameraController controller;
};

}  // namespace

TEST_F(WorldControllerTest, PlacesTheViewPointRelativeToTheAirport) {
    // The airport's position as the camera keeps it, in single precision.
    const double latitude = 47.46f, longitude = 8.55f, elevation = 400.0f;
    auto vp = worldView(WorldViewPoint::fixed, 100.0f, 30.0f, -50.0f, 10.0f, -3.0f);
    vp->roll = 1.0f;
    vp->zoom = 2.0f;
    controller.setFromViewPoint(vp, latitude, longitude, elevation);

    double ax = 0, ay = 0, az = 0;
    XPLMWorldToLocal(latitude, longitude, elevation + 30.0, &ax, &ay, &az);
    const auto& p = controller.getPosition();
    EXPECT_FLOAT_EQ(p.x, static_cast<float>(ax + 100.0));   // 100 m east
    EXPECT_FLOAT_EQ(p.y, static_cast<float>(ay));            // 30 m above the elevation
    EXPECT_FLOAT_EQ(p.z, static_cast<float>(az - 50.0));    // 50 m north
    EXPECT_EQ(p.heading, 10.0f);
    EXPECT_EQ(p.pitch, -3.0f);
    EXPECT_EQ(p.roll, 1.0f);
    EXPECT_EQ(p.zoom, 2.0f);

    // And back to a view point relative to the airport.
    WorldViewPoint back;
    utilities::cameraPositionToAirportViewPoint(p, back, static_cast<float>(latitude), static_cast<float>(longitude),
                                                static_cast<float>(elevation));
    EXPECT_NEAR(back.x, 100.0f, 0.01);
    EXPECT_NEAR(back.y, 30.0f, 0.01);
    EXPECT_NEAR(back.z, -50.0f, 0.01);
}

TEST_F(WorldControllerTest, FixedStaysAndFreeWalksAtHalfAMetrePerSecond) {
    place(worldView(WorldViewPoint::fixed, 0, 10, 0, 90));
    const XPLMCameraPosition_t placed = controller.getPosition();
    controller.onKey(kKeyDown, CameraController::kUp, false);
    ASSERT_TRUE(controller.onRightClick(100, 100, 1));
    ASSERT_TRUE(controller.onRightClick(120, 100, 2));
    run(controller, 120);
    EXPECT_EQ(controller.getPosition().x, placed.x);
    EXPECT_EQ(controller.getPosition().heading, 90.0f);

    // A property update turns it into a free view: it walks east and the drag turns it.
    controller.updateViewPointOptions(worldView(WorldViewPoint::free, 0, 0, 0));
    controller.onRightClick(120, 100, 3);
    run(controller, 120);
    EXPECT_NEAR(controller.getPosition().x, 1.0f, 1e-3);
    EXPECT_NEAR(controller.getPosition().y, 10.0f, 1e-3);
    controller.onRightClick(100, 100, 1);
    controller.onRightClick(130, 90, 2);
    run(controller, 60);
    EXPECT_NEAR(controller.getPosition().heading, 93.0f, 1e-3);
    EXPECT_NEAR(controller.getPosition().pitch, -1.0f, 1e-3);
}

TEST_F(WorldControllerTest, ViewPointsOfAnotherKindCountAsNone) {
    place(worldView(WorldViewPoint::free, 0, 10, 0));
    controller.updateViewPointOptions(std::make_shared<InteriorViewPoint>());
    controller.updateViewPointOptions(nullptr);
    controller.onKey(kKeyDown, CameraController::kUp, false);
    run(controller, 60);
    EXPECT_NEAR(controller.getPosition().z, -0.5f, 1e-3);   // still free

    LogCapture log;
    const XPLMCameraPosition_t before = controller.getPosition();
    controller.setFromViewPoint(nullptr, 47.45, 8.56, 0.0);
    EXPECT_EQ(controller.getPosition().z, before.z);
    EXPECT_EQ(log.linesWith("No view point to place the world camera").size(), 1u);
}

TEST_F(WorldControllerTest, WheelZoomsBetween1And10) {
    place(worldView(WorldViewPoint::fixed, 0, 0, 0));
    struct Case {
        float zoom;
        int wheel;
        int clicks;
        float expected;
    };
    const std::vector<Case> cases{{1.0f, 0, -3, 1.0f}, {9.95f, 0, 1, 10.0f}, {2.0f, 0, 5, 2.5f}, {4.0f, 1, 3, 4.0f}};
    for (const auto& c : cases) {
        controller.getPosition().zoom = c.zoom;
        EXPECT_TRUE(controller.onMouseWheel(10, 10, c.wheel, c.clicks));
        EXPECT_FLOAT_EQ(controller.getPosition().zoom, c.expected);
    }
}

TEST_F(WorldControllerTest, FollowingViewKeepsTurningTowardsTheFlyingAircraft) {
    place(worldView(WorldViewPoint::followAircraft, 0, 10, 100));   // 100 m south, 10 m up
    glm::dvec3 aircraft(0.0, 0.0, 0.0);
    int frame = 0;
    SimulatorFrames frames(
        [&](float elapsed) {
            aircraft.x += 10.0;   // flying east at 600 m/s of simulated frames
            placeAircraft({aircraft.x, aircraft.y, aircraft.z, 90.0f, 0.0f, 0.0f});
            if (frame == 30) {
                controller.onRightClick(200, 200, 1);
                controller.onRightClick(220, 200, 2);
            }
            if (frame == 90)
                controller.onRightClick(220, 200, 3);
            controller.update(elapsed);
            ++frame;
        },
        [&] { return controller.getPosition(); });

    for (int i = 0; i < 150; ++i) {
        simctl::frame();
        const XPLMCameraPosition_t drawn = simctl::drawnCamera();
        const auto [heading, pitch] = lookingAt(drawn, aircraft);
        // A 20 px drag adds 2 degrees per second to the heading offset, which stays after the release.
        const double offset = 2.0 * std::clamp(frame - 30, 0, 60) / 60.0;
        // The view turns by spherical great-circle bearings, which differ from directions in the stand-in's
        // ellipsoidal local frame by up to 0.1 degrees.
        EXPECT_NEAR(drawn.heading, heading + offset, 0.15) << "frame " << frame;
        EXPECT_NEAR(drawn.pitch, pitch, 0.01) << "frame " << frame;
    }
    EXPECT_NEAR(simctl::drawnCamera().heading - lookingAt(simctl::drawnCamera(), aircraft).first, 2.0, 0.15);
}
