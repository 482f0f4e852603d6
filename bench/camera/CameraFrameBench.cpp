// One frame of the camera: its per-frame update plus the camera-control callback, for each kind of
// view, against the least a frame of an interior view must do (writing the six pilot's-head datarefs).
// Every case also counts the heap allocations it makes per frame.
#include "bench/support/AllocationCount.h"
#include "bench/support/BankedTurn.h"
#include "framework/core/env/XpEnvironment.h"
#include "plugin/camera/Camera.h"
#include "tests/support/TempDir.h"

#include <XPLMDataAccess.h>
#include <benchmark/benchmark.h>
#include <simctl/datarefs.h>
#include <simctl/localframe.h>
#include <simctl/sim.h>

#include <fstream>

namespace {


using quorin::Camera;
using Mode = Camera::ViewingMode;

// The fixed step handed to every update, so each iteration advances the camera by the same
// simulated time however long the frame takes on the clock.
constexpr float kFrame = 1.0f / 60.0f;

// The stand-in simulator with the plug-in loaded from a temporary folder and the aircraft in a banked turn.
struct Simulator {
    Simulator() {
        simctl::reset();
        simctl::setLocalReference(47.45, 8.56);
        // The plug-in path points at a file inside this folder, so the folder has to exist first:
        // <dir>/Quorin/lin_x64/Quorin.xpl.
        std::filesystem::create_directories(dir.path() / "Quorin" / "lin_x64");
        simctl::setCurrentPlugin(simctl::addPlugin(
            {"Quorin", (dir.path() / "Quorin" / "lin_x64" / "Quorin.xpl").string(), "tolvane.plugin.quorin", ""}));
        quorin::bench::placeAircraftInBankedTurn();
        simctl::setFloat("sim/flightmodel/position/R", 3.0f);
        camera = std::make_unique<Camera>(std::make_shared<XpEnvironment>());
        // The same latitude and longitude as the local reference above, which keeps
        // airport-relative views close to the aircraft at 47.4493, 8.5616.
        camera->setAirportPos(47.45f, 8.56f, 400.0f);
    }

    // One frame as the simulator runs it: the main window's update, then the camera callback.
    void frame() {
        camera->update(kFrame);
        // The callback writes the camera position into drawn, with the Camera passed as the
        // callback's reference pointer. runFrames feeds drawn to DoNotOptimize so the writes are
        // kept.
        Camera::cameraHandler(&drawn, 0, camera.get());
    }

