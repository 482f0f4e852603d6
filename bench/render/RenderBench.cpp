// Model loading against reading and line-splitting the same bytes, and the main thread's cost of one
// frame of the interior scene's draw callbacks (three shown camera models), with HDR off and on, against
// the same callbacks with nothing to draw. The rasteriser's own threads are not counted: CPU time is
// the main thread's, and the GL queue is drained outside the timed part. Heap allocations per iteration are counted.
#include "bench/support/AllocationCount.h"
#include "plugin/presets/Presets.h"
#include "plugin/render/InteriorScene.h"
#include "plugin/render/ModelsRenderer.h"
#include "plugin/render/Obj8Reader.h"
#include "tests/support/RealData.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <simctl/camera.h>
#include <simctl/datarefs.h>
#include <simctl/gl.h>
#include <simctl/screen.h>
#include <simctl/sim.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>

namespace {

// The largest real model file, from the real-data folder the tests use.
const std::filesystem::path& modelFile() {
    // A function-local static, so the path is resolved once, on the first call.
    static const std::filesystem::path file = quorin::test::realData("obj8/temp fix.obj");
    return file;
}

void readAndSplitLines(benchmark::State& state) {
    for (auto _ : state) {
        // Opening at the end makes tellg return the file size, which sizes the string before the
        // read.
        std::ifstream in(modelFile(), std::ios::binary | std::ios::ate);
        std::string text(static_cast<std::size_t>(in.tellg()), '\0');
        in.seekg(0);
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        std::size_t lines = 0, fields = 0;
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            fields += end - start;
            ++lines;
            start = end + 1;
        }
        benchmark::DoNotOptimize(lines);
        benchmark::DoNotOptimize(fields);
    }
}

// Only the last iteration's index count is kept; it is reported as the "indices" counter.
void loadModel(benchmark::State& state) {
    std::size_t indices = 0;
    for (auto _ : state) {
        const quorin::ModelData data = quorin::readModelFile(modelFile());
        indices = data.indices.size();
        benchmark::DoNotOptimize(data.vertices.data());
    }
    state.counters["indices"] = static_cast<double>(indices);
}

struct Scene {
    // HDR is set before GL is enabled and the renderer is created. The program aborts when no GL
    // context is available. The three camera viewpoints are saved for "Jet" at x = -0.3, 0 and 0.3
    // before loadAircraft, so loading the aircraft finds them.
    Scene(bool withModels, bool hdr) {
        simctl::reset();
        simctl::setScreenSize(320, 180);
        simctl::setInt("sim/graphics/settings/HDR_on", hdr ? 1 : 0);
        if (!simctl::gl::enable())
            std::abort();
        renderer = std::make_shared<quorin::ModelsRenderer>();
        interior = std::make_shared<quorin::InteriorScene>(std::filesystem::path(QUORIN_SOURCE_DIR) / "package");
        renderer->registerScene("interior", interior);
        presets = std::make_shared<quorin::Presets>(dir / "shipped", dir / "user");
        if (withModels) {
            for (int i = 0; i < 3; ++i) {
                auto view = std::make_shared<quorin::InteriorViewPoint>();
                view->viewType = quorin::InteriorViewPoint::cam;
                view->x = -0.3f + 0.3f * static_cast<float>(i);
                view->z = -1.0f;
                presets->saveViewPoint(quorin::ViewingMode::interior, view, "Cam " + std::to_string(i), "Jet", "");
            }
        }
        presets->loadAircraft("Jet");
        renderer->pushScene("interior", [this](std::shared_ptr<quorin::Scene> s) {
            std::static_pointer_cast<quorin::InteriorScene>(s)->setupViewPoints(presets, "", quorin::ViewingMode::notSet, "Jet");
        });
        // Load, upload and look everything up once.
        for (int i = 0; i < 2000 && (withModels && renderer->cachedTextureCount() < 4); ++i) {
            frame();
            std::this_thread::yield();
        }
        for (int i = 0; i < 5; ++i)
            frame();
    }
    ~Scene() {
        renderer->clearScenes();
        renderer.reset();
        simctl::reset();
    }
    void frame() {
        renderer->update();
        simctl::frame();
    }
    // The work of one frame's draw callbacks on the main thread: phase 31, then the main phase (30, or 50
    // with HDR).
    void drawCallbacks() {
        quorin::ModelsRenderer::draw(xplm_Phase_Modern3D, 0, renderer.get());
        quorin::ModelsRenderer::draw(quorin::ModelsRenderer::getDrawingPhase(), 0, renderer.get());
    }

