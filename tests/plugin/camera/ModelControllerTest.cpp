/*
 * Tests for ModelCameraController, which has two poses: an action camera that shows the view point
 * and a camera model that the keys move. Each test sets a mode and a view point, then enables the
 * controller. Enabling puts the action camera near the view point's eye and places the model at
 * the view point. In interior mode the pilots_head datarefs are written once when the controller
 * is enabled, and never while the model moves. getPosition reports the model and getViewPosition
 * reports the action camera; the frames come from ControllerFixture's run and from
 * SimulatorFrames.
 */
#include "plugin/camera/ModelCameraController.h"

#include "plugin/camera/PoseConversions.h"
#include "tests/plugin/camera/ControllerFixture.h"
#include "tests/plugin/camera/LogCapture.h"

#include <simctl/datarefs.h>

using namespace quorin;
using namespace quorin::test;

namespace {

// Passed as onKey's first argument with CameraController::kUp; in these tests this moves the model
// forward in the view's frame.
constexpr int kKeyDown = 8;

// Suffixes of the pilots_head datarefs, in the same order as the expected values in the interior
// test.
const std::vector<std::string> kPilotsHead{"x", "y", "z", "psi", "the", "phi"};

float head(const std::string& name) { return simctl::getFloat("sim/graphics/view/pilots_head_" + name); }
// writeCount lets a test check that a dataref was written exactly once, and not just that it ended
// up holding the right value.
int headWrites(const std::string& name) { return simctl::writeCount("sim/graphics/view/pilots_head_" + name); }

// Always builds an InteriorViewPoint, also for the world and exterior tests, and hands it back as
// the base type.
std::shared_ptr<ViewPoint> viewAt(float x, float y, float z, float heading, float pitch, float roll) {
    auto vp = std::make_shared<InteriorViewPoint>();
    vp->x = x, vp->y = y, vp->z = z, vp->heading = heading, vp->pitch = pitch, vp->roll = roll;
    return vp;
}

class ModelControllerTest : public ControllerFixture {
protected:
    // Mode and view point are set before setEnabled, because enabling is the step that applies the
    // pose.
    void enable(EditCameraController::Mode mode, std::shared_ptr<ViewPoint> vp) {
        controller.setMode(mode);
        controller.setViewPoint(std::move(vp));
        controller.setEnabled(true);
    }
    ModelCameraController controller;
};

}  // namespace

TEST_F(ModelControllerTest, InteriorEnablingShowsTheActionCameraOnce) {
    int defaultViews = 0;
    controller.setDefaultViewCallback([&] { ++defaultViews; });
    enable(EditCameraController::interior, viewAt(0.5f, 1.0f, -10.0f, 0.0f, 20.0f, 10.0f));
    // The default-view callback runs once, when the controller is enabled.
    EXPECT_EQ(defaultViews, 1);
    // 0.4 m back, 4 cm up and 10 cm down from the eye, levelled.
    const std::vector<float> expected{0.5f, 0.94f, -9.6f, 0.0f, 0.0f, 0.0f};
    for (std::size_t i = 0; i < kPilotsHead.size(); ++i) {
        EXPECT_NEAR(head(kPilotsHead[i]), expected[i], 1e-4) << kPilotsHead[i];
        EXPECT_EQ(headWrites(kPilotsHead[i]), 1) << kPilotsHead[i];
    }
    const XPLMCameraPosition_t model = controller.getPosition();   // the camera model sits at the view point
    EXPECT_NEAR(model.y, 1.0f, 1e-4);
    EXPECT_NEAR(model.z, -10.0f, 1e-4);
    EXPECT_NEAR(model.pitch, 20.0f, 1e-4);

    // Moving the model afterwards writes no dataref.
    controller.onKey(kKeyDown, CameraController::kUp, false);
    // Holding the key for 60 frames moves the model 2.5 m forward, from z -10 to -12.5, at the
    // same height.
    run(controller, 60);
    EXPECT_NEAR(controller.getPosition().z, -12.5f, 2e-3);
    EXPECT_NEAR(controller.getPosition().y, 1.0f, 2e-3);
    for (const auto& name : kPilotsHead)
        EXPECT_EQ(headWrites(name), 1) << name;
}

