// Every function that the simulator calls into the plug-in, and every thread body, contains what is
// thrown inside it: the exception is logged under the component's tag and the simulator goes on.
#include "framework/airport/AirportDb.h"
#include "framework/core/env/XpEnvironment.h"
#include "framework/core/logger/LogService.h"
#include "framework/core/services/XpSystemService.h"
#include "framework/core/services/XpTimerService.h"
#include "plugin/camera/Camera.h"
#include "tests/support/TempDir.h"

#include <XPLMCamera.h>
#include <simctl/camera.h>
#include <simctl/commands.h>
#include <simctl/datarefs.h>
#include <simctl/menus.h>
#include <simctl/sim.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <thread>

using yarlo::logger::LogService;

namespace {

namespace fs = std::filesystem;

class ExceptionContainmentTest : public ::testing::Test {
protected:
    // Each test starts from a reset simctl with its system root, scenery folder and plug-in folder
    // inside its own temporary directory. The log service is torn down before init because it is a
    // singleton that may still hold the previous test's log file.
    void SetUp() override {
        simctl::reset();
        simctl::setSystemRoot(dir.path() / "X-Plane");
        fs::create_directories(dir.path() / "X-Plane" / "Custom Scenery");
        fs::create_directories(pluginRoot() / "lin_x64");
        simctl::setCurrentPlugin(simctl::addPlugin(
            {"Quorin", (pluginRoot() / "lin_x64" / "Quorin.xpl").string(), "tolvane.plugin.quorin", ""}));
        LogService::getInstance().teardown();
        LogService::getInstance().init(dir.path() / "logs", LogService::trace);
    }
    // The system service is disabled before the logger goes, so anything logged while disabling
    // still reaches this test's file. The thread-fault count is checked last, after the threads'
    // owners are gone.
    void TearDown() override {
        yarlo::XpSystemService::getInstance().onPluginDisabled();
        LogService::getInstance().teardown();
        EXPECT_EQ(simctl::threadFaults(), 0);
    }

