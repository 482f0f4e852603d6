/*
 * Tests the edit camera controller, which moves and turns a free pose from keys, thumbsticks,
 * sliders, look keys and right-button drags. Each test starts the controller from the simulator's
 * camera through enable, then calls update at 60 frames per second through run and reads
 * getPosition. The left slider sets the movement speed and the right slider sets the climb rate.
 * The world, interior and exterior modes differ in the frame the pose is kept in: interior writes
 * the pilot's head datarefs every frame, and exterior follows the aircraft.
 */
#include "plugin/camera/EditCameraController.h"

#include "tests/plugin/camera/ControllerFixture.h"

#include <simctl/datarefs.h>

using namespace quorin;
using namespace quorin::test;

namespace {

// Flag values for onKey's first argument; kKeyDown | 1 still counts as a press.
constexpr int kKeyDown = 8;
constexpr int kKeyUp = 16;

class EditControllerTest : public ControllerFixture {
protected:
    // An edit controller enabled from the simulator's camera at `start`.
    void enable(EditCameraController::Mode mode, const XPLMCameraPosition_t& start) {
        simctl::setSimulatorCamera(start);
        controller.setMode(mode);
        controller.setEnabled(true);
    }
    EditCameraController controller;
};

}  // namespace

// One second of forward key (60 frames of kFrame) moves by the speed the slider gives: 0 gives
// 0.16 m/s, 25 gives 0.33, 50 gives 0.5, 75 gives 1.5 and 100 gives 2.5. Heading 90 moves along +x
// and heading 0 along -z.
TEST_F(EditControllerTest, SpeedSliderSetsMetresPerSecond) {
    struct Case {
        double slider;
        float heading;
        float dx;
        float dz;
    };
    const std::vector<Case> cases{
        {100, 90, 2.5f, 0}, {0, 90, 0.16f, 0}, {25, 90, 0.33f, 0}, {50, 0, 0, -0.5f}, {75, 0, 0, -1.5f},
    };
    for (const auto& c : cases) {
        // A fresh controller per case, so no slider value or held key carries over.
        EditCameraController edit;
        simctl::setSimulatorCamera(cameraAt(10, 20, 30, 0, c.heading));
        edit.setMode(EditCameraController::world);
        edit.setEnabled(true);
        edit.setSliderValue("left", c.slider);
        edit.onKey(kKeyDown, CameraController::kUp, false);
        run(edit, 60);
        EXPECT_NEAR(edit.getPosition().x, 10 + c.dx, 1e-3) << c.slider;
        EXPECT_NEAR(edit.getPosition().y, 20, 1e-3) << c.slider;
        EXPECT_NEAR(edit.getPosition().z, 30 + c.dz, 1e-3) << c.slider;
        EXPECT_DOUBLE_EQ(edit.getSliderValue("left"), c.slider);
    }
}