    // Declared first, so it is destroyed last, after the renderer and presets that use its
    // folders.
    quorin::test::TempDir dir{"quorin-bench-render"};
    std::shared_ptr<quorin::ModelsRenderer> renderer;
    std::shared_ptr<quorin::InteriorScene> interior;
    std::shared_ptr<quorin::Presets> presets;
};

// The renderer's update counts toward the time but not toward allocations. glFinish drains the GL
// queue with timing paused, so rasteriser work queued by the draw is left out of the measured
// time.
void runDrawFrames(benchmark::State& state, bool withModels, bool hdr) {
    Scene scene(withModels, hdr);
    glBindFramebuffer(GL_FRAMEBUFFER, simctl::gl::windowFramebuffer());
    long allocated = 0;
    for (auto _ : state) {
        scene.renderer->update();
        const long before = quorin::bench::allocationCount();
        scene.drawCallbacks();
        allocated += quorin::bench::allocationCount() - before;
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    state.counters["allocs/frame"] = static_cast<double>(allocated) / static_cast<double>(state.iterations());
}

void drawFrameEmptyScene(benchmark::State& state) { runDrawFrames(state, false, false); }
void drawFrameThreeModels(benchmark::State& state) { runDrawFrames(state, true, false); }
void drawFrameEmptySceneHdr(benchmark::State& state) { runDrawFrames(state, false, true); }
void drawFrameThreeModelsHdr(benchmark::State& state) { runDrawFrames(state, true, true); }

BENCHMARK(readAndSplitLines)->Unit(benchmark::kMicrosecond);
BENCHMARK(loadModel)->Unit(benchmark::kMicrosecond);
BENCHMARK(drawFrameEmptyScene)->Unit(benchmark::kMicrosecond);
BENCHMARK(drawFrameThreeModels)->Unit(benchmark::kMicrosecond);
BENCHMARK(drawFrameEmptySceneHdr)->Unit(benchmark::kMicrosecond);
BENCHMARK(drawFrameThreeModelsHdr)->Unit(benchmark::kMicrosecond);

// Prints the results as usual and keeps each benchmark's CPU time for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Only iteration runs are recorded, so aggregate rows such as means never overwrite a
    // benchmark's entry.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration)
                cpu[run.benchmark_name()] = run.GetAdjustedCPUTime();
    }
    std::map<std::string, double> cpu;
};

}  // namespace

// After all runs, each ratio is printed only when both benchmarks ran and the denominator is
// positive. Filtering out one benchmark therefore drops its ratios silently.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ratio = [&](const char* a, const char* b) {
        const auto x = reporter.cpu.find(a), y = reporter.cpu.find(b);
        if (x == reporter.cpu.end() || y == reporter.cpu.end() || y->second <= 0)
            return;
        std::printf("ratio %s / %s = %.2f\n", a, b, x->second / y->second);
    };
    std::printf("cores: %u\n", std::thread::hardware_concurrency());
    ratio("loadModel", "readAndSplitLines");
    ratio("drawFrameThreeModels", "drawFrameEmptyScene");
    ratio("drawFrameThreeModels", "readAndSplitLines");
    ratio("drawFrameThreeModelsHdr", "drawFrameEmptySceneHdr");
    ratio("drawFrameEmptySceneHdr", "readAndSplitLines");
    ratio("drawFrameThreeModelsHdr", "readAndSplitLines");
    return 0;
}
