// Selecting interior, exterior and world views, and the simulator taking the view back.
#include "tests/plugin/camera/CameraScenario.h"
#include "tests/plugin/camera/LogCapture.h"
#include "plugin/camera/PoseConversions.h"

#include <XPLMGraphics.h>
#include <simctl/commands.h>

#include <cmath>

using namespace quorin;
using namespace quorin::test;

namespace {

using Mode = Camera::ViewingMode;

int viewType() { return simctl::getInt("sim/graphics/view/view_type"); }

void expectCamera(const XPLMCameraPosition_t& actual, const XPLMCameraPosition_t& expected, double tolerance,
                  const std::string& where) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << where;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << where;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << where;
    EXPECT_NEAR(actual.heading, expected.heading, tolerance) << where;
    EXPECT_NEAR(actual.pitch, expected.pitch, tolerance) << where;
    EXPECT_NEAR(actual.roll, expected.roll, tolerance) << where;
    EXPECT_NEAR(actual.zoom, expected.zoom, tolerance) << where;
}

// Compass heading and pitch from a camera towards a point of the local frame.
std::pair<double, double> lookingAt(const XPLMCameraPosition_t& from, double x, double y, double z) {
    const double dx = x - from.x, dy = y - from.y, dz = z - from.z;
    return {std::atan2(dx, -dz) * 180.0 / M_PI, std::atan2(dy, std::sqrt(dx * dx + dz * dz)) * 180.0 / M_PI};
}

}  // namespace

TEST_F(CameraScenario, InteriorViewPutsThePilotsHeadAndLeavesTheCameraToTheSimulator) {
    simctl::selectView(simctl::kViewChase, true);
    auto vp = viewPointAt<InteriorViewPoint>(-0.5f, 1.2f, -10.0f, 15.0f, -5.0f, 2.0f);
    camera->setViewPoint(Mode::interior, "Captain", vp);

    EXPECT_EQ(viewType(), simctl::kView3dCockpit);   // the default view
    EXPECT_FALSE(simctl::cameraControlled());
    EXPECT_FALSE(camera->getUseActionCamOnDefaultView());
    EXPECT_EQ(camera->getViewingMode(), Mode::interior);
    EXPECT_EQ(camera->getViewPointName(), "Captain");
    EXPECT_EQ(head("x"), -0.5f);
    EXPECT_EQ(head("y"), 1.2f);
    EXPECT_EQ(head("z"), -10.0f);
    EXPECT_EQ(head("psi"), 15.0f);
    EXPECT_EQ(head("the"), -5.0f);
    EXPECT_EQ(head("phi"), 2.0f);

    // A static view has no effects: later frames write nothing.
    frames(10);
    for (const char* which : {"x", "y", "z", "psi", "the", "phi"})
        EXPECT_EQ(headWrites(which), 1) << which;
    EXPECT_EQ(simctl::writeCount("sim/aircraft/view/acf_peY"), 0);
    EXPECT_FALSE(camera->onMouseWheel(0, 0, 0, 1));
}