    // Members are destroyed in reverse order, so the camera goes before its plug-in folder is
    // removed.
    quorin::test::TempDir dir{"quorin-bench-camera"};
    std::unique_ptr<Camera> camera;
    XPLMCameraPosition_t drawn{};
};

// The 100 warm-up frames run before the timed loop and before the allocation count is read.
// One-time lookups and settling therefore show up in neither figure. Example: 50 allocations over
// 1000 timed iterations report 0.05 allocs/frame.
void runFrames(benchmark::State& state, Simulator& sim) {
    for (int i = 0; i < 100; ++i)   // handles looked up, effects settled
        sim.frame();
    const long before = quorin::bench::allocationCount();
    for (auto _ : state) {
        sim.frame();
        benchmark::DoNotOptimize(sim.drawn);
    }
    state.counters["allocs/frame"] =
        static_cast<double>(quorin::bench::allocationCount() - before) / static_cast<double>(state.iterations());
}

// The floor for an interior frame. The six handles are looked up once, outside the timed loop, so
// only the six set calls are measured.
void pilotsHeadBaseline(benchmark::State& state) {
    Simulator sim;
    const char* names[] = {"sim/graphics/view/pilots_head_x",   "sim/graphics/view/pilots_head_y",
                           "sim/graphics/view/pilots_head_z",   "sim/graphics/view/pilots_head_psi",
                           "sim/graphics/view/pilots_head_the", "sim/graphics/view/pilots_head_phi"};
    XPLMDataRef refs[6];
    for (int i = 0; i < 6; ++i)
        refs[i] = XPLMFindDataRef(names[i]);
    float value = 0.0f;
    for (auto _ : state) {
        // A new value each iteration, so every write actually changes the dataref.
        value += 0.0001f;
        for (XPLMDataRef ref : refs)
            XPLMSetDataf(ref, value);
    }
    benchmark::DoNotOptimize(value);
}

// Each view case builds a viewpoint, installs it under a name for its viewing mode and runs the
// shared frame loop. Only the view type and its fields differ between the cases.
void interiorHuman(benchmark::State& state) {
    Simulator sim;
    auto vp = std::make_shared<quorin::InteriorViewPoint>();
    vp->viewType = quorin::InteriorViewPoint::human;
    vp->y = 1.1f, vp->z = -12.0f, vp->breathingIntensity = 60.0f, vp->anticipationRoll = 40.0f;
    sim.camera->setViewPoint(Mode::interior, "Captain", vp);
    runFrames(state, sim);
}

void interiorCam(benchmark::State& state) {
    Simulator sim;
    auto vp = std::make_shared<quorin::InteriorViewPoint>();
    vp->viewType = quorin::InteriorViewPoint::cam;
    vp->y = 1.1f, vp->z = -12.0f, vp->heading = 20.0f, vp->levelHorizon = 80.0f, vp->levelRoll = 60.0f;
    sim.camera->setViewPoint(Mode::interior, "Gimbal", vp);
    runFrames(state, sim);
}

void exteriorCam(benchmark::State& state) {
    Simulator sim;
    auto vp = std::make_shared<quorin::ExteriorViewPoint>();
    vp->viewType = quorin::ExteriorViewPoint::cam;
    vp->y = 3.0f, vp->z = 25.0f, vp->pitch = -5.0f, vp->levelHorizon = 100.0f, vp->levelRoll = 100.0f;
    sim.camera->setViewPoint(Mode::exterior, "Tail", vp);
    runFrames(state, sim);
}

void worldFollowingAircraft(benchmark::State& state) {
    Simulator sim;
    auto vp = std::make_shared<quorin::WorldViewPoint>();
    vp->viewType = quorin::WorldViewPoint::followAircraft;
    vp->x = 300.0f, vp->y = 30.0f, vp->z = -200.0f;
    sim.camera->setViewPoint(Mode::world, "Tower", vp);
    runFrames(state, sim);
}

// Two cinema presets are written for the airport folder, the aircraft is reported on the ground,
// and cinema mode is started in play.
void cinemaAirportSequence(benchmark::State& state) {
    Simulator sim;
    const auto folder = sim.dir.path() / "LSZH";
    std::filesystem::create_directories(folder);
    // The temporary stream is closed at the end of the statement, so the file is complete on disk
    // before the camera reads the folder.
    std::ofstream(folder / "cinema1-1.json") << R"({"x":0,"y":10,"z":0,"heading":350})";
    std::ofstream(folder / "cinema1-2.json") << R"({"x":600,"y":60,"z":-300,"heading":40})";
    simctl::setInt("sim/flightmodel/failures/onground_any", 1);
    sim.camera->setCustomAirportPresetsPath(folder);
    sim.camera->setCinemaMode(true, quorin::CinemaCameraController::play);
    runFrames(state, sim);
}

BENCHMARK(pilotsHeadBaseline)->Unit(benchmark::kNanosecond);
BENCHMARK(interiorHuman)->Unit(benchmark::kNanosecond);
BENCHMARK(interiorCam)->Unit(benchmark::kNanosecond);
BENCHMARK(exteriorCam)->Unit(benchmark::kNanosecond);
BENCHMARK(worldFollowingAircraft)->Unit(benchmark::kNanosecond);
BENCHMARK(cinemaAirportSequence)->Unit(benchmark::kNanosecond);

}  // namespace

// Supplies main, which runs every registered case in turn.
BENCHMARK_MAIN();