    fs::path pluginRoot() const { return dir.path() / "Quorin"; }
    // The whole current log file as one string. An unopened file gives an empty string, so every
    // later search fails instead of throwing.
    static std::string logText() {
        std::ifstream in(LogService::getInstance().logFilePath());
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // A substring search, so an expected line matches wherever its tag and message appear in the
    // file.
    static bool logged(const std::string& line) { return logText().find(line) != std::string::npos; }
    // Polls `done` for at most ten seconds.
    static bool eventually(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

    // Built before SetUp runs, so `dir.path()` is already valid there.
    quorin::test::TempDir dir{"quorin-containment"};
};

[[noreturn]] void throwStandard() { throw std::runtime_error("boom"); }
// Throws an int, which is not a std::exception, so the handlers' catch-all branch logs the
// "Unknown exception" line.
[[noreturn]] void throwOther() { throw 42; }

}  // namespace

// Menu items, commands and timers (one-shot flight loops) of the framework's services.
TEST_F(ExceptionContainmentTest, ServiceCallbacks) {
    auto& system = yarlo::XpSystemService::getInstance();
    // The menu items below are clicked under the "Quorin" path, so the plug-in is enabled first.
    system.onPluginEnabled("Quorin");
    struct Case {
        const char* what;
        std::function<void()> thrower;
        std::string line;
    };
    const std::vector<Case> cases{
        {"menu item", throwStandard, "[system_service:error] Exception in menu callback: boom"},
        {"menu item, not a std::exception", throwOther, "[system_service:error] Unknown exception in menu callback"},
        {"command", throwStandard, "[system_service:error] Exception in command callback: boom"},
        {"command, not a std::exception", throwOther, "[system_service:error] Unknown exception in command callback"},
        {"timer", throwStandard, "[timer_service:error] Exception in timer callback: boom"},
        {"timer, not a std::exception", throwOther, "[timer_service:error] Unknown exception in timer callback"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own menu item name, such as "Boom 0" and "Boom 1", so a later item
        // never replaces an earlier one.
        const std::string name = "Boom " + std::to_string(index++);
        const std::string kind(c.what);
        if (kind.starts_with("menu")) {
            system.createMenuItem(name, std::make_shared<yarlo::XpSystemService::MenuCallback>(c.thrower));
            // The outer check shows nothing escaped the callback; the inner one shows the click
            // found the item.
            EXPECT_NO_THROW(EXPECT_TRUE(simctl::clickMenuPath({"Quorin", name})));
        } else if (kind.starts_with("command")) {
            // `index` has already been incremented, so the first command case (index 2 before the
            // increment) registers "Quorin/Test/3" and the second registers "Quorin/Test/4".
            const std::string command = "Quorin/Test/" + std::to_string(index);
            system.createCommand(command, "",
                                 std::make_shared<yarlo::XpSystemService::CommandCallback>([thrower = c.thrower](int) -> int {
                                     thrower();
                                     return 1;
                                 }));
            EXPECT_NO_THROW(EXPECT_TRUE(simctl::holdCommand(command, 0)));
            EXPECT_EQ(simctl::simulatorHandled(command, xplm_CommandBegin), 1);   // the simulator went on
        } else {
            // Half a second of simulated time is more than enough for the 0.1 s timeout to fire.
            yarlo::XpTimerService::getInstance().setTimeout(c.thrower, 0.1f);
            EXPECT_NO_THROW(simctl::advance(0.5));
        }
        EXPECT_TRUE(logged(c.line)) << logText();
    }
}

// The camera-control callback: a view whose dataref is missing throws while the camera is drawn.
TEST_F(ExceptionContainmentTest, CameraCallback) {
    auto camera = std::make_unique<quorin::Camera>(std::make_shared<XpEnvironment>());
    // The heading dataref is removed before the view is set, so the first draw of the exterior
    // view fails.
    simctl::removeDataref("sim/flightmodel/position/psi");
    camera->setViewPoint(quorin::Camera::ViewingMode::exterior, "Tail", std::make_shared<quorin::ExteriorViewPoint>());
    ASSERT_TRUE(simctl::cameraControlled());
    EXPECT_NO_THROW(simctl::frame());
    EXPECT_TRUE(logged("[quorin:camera:error] Exception caught in the camera callback: sim/flightmodel/position/psi "
                       "not found"))
        << logText();
    // After the failure the simulator drives the camera again, not the plug-in.
    EXPECT_FALSE(simctl::cameraControlled());   // given back to the simulator
}

// The airport loader thread: its environment is gone when the thread needs it.
TEST_F(ExceptionContainmentTest, AirportLoaderThread) {
    auto environment = std::make_shared<XpEnvironment>();
    // The load and query callbacks do nothing, so the only failure on the loader thread comes from
    // the environment.
    yarlo::AirportDb db((pluginRoot() / "db" / "apt").string(), environment, [](lmdb::dbi&, lmdb::txn&) {},
                        [](lmdb::dbi&, lmdb::txn&) { return false; }, [](const std::string&) { return false; },
                        "Custom Scenery/Global Airports/");
    fs::create_directories(pluginRoot() / "db" / "apt");
    // Drops the test's reference before `init`, so the loader thread finds the environment gone,
    // as the expected log line shows.
    environment.reset();
    db.init();
    // The log is read only once loading has ended, because the line is written on the loader
    // thread.
    ASSERT_TRUE(eventually([&] { return !db.isLoading(); }));
    EXPECT_TRUE(logged("[airportdb-loader:error] Loading airports failed: the run-time environment is gone"))
        << logText();
}

// The aerodrome-code task of the cinema controller: the aircraft cannot be made; its failure reaches the
// frame that polls the task and is logged there.
TEST_F(ExceptionContainmentTest, AerodromeCodeTask) {
    auto camera = std::make_unique<quorin::Camera>(std::make_shared<XpEnvironment>());
    // The author dataref is removed, so the aerodrome-code task cannot build the aircraft.
    simctl::removeDataref("sim/aircraft/view/acf_author");
    camera->setAircraftData("Broken", (dir.path() / "Broken.acf").string());
    ASSERT_TRUE(eventually([&] {
        // `update` is called on every poll because the task's failure only surfaces in a frame
        // that polls it. Each call must also not throw.
        EXPECT_NO_THROW(camera->update(0.02f));
        return logged("No aerodrome code for aircraft Broken");
    }));
    EXPECT_TRUE(logged("[quorin:cinema_camera_controller:error] No aerodrome code for aircraft Broken: Couldn't find "
                       "aircraft datarefs"))
        << logText();
}