TEST_F(CameraScenario, ExteriorViewIsFixedToTheAircraft) {
    // 10 m behind the aircraft's reference point, 2 m up, looking forward.
    auto fixed = viewPointAt<ExteriorViewPoint>(0.0f, 2.0f, 10.0f);
    fixed->zoom = 1.5f;
    camera->setViewPoint(Mode::exterior, "Tail", fixed);
    EXPECT_EQ(viewType(), simctl::kViewChase);
    EXPECT_TRUE(simctl::cameraControlled());
    EXPECT_EQ(simctl::cameraControlDuration(), xplm_ControlCameraUntilViewChanges);

    // Heading east and flying east: the camera stays 10 m west of the aircraft, looking east.
    for (int i = 1; i <= 30; ++i) {
        placeAircraft({i * 2.0, 500.0, 0.0, 90.0f, 0.0f, 0.0f});
        simctl::frame();
        expectCamera(simctl::drawnCamera(), cameraRecord(i * 2.0f - 10.0f, 502.0f, 0.0f, 90.0f, 0.0f, 0.0f, 1.5f), 1e-3,
                     "frame " + std::to_string(i));
    }

    // Banked and pitched: a static view turns with the aircraft; a gimbal-levelled one keeps the
    // horizon level and follows the heading only.
    placeAircraft({0.0, 500.0, 0.0, 45.0f, 10.0f, 20.0f});
    simctl::frame();
    EXPECT_NEAR(simctl::drawnCamera().pitch, 10.0f, 1e-3);
    EXPECT_NEAR(simctl::drawnCamera().roll, 20.0f, 1e-3);

    auto levelled = viewPointAt<ExteriorViewPoint>(0.0f, 2.0f, 10.0f);
    levelled->viewType = ExteriorViewPoint::cam;
    levelled->levelHorizon = 100.0f;
    levelled->levelRoll = 100.0f;
    camera->setViewPoint(Mode::exterior, "Gimbal", levelled);
    EXPECT_TRUE(simctl::cameraControlled());   // the chase command took it away; the view took it again
    EXPECT_EQ(camera->getViewingMode(), Mode::exterior);
    EXPECT_EQ(camera->getViewPointName(), "Gimbal");
    simctl::frame();
    EXPECT_NEAR(simctl::drawnCamera().heading, 45.0f, 1e-3);
    EXPECT_NEAR(simctl::drawnCamera().pitch, 0.0f, 1e-4);
    EXPECT_NEAR(simctl::drawnCamera().roll, 0.0f, 1e-4);

    // Half way: half of the aircraft's pitch stays.
    levelled->levelHorizon = 50.0f;
    levelled->levelRoll = 0.0f;
    placeAircraft({0.0, 500.0, 0.0, 0.0f, 10.0f, 0.0f});
    simctl::frame();
    EXPECT_NEAR(simctl::drawnCamera().pitch, 5.0f, 1e-3);

    // A view turned away from the aircraft's axes on a banked aircraft: the view's own angles apply
    // within the aircraft's frame, as for any aircraft-relative view point.
    auto turned = viewPointAt<ExteriorViewPoint>(3.0f, 2.0f, 10.0f, 40.0f, -15.0f, 0.0f);
    camera->setViewPoint(Mode::exterior, "Turned", turned);
    placeAircraft({0.0, 500.0, 0.0, 30.0f, 0.0f, 25.0f});
    simctl::frame();
    expectCamera(simctl::drawnCamera(), utilities::viewPointToCameraPosition(*turned), 1e-3, "turned view");
}

TEST_F(CameraScenario, WorldViewIsPlacedAtTheAirportAndTurnsTowardsTheAircraft) {
    camera->setAirportPos(47.46f, 8.55f, 400.0f);
    double ax = 0, ay = 0, az = 0;
    XPLMWorldToLocal(47.46f, 8.55f, 400.0f + 30.0, &ax, &ay, &az);
    placeAircraft({ax + 200.0, ay, az, 0.0f, 0.0f, 0.0f});

    auto vp = viewPointAt<WorldViewPoint>(100.0f, 30.0f, -50.0f, 10.0f);
    vp->viewType = WorldViewPoint::followAircraft;
    camera->setViewPoint(Mode::world, "Apron", vp);
    EXPECT_EQ(viewType(), simctl::kViewTower);
    EXPECT_TRUE(simctl::cameraControlled());

    for (int i = 1; i <= 20; ++i) {
        placeAircraft({ax + 200.0, ay, az - 10.0 * i, 0.0f, 0.0f, 0.0f});   // taxiing north
        simctl::frame();
        const XPLMCameraPosition_t drawn = simctl::drawnCamera();
        EXPECT_NEAR(drawn.x, ax + 100.0, 1e-3);
        EXPECT_NEAR(drawn.y, ay, 1e-3);
        EXPECT_NEAR(drawn.z, az - 50.0, 1e-3);
        const auto [heading, pitch] = lookingAt(drawn, ax + 200.0, ay, az - 10.0 * i);
        EXPECT_NEAR(drawn.heading, heading, 0.15) << i;   // a great-circle bearing on the sphere
        EXPECT_NEAR(drawn.pitch, pitch, 0.05) << i;
    }

    // The wheel zooms a world view, also the horizontal wheel is consumed.
    EXPECT_TRUE(camera->onMouseWheel(0, 0, 0, 5));
    EXPECT_TRUE(camera->onMouseWheel(0, 0, 1, 5));
    simctl::frame();
    EXPECT_NEAR(simctl::drawnCamera().zoom, 1.5f, 1e-6);
}

