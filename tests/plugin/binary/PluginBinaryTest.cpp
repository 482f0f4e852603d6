// The plug-in binary's whole life in the stand-in simulator with the stand-in engine, loaded as the
// simulator loads it, from start to unload.
#include "PluginFolder.h"

#include <simctl/camera.h>
#include <simctl/commands.h>
#include <simctl/gl.h>
#include <simctl/keys.h>
#include <simctl/menus.h>
#include <simctl/planes.h>
#include <simctl/screen.h>
#include <simctl/windows.h>
#include <tavloctl/engine.h>

#include <XPLMPlugin.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using quorin::test::contains;
using quorin::test::PluginFolder;

// Each test gets a fresh PluginFolder and loads the binary from it as a module. SetUp needs a Mesa
// OpenGL context and points the user aircraft at the folder's b738.
class PluginLifeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(simctl::gl::enable()) << "no Mesa OpenGL context";
        simctl::setUserAircraftModel(folder.simulator() / "Aircraft" / "b738" / "b738.acf");
        plugin = std::make_unique<simhost::PluginModule>(folder.binary());
    }
    // After every test, no fault may have been counted on any thread.
    void TearDown() override { EXPECT_EQ(simctl::threadFaults(), 0); }

    // Returns the window only when exactly one exists, so a missing or extra window makes the
    // checks against nullptr fail.
    XPLMWindowID mainWindow() const {
        const auto all = simctl::windows();
        return all.size() == 1 ? all.front() : nullptr;
    }

    PluginFolder folder;
    std::unique_ptr<simhost::PluginModule> plugin;
};