TEST_F(EditControllerTest, KeysThumbsticksAndHeightSliderMoveAlongTheViewsAxes) {
    enable(EditCameraController::world, cameraAt(0, 0, 0, 0, 90));   // looking east
    struct Step {
        std::function<void()> input;
        XPLMCameraPosition_t expectedAfterOneSecond;
    };
    // Steps build on one another: keys stay held and thumbsticks stay deflected until a later step
    // releases them. Backward key -2.5 x, then forward thumb (y = -1) brings x back to 0, then
    // right thumb +2.5 z, then the left key brings it back, then the right slider at 100 climbs
    // 2.5 m. Slider 50 holds the height, and an unknown thumbstick name is ignored.
    const std::vector<Step> steps{
        {[&] { controller.onKey(kKeyDown, CameraController::kDown, false); }, cameraAt(-2.5f, 0, 0)},
        {[&] { controller.onKey(kKeyUp, CameraController::kDown, false); controller.setThumbValues("left", 0, -1); },
         cameraAt(0, 0, 0)},
        {[&] { controller.setThumbValues("left", 1, 0); }, cameraAt(0, 0, 2.5f)},   // right of east is south
        {[&] { controller.setThumbValues("left", 0, 0); controller.onKey(kKeyDown, CameraController::kLeft, false); },
         cameraAt(0, 0, 0)},
        {[&] { controller.onKey(kKeyUp, CameraController::kLeft, false); controller.setSliderValue("right", 100); },
         cameraAt(0, 2.5f, 0)},
        {[&] { controller.setSliderValue("right", 50); controller.setThumbValues("bogus", 1, 1); }, cameraAt(0, 2.5f, 0)},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i].input();
        run(controller, 60);
        const auto& p = controller.getPosition();
        EXPECT_NEAR(p.x, steps[i].expectedAfterOneSecond.x, 2e-3) << "step " << i;
        EXPECT_NEAR(p.y, steps[i].expectedAfterOneSecond.y, 2e-3) << "step " << i;
        EXPECT_NEAR(p.z, steps[i].expectedAfterOneSecond.z, 2e-3) << "step " << i;
        // Moving never changes the heading.
        EXPECT_FLOAT_EQ(p.heading, 90.0f);
    }
}

TEST_F(EditControllerTest, KeysAreIgnoredWhileFocusIsLostAndUnknownKeysDoNothing) {
    enable(EditCameraController::world, cameraAt(0, 0, 0));
    // A press while focus is lost is ignored, and 'W' is not one of the controller's keys.
    controller.onKey(kKeyDown, CameraController::kUp, true);
    controller.onKey(kKeyDown, 'W', false);
    run(controller, 60);
    EXPECT_FLOAT_EQ(controller.getPosition().z, 0.0f);
    controller.onKey(kKeyDown | 1, CameraController::kUp, false);   // shift held too
    run(controller, 30);
    // Half a second at 2.5 m/s.
    EXPECT_NEAR(controller.getPosition().z, -1.25f, 1e-3);
    controller.onKey(kKeyUp, CameraController::kUp, true);   // a release while focus is lost is missed
    run(controller, 30);
    EXPECT_NEAR(controller.getPosition().z, -2.5f, 1e-3);
}

// Right thumb x = 1 turns right at 30 degrees per second and y = 1 pitches down. Then half a
// second of look up and look left takes back 15 degrees of each.
TEST_F(EditControllerTest, ThumbsticksAndLookKeysTurnAt30DegreesPerSecond) {
    enable(EditCameraController::world, cameraAt(0, 0, 0, 0, 0, 7));
    controller.setThumbValues("right", 1, 0);
    run(controller, 60);
    EXPECT_NEAR(controller.getPosition().heading, 30.0f, 1e-3);
    controller.setThumbValues("right", 0, 1);
    run(controller, 60);
    EXPECT_NEAR(controller.getPosition().pitch, -30.0f, 1e-3);
    controller.setThumbValues("right", 0, 0);
    controller.setLookKey(true, CameraController::kLookUp);
    controller.setLookKey(true, CameraController::kLookLeft);
    run(controller, 30);
    EXPECT_NEAR(controller.getPosition().pitch, -15.0f, 1e-3);
    EXPECT_NEAR(controller.getPosition().heading, 15.0f, 1e-3);
    EXPECT_FLOAT_EQ(controller.getPosition().roll, 7.0f);   // roll never changes
}

