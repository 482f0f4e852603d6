// Reading and measuring the real airliner's .acf file, against reading the same bytes.
#include "framework/aircraft/ACFAircraft.h"

#include <benchmark/benchmark.h>
#include <simctl/sim.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

// The path is built on the first call and kept in a function-local static, so every iteration
// reuses the same string.
const std::string& acfPath() {
    static const std::string path = (std::filesystem::path(QUORIN_REALDATA_DIR) / "acf" / "A321.acf").string();
    return path;
}

// This is the baseline: each iteration opens the file again and copies all of its bytes into a
// string stream, and passing the size to DoNotOptimize keeps the read from being dropped.
void readBytes(benchmark::State& state) {
    for (auto _ : state) {
        std::ifstream in(acfPath(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        benchmark::DoNotOptimize(bytes.str().size());
    }
    // Throughput is the file size times the iteration count, so both benchmarks report bytes per
    // second over the same file.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(acfPath())));
}

void loadOutline(benchmark::State& state) {
    simctl::reset();
    // The door table is looked for beside the plug-in; there is none here.
    const auto plugin = std::filesystem::temp_directory_path() / "quorin-bench-aircraft" / "lin_x64" / "Quorin.xpl";
    simctl::setCurrentPlugin(simctl::addPlugin({"Quorin", plugin.string(), "sig", "bench"}));
    // The aircraft is built once, outside the loop, so each iteration times only loadOutline on
    // the same object.
    const auto aircraft = std::make_shared<yarlo::ACFAircraft>("A321", acfPath());
    for (auto _ : state) {
        aircraft->loadOutline();
        benchmark::DoNotOptimize(aircraft->getWingspan());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(acfPath())));
    // The wingspan from the last load is reported alongside the timing.
    state.counters["wingspan_m"] = aircraft->getWingspan();
}

BENCHMARK(readBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(loadOutline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
