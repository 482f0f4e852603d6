// The main window's own work in one frame when nothing on screen changes: airport tracking (two
// dataref reads and the movement gate), the camera's update, and the screen-size check of the
// layout, against the camera's frame alone. Prints the ratio.
#include "framework/core/env/XpEnvironment.h"
#include "plugin/camera/Camera.h"
#include "plugin/camera/CinemaPresets.h"
#include "plugin/presets/Presets.h"
#include "plugin/windows/AirportTracker.h"
#include "plugin/windows/MainWindowLayout.h"
#include "tests/support/TempDir.h"

#include <XPLMDisplay.h>
#include <benchmark/benchmark.h>
#include <simctl/datarefs.h>
#include <simctl/localframe.h>
#include <simctl/sim.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

using quorin::Camera;
using Mode = Camera::ViewingMode;

constexpr float kFrame = 1.0f / 60.0f;

// The layout's window: the screen from the simulator, the rest kept here.
class Surface : public quorin::MainWindowLayout::Surface {
public:
    using Rect = quorin::MainWindowLayout::Rect;
    Rect getScreenBounds() override {
        Rect bounds{};
        XPLMGetScreenBoundsGlobal(&bounds[0], &bounds[1], &bounds[2], &bounds[3]);
        return bounds;
    }
    Rect getWindowGeometry() override { return window; }
    void placeWindow(const Rect& geometry) override { window = geometry; }
    Rect getRegion() override { return region; }
    void setRegion(const Rect& value) override { region = value; }
    void setRegionMode(quorin::MainWindowLayout::RegionMode) override {}
    bool isCameraControlEnabled() override { return false; }

    Rect window{};
    Rect region{};
};

// The stand-in simulator with the aircraft in a banked turn and an interior view with head effects.
struct Simulator {
    Simulator() {
        simctl::reset();
        simctl::setLocalReference(47.45, 8.56);
        std::filesystem::create_directories(dir.path() / "Quorin" / "lin_x64");
        simctl::setCurrentPlugin(simctl::addPlugin(
            {"Quorin", (dir.path() / "Quorin" / "lin_x64" / "Quorin.xpl").string(), "tolvane.plugin.quorin", ""}));
        simctl::setDouble("sim/flightmodel/position/local_x", 120.0);
        simctl::setDouble("sim/flightmodel/position/local_y", 410.0);
        simctl::setDouble("sim/flightmodel/position/local_z", -80.0);
        simctl::setDouble("sim/flightmodel/position/latitude", 47.4493);
        simctl::setDouble("sim/flightmodel/position/longitude", 8.5616);
        simctl::setFloat("sim/flightmodel/position/psi", 75.0f);
        simctl::setFloat("sim/flightmodel/position/theta", 4.0f);
        simctl::setFloat("sim/flightmodel/position/phi", -18.0f);
        environment = std::make_shared<XpEnvironment>();
        camera = std::make_shared<Camera>(environment);
        camera->setAirportPos(47.45f, 8.56f, 400.0f);
        auto vp = std::make_shared<quorin::InteriorViewPoint>();
        vp->viewType = quorin::InteriorViewPoint::human;
        vp->y = 1.1f, vp->z = -12.0f, vp->breathingIntensity = 60.0f, vp->anticipationRoll = 40.0f;
        camera->setViewPoint(Mode::interior, "Captain", vp);
        tracker = std::make_unique<quorin::AirportTracker>(
            nullptr, camera, std::make_shared<quorin::Presets>(dir.path() / "shipped", dir.path() / "user"),
            std::make_shared<quorin::CinemaPresets>(dir.path() / "cinema"), dir.path(), [] {});
    }

    void cameraFrame() {
        camera->update(kFrame);
        Camera::cameraHandler(&drawn, 0, camera.get());
    }

    void windowFrame() {
        tracker->update();
        camera->update(kFrame);
        layout.updateWindowGeometry(true);
        Camera::cameraHandler(&drawn, 0, camera.get());
    }

    quorin::test::TempDir dir{"quorin-bench-main-window"};
    std::shared_ptr<XpEnvironment> environment;
    std::shared_ptr<Camera> camera;
    std::unique_ptr<quorin::AirportTracker> tracker;
    Surface surface;
    quorin::MainWindowLayout layout{surface};
    XPLMCameraPosition_t drawn{};
};

void cameraFrame(benchmark::State& state) {
    Simulator sim;
    for (int i = 0; i < 100; ++i)
        sim.cameraFrame();
    for (auto _ : state) {
        sim.cameraFrame();
        benchmark::DoNotOptimize(sim.drawn);
    }
}

void mainWindowFrame(benchmark::State& state) {
    Simulator sim;
    for (int i = 0; i < 100; ++i)   // placed, airport looked up, effects settled
        sim.windowFrame();
    for (auto _ : state) {
        sim.windowFrame();
        benchmark::DoNotOptimize(sim.drawn);
    }
}

BENCHMARK(cameraFrame)->Unit(benchmark::kNanosecond);
BENCHMARK(mainWindowFrame)->Unit(benchmark::kNanosecond);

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
        if (times.count("cameraFrame") && times.count("mainWindowFrame") && times["cameraFrame"] > 0.0)
            std::printf("main window frame / camera frame: %.2f (%.0f ns against %.0f ns)\n",
                        times["mainWindowFrame"] / times["cameraFrame"], times["mainWindowFrame"], times["cameraFrame"]);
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
