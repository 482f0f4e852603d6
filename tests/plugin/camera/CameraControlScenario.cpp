// Camera control switched on and off: the edit controller and the action camera (model controller).
#include "plugin/camera/PoseConversions.h"
#include "tests/plugin/camera/CameraScenario.h"

#include <XPLMGraphics.h>
#include <simctl/commands.h>

using namespace quorin;
using namespace quorin::test;

namespace {

using Mode = Camera::ViewingMode;
constexpr int kKeyDown = 8;
constexpr int kKeyUp = 16;

int viewType() { return simctl::getInt("sim/graphics/view/view_type"); }

// The simulator's cockpit camera for a head pose relative to an aircraft at the origin, heading north.
void simulatorShowsHead(float x, float y, float z, float heading, float zoom = 1.0f) {
    simctl::setSimulatorCamera(cameraRecord(x, y, z, heading, 0.0f, 0.0f, zoom));
}

}  // namespace

TEST_F(CameraScenario, EditControlMovesThePilotsHeadAndGivesTheViewBack) {
    auto vp = viewPointAt<InteriorViewPoint>(0.5f, 1.0f, -12.0f, 0.0f, -4.0f);
    vp->viewType = InteriorViewPoint::human;
    camera->setViewPoint(Mode::interior, "Captain", vp);
    simulatorShowsHead(0.5f, 1.0f, -12.0f, 0.0f);

    camera->setControlEnabled(true, Camera::edit, "");
    EXPECT_TRUE(camera->getControlEnabled(Camera::edit));
    EXPECT_FALSE(camera->getControlEnabled(Camera::model));
    EXPECT_FALSE(simctl::cameraControlled());   // the head moves through the datarefs
    EXPECT_EQ(camera->getViewingMode(), Mode::interior);   // kept across the default-view command
    EXPECT_EQ(camera->getViewPointName(), "Captain");

    // Forward at full speed, 2.5 m/s towards the nose (north); no head effect meanwhile.
    camera->onKey(kKeyDown, CameraController::kUp, false);
    frames(kFramesPerSecond);
    camera->onKey(kKeyUp, CameraController::kUp, false);
    EXPECT_NEAR(head("z"), -14.5f, 1e-4);
    EXPECT_NEAR(head("x"), 0.5f, 1e-5);
    EXPECT_NEAR(head("y"), 1.0f, 1e-5);
    EXPECT_EQ(simctl::writeCount("sim/aircraft/view/acf_peY"), 0);

    simctl::selectView(simctl::kViewChase, true);
    camera->setControlEnabled(false, Camera::edit, "");
    EXPECT_FALSE(camera->getControlEnabled(Camera::edit));
    EXPECT_FALSE(simctl::cameraControlled());
    EXPECT_EQ(viewType(), simctl::kView3dCockpit);
    EXPECT_EQ(head("z"), -12.0f);   // the view point again
    EXPECT_EQ(head("the"), -4.0f);
    EXPECT_EQ(camera->getViewingMode(), Mode::interior);
    EXPECT_EQ(camera->getViewPointName(), "Captain");

    // The view's effects run again.
    frames(2);
    EXPECT_EQ(simctl::writeCount("sim/aircraft/view/acf_peY"), 2);
}

TEST_F(CameraScenario, EditingTheExteriorHoldsTheCameraForGood) {
    camera->setViewPoint(Mode::interior, "Captain", viewPointAt<InteriorViewPoint>(0.0f, 1.0f, -12.0f));
    // The simulator shows a camera 20 m behind the aircraft, 5 m up.
    simulatorShowsHead(0.0f, 5.0f, 20.0f, 0.0f);
    camera->setControlEnabled(true, Camera::edit, "Exterior");
    EXPECT_TRUE(simctl::cameraControlled());
    EXPECT_EQ(simctl::cameraControlDuration(), xplm_ControlCameraForever);

    // The edited camera keeps its place on the aircraft while it flies east.
    for (int i = 1; i <= 10; ++i) {
        placeAircraft({3.0 * i, 0.0, 0.0, 90.0f, 0.0f, 0.0f});
        simctl::frame();
        EXPECT_NEAR(simctl::drawnCamera().x, 3.0f * i - 20.0f, 1e-3) << i;
        EXPECT_NEAR(simctl::drawnCamera().y, 5.0f, 1e-3) << i;
        EXPECT_NEAR(simctl::drawnCamera().heading, 90.0f, 1e-3) << i;
    }
    // A view command does not take it away.
    ASSERT_TRUE(simctl::pressCommand("sim/view/tower"));
    simctl::releaseCommand("sim/view/tower");
    EXPECT_TRUE(simctl::cameraControlled());

    // The pose as an exterior view point, relative to the aircraft.
    const ViewPoint edited = camera->getControllerViewPoint(Mode::exterior);
    EXPECT_NEAR(edited.x, 0.0f, 1e-3);
    EXPECT_NEAR(edited.y, 5.0f, 1e-3);
    EXPECT_NEAR(edited.z, 20.0f, 1e-3);
    EXPECT_NEAR(edited.heading, 0.0f, 1e-3);

    // Back to the interior view the editing started from.
    const int headWritesBefore = headWrites("x");
    camera->setControlEnabled(false, Camera::edit, "");
    EXPECT_FALSE(simctl::cameraControlled());
    EXPECT_EQ(headWrites("x"), headWritesBefore + 1);
    EXPECT_EQ(head("z"), -12.0f);
    EXPECT_EQ(camera->getViewingMode(), Mode::interior);
}

