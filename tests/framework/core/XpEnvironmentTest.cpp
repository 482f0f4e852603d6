/*
 * Checks that XpEnvironment derives the plug-in, resources, temp and X-Plane paths from what the
 * simulated SDK reports, asks the SDK only once and keeps the results, and creates the temp folder
 * only on the call that first computes it. Each test starts from a fresh simctl state, with the
 * system root and current plug-in set in SetUp, so every XpEnvironment is built after that setup.
 * The last test checks that XpPluginBase keeps the environment it is given and that its other
 * notifications do not reach onStart.
 */
#include "framework/core/XpPluginBase.h"
#include "framework/core/env/XpEnvironment.h"
#include "tests/support/TempDir.h"

#include <simctl/sim.h>

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

class XpEnvironmentTest : public ::testing::Test {
protected:
    // The plug-in binary sits in lin_x64 under pluginRoot, so the expected root is the parent of
    // the binary's folder. Recording is switched on so tests can count SDK calls.
    void SetUp() override {
        simctl::reset();
        simctl::setSystemRoot(dir.path() / "X-Plane 12");
        pluginRoot = dir.path() / "X-Plane 12" / "Resources" / "plugins" / "Quorin";
        fs::create_directories(pluginRoot / "lin_x64");
        // The registered path is lin_x64/Quorin.xpl. The tests expect the binary path to be that
        // file's folder and the root path to be one level above it.
        const auto id = simctl::addPlugin({"Quorin", (pluginRoot / "lin_x64" / "Quorin.xpl").string(), "sig", "desc"});
        simctl::setCurrentPlugin(id);
        simctl::setRecording(true);
    }
    quorin::test::TempDir dir{"quorin-env"};
    fs::path pluginRoot;
};

}  // namespace

TEST_F(XpEnvironmentTest, PathsComeFromTheSimulatorOnce) {
    XpEnvironment env;
    EXPECT_EQ(env.getPluginBinaryPath(), pluginRoot / "lin_x64");
    EXPECT_EQ(env.getPluginRootPath(), pluginRoot);
    EXPECT_EQ(env.getResourcesPath(), pluginRoot / "resources");
    // Both sides go through lexically_normal, and the expected value ends in a separator, so the
    // root must match the system root together with its trailing separator.
    EXPECT_EQ(fs::path(env.getXPlaneRootPath()).lexically_normal(), (dir.path() / "X-Plane 12/").lexically_normal());
    EXPECT_EQ(env.getXPlanePrefsPath(), env.getXPlaneRootPath() / "Output" / "preferences");
    EXPECT_EQ(env.getCustomSceneryPath(), env.getXPlaneRootPath() / "Custom Scenery");
    EXPECT_EQ(env.getSceneryPacksIniPath(), env.getXPlaneRootPath() / "Custom Scenery" / "scenery_packs.ini");

    // Snapshot of the recorded SDK calls after every path has been read once; the getters below
    // must add none.
    const auto calls = simctl::recordedCalls().size();
    // Equal addresses show the getter hands back a reference to one stored path, not a new path on
    // each call.
    EXPECT_EQ(&env.getPluginBinaryPath(), &env.getPluginBinaryPath());
    env.getPluginRootPath();
    env.getXPlaneRootPath();
    env.getXPlanePrefsPath();
    EXPECT_EQ(simctl::recordedCalls().size(), calls);   // the SDK is asked only once
    EXPECT_EQ(simctl::countCalls("XPLMGetPluginInfo"), 1u);
    EXPECT_EQ(simctl::countCalls("XPLMGetSystemPath"), 1u);
}

// Twelve components of 60 characters make a path longer than 720 characters, so any cut at a few
// hundred characters would make the root differ.
TEST_F(XpEnvironmentTest, LongPluginPathsAreNotCut) {
    fs::path deep = dir.path();
    for (int i = 0; i < 12; ++i)
        deep /= std::string(60, static_cast<char>('a' + i));
    // Replaces the registered path before the environment is built, so the environment reads the
    // long one.
    simctl::setPluginInfo(simctl::currentPlugin(), {"Quorin", (deep / "lin_x64" / "Quorin.xpl").string(), "s", "d"});
    XpEnvironment env;
    EXPECT_EQ(env.getPluginRootPath(), deep);
}

TEST_F(XpEnvironmentTest, TempFolderIsCreatedOnTheComputingCallOnly) {
    XpEnvironment env;
    const fs::path temp = env.getTempDirPath();   // resources and root computed on the way
    EXPECT_EQ(temp, pluginRoot / "temp");
    EXPECT_TRUE(fs::is_directory(temp));
    // Removing the folder lets the next call show whether it creates the folder again.
    fs::remove(temp);
    EXPECT_EQ(env.getTempDirPath(), temp);
    EXPECT_FALSE(fs::exists(temp));   // a later call does not touch the file system
}

TEST_F(XpEnvironmentTest, TempPathThatIsAFileIsReturnedUnchanged) {
    // A regular file already sits where the temp folder would go. The getter must return its path
    // and leave it a file.
    std::ofstream(pluginRoot / "temp") << "x";
    XpEnvironment env;
    EXPECT_EQ(env.getTempDirPath(), pluginRoot / "temp");
    EXPECT_TRUE(fs::is_regular_file(pluginRoot / "temp"));
}

TEST_F(XpEnvironmentTest, UncreatableTempFolderRaisesAndKeepsThePath) {
    // The plug-in root is a file, so its "temp" can be neither read nor created.
    fs::remove_all(pluginRoot);
    std::ofstream(pluginRoot) << "not a folder";
    XpEnvironment env;
    // The first call throws, yet the computed path is kept: the second call returns it without
    // throwing.
    EXPECT_THROW(env.getTempDirPath(), fs::filesystem_error);
    EXPECT_EQ(env.getTempDirPath(), pluginRoot / "temp");
}

namespace {
// Smallest concrete subclass: it counts onStart calls and exposes the protected environment member
// so the test can compare it.
struct MinimalPlugin : yarlo::XpPluginBase {
    using XpPluginBase::XpPluginBase;
    int started = 0;
    void onStart() override { ++started; }
    void onEnable() override {}
    void onDisable() override {}
    void onStop() override {}
    const std::shared_ptr<XpEnvironment>& env() const { return environment; }
};
}  // namespace

TEST_F(XpEnvironmentTest, PluginBaseHoldsTheEnvironmentAndIgnoresNotifications) {
    auto env = std::make_shared<XpEnvironment>();
    auto plugin = std::make_shared<MinimalPlugin>(env);
    // Calls go through a base reference, so the notifications MinimalPlugin does not override run
    // XpPluginBase's own handlers.
    yarlo::XpPluginBase& base = *plugin;
    base.onStart();
    base.onAircraftLoaded();
    base.onAirportLoaded();
    base.onSceneryLoaded();
    base.onVRModeChanged(true);
    // Only the explicit onStart counts; the other four notifications must not reach it.
    EXPECT_EQ(plugin->started, 1);
    // shared_ptr equality: the plug-in holds the very environment object that was passed to it.
    EXPECT_EQ(plugin->env(), env);
}