TEST_F(ModelControllerTest, ActionCameraIsLevelledInTheLocalFrame) {
    // The aircraft faces east (heading 90) with its nose 10 degrees up.
    placeAircraft({30.0, 5.0, -20.0, 90.0f, 10.0f, 0.0f});   // east, nose 10 degrees up
    enable(EditCameraController::world, viewAt(0.0f, 1.0f, -5.0f, 0.0f, 0.0f, 0.0f));
    const XPLMCameraPosition_t eye = utilities::viewPointToCameraPosition(*viewAt(0.0f, 1.0f, -5.0f, 0, 0, 0));
    const XPLMCameraPosition_t view = controller.getViewPosition();
    // Going 0.4 m back along heading 90 means -x. The pitch and roll stay 0 even though the
    // aircraft is pitched 10 degrees.
    EXPECT_NEAR(view.x, eye.x - 0.4f, 1e-4);   // behind the eye along the heading (west)
    EXPECT_NEAR(view.y, eye.y - 0.06f, 1e-4);
    EXPECT_NEAR(view.z, eye.z, 1e-4);
    EXPECT_NEAR(view.heading, 90.0f, 1e-4);
    EXPECT_EQ(view.pitch, 0.0f);
    EXPECT_EQ(view.roll, 0.0f);
}

TEST_F(ModelControllerTest, ModelMovesInTheFrameOfTheActionCamerasView) {
    // Looking to the right (and up): forward moves the model along the aircraft's right axis, level.
    enable(EditCameraController::world, viewAt(0.5f, 1.0f, -10.0f, 90.0f, 45.0f, 0.0f));
    controller.onKey(kKeyDown, CameraController::kUp, false);
    run(controller, 60);
    const XPLMCameraPosition_t model = controller.getPosition();
    EXPECT_NEAR(model.x, 3.0f, 2e-3);
    EXPECT_NEAR(model.y, 1.0f, 2e-3);
    EXPECT_NEAR(model.z, -10.0f, 2e-3);
    EXPECT_NEAR(model.heading, 90.0f, 1e-3);
    EXPECT_NEAR(model.pitch, 45.0f, 1e-3);
}

TEST_F(ModelControllerTest, ExteriorViewFollowsTheAircraftAndWorldViewStays) {
    struct Case {
        EditCameraController::Mode mode;
        bool follows;
    };
    for (const Case c : {Case{EditCameraController::exterior, true}, Case{EditCameraController::world, false}}) {
        // Each case starts with the aircraft back at the origin, before a new controller is built.
        placeAircraft({});
        ModelCameraController model;
        model.setMode(c.mode);
        model.setViewPoint(viewAt(2.0f, 3.0f, 15.0f, 0.0f, 0.0f, 0.0f));
        model.setEnabled(true);
        const XPLMCameraPosition_t start = model.getViewPosition();
        glm::dvec3 aircraft(0.0);
        // The first callback moves the aircraft 0.5 m up and 4 m north each frame and updates the
        // model; the second supplies the pose that is drawn.
        SimulatorFrames frames(
            [&](float elapsed) {
                aircraft += glm::dvec3(0.0, 0.5, -4.0);   // climbing north
                placeAircraft({aircraft.x, aircraft.y, aircraft.z, 0.0f, 0.0f, 0.0f});
                model.update(elapsed);
            },
            [&] { return model.getViewPosition(); });
        for (int i = 1; i <= 30; ++i) {
            simctl::frame();
            const XPLMCameraPosition_t drawn = simctl::drawnCamera();
            // After 30 frames the aircraft has moved (0, 15, -120). The exterior view moves with
            // it by that amount, and the world view stays at its start.
            const glm::dvec3 moved = c.follows ? aircraft : glm::dvec3(0.0);
            EXPECT_NEAR(drawn.x, start.x + moved.x, 1e-3) << i;
            EXPECT_NEAR(drawn.y, start.y + moved.y, 1e-3) << i;
            EXPECT_NEAR(drawn.z, start.z + moved.z, 1e-3) << i;
        }
    }
}

TEST_F(ModelControllerTest, EnablingWithoutAViewPointKeepsThePreviousPose) {
    LogCapture log;
    enable(EditCameraController::exterior, viewAt(1.0f, 2.0f, 3.0f, 30.0f, 0.0f, 0.0f));
    const XPLMCameraPosition_t model = controller.getPosition();
    const XPLMCameraPosition_t view = controller.getViewPosition();
    controller.setEnabled(false);
    EXPECT_FALSE(controller.isEnabled());

    // Enabling with nullptr still enables the controller and keeps the earlier model and view
    // poses. It logs the message once.
    enable(EditCameraController::exterior, nullptr);
    EXPECT_TRUE(controller.isEnabled());
    EXPECT_EQ(controller.getPosition().x, model.x);
    EXPECT_EQ(controller.getPosition().heading, model.heading);
    EXPECT_EQ(controller.getViewPosition().z, view.z);
    EXPECT_EQ(log.linesWith("No view point handed in; keeping the previous pose").size(), 1u);

    // A controller that never had one stays at the aircraft's reference point.
    ModelCameraController fresh;
    fresh.setMode(EditCameraController::interior);
    fresh.setEnabled(true);
    EXPECT_EQ(fresh.getPosition().x, 0.0f);
    EXPECT_EQ(head("y"), 0.0f);
    EXPECT_EQ(log.linesWith("No view point handed in").size(), 2u);
}