TEST_F(CameraScenario, EndingControlAfterAnExteriorOrWorldViewKeepsTheCameraUntilTheViewChanges) {
    camera->setAirportPos(47.45f, 8.56f, 0.0f);
    const std::vector<std::pair<Mode, std::shared_ptr<ViewPoint>>> views{
        {Mode::exterior, viewPointAt<ExteriorViewPoint>(0.0f, 2.0f, 10.0f)},
        {Mode::world, viewPointAt<WorldViewPoint>(10.0f, 20.0f, 30.0f)},
    };
    for (const auto& [mode, vp] : views) {
        camera->setViewPoint(mode, "View", vp);
        camera->setControlEnabled(true, Camera::edit, "");
        EXPECT_EQ(simctl::cameraControlDuration(), xplm_ControlCameraForever);
        simctl::setRecording(true);
        camera->setControlEnabled(false, Camera::edit, "");
        EXPECT_EQ(simctl::countCalls("XPLMControlCamera"), 1u);   // registered again although held
        EXPECT_EQ(simctl::cameraControlDuration(), xplm_ControlCameraUntilViewChanges);
        EXPECT_EQ(camera->getViewingMode(), mode);
        simctl::setRecording(false);
        simctl::clearRecordedCalls();
        simctl::selectView(simctl::kViewCircle, true);
        EXPECT_FALSE(simctl::cameraControlled());
    }
}

TEST_F(CameraScenario, LosingTheCameraForgetsTheViewEvenWhileEditing) {
    camera->setViewPoint(Mode::exterior, "Tail", viewPointAt<ExteriorViewPoint>(0.0f, 2.0f, 10.0f));
    camera->setControlEnabled(true, Camera::edit, "");
    ASSERT_EQ(simctl::cameraControlDuration(), xplm_ControlCameraForever);

    // Another plug-in takes the camera.
    const XPLMPluginID quorin = simctl::currentPlugin();
    simctl::setCurrentPlugin(simctl::addPlugin({"Other", "/other.xpl", "other.plugin", ""}));
    XPLMControlCamera(xplm_ControlCameraForever, [](XPLMCameraPosition_t*, int, void*) { return 1; }, nullptr);
    simctl::setCurrentPlugin(quorin);

    EXPECT_EQ(camera->getViewingMode(), Mode::notSet);
    EXPECT_EQ(camera->getViewPointName(), "");
    EXPECT_TRUE(camera->getControlEnabled(Camera::edit));
}

TEST_F(CameraScenario, EndingControlWithoutASavedViewNameSelectsTheDefaultViewOnly) {
    // A current interior view point without a name: there is no view to come back to.
    camera->setViewPoint(Mode::interior, "", viewPointAt<InteriorViewPoint>(0.5f, 1.0f, -12.0f));
    camera->setControlEnabled(true, Camera::edit, "Interior");
    const int writes = headWrites("x");
    simctl::selectView(simctl::kViewChase, true);
    camera->setControlEnabled(false, Camera::edit, "");
    EXPECT_EQ(viewType(), simctl::kView3dCockpit);
    EXPECT_FALSE(simctl::cameraControlled());
    EXPECT_EQ(headWrites("x"), writes);
    EXPECT_EQ(camera->getViewPointName(), "");
}

TEST_F(CameraScenario, ActionCameraIsShownFromBehindTheModel) {
    auto vp = viewPointAt<ExteriorViewPoint>(0.0f, 2.0f, 10.0f);
    camera->setViewPoint(Mode::exterior, "Tail", vp);
    camera->setControlEnabled(true, Camera::model, "Exterior");
    EXPECT_TRUE(camera->getControlEnabled(Camera::model));
    EXPECT_EQ(simctl::cameraControlDuration(), xplm_ControlCameraForever);

    // The view: 0.4 m behind and 6 cm below the model, levelled; it follows the aircraft.
    for (int i = 0; i < 5; ++i) {
        placeAircraft({0.0, 0.0, -4.0 * i, 0.0f, 0.0f, 0.0f});
        simctl::frame();
        EXPECT_NEAR(simctl::drawnCamera().x, 0.0f, 1e-4);
        EXPECT_NEAR(simctl::drawnCamera().y, 1.94f, 1e-4);
        EXPECT_NEAR(simctl::drawnCamera().z, 10.4f - 4.0f * i, 1e-4);
    }

    // The model moves forward in the frame of that view; the view stays.
    camera->onKey(kKeyDown, CameraController::kUp, false);
    frames(kFramesPerSecond);
    camera->onKey(kKeyUp, CameraController::kUp, false);
    const XPLMCameraPosition_t model = camera->getControllerPosition();
    EXPECT_NEAR(model.z, 7.5f - 16.0f, 1e-3);   // 2.5 m forward on an aircraft 16 m further north
    EXPECT_NEAR(simctl::drawnCamera().z, 10.4f - 16.0f, 1e-4);

    // Switched off: the exterior view again, held until the view changes.
    camera->setControlEnabled(false, Camera::model, "");
    EXPECT_FALSE(camera->getControlEnabled(Camera::model));
    EXPECT_EQ(simctl::cameraControlDuration(), xplm_ControlCameraUntilViewChanges);
    simctl::frame();
    EXPECT_NEAR(simctl::drawnCamera().y, 2.0f, 1e-4);
    EXPECT_NEAR(simctl::drawnCamera().z, 10.0f - 16.0f, 1e-4);
}

