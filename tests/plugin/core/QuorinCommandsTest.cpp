// The application object's 33 commands and its key sniffer in the stand-in simulator, with the stand-in
// engine playing the UI application: what the camera, the main window and the UI application get on the
// press, while the command is held and on its release.
#include "plugin/render/InteriorScene.h"
#include "plugin/render/ModelsRenderer.h"
#include "tests/plugin/core/QuorinAppFixture.h"

#include <simctl/camera.h>
#include <simctl/commands.h>
#include <simctl/keys.h>
#include <simctl/planes.h>
#include <simctl/windows.h>

#include <cmath>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;
using quorin::Camera;
using quorin::Quorin;
using Strings = std::vector<std::string>;

namespace {

class QuorinCommandsTest : public quorin::test::QuorinAppFixture {};

// Which way the edited camera goes while a command is held: -1, 0 or +1 for each of its position's
// axes (x east, y up, z south), heading, pitch and the movement-speed slider.
struct Motion {
    int x = 0, y = 0, z = 0, heading = 0, pitch = 0, speed = 0;
    bool operator==(const Motion&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Motion& m) {
    return out << "{x " << m.x << ", y " << m.y << ", z " << m.z << ", heading " << m.heading << ", pitch " << m.pitch
               << ", speed " << m.speed << "}";
}

int sign(double delta) { return delta > 1e-4 ? 1 : delta < -1e-4 ? -1 : 0; }

struct CameraState {
    XPLMCameraPosition_t pose;
    double speed;
};

Motion motion(const CameraState& from, const CameraState& to) {
    return {sign(to.pose.x - from.pose.x),           sign(to.pose.y - from.pose.y),
            sign(to.pose.z - from.pose.z),           sign(to.pose.heading - from.pose.heading),
            sign(to.pose.pitch - from.pose.pitch),   sign(to.speed - from.speed)};
}

constexpr const char* kSpeedToUi = R"({"messageType":"applyUIValue","payload":{"id":"left","type":"sliderControl")";

}  // namespace

// Every command as a row: the camera edits a world pose (heading north, level) while a world view is
// selected with the main window's world-view flag set, so that a take-over shows on both (the overlay
// view command needs an interior view instead).
TEST_F(QuorinCommandsTest, EveryCommandOnPressWhileHeldAndOnRelease) {
    struct Row {
        const char* command;
        Motion held;
        bool takesOver = false;             // on press: the view goes back to the simulator's
        bool pushesInteriorScene = false;   // on press
        bool speedToUi = false;             // the UI's speed slider follows every frame while held
        const char* onRelease = "";         // the UI application's message on release
        bool togglesWindow = false;         // on release
        bool interior = false;              // an interior view is selected before the press
    };
    constexpr Motion none{};
    const Row rows[] = {
        {"Quorin/ToggleMainMenu", none, false, false, false, "", true},
        {"Quorin/Camera Control/MoveLeft", {-1, 0, 0, 0, 0, 0}},
        {"Quorin/Camera Control/MoveRight", {1, 0, 0, 0, 0, 0}},
        {"Quorin/Camera Control/MoveForward", {0, 0, -1, 0, 0, 0}},
        {"Quorin/Camera Control/MoveBackward", {0, 0, 1, 0, 0, 0}},
        {"Quorin/Camera Control/MoveUp", {0, 1, 0, 0, 0, 0}},
        {"Quorin/Camera Control/MoveDown", {0, -1, 0, 0, 0, 0}},
        {"Quorin/Camera Control/LookUp", {0, 0, 0, 0, 1, 0}},
        {"Quorin/Camera Control/LookDown", {0, 0, 0, 0, -1, 0}},
        {"Quorin/Camera Control/LookLeft", {0, 0, 0, -1, 0, 0}},
        {"Quorin/Camera Control/LookRight", {0, 0, 0, 1, 0, 0}},
        {"Quorin/Camera Control/IncreaseMovementSpeed", {0, 0, 0, 0, 0, 1}, false, false, true},
        {"Quorin/Camera Control/DecreaseMovementSpeed", {0, 0, 0, 0, 0, -1}, false, false, true},
        {"sim/view/default_view", none, true, true},
        {"Quorin/Views/NextInteriorView", none, false, false, false, R"({"messageType":"iterateViewPoint","payload":{"next":true,"viewingMode":"Interior"}})"},
        {"Quorin/Views/PrevInteriorView", none, false, false, false, R"({"messageType":"iterateViewPoint","payload":{"next":false,"viewingMode":"Interior"}})"},
        {"Quorin/Views/NextExteriorView", none, false, false, false, R"({"messageType":"iterateViewPoint","payload":{"next":true,"viewingMode":"Exterior"}})"},
        {"Quorin/Views/PrevExteriorView", none, false, false, false, R"({"messageType":"iterateViewPoint","payload":{"next":false,"viewingMode":"Exterior"}})"},
        {"Quorin/Views/NextWorldView", none, false, false, false, R"({"messageType":"iterateViewPoint","payload":{"next":true,"viewingMode":"World"}})"},
        {"Quorin/Views/PrevWorldView", none, false, false, false, R"({"messageType":"iterateViewPoint","payload":{"next":false,"viewingMode":"World"}})"},
        {"Quorin/Views/ActivateOverlayView", none, false, false, false,
         R"({"messageType":"updateCameraViewPoint","payload":{"name":"Radio","viewingMode":"Interior"}})", false, true},
        {"sim/view/free_camera", none, true},
        {"sim/view/forward_with_2d_panel", none, true},
        {"sim/view/forward_with_hud", none, true},
        {"sim/view/forward_with_nothing", none, true},
        {"sim/view/linear_spot", none, true},
        {"sim/view/still_spot", none, true},
        {"sim/view/runway", none, true},
        {"sim/view/circle", none, true},
        {"sim/view/tower", none, true},
        {"sim/view/ridealong", none, true},
        {"sim/view/track_weapon", none, true},
        {"sim/view/chase", none, true},
    };
    static_assert(std::size(rows) == Quorin::kCommandCount);

    // An overlay region of the interior view under the mouse, for the overlay view command.
    camera()->setViewPoint(Camera::ViewingMode::interior, "Captain", std::make_shared<quorin::InteriorViewPoint>());
    fromUi(R"({"messageType":"addOverlay","payload":{"name":"Radio"}})");
    simctl::setMouseLocation(900, 500);
    const auto& renderer = app->getModelsRenderer();
    const auto state = [&] { return CameraState{camera()->getControllerPosition(), camera()->getSliderValue("left")}; };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        if (camera()->getControlEnabled(Camera::edit))
            camera()->setControlEnabled(false, Camera::edit, "");
        fromUi(R"({"messageType":"setCameraViewPoint","payload":{"viewingMode":"world","name":"Tower"}})");
        if (row.interior)
            camera()->setViewPoint(Camera::ViewingMode::interior, "Captain", std::make_shared<quorin::InteriorViewPoint>());
        const auto mode = camera()->getViewingMode();
        const std::string view = camera()->getViewPointName();
        ASSERT_EQ(view, row.interior ? "Captain" : "Tower");
        camera()->setControlEnabled(true, Camera::edit, "World");
        camera()->setControllerPosition({0.0f, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f});
        camera()->setSliderValue("left", 50.0);
        sentAfterFrame();
        const bool worldViewSelected = mainWindow()->getLayout().isWorldViewSelected();
        ASSERT_EQ(worldViewSelected, !row.interior);
        ASSERT_EQ(renderer->stackSize(), 0u);
        const bool visible = mainWindow()->isVisible();
        const int handled = simctl::simulatorHandled(row.command, xplm_CommandBegin);

        // Press.
        ASSERT_TRUE(simctl::pressCommand(row.command));
        EXPECT_EQ(camera()->getViewingMode(), row.takesOver ? Camera::ViewingMode::notSet : mode);
        EXPECT_EQ(camera()->getViewPointName(), row.takesOver ? "" : view);
        EXPECT_EQ(mainWindow()->getLayout().isWorldViewSelected(), worldViewSelected && !row.takesOver);
        EXPECT_EQ(renderer->stackSize(), row.pushesInteriorScene ? 1u : 0u);
        if (row.pushesInteriorScene) {
            EXPECT_TRUE(std::dynamic_pointer_cast<quorin::InteriorScene>(renderer->topScene()));
        }
        if (row.command[0] == 's') {
            EXPECT_EQ(simctl::simulatorHandled(row.command, xplm_CommandBegin), handled + 1) << "the simulator still runs it";
        }

        // Held: a continue phase every frame.
        sentAfterFrame();
        const CameraState start = state();
        Strings whileHeld;
        for (int frame = 0; frame < 8; ++frame)
            for (auto& text : sentAfterFrame())
                whileHeld.push_back(text);
        EXPECT_EQ(motion(start, state()), row.held);
        EXPECT_EQ(whileHeld.size(), row.speedToUi ? 8u : 0u);
        for (const auto& text : whileHeld)
            EXPECT_EQ(text.rfind(kSpeedToUi, 0), 0u) << text;
        EXPECT_EQ(mainWindow()->isVisible(), visible) << "nothing on the press";

        // Release: the camera stops, the UI hears what the command asks of it.
        ASSERT_TRUE(simctl::releaseCommand(row.command));
        const Strings released = sentAfterFrame();
        EXPECT_EQ(released, *row.onRelease ? Strings{row.onRelease} : Strings{});
        const CameraState stopped = state();
        for (int frame = 0; frame < 5; ++frame)
            sentAfterFrame();
        EXPECT_EQ(motion(stopped, state()), none) << "nothing moves after the release";
        EXPECT_EQ(mainWindow()->isVisible(), row.togglesWindow ? !visible : visible);
    }
}

