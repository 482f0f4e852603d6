// The plug-in binary as the simulator sees it: its exported symbols and its whole life in the stand-in
// simulator with the stand-in engine, from start to stop.
#include "PluginFolder.h"

#include <simctl/commands.h>
#include <simctl/gl.h>
#include <simctl/keys.h>
#include <simctl/menus.h>
#include <simctl/planes.h>
#include <simctl/windows.h>
#include <tavloctl/engine.h>

#include <XPLMPlugin.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>

namespace {

using quorin::test::contains;
using quorin::test::PluginFolder;

std::string run(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    char buffer[4096];
    while (pipe && fgets(buffer, sizeof buffer, pipe.get()))
        out += buffer;
    return out;
}

std::set<std::string> words(const std::string& text, int column) {
    std::set<std::string> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string field;
        for (int i = 0; i <= column && fields >> field; ++i)
            if (i == column)
                found.insert(field);
    }
    return found;
}

TEST(PluginBinary, ExportsOnlyTheFiveEntryPointsAndLeavesTheSimulatorToTheHost) {
    const std::string binary = QUORIN_PLUGIN_BINARY;
    EXPECT_EQ(words(run("nm -D --defined-only '" + binary + "'"), 2),
              (std::set<std::string>{"XPluginDisable", "XPluginEnable", "XPluginReceiveMessage", "XPluginStart",
                                     "XPluginStop"}));
    const auto undefined = words(run("nm -D --undefined-only '" + binary + "'"), 1);
    EXPECT_TRUE(undefined.count("XPLMCreateWindowEx")) << "resolved from the simulator when it loads the plug-in";
    const auto dynamic = run("readelf -d '" + binary + "'");
    EXPECT_EQ(dynamic.find("xplm"), std::string::npos) << "no simulator library of ours is needed";
    EXPECT_NE(dynamic.find("[libtavlo_engine.so]"), std::string::npos);
    EXPECT_NE(dynamic.find("[$ORIGIN]"), std::string::npos) << "the engine library is found beside the plug-in";
}

class PluginLifeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(simctl::gl::enable()) << "no Mesa OpenGL context";
        simctl::setUserAircraftModel(folder.simulator() / "Aircraft" / "b738" / "b738.acf");
        plugin = std::make_unique<simhost::PluginModule>(folder.binary());
    }
    void TearDown() override { EXPECT_EQ(simctl::threadFaults(), 0); }

    XPLMWindowID mainWindow() const {
        const auto all = simctl::windows();
        return all.size() == 1 ? all.front() : nullptr;
    }

    PluginFolder folder;
    std::unique_ptr<simhost::PluginModule> plugin;
};

TEST_F(PluginLifeTest, StartEnableMessagesDisableAndStop) {
    ASSERT_TRUE(plugin->start());
    EXPECT_EQ(plugin->name(), "Quorin");
    EXPECT_EQ(plugin->signature(), "tolvane.plugin.quorin");
    EXPECT_EQ(tavloctl::liveEngineCount(), 1u);
    ASSERT_NE(mainWindow(), nullptr);
    auto state = simctl::windowState(mainWindow());
    EXPECT_FALSE(state.visible) << "created hidden";
    EXPECT_EQ((std::vector<int>{state.left, state.top, state.right, state.bottom}),
              (std::vector<int>{0, 1030, 1920, 930}));
    EXPECT_TRUE(std::filesystem::is_directory(folder.root() / "db" / "apt"));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(plugin->enable());
        EXPECT_EQ(simctl::keySnifferCount(), 1);
        EXPECT_EQ(simctl::commandHandlerCount("Quorin/ToggleMainMenu"), 1);
        EXPECT_EQ(simctl::commandHandlerCount("sim/view/chase"), 1);
        EXPECT_TRUE(simctl::clickMenuPath({"Quorin", "Show/Hide Main Menu"}));
        EXPECT_TRUE(simctl::windowState(mainWindow()).visible);
        simctl::pressCommand("Quorin/ToggleMainMenu");
        simctl::releaseCommand("Quorin/ToggleMainMenu");
        EXPECT_FALSE(simctl::windowState(mainWindow()).visible);
        simctl::frame();
        plugin->disable();
        EXPECT_EQ(simctl::keySnifferCount(), 0);
        EXPECT_EQ(simctl::commandHandlerCount("Quorin/ToggleMainMenu"), 0);
        EXPECT_FALSE(simctl::clickMenuPath({"Quorin", "Show/Hide Main Menu"})) << "the menu went with the disable";
    }
    ASSERT_TRUE(plugin->enable());

    // The user's aircraft: its presets' menu goes to the UI application.
    const auto engine = tavloctl::activeEngine();
    plugin->receiveMessage(XPLM_MSG_PLANE_LOADED, reinterpret_cast<void*>(1));   // another aircraft
    simctl::frame();
    tavloctl::flush(engine);
    EXPECT_TRUE(tavloctl::receivedJson(engine).empty());
    plugin->receiveMessage(XPLM_MSG_PLANE_LOADED, nullptr);
    plugin->receiveMessage(XPLM_MSG_AIRPORT_LOADED, nullptr);
    plugin->receiveMessage(XPLM_MSG_ENTERED_VR, nullptr);
    plugin->receiveMessage(106, nullptr);
    simctl::frame();
    tavloctl::flush(engine);
    const auto sent = tavloctl::receivedJson(engine);
    ASSERT_FALSE(sent.empty());
    EXPECT_NE(sent.front().find("\"menuStructure\""), std::string::npos);

    // The UI application shows the main window through the channel; the flight loop delivers it.
    tavloctl::sendJson(engine, R"({"messageType":"setWindowVisible","payload":{"visible":true}})");
    simctl::frame();
    EXPECT_TRUE(simctl::windowState(mainWindow()).visible);

    plugin->disable();
    plugin->stop();
    EXPECT_EQ(tavloctl::liveEngineCount(), 0u) << "the engine shut down with the main window";
    EXPECT_TRUE(simctl::windows().empty());
    const auto lines = folder.logLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_TRUE(contains(lines, "[plugin:info] Quorin 1.0.0+2"));
    EXPECT_TRUE(contains(lines, "Stopping plugin..."));
    EXPECT_NE(lines[lines.size() - 2].find("Stopped"), std::string::npos);
    EXPECT_NE(lines.back().find("End of log"), std::string::npos);
    EXPECT_TRUE(contains(lines, "Quorin plugin enabled"));
    EXPECT_FALSE(contains(lines, "Exception caught"));
}

}  // namespace