TEST_F(PluginLifeTest, AWholeLifeTwiceInOneProcess) {
    folder.placeRealAircraft();
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        // The first pass uses the module from SetUp. The second loads it again after the first
        // pass unloaded it, which checks that no state is left over from the first life.
        if (load == 1)
            plugin = std::make_unique<simhost::PluginModule>(folder.binary());
        ASSERT_TRUE(plugin->start());
        EXPECT_EQ(plugin->name(), "Quorin");
        EXPECT_EQ(plugin->signature(), "tolvane.plugin.quorin");
        EXPECT_EQ(tavloctl::liveEngineCount(), 1u);
        ASSERT_NE(mainWindow(), nullptr);
        auto state = simctl::windowState(mainWindow());
        EXPECT_FALSE(state.visible) << "created hidden";
        // A band 1920 wide and 100 high, given as left, top, right, bottom with top 1030 above
        // bottom 930.
        EXPECT_EQ((std::vector<int>{state.left, state.top, state.right, state.bottom}),
                  (std::vector<int>{0, 1030, 1920, 930}));
        EXPECT_TRUE(std::filesystem::is_directory(folder.root() / "db" / "apt"));

        ASSERT_TRUE(plugin->enable());
        const auto engine = tavloctl::activeEngine();
        // A non-null parameter marks a load of an aircraft other than the user's, so nothing may
        // be sent to the engine.
        plugin->receiveMessage(XPLM_MSG_PLANE_LOADED, reinterpret_cast<void*>(1));   // another aircraft
        simctl::frame();
        tavloctl::flush(engine);
        EXPECT_TRUE(tavloctl::receivedJson(engine).empty());
        plugin->receiveMessage(XPLM_MSG_PLANE_LOADED, nullptr);
        plugin->receiveMessage(XPLM_MSG_SCENERY_LOADED, nullptr);
        plugin->receiveMessage(XPLM_MSG_AIRPORT_LOADED, nullptr);
        plugin->receiveMessage(XPLM_MSG_ENTERED_VR, nullptr);
        plugin->receiveMessage(106, nullptr);
        // Ten frames let the plug-in react to the load messages before the engine's inbox is read.
        for (int i = 0; i < 10; ++i)
            simctl::frame();
        tavloctl::flush(engine);
        auto sent = tavloctl::receivedJson(engine);
        ASSERT_FALSE(sent.empty());
        // The first message must be the menu structure, beginning with the exterior presets
        // shipped for the A321.
        EXPECT_EQ(sent.front().rfind(R"({"messageType":"menuStructure","payload":{"Exterior":["Front","Left","Right","Back"])", 0), 0u)
            << "the A321's shipped presets: " << sent.front();

        // Commands and keys.
        EXPECT_TRUE(simctl::clickMenuPath({"Quorin", "Show/Hide Main Menu"}));
        EXPECT_TRUE(simctl::windowState(mainWindow()).visible);
        // The press alone leaves the window visible; only the release toggles it.
        simctl::pressCommand("Quorin/ToggleMainMenu");
        EXPECT_TRUE(simctl::windowState(mainWindow()).visible) << "acts on the release";
        simctl::releaseCommand("Quorin/ToggleMainMenu");
        EXPECT_FALSE(simctl::windowState(mainWindow()).visible);
        simctl::pressCommand("Quorin/Views/NextInteriorView");
        simctl::releaseCommand("Quorin/Views/NextInteriorView");
        tavloctl::flush(engine);
        sent = tavloctl::receivedJson(engine);
        EXPECT_EQ(sent.back(), R"({"messageType":"iterateViewPoint","payload":{"next":true,"viewingMode":"Interior"}})");
        // A true result means the key went on to the simulator.
        EXPECT_TRUE(simctl::typeKey('a', xplm_DownFlag, 'A')) << "the sniffer passes every key on";

        // An exterior view chosen in the UI application takes the simulator's camera.
        tavloctl::sendJson(engine, R"({"messageType":"setCameraViewPoint","payload":{"viewingMode":"exterior","name":"Left"}})");
        // Five frames for the view request from the UI application to take the simulator's camera.
        for (int i = 0; i < 5; ++i)
            simctl::frame();
        EXPECT_TRUE(simctl::cameraControlled());
        EXPECT_EQ(simctl::cameraControllingPlugin(), plugin->id());

        // Disabling must give the camera back and remove the sniffer, the command handlers and the
        // menu.
        plugin->disable();
        EXPECT_FALSE(simctl::cameraControlled()) << "the view goes back with the disable";
        EXPECT_EQ(simctl::keySnifferCount(), 0);
        EXPECT_EQ(simctl::commandHandlerCount("Quorin/ToggleMainMenu"), 0);
        EXPECT_FALSE(simctl::clickMenuPath({"Quorin", "Show/Hide Main Menu"})) << "the menu went with the disable";
        ASSERT_TRUE(plugin->enable());
        EXPECT_EQ(simctl::keySnifferCount(), 1);
        // Enabling again registers exactly one sniffer and one handler for each command, not a
        // second set.
        EXPECT_EQ(simctl::commandHandlerCount("sim/view/chase"), 1);
        plugin->disable();
        plugin->stop();
        // Stopping ends the only engine and leaves no window behind.
        EXPECT_EQ(tavloctl::liveEngineCount(), 0u) << "the engine shut down with the main window";
        EXPECT_TRUE(simctl::windows().empty());
        plugin.reset();   // unloaded

        const auto lines = folder.logLines();
        EXPECT_EQ(quorin::test::lifeLines(lines),
                  (std::vector<std::string>{"Quorin 1.0.0+2", "Quorin plugin enabled", "Disabling plugin...", "Disabled",
                                            "Quorin plugin enabled", "Disabling plugin...", "Disabled",
                                            "Stopping plugin...", "Stopped", "End of log"}));
        EXPECT_NE(lines.back().find("End of log"), std::string::npos);
        EXPECT_FALSE(contains(lines, "Exception caught"));
        // Removes this pass's log, so the second pass's line checks see only its own life.
        std::filesystem::remove_all(folder.root() / "logs");
    }
}