// The key sniffer hands the keys to the camera, which uses them only in a world view: the arrow keys walk
// a free world camera. Every key goes on to the simulator.
TEST_F(QuorinCommandsTest, TheKeySnifferWalksTheWorldCamera) {
    struct Case {
        Camera::ViewingMode pressedIn;   // the view selected when the key goes down
        bool walks;
    };
    for (const Case c : {Case{Camera::ViewingMode::world, true}, Case{Camera::ViewingMode::interior, false}}) {
        SCOPED_TRACE(static_cast<int>(c.pressedIn));
        auto walk = std::make_shared<quorin::WorldViewPoint>();
        walk->viewType = quorin::WorldViewPoint::free;
        if (c.pressedIn == Camera::ViewingMode::interior)
            camera()->setViewPoint(c.pressedIn, "Captain", std::make_shared<quorin::InteriorViewPoint>());
        else
            camera()->setViewPoint(Camera::ViewingMode::world, "Walk", walk);
        sentAfterFrame();
        EXPECT_TRUE(simctl::typeKey(0, xplm_DownFlag, static_cast<char>(XPLM_VK_UP)));
        if (c.pressedIn != Camera::ViewingMode::world)
            camera()->setViewPoint(Camera::ViewingMode::world, "Walk", walk);
        sentAfterFrame();
        const float start = simctl::drawnCamera().z;
        for (int frame = 0; frame < 60; ++frame)
            sentAfterFrame();
        const float walked = simctl::drawnCamera().z;
        // Heading north: forwards is towards -z, at half a metre a second.
        if (c.walks) {
            EXPECT_LT(walked, start - 0.3f);
        } else {
            EXPECT_EQ(walked, start);
        }
        EXPECT_TRUE(simctl::typeKey(0, xplm_UpFlag, static_cast<char>(XPLM_VK_UP)));
        sentAfterFrame();
        const float stopped = simctl::drawnCamera().z;
        for (int frame = 0; frame < 10; ++frame)
            sentAfterFrame();
        EXPECT_EQ(simctl::drawnCamera().z, stopped);
    }
}