TEST_F(EditControllerTest, LookKeysCountOnlyAfterTheFirstUpdate) {
    enable(EditCameraController::world, cameraAt(0, 0, 0));
    controller.setSliderValue("left", 0);
    // Before the controller's first update, look keys are dropped.
    controller.setLookKey(true, CameraController::kFaster);   // no entry yet: ignored
    run(controller, 60);
    EXPECT_DOUBLE_EQ(controller.getSliderValue("left"), 0.0);

    // Holding "faster" for 10 s fills the slider at 0.1 per second; it then stays full.
    controller.setLookKey(true, CameraController::kFaster);
    run(controller, 300);
    // 5 s takes the slider from 0 to 50 on its 0 to 100 scale.
    EXPECT_NEAR(controller.getSliderValue("left"), 50.0, 0.01);
    run(controller, 400);
    // 400 more frames would pass 100; the slider stops there.
    EXPECT_DOUBLE_EQ(controller.getSliderValue("left"), 100.0);
    controller.setLookKey(false, CameraController::kFaster);
    controller.setLookKey(true, CameraController::kSlower);
    run(controller, 60);
    // One second of "slower" takes 10 off; the right slider is untouched.
    EXPECT_NEAR(controller.getSliderValue("left"), 90.0, 0.01);
    EXPECT_DOUBLE_EQ(controller.getSliderValue("right"), 0.0);
}

TEST_F(EditControllerTest, RightButtonDragTurnsWhileHeld) {
    EXPECT_FALSE(controller.onRightClick(100, 100, 1));   // disabled: no drag
    enable(EditCameraController::world, cameraAt(0, 0, 0));
    run(controller, 60);
    EXPECT_FLOAT_EQ(controller.getPosition().heading, 0.0f);

    EXPECT_TRUE(controller.onRightClick(100, 100, 1));
    // Status 1 starts a drag, 2 moves it and 3 ends it. This move shows after one second as 5
    // degrees of heading and -2 of pitch.
    EXPECT_TRUE(controller.onRightClick(150, 80, 2));   // 50 px right, 20 px down
    run(controller, 60);
    EXPECT_NEAR(controller.getPosition().heading, 5.0f, 1e-3);
    EXPECT_NEAR(controller.getPosition().pitch, -2.0f, 1e-3);
    EXPECT_TRUE(controller.onRightClick(150, 80, 3));
    // After the release, more frames turn no further.
    run(controller, 60);
    EXPECT_NEAR(controller.getPosition().heading, 5.0f, 1e-3);
    EXPECT_TRUE(controller.onRightClick(0, 0, 7));   // an unknown status changes nothing
}

TEST_F(EditControllerTest, InteriorEnablingTakesTheHeadRelativeToTheAircraft) {
    // Aircraft heading 90 means forward is east, and camera (102, 11, -200) lies 2 m ahead and 1 m
    // up, giving (0, 1, -2) in the aircraft's frame, where forward is -z, with a relative heading
    // of 0.
    placeAircraft({100.0, 10.0, -200.0, 90.0f, 0.0f, 0.0f});
    // 2 m ahead of the aircraft (east), 1 m up, looking ahead and 5 degrees up.
    int defaultViews = 0;
    controller.setDefaultViewCallback([&] { ++defaultViews; });
    enable(EditCameraController::interior, cameraAt(102, 11, -200, 5, 90, 0, 1.7f));
    // Enabling in interior mode calls the default-view callback once; the zoom is carried over
    // unchanged.
    EXPECT_EQ(defaultViews, 1);
    const auto& p = controller.getPosition();
    EXPECT_NEAR(p.x, 0.0f, 1e-4);
    EXPECT_NEAR(p.y, 1.0f, 1e-4);
    EXPECT_NEAR(p.z, -2.0f, 1e-4);
    EXPECT_NEAR(p.heading, 0.0f, 1e-4);
    EXPECT_NEAR(p.pitch, 5.0f, 1e-4);
    EXPECT_EQ(p.zoom, 1.7f);
}