TEST_F(PluginLifeTest, AStartRefusedAfterTheLoaderStartedLeavesNothingBehind) {
    // Linux lists one entry per thread of the process under /proc/self/task.
    const auto threads = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator{});
    };
    const auto before = threads();
    // Recording lets countCalls compare each registration call with its release call.
    simctl::setRecording(true);
    simctl::setWindowCreationFails(true);   // the main window cannot be made, late in the start
    EXPECT_FALSE(plugin->start());
    plugin.reset();
    simctl::setWindowCreationFails(false);
    // Every registration made during the refused start must be released again. Window creation is
    // skipped because that call was the one refused.
    for (const auto& [made, released] : quorin::test::kRegistrations)
        if (made != "XPLMCreateWindowEx") {   // the one refused
            EXPECT_EQ(simctl::countCalls(made), simctl::countCalls(released)) << made;
        }
    EXPECT_TRUE(simctl::windows().empty());
    EXPECT_EQ(tavloctl::liveEngineCount(), 0u);
    // The thread count must be back to what it was, so the threads the start launched have ended.
    EXPECT_EQ(threads(), before) << "the airport loader and the engine's threads have ended";
    const auto lines = folder.logLines();
    EXPECT_TRUE(contains(lines, "db initializing...")) << "the airport loader had started";
    EXPECT_TRUE(contains(lines, "Exception caught on XPluginStart:"));
    EXPECT_NE(lines.back().find("End of log"), std::string::npos) << "the log was closed";
}

TEST_F(PluginLifeTest, AStartRefusedBeforeAnyStoreIsMadeIsUndoneCleanly) {
    // A plain file named "db" stands where the cache folder must be created, so the start fails at
    // that step.
    std::ofstream(folder.root() / "db") << "a file where the cache folder goes";
    EXPECT_FALSE(plugin->start());
    plugin.reset();
    EXPECT_TRUE(simctl::windows().empty());
    EXPECT_EQ(tavloctl::liveEngineCount(), 0u);
    EXPECT_TRUE(contains(folder.logLines(), "Exception caught on XPluginStart:"));
}

// A refused enable (the key sniffer, its last step, cannot be registered) answers 0 and takes back what
// it had set up: the Plugins-menu entry with its item, the flight loop and the command handlers. The
// next enable works.
TEST_F(PluginLifeTest, ARefusedEnableUndoesWhatItSetUpAndAnswersZero) {
    ASSERT_TRUE(plugin->start());
    simctl::setRecording(true);
    simctl::throwOnNextCall("XPLMRegisterKeySniffer");
    EXPECT_FALSE(plugin->enable());
    // 33 handler registrations show that the enable reached the sniffer before it failed.
    EXPECT_EQ(simctl::countCalls("XPLMRegisterCommandHandler"), 33u) << "the enable got as far as the sniffer";
    for (const auto& [made, released] : quorin::test::kRegistrations)
        EXPECT_EQ(simctl::countCalls(made), simctl::countCalls(released)) << made;
    EXPECT_EQ(simctl::keySnifferCount(), 0);
    EXPECT_EQ(simctl::commandHandlerCount("Quorin/ToggleMainMenu"), 0);
    EXPECT_EQ(simctl::commandHandlerCount("sim/view/default_view"), 0);
    EXPECT_FALSE(simctl::clickMenuPath({"Quorin", "Show/Hide Main Menu"}));
    // A running flight loop would call XPLMGetMouseLocationGlobal. An unchanged count across one
    // frame shows that none is registered.
    const auto updatesBefore = simctl::countCalls("XPLMGetMouseLocationGlobal");
    simctl::frame();
    EXPECT_EQ(simctl::countCalls("XPLMGetMouseLocationGlobal"), updatesBefore) << "no flight loop runs";
    const auto lines = folder.logLines();
    EXPECT_TRUE(contains(lines, "[plugin:critical] Exception caught on XPluginEnable: XPLMRegisterKeySniffer failed (injected)"));
    EXPECT_FALSE(contains(lines, "Quorin plugin enabled"));

    // After the refusal, a second enable must succeed and set everything up once.
    ASSERT_TRUE(plugin->enable());
    EXPECT_EQ(simctl::keySnifferCount(), 1);
    EXPECT_EQ(simctl::commandHandlerCount("Quorin/ToggleMainMenu"), 1);
    EXPECT_TRUE(simctl::clickMenuPath({"Quorin", "Show/Hide Main Menu"}));
    plugin->disable();
    plugin->stop();
}