TEST_F(QuorinCommandsTest, TheSimulatorsViewCommandsTakeTheCameraBackAndStillRun) {
    simctl::setUserAircraftModel(dir.path() / "X-Plane" / "Aircraft" / "x.acfish.acf");
    app->onAircraftLoaded();
    EXPECT_EQ(Quorin::mainWindow->getAircraftId(), "xish") << "every \".acf\" is removed";
    camera()->setViewPoint(Camera::ViewingMode::exterior, "Left", std::make_shared<quorin::ExteriorViewPoint>());
    ASSERT_EQ(camera()->getViewingMode(), Camera::ViewingMode::exterior);

    const int handledBefore = simctl::simulatorHandled("sim/view/chase", xplm_CommandBegin);
    simctl::pressCommand("sim/view/chase");
    EXPECT_EQ(camera()->getViewingMode(), Camera::ViewingMode::notSet);
    EXPECT_EQ(camera()->getViewPointName(), "");
    simctl::releaseCommand("sim/view/chase");
    EXPECT_EQ(simctl::simulatorHandled("sim/view/chase", xplm_CommandBegin), handledBefore + 1)
        << "the handler lets the simulator change the view";
}

TEST_F(QuorinCommandsTest, TheMainMenuCommandTogglesTheWindowAndTheSnifferPassesEveryKey) {
    const auto window = Quorin::mainWindow->getXWindow();
    EXPECT_FALSE(simctl::windowState(window).visible);
    simctl::pressCommand("Quorin/ToggleMainMenu");
    EXPECT_FALSE(simctl::windowState(window).visible);
    simctl::releaseCommand("Quorin/ToggleMainMenu");
    EXPECT_TRUE(simctl::windowState(window).visible);
    for (const char key : {'a', 'Z', ' ', '\r'})
        EXPECT_TRUE(simctl::typeKey(key, xplm_DownFlag, key)) << key;
    EXPECT_TRUE(simctl::typeKey(0, xplm_DownFlag, static_cast<char>(XPLM_VK_LEFT)));
}