TEST_F(EditControllerTest, InteriorWritesThePilotsHeadEveryFrameWithAnAlternatingOffset) {
    enable(EditCameraController::interior, cameraAt(0.5f, 1.2f, -3.0f, 4, 10, 2));
    const std::vector<std::string> names{"pilots_head_x", "pilots_head_y", "pilots_head_z",
                                         "pilots_head_psi", "pilots_head_the", "pilots_head_phi"};
    auto value = [](const std::string& name) { return simctl::getFloat("sim/graphics/view/" + name); };
    auto writes = [](const std::string& name) { return simctl::writeCount("sim/graphics/view/" + name); };
    std::vector<float> psi;
    // Each update writes each of the six head datarefs exactly once, so the write counts equal the
    // frame number.
    for (int frame = 1; frame <= 4; ++frame) {
        run(controller, 1);
        for (const auto& name : names)
            EXPECT_EQ(writes(name), frame) << name;
        EXPECT_FLOAT_EQ(value("pilots_head_x"), 0.5f);
        EXPECT_FLOAT_EQ(value("pilots_head_z"), -3.0f);
        psi.push_back(value("pilots_head_psi") - 10.0f);
        EXPECT_NEAR(value("pilots_head_the") - 4.0f, psi.back(), 2e-6);
        EXPECT_NEAR(value("pilots_head_phi") - 2.0f, psi.back(), 2e-6);
    }
    // 0.0001 and 0 by turns; the offset is shared by every edit controller.
    EXPECT_NEAR(std::fabs(psi[0] - psi[1]), 0.0001f, 2e-6);
    // Each frame of sequence 1 is checked as one metre further east than the last, and its heading
    // as 90 / kFramesPerSecond degrees further round, so the first frame of each loop shows the
    // first key frame exactly.
    EXPECT_NEAR(psi[0], psi[2], 2e-6);
    EXPECT_NEAR(psi[1], psi[3], 2e-6);
}

TEST_F(EditControllerTest, ExteriorPoseStaysOnTheAircraftWhileItFlies) {
    // At the start the aircraft sits at the origin facing north, so the pose relative to it equals
    // the camera as read.
    enable(EditCameraController::exterior, cameraAt(5, 2, 10));
    const XPLMCameraPosition_t before = controller.getPosition();
    EXPECT_NEAR(before.x, 5.0f, 1e-4);
    EXPECT_NEAR(before.z, 10.0f, 1e-4);

    placeAircraft({100.0, 0.0, -50.0, 90.0f, 0.0f, 0.0f});
    // Right wing to the south, tail to the west.
    const XPLMCameraPosition_t after = controller.getPosition();
    // The pose (5, 2, 10) relative to an aircraft facing east at (100, 0, -50): 10 m behind it is
    // x 90, and 5 m to the right is z -45.
    EXPECT_NEAR(after.x, 90.0f, 1e-3);
    EXPECT_NEAR(after.y, 2.0f, 1e-3);
    EXPECT_NEAR(after.z, -45.0f, 1e-3);
    EXPECT_NEAR(after.heading, 90.0f, 1e-3);
    EXPECT_EQ(after.zoom, 1.0f);

    // Forward moves along the pose's own forward axis, in the aircraft's frame.
    controller.onKey(kKeyDown, CameraController::kUp, false);
    run(controller, 60);
    const XPLMCameraPosition_t moved = controller.getPosition();
    // Forward for one second at 2.5 m/s follows the pose's heading of 90, so x grows by 2.5 and z
    // stays put.
    EXPECT_NEAR(moved.x, 92.5f, 2e-3);
    EXPECT_NEAR(moved.z, -45.0f, 2e-3);
}

TEST_F(EditControllerTest, WorldPoseIsTheCameraAsRead) {
    enable(EditCameraController::world, cameraAt(1, 2, 3, 4, 45, 6, 2));
    const auto& p = controller.getPosition();
    EXPECT_EQ(p.x, 1.0f);
    EXPECT_EQ(p.z, 3.0f);
    EXPECT_EQ(p.heading, 45.0f);
    EXPECT_EQ(p.zoom, 2.0f);
    EXPECT_TRUE(controller.isEnabled());
    controller.setEnabled(false);
    EXPECT_FALSE(controller.isEnabled());
    EXPECT_EQ(controller.getPosition().x, 1.0f);   // disabling only clears the flag
}
