#pragma once
// The application object started and enabled in the stand-in simulator, the stand-in engine playing the
// UI application. The update check asks a closed port on 127.0.0.1 unless a test says otherwise.
#include "framework/core/services/XpSystemService.h"
#include "plugin/Quorin.h"
#include "plugin/camera/Camera.h"
#include "plugin/windows/MainWindow.h"
#include "tests/support/LogLines.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempDir.h"

#include <simctl/gl.h>
#include <simctl/screen.h>
#include <simctl/sim.h>
#include <tavloctl/engine.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace quorin::test {

class QuorinAppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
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
        app->setUpdateAddresses({closedPort.url("/api/dev/apicheck"), closedPort.url("/quorin/current.json")});
        app->onStart();
        enable();
        engine = tavloctl::activeEngine();
        ASSERT_NE(engine, nullptr);
    }
    void TearDown() override {
        if (app) {
            if (enabled)
                disable();
            app->onStop();
            app.reset();
        }
        EXPECT_EQ(tavloctl::liveEngineCount(), 0u);
        EXPECT_EQ(simctl::threadFaults(), 0);
    }

    // As the entry points do: the plug-in's menu first, and the menu goes last.
    void enable() {
        yarlo::XpSystemService::getInstance().onPluginEnabled("Quorin");
        app->onEnable();
        enabled = true;
    }
    void disable() {
        app->onDisable();
        yarlo::XpSystemService::getInstance().onPluginDisabled();
        enabled = false;
    }

    std::filesystem::path root() const { return dir.path() / "X-Plane" / "Resources" / "plugins" / "Quorin"; }
    const std::shared_ptr<Camera>& camera() const { return app->getCamera(); }
    const std::shared_ptr<MainWindow>& mainWindow() const { return Quorin::mainWindow; }

    // What the UI application received since the last call, after one simulator frame.
    std::vector<std::string> sentAfterFrame() {
        simctl::frame();
        return sent();
    }
    // What the UI application received since the last call.
    std::vector<std::string> sent() {
        tavloctl::flush(engine);
        const auto all = tavloctl::receivedJson(engine);
        std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end());
        seen = all.size();
        return fresh;
    }
    // A message from the UI application, handled in the next frame; what was sent meanwhile is dropped.
    void fromUi(const std::string& json) {
        tavloctl::sendJson(engine, json);
        sentAfterFrame();
    }

    TempDir dir{"quorin-app"};
    LogLines log;
    ClosedPort closedPort;
    std::shared_ptr<Quorin> app;
    TavloEngine engine = nullptr;
    std::size_t seen = 0;
    bool enabled = false;
};

}  // namespace quorin::test