// A failure inside a command handler or the flight loop is logged under the plug-in's tag; the command
// still reaches the simulator and the next frame runs as usual.
TEST_F(QuorinCommandsTest, FailuresInCommandsAndTheFlightLoopAreContained) {
    const auto window = Quorin::mainWindow->getXWindow();
    simctl::throwOnNextCall("XPLMSetWindowIsVisible");
    EXPECT_NO_THROW(simctl::pressCommand("Quorin/ToggleMainMenu"));
    EXPECT_NO_THROW(simctl::releaseCommand("Quorin/ToggleMainMenu"));
    EXPECT_FALSE(simctl::windowState(window).visible);
    EXPECT_EQ(log.with("[plugin:error] Exception caught in a command handler: XPLMSetWindowIsVisible failed (injected)")
                  .size(),
              1u);
    simctl::pressCommand("Quorin/ToggleMainMenu");
    simctl::releaseCommand("Quorin/ToggleMainMenu");
    EXPECT_TRUE(simctl::windowState(window).visible) << "the next press works";

    const int handledBefore = simctl::simulatorHandled("sim/view/chase", xplm_CommandBegin);
    simctl::throwOnNextCall("XPLMGetMouseLocationGlobal");
    EXPECT_NO_THROW(simctl::frame());
    EXPECT_EQ(log.with("[plugin:error] Exception caught in the flight loop: XPLMGetMouseLocationGlobal failed (injected)")
                  .size(),
              1u);
    EXPECT_NO_THROW(sentAfterFrame());
    simctl::pressCommand("sim/view/chase");
    simctl::releaseCommand("sim/view/chase");
    EXPECT_EQ(simctl::simulatorHandled("sim/view/chase", xplm_CommandBegin), handledBefore + 1);
}
