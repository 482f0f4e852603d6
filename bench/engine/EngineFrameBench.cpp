// The main thread's cost per frame of the UI engine binding: running the due engine tasks and
// taking one presented 1280×720 frame out of the binding's pixel buffer (as a texture upload reads
// it), against a plain memcpy of the same bytes in the same run. An idle window, whose engine
// presents nothing, is measured as well; its counter "frames" shows that no frame came.
#include "framework/ui/TavloBinding.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>
#include <tavloctl/engine.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kWidth = 1280;
constexpr std::size_t kHeight = 720;
constexpr std::size_t kFrameBytes = kWidth * kHeight * 4;

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Best of many copies of one frame's bytes between two buffers.
double memcpySeconds() {
    static const double best = [] {
        std::vector<std::uint8_t> from(kFrameBytes, 1), to(kFrameBytes);
        double fastest = 1e9;
        for (int i = 0; i < 200; ++i) {
            const auto start = Clock::now();
            std::memcpy(to.data(), from.data(), kFrameBytes);
            benchmark::DoNotOptimize(to.data());
            benchmark::ClobberMemory();
            fastest = std::min(fastest, seconds(start));
        }
        return fastest;
    }();
    return best;
}

struct Window {
    Window() {
        std::filesystem::create_directories(dir.path() / "tavlo_assets");
        std::ofstream(dir.path() / "icudtl.dat") << "icu";
        binding = std::make_unique<yarlo::TavloBinding>((dir.path() / "tavlo_assets").string(),
                                                        (dir.path() / "icudtl.dat").string());
        binding->sendWindowMetricsEvent(kWidth, kHeight, 1.0);
        tavloctl::flush(binding->getEngine());
    }

    // What the window's draw does with a frame: read it out under the texture lock.
    void take() {
        binding->lockTexture();
        std::memcpy(upload.data(), binding->getTextureData(), binding->getTextureSize());
        binding->unlockTexture();
        benchmark::DoNotOptimize(upload.data());
        benchmark::ClobberMemory();
    }

    quorin::test::TempDir dir{"quorin-bench-engine"};
    std::unique_ptr<yarlo::TavloBinding> binding;
    std::vector<std::uint8_t> upload = std::vector<std::uint8_t>(kFrameBytes);
};

void BM_Memcpy(benchmark::State& state) {
    std::vector<std::uint8_t> from(kFrameBytes, 1), to(kFrameBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kFrameBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFrameBytes));
}

void BM_NewFrame(benchmark::State& state) {
    Window window;
    const TavloEngine engine = window.binding->getEngine();
    const auto presentedBefore = tavloctl::stats(engine).framesPresented;
    double total = 0;
    long frame = 0;
    for (auto _ : state) {
        // The application draws something new; the engine presents it from its raster thread.
        tavloctl::setStatusText(engine, "frame " + std::to_string(++frame));
        tavloctl::flush(engine);
        const auto start = Clock::now();
        window.binding->update();
        window.take();
        const double spent = seconds(start);
        total += spent;
        state.SetIterationTime(spent);
    }
    const auto presented = tavloctl::stats(engine).framesPresented - presentedBefore;
    state.counters["frames/iteration"] = static_cast<double>(presented) / static_cast<double>(state.iterations());
    state.counters["x_memcpy"] = total / static_cast<double>(state.iterations()) / memcpySeconds();
}

void BM_IdleWindow(benchmark::State& state) {
    Window window;
    const TavloEngine engine = window.binding->getEngine();
    const auto presentedBefore = tavloctl::stats(engine).framesPresented;
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        // Nothing changed: the engine presents no frame, so there is nothing to take.
        window.binding->update();
        const double spent = seconds(start);
        total += spent;
        state.SetIterationTime(spent);
    }
    state.counters["frames"] = static_cast<double>(tavloctl::stats(engine).framesPresented - presentedBefore);
    state.counters["x_memcpy"] = total / static_cast<double>(state.iterations()) / memcpySeconds();
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NewFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdleWindow)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