TEST_F(CameraScenario, SimulatorViewCommandTakesTheViewBack) {
    simctl::setSimulatorCamera(cameraRecord(7.0f, 8.0f, 9.0f, 123.0f));
    camera->setViewPoint(Mode::exterior, "Tail", viewPointAt<ExteriorViewPoint>(0.0f, 2.0f, 10.0f));
    simctl::frame();
    EXPECT_NEAR(simctl::drawnCamera().z, 10.0f, 1e-4);

    // The user picks the simulator's free camera.
    ASSERT_TRUE(simctl::pressCommand("sim/view/free_camera"));
    ASSERT_TRUE(simctl::releaseCommand("sim/view/free_camera"));
    EXPECT_FALSE(simctl::cameraControlled());
    EXPECT_EQ(camera->getViewingMode(), Mode::notSet);
    EXPECT_EQ(camera->getViewPointName(), "");
    simctl::frame();
    expectCamera(simctl::drawnCamera(), cameraRecord(7.0f, 8.0f, 9.0f, 123.0f), 0.0, "simulator's own view");

    // Selecting a view again takes the camera again.
    camera->setViewPoint(Mode::exterior, "Tail", viewPointAt<ExteriorViewPoint>(0.0f, 2.0f, 10.0f));
    EXPECT_TRUE(simctl::cameraControlled());

    // Disabling the plug-in gives the camera back; the view stays as it was.
    camera->onDisable();
    EXPECT_FALSE(simctl::cameraControlled());
    EXPECT_EQ(camera->getViewingMode(), Mode::exterior);
}

TEST_F(CameraScenario, HeldCameraWithoutAViewStaysWhereItIs) {
    camera->setAirportPos(47.45f, 8.56f, 0.0f);
    camera->setViewPoint(Mode::world, "Apron", viewPointAt<WorldViewPoint>(30.0f, 20.0f, 40.0f, 200.0f));
    simctl::frame();
    const XPLMCameraPosition_t shown = simctl::drawnCamera();
    EXPECT_NEAR(shown.x, 30.0f, 0.1);

    // No mode any more, but the camera is still held: it keeps showing where it was, not the
    // record that the simulator hands in.
    simctl::setSimulatorCamera(cameraRecord(-1.0f, -2.0f, -3.0f, 4.0f));
    camera->setViewPoint(Mode::notSet, "", nullptr);
    EXPECT_TRUE(simctl::cameraControlled());
    frames(5);
    expectCamera(simctl::drawnCamera(), shown, 0.0, "held without a mode");
}

TEST_F(CameraScenario, OperationsWithoutAViewPointDoNothing) {
    LogCapture log;
    simctl::setRecording(true);
    camera->setViewPoint(Mode::interior, "Ghost", nullptr);
    camera->switchModelControllerToExternal();
    camera->setControlEnabled(true, Camera::model, "Exterior");
    camera->updateViewPoint(Mode::notSet, "", nlohmann::json::object());
    EXPECT_EQ(simctl::countCalls("XPLMCommandOnce"), 0u);
    EXPECT_EQ(simctl::countCalls("XPLMControlCamera"), 0u);
    EXPECT_EQ(camera->getViewingMode(), Mode::notSet);
    EXPECT_FALSE(camera->getControlEnabled(Camera::model));
    EXPECT_EQ(headWrites("x"), 0);
    EXPECT_EQ(log.linesWith("No view point to select for the view Ghost").size(), 1u);
    EXPECT_EQ(log.linesWith("No current view point to move the action camera outside").size(), 1u);
    EXPECT_EQ(log.linesWith("No current view point for the action camera").size(), 1u);
    EXPECT_EQ(log.linesWith("No view point to update").size(), 1u);
}