TEST_F(CameraScenario, ActionCameraOutsideAnInteriorView) {
    auto vp = viewPointAt<InteriorViewPoint>(0.0f, 1.0f, -12.0f);
    camera->setViewPoint(Mode::interior, "Captain", vp);
    camera->setControlEnabled(true, Camera::model, "");
    EXPECT_FALSE(simctl::cameraControlled());
    EXPECT_NEAR(head("y"), 0.94f, 1e-5);   // the action camera's pose, written once
    EXPECT_NEAR(head("z"), -11.6f, 1e-5);

    camera->switchModelControllerToExternal();
    camera->setOverridePosition(true, true, true);   // as the camera-control scene shows it
    simctl::frame();
    const XPLMCameraPosition_t view = simctl::drawnCamera();
    EXPECT_NEAR(view.y, 1.0f + 0.04f - 0.1f, 1e-4);
    EXPECT_NEAR(view.z, -12.0f + 1.2f, 1e-4);
    EXPECT_EQ(view.zoom, 3.0f);

    // Saved as an interior view, the pose is relative to the aircraft again.
    const ViewPoint saved = camera->getControllerViewPoint(Mode::interior);
    EXPECT_NEAR(saved.y, 1.0f, 1e-4);
    EXPECT_NEAR(saved.z, -12.0f, 1e-4);
}

TEST_F(CameraScenario, ControllerPoseAsViewPointsOfEachMode) {
    camera->setAirportPos(47.46f, 8.55f, 400.0f);
    double ax = 0, ay = 0, az = 0;
    XPLMWorldToLocal(47.46f, 8.55f, 400.0f, &ax, &ay, &az);

    // A free camera in the world: the pose minus the airport's reference point.
    simctl::setSimulatorCamera(cameraRecord(static_cast<float>(ax + 100.0), static_cast<float>(ay + 30.0),
                                            static_cast<float>(az - 50.0), 33.0f, -7.0f, 1.0f, 2.0f));
    camera->setControlEnabled(true, Camera::edit, "World");
    ViewPoint world = camera->getControllerViewPoint(Mode::world);
    EXPECT_NEAR(world.x, 100.0f, 0.01);
    EXPECT_NEAR(world.y, 30.0f, 0.01);
    EXPECT_NEAR(world.z, -50.0f, 0.01);
    EXPECT_EQ(world.heading, 33.0f);
    EXPECT_EQ(world.pitch, -7.0f);
    EXPECT_EQ(world.roll, 1.0f);
    EXPECT_EQ(world.zoom, 2.0f);
    camera->setControlEnabled(false, Camera::edit, "");

    // Inside a banked aircraft: the head pose relative to the aircraft, as the edit controller holds it.
    placeAircraft({5.0, 0.0, 5.0, 120.0f, 4.0f, -15.0f});
    ViewPoint seat;
    seat.x = 0.3f, seat.y = 1.0f, seat.z = -8.0f, seat.heading = 10.0f, seat.pitch = 5.0f;
    XPLMCameraPosition_t shown = utilities::viewPointToCameraPosition(seat);
    shown.zoom = 0.0f;
    simctl::setSimulatorCamera(shown);
    camera->setControlEnabled(true, Camera::edit, "Interior");
    const ViewPoint interior = camera->getControllerViewPoint(Mode::interior);
    EXPECT_NEAR(interior.x, 0.3f, 1e-4);
    EXPECT_NEAR(interior.y, 1.0f, 1e-4);
    EXPECT_NEAR(interior.z, -8.0f, 1e-4);
    EXPECT_NEAR(interior.heading, 10.0f, 1e-3);
    EXPECT_NEAR(interior.pitch, 5.0f, 1e-3);
    EXPECT_NEAR(interior.roll, 0.0f, 1e-3);
    EXPECT_EQ(interior.zoom, 1.0f);   // the simulator's record had no zoom
}