// What the crash handler changed of the process: the handlers of its signals and the alternate stack.
std::vector<std::string> crashHandlerState() {
    // For each signal, records the handler's address and only the SA_SIGINFO and SA_ONSTACK flags,
    // then the alternate stack's pointer and flags. Comparing the lists before and after shows
    // whether anything was left changed.
    std::vector<std::string> state;
    for (const int signal : {SIGSEGV, SIGABRT, SIGFPE, SIGINT, SIGILL, SIGTERM}) {
        struct sigaction action {};
        sigaction(signal, nullptr, &action);
        // The C library may add flags of its own when a handler is set back.
        state.push_back(std::to_string(signal) + ": " +
                        std::to_string(reinterpret_cast<std::uintptr_t>(action.sa_sigaction)) + " flags " +
                        std::to_string(action.sa_flags & (SA_SIGINFO | SA_ONSTACK)));
    }
    stack_t stack{};
    sigaltstack(nullptr, &stack);
    state.push_back("alternate stack " + std::to_string(reinterpret_cast<std::uintptr_t>(stack.ss_sp)) + " flags " +
                    std::to_string(stack.ss_flags));
    return state;
}

// A start refused after the crash handler was registered (the next step fails) unregisters it again:
// no signal is left to a handler of a plug-in that is unloaded next.
TEST_F(PluginLifeTest, ARefusedStartRemovesTheCrashHandler) {
    const auto before = crashHandlerState();
    // Makes the step right after the crash handler's registration throw, so the start is refused
    // with the handler already registered.
    simctl::throwOnNextCall("XPLMEnableFeature");
    EXPECT_FALSE(plugin->start());
    // The state must be restored by the refused start itself, and must still match after the
    // module is unloaded.
    EXPECT_EQ(crashHandlerState(), before);
    plugin.reset();
    EXPECT_EQ(crashHandlerState(), before);
    const auto lines = folder.logLines();
    EXPECT_TRUE(contains(lines, "[plugin:critical] Exception caught on XPluginStart: XPLMEnableFeature failed (injected)"));
    EXPECT_NE(lines.back().find("End of log"), std::string::npos);
}

// On a screen away from the desktop's origin at a UI scale of 2, the main window starts hidden at the
// top of that screen, from its left edge to its right.
TEST_F(PluginLifeTest, TheMainWindowIsDockedAtTheTopOfAScreenAwayFromTheOrigin) {
    // A desktop whose origin is at (2560, -360), at a UI scale of 2.
    simctl::setDesktopOrigin(2560, -360);
    simctl::setUiScale(2.0f);
    ASSERT_TRUE(plugin->start());
    ASSERT_NE(mainWindow(), nullptr);
    const auto placed = [&] {
        const auto state = simctl::windowState(mainWindow());
        return std::vector<int>{state.left, state.top, state.right, state.bottom};
    };
    // Left 2560 is the origin's x, and right 4480 = 2560 + 1920, the full width. The band is 100
    // high, with top 670 above bottom 570.
    EXPECT_EQ(placed(), (std::vector<int>{2560, 670, 4480, 570}));
    EXPECT_FALSE(simctl::windowState(mainWindow()).visible);
    ASSERT_TRUE(plugin->enable());
    simctl::frame();
    // The first frame after enabling keeps the window at the same place.
    EXPECT_EQ(placed(), (std::vector<int>{2560, 670, 4480, 570})) << "the first frame docks it at the same place";
    plugin->disable();
    plugin->stop();
}

}  // namespace