TEST_F(CameraScenario, UpdatingTheCurrentViewPointChangesItsEffects) {
    auto vp = viewPointAt<InteriorViewPoint>(0.0f, 1.0f, 0.0f, 0.0f, -4.0f);
    vp->viewType = InteriorViewPoint::human;
    camera->setViewPoint(Mode::interior, "Seat", vp);
    placeAircraft({0.0, 0.0, 0.0, 0.0f, 8.0f, 0.0f});
    frames(3);
    EXPECT_EQ(headWrites("the"), 1);   // a human head keeps the view's pitch

    // Another name or mode changes nothing.
    camera->updateViewPoint(Mode::interior, "seat", {{"viewType", "cam"}});
    camera->updateViewPoint(Mode::exterior, "Seat", {{"viewType", "cam"}});
    EXPECT_EQ(vp->viewType, InteriorViewPoint::human);

    // Now a gimbal without levelling, then fully levelled: the pitch starts from the view's, not
    // from what the human head's frames left behind.
    camera->updateViewPoint(Mode::interior, "Seat", {{"viewType", "cam"}, {"gimbal", {{"levelHorizon", 0}, {"levelRoll", 0}}}});
    EXPECT_EQ(vp->viewType, InteriorViewPoint::cam);
    frames(3);
    EXPECT_NEAR(head("the"), -4.0f, 2e-4);
    camera->updateViewPoint(Mode::interior, "Seat", {{"gimbal", {{"levelHorizon", 100}, {"levelRoll", 100}}}});
    frames(2);
    EXPECT_NEAR(head("the"), -8.0f, 2e-4);

    // A world view's type follows its properties: fixed stays put, free walks with the keys that
    // reach the key sniffer.
    camera->setAirportPos(47.45f, 8.56f, 0.0f);
    camera->setViewPoint(Mode::world, "Field", viewPointAt<WorldViewPoint>(0.0f, 10.0f, 0.0f, 90.0f));
    camera->onSnifferKey(8, CameraController::kUp);
    simctl::frame();
    const float placedX = simctl::drawnCamera().x;
    frames(64);
    EXPECT_EQ(simctl::drawnCamera().x, placedX);
    camera->updateViewPoint(Mode::world, "Field", {{"viewType", "free"}});
    frames(64);
    EXPECT_NEAR(simctl::drawnCamera().x - placedX, 0.5f, 1e-3);   // walked east at 0.5 m/s
}

TEST(CameraTextForms, ViewingModes) {
    const std::vector<std::pair<std::string, Camera::ViewingMode>> parsed{
        {"interior", Camera::ViewingMode::interior}, {"Exterior", Camera::ViewingMode::exterior},
        {"WORLD", Camera::ViewingMode::world},       {"", Camera::ViewingMode::notSet},
        {"Tower", Camera::ViewingMode::notSet},      {"interior ", Camera::ViewingMode::notSet},
    };
    for (const auto& [text, mode] : parsed)
        EXPECT_EQ(Camera::convertStringToViewingMode(text), mode) << '"' << text << '"';

    EXPECT_EQ(Camera::convertViewingModeToString(Camera::ViewingMode::notSet), "NotSet");
    EXPECT_EQ(Camera::convertViewingModeToString(Camera::ViewingMode::interior), "Interior");
    EXPECT_EQ(Camera::convertViewingModeToString(Camera::ViewingMode::exterior), "Exterior");
    EXPECT_EQ(Camera::convertViewingModeToString(Camera::ViewingMode::world), "World");
    EXPECT_EQ(Camera::convertViewingModeToString(static_cast<Camera::ViewingMode>(7)), "");
}
