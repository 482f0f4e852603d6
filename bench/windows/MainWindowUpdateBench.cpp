// One frame of the plug-in when nothing on screen changes: the main window's update (idle engine,
// airport tracking, camera, layout check) and its draw callback, against the camera's frame alone.
// Prints the ratios.
#include "bench/support/BankedTurn.h"
#include "framework/core/env/XpEnvironment.h"
#include "plugin/camera/CinemaPresets.h"
#include "plugin/presets/Overlays.h"
#include "plugin/presets/Presets.h"
#include "plugin/windows/MainWindow.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>
#include <simctl/datarefs.h>
#include <simctl/gl.h>
#include <simctl/localframe.h>
#include <simctl/screen.h>
#include <simctl/sim.h>

#include <fstream>
#include <map>
#include <stdexcept>
#include <memory>
#include <string>

namespace {

using quorin::Camera;
using Mode = Camera::ViewingMode;

constexpr float kFrame = 1.0f / 60.0f;

class BenchApplication : public quorin::MainWindowApplication {
public:
    explicit BenchApplication(std::shared_ptr<XpEnvironment> environment) : environment(std::move(environment)) {}
    const std::shared_ptr<quorin::ModelsRenderer>& getModelsRenderer() const override { return renderer; }
    std::shared_ptr<quorin::OverlayWindow> createOverlayWindow() override { return nullptr; }
    void removeAllOverlayWindows() override {}
    bool showsOverlayWindowsOf(const std::string&) const override { return false; }
    std::shared_ptr<XpEnvironment> getEnvironment() const override { return environment; }

    std::shared_ptr<XpEnvironment> environment;
    std::shared_ptr<quorin::ModelsRenderer> renderer;
};

// The stand-in simulator with the aircraft in a banked turn and an interior view with head effects.
struct Simulator {
    Simulator() {
        simctl::reset();
        if (!simctl::gl::enable())
            throw std::runtime_error("no Mesa OpenGL context");
        simctl::setSystemRoot(dir.path() / "X-Plane");
        simctl::setLocalReference(47.45, 8.56);
        simctl::setScreenSize(1920, 1080);
        std::filesystem::create_directories(root() / "lin_x64");
        std::filesystem::create_directories(root() / "resources" / "tavlo_assets");
        std::ofstream(root() / "lin_x64" / "icudtl.dat") << "icu";
        simctl::setCurrentPlugin(
            simctl::addPlugin({"Quorin", (root() / "lin_x64" / "Quorin.xpl").string(), "tolvane.plugin.quorin", ""}));
        quorin::bench::placeAircraftInBankedTurn();
        environment = std::make_shared<XpEnvironment>();
        camera = std::make_shared<Camera>(environment);
        camera->setAirportPos(47.45f, 8.56f, 400.0f);
        auto vp = std::make_shared<quorin::InteriorViewPoint>();
        vp->viewType = quorin::InteriorViewPoint::human;
        vp->y = 1.1f, vp->z = -12.0f, vp->breathingIntensity = 60.0f, vp->anticipationRoll = 40.0f;
        camera->setViewPoint(Mode::interior, "Captain", vp);
    }

    std::filesystem::path root() const { return dir.path() / "X-Plane" / "Resources" / "plugins" / "Quorin"; }

    void makeWindow() {
        application = std::make_shared<BenchApplication>(environment);
        window = std::make_shared<quorin::MainWindow>(
            1920, 100, 0, root() / "resources" / "tavlo_assets", root() / "lin_x64" / "icudtl.dat", nullptr, application,
            camera, std::make_shared<quorin::Presets>(root() / "presets", dir.path() / "user"),
            std::make_shared<quorin::CinemaPresets>(environment->getTempDirPath() / "cinema"), nullptr,
            std::make_shared<quorin::Overlays>(dir.path() / "prefs"));
    }

    quorin::test::TempDir dir{"quorin-bench-main-window"};
    std::shared_ptr<XpEnvironment> environment;
    std::shared_ptr<Camera> camera;
    std::shared_ptr<BenchApplication> application;
    std::shared_ptr<quorin::MainWindow> window;
    XPLMCameraPosition_t drawn{};
};

void cameraFrame(benchmark::State& state) {
    Simulator sim;
    for (int i = 0; i < 100; ++i)
        sim.camera->update(kFrame);
    for (auto _ : state) {
        sim.camera->update(kFrame);
        Camera::cameraHandler(&sim.drawn, 0, sim.camera.get());
        benchmark::DoNotOptimize(sim.drawn);
    }
}

void mainWindowFrame(benchmark::State& state) {
    Simulator sim;
    sim.makeWindow();
    for (int i = 0; i < 100; ++i)   // placed, airport looked up, effects settled
        sim.window->update(kFrame);
    for (auto _ : state) {
        sim.window->update(kFrame);
        Camera::cameraHandler(&sim.drawn, 0, sim.camera.get());
        benchmark::DoNotOptimize(sim.drawn);
    }
}

// The main window's draw callback while the engine's frame stays the same: nothing to upload.
void mainWindowIdleDraw(benchmark::State& state) {
    Simulator sim;
    sim.makeWindow();
    sim.window->setVisible(true);
    for (int i = 0; i < 10; ++i) {
        sim.window->update(kFrame);
        sim.window->onDraw();
    }
    for (auto _ : state)
        sim.window->onDraw();
}

BENCHMARK(cameraFrame)->Unit(benchmark::kNanosecond);
BENCHMARK(mainWindowFrame)->Unit(benchmark::kNanosecond);
BENCHMARK(mainWindowIdleDraw)->Unit(benchmark::kNanosecond);

// Prints each run and, at the end, the main window's frame as a multiple of the camera's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            times[run.benchmark_name()] = run.GetAdjustedCPUTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* name : {"mainWindowFrame", "mainWindowIdleDraw"})
            if (times.count("cameraFrame") && times.count(name) && times["cameraFrame"] > 0.0)
                std::printf("%s / camera frame: %.2f (%.0f ns against %.0f ns)\n", name, times[name] / times["cameraFrame"],
                            times[name], times["cameraFrame"]);
    }

private:
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
