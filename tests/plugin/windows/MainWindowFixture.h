#pragma once
// The main window in the stand-in simulator, running the stand-in UI engine, with the real camera
// and stores and an application object without renderer or overlay windows, on each placement of the
// screen (tests/support/PlacedScreen.h).
#include "framework/core/env/XpEnvironment.h"
#include "plugin/camera/CinemaPresets.h"
#include "plugin/presets/Overlays.h"
#include "plugin/presets/Presets.h"
#include "plugin/windows/MainWindow.h"
#include "tests/plugin/camera/SimAircraft.h"
#include "tests/support/PlacedScreen.h"
#include "tests/support/TempDir.h"

#include <simctl/gl.h>
#include <simctl/screen.h>
#include <simctl/sim.h>
#include <tavloctl/engine.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace quorin::test {

// The application object's part: no renderer and no overlay windows.
class TestApplication : public MainWindowApplication {
public:
    explicit TestApplication(std::shared_ptr<XpEnvironment> environment) : environment(std::move(environment)) {}
    const std::shared_ptr<ModelsRenderer>& getModelsRenderer() const override { return renderer; }
    std::shared_ptr<OverlayWindow> createOverlayWindow() override { return nullptr; }
    void removeAllOverlayWindows() override {}
    bool showsOverlayWindowsOf(const std::string&) const override { return false; }
    std::shared_ptr<XpEnvironment> getEnvironment() const override { return environment; }

    std::shared_ptr<XpEnvironment> environment;
    std::shared_ptr<ModelsRenderer> renderer;
};

inline std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

inline std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class MainWindowFixture : public PlacedScreenTest {
protected:
    void SetUp() override {
        simctl::reset();
        ASSERT_TRUE(simctl::gl::enable()) << "no Mesa OpenGL context";
        simctl::setSystemRoot(dir.path() / "X-Plane");
        std::filesystem::create_directories(pluginRoot() / "lin_x64");
        std::filesystem::create_directories(pluginRoot() / "resources" / "tavlo_assets");
        std::ofstream(pluginRoot() / "lin_x64" / "icudtl.dat") << "icu";
        simctl::setCurrentPlugin(simctl::addPlugin(
            {"Quorin", (pluginRoot() / "lin_x64" / "Quorin.xpl").string(), "tolvane.plugin.quorin", ""}));
        placeScreen(1920, 1080);
        placeAircraft({});
        environment = std::make_shared<XpEnvironment>();
        application = std::make_shared<TestApplication>(environment);
        camera = std::make_shared<Camera>(environment);
        presets = std::make_shared<Presets>(pluginRoot() / "presets", userPresets());
        cinema = std::make_shared<CinemaPresets>(environment->getTempDirPath() / "cinema");
        overlays = std::make_shared<Overlays>(dir.path() / "prefs" / "Quorin");
        window = std::make_shared<MainWindow>(1920, 100, 0, pluginRoot() / "resources" / "tavlo_assets",
                                              pluginRoot() / "lin_x64" / "icudtl.dat", nullptr, application, camera,
                                              presets, cinema, nullptr, overlays);
        ASSERT_TRUE(window->getTavloBinding()->isValid());
    }

    void TearDown() override {
        window.reset();
        EXPECT_EQ(simctl::threadFaults(), 0);
    }

    TavloEngine engine() const { return window->getTavloBinding()->getEngine(); }
    std::filesystem::path pluginRoot() const { return dir.path() / "X-Plane" / "Resources" / "plugins" / "Quorin"; }
    std::filesystem::path userPresets() const { return dir.path() / "prefs" / "Quorin" / "presets"; }

    // One simulator frame: the main window's update, as the flight loop calls it, then the drawing.
    void frame() {
        window->update(1.0f / 60.0f);
        simctl::frame();
        tavloctl::flush(engine());
    }

    // A message from the UI application, handled in the next frame.
    void fromUiApplication(const std::string& json) {
        tavloctl::sendJson(engine(), json);
        frame();
    }

    // What the UI application received on "quorin" since the last call.
    std::vector<std::string> fromUi() {
        tavloctl::flush(engine());
        const auto all = tavloctl::receivedJson(engine());
        std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end());
        seen = all.size();
        return fresh;
    }

    // The main window's rectangle on the screen.
    std::vector<int> placed() const { return geometry(window->getXWindow()); }

    TempDir dir{"quorin-main-window"};
    std::shared_ptr<XpEnvironment> environment;
    std::shared_ptr<TestApplication> application;
    std::shared_ptr<Camera> camera;
    std::shared_ptr<Presets> presets;
    std::shared_ptr<CinemaPresets> cinema;
    std::shared_ptr<Overlays> overlays;
    std::shared_ptr<MainWindow> window;
    std::size_t seen = 0;
};

}  // namespace quorin::test
