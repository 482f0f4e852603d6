// The application object's commands and key sniffer in the stand-in simulator, with the stand-in engine
// playing the UI application.
#include "framework/core/services/XpSystemService.h"
#include "plugin/Quorin.h"
#include "plugin/camera/Camera.h"
#include "plugin/windows/MainWindow.h"
#include "tests/support/LogLines.h"
#include "tests/support/TempDir.h"

#include <simctl/commands.h>
#include <simctl/gl.h>
#include <simctl/keys.h>
#include <simctl/planes.h>
#include <simctl/screen.h>
#include <simctl/sim.h>
#include <simctl/windows.h>
#include <tavloctl/engine.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;
using quorin::Camera;
using quorin::Quorin;

namespace {

class QuorinCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        simctl::reset();
        ASSERT_TRUE(simctl::gl::enable()) << "no Mesa OpenGL context";
        simctl::setSystemRoot(dir.path() / "X-Plane");
        simctl::setScreenSize(1920, 1080);
        fs::create_directories(root() / "lin_x64");
        fs::create_directories(root() / "resources" / "tavlo_assets");
        fs::create_directories(dir.path() / "X-Plane" / "Output" / "preferences");
        for (const char* shipped : {"objects", "cinema", "presets"})
            fs::create_directory_symlink(fs::path(QUORIN_SOURCE_DIR) / "package" / shipped, root() / shipped);
        std::ofstream(root() / "lin_x64" / "icudtl.dat") << "icu";
        simctl::setCurrentPlugin(simctl::addPlugin(
            {"Quorin", (root() / "lin_x64" / "Quorin.xpl").string(), "tolvane.plugin.quorin", ""}));
        app = std::make_shared<Quorin>(std::make_shared<XpEnvironment>());
        app->onStart();
        // As the enable entry point does: the plug-in's menu first.
        yarlo::XpSystemService::getInstance().onPluginEnabled("Quorin");
        app->onEnable();
        engine = tavloctl::activeEngine();
        ASSERT_NE(engine, nullptr);
    }
    void TearDown() override {
        app->onDisable();
        yarlo::XpSystemService::getInstance().onPluginDisabled();
        app->onStop();
        app.reset();
        EXPECT_EQ(tavloctl::liveEngineCount(), 0u);
        EXPECT_EQ(simctl::threadFaults(), 0);
    }

    fs::path root() const { return dir.path() / "X-Plane" / "Resources" / "plugins" / "Quorin"; }
    const std::shared_ptr<Camera>& camera() const { return app->getCamera(); }

    // What the UI application received since the last call, after one simulator frame.
    std::vector<std::string> sentAfterFrame() {
        simctl::frame();
        tavloctl::flush(engine);
        const auto all = tavloctl::receivedJson(engine);
        std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end());
        seen = all.size();
        return fresh;
    }

    quorin::test::TempDir dir{"quorin-commands"};
    quorin::test::LogLines log;
    std::shared_ptr<Quorin> app;
    TavloEngine engine = nullptr;
    std::size_t seen = 0;
};

TEST_F(QuorinCommandsTest, ViewStepsAreAskedOfTheUiOnRelease) {
    sentAfterFrame();
    struct Case {
        const char* command;
        const char* sent;
    };
    for (const Case& c : {Case{"Quorin/Views/NextInteriorView", R"({"next":true,"viewingMode":"Interior"})"},
                          Case{"Quorin/Views/PrevExteriorView", R"({"next":false,"viewingMode":"Exterior"})"},
                          Case{"Quorin/Views/NextWorldView", R"({"next":true,"viewingMode":"World"})"}}) {
        SCOPED_TRACE(c.command);
        simctl::pressCommand(c.command);
        EXPECT_TRUE(sentAfterFrame().empty()) << "nothing while pressed";
        simctl::releaseCommand(c.command);
        EXPECT_EQ(sentAfterFrame(),
                  std::vector<std::string>{std::string(R"({"messageType":"iterateViewPoint","payload":)") + c.sent + "}"});
    }
}

TEST_F(QuorinCommandsTest, SpeedCommandsKeepTheUiSliderUpdatedWhileHeld) {
    sentAfterFrame();
    simctl::pressCommand("Quorin/Camera Control/IncreaseMovementSpeed");
    for (int frame = 0; frame < 3; ++frame) {
        const auto sent = sentAfterFrame();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent.front().rfind(R"({"messageType":"applyUIValue","payload":{"id":"left","type":"sliderControl")", 0), 0u)
            << sent.front();
    }
    simctl::releaseCommand("Quorin/Camera Control/IncreaseMovementSpeed");
    sentAfterFrame();
    EXPECT_TRUE(sentAfterFrame().empty());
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

}  // namespace
