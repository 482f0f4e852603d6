// Airport database benchmarks over a synthetic global apt.dat written to a temporary folder at start:
// reading and splitting the file into lines (the baseline), parsing it, the first start that parses and
// caches it, a start from the cache and the page walk of its opening (against reading the cache file),
// one nearest-airport lookup, and a stop requested at ten points through a load. The peak memory of a
// cold and of a warm index is that of a child process that does nothing else.
#include "DatabaseStart.h"
#include "SyntheticAptDat.h"
#include "framework/airport/AirportDb.h"
#include "framework/airport/AptFileReader.h"
#include "framework/airport/AptLineReader.h"
#include "framework/airport/CachePages.h"
#include "framework/core/logger/LogService.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>
#include <simctl/sim.h>

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <random>
#include <thread>

namespace fs = std::filesystem;
using yarlo::AirportDb;

namespace {

constexpr int kAirports = 35000;
using quorin::bench::kDefaultPack;

// The simulator folder with the synthetic file as its default airports, made once per run.
struct Data {
    Data() {
        root = dir.path() / "X-Plane 12";
        aptFile = root / kDefaultPack / "Earth nav data" / "apt.dat";
        fs::create_directories(aptFile.parent_path());
        std::ofstream(root / "Custom Scenery" / "scenery_packs.ini") << "I\n1000 Version\nSCENERY\n\n";
        stats = quorin::bench::writeSyntheticAptDat(aptFile, kAirports);
        useRoot();
    }
    // The simulator folder made by another process.
    explicit Data(const fs::path& existingRoot) : root(existingRoot) {
        aptFile = root / kDefaultPack / "Earth nav data" / "apt.dat";
        useRoot();
    }
    void useRoot() {
        simctl::reset();
        simctl::setSystemRoot(root);
        environment = std::make_shared<XpEnvironment>();
    }
    quorin::test::TempDir dir{"quorin-airport-bench"};
    fs::path root;
    fs::path aptFile;
    quorin::bench::SyntheticAptDatStats stats;
    std::shared_ptr<XpEnvironment> environment;   // the database keeps only a weak reference
};

std::unique_ptr<Data> childData;   // set in a child process that measures one index

Data& data() {
    if (childData)
        return *childData;
    static Data instance;
    return instance;
}

double fileMiB(const fs::path& file) { return static_cast<double>(fs::file_size(file)) / (1024.0 * 1024.0); }

std::unique_ptr<AirportDb> startDb(const fs::path& cache) { return quorin::bench::startDb(cache, data().environment); }

std::unique_ptr<AirportDb> load(const fs::path& cache) { return quorin::bench::loadDb(cache, data().environment); }

constexpr const char* kIndexOnly = "--index-only";

// This process's peak resident memory in MiB (VmHWM: the high-water mark of its own address space,
// which a new program starts afresh).
double peakMemoryMiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:"))
            return std::stod(line.substr(6)) / 1024.0;
    return -1.0;
}

// The peak resident memory, in MiB, of a child process that starts this program to index the synthetic
// file with the cache in `cache` (cold when the folder is new, warm otherwise) and ends; it writes its
// peak to a file. (The child's resource usage would count the parent's peak: the spawn shares the
// parent's address space until the new program runs.)
double childIndexPeakMiB(const fs::path& cache) {
    quorin::test::TempDir out("quorin-airport-bench-peak");
    const std::string exe = fs::read_symlink("/proc/self/exe").string();
    const std::string root = data().root.string();
    const std::string folder = cache.string();
    const std::string report = (out.path() / "peak").string();
    char* const args[] = {const_cast<char*>(exe.c_str()), const_cast<char*>(kIndexOnly),
                          const_cast<char*>(root.c_str()), const_cast<char*>(folder.c_str()),
                          const_cast<char*>(report.c_str()), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, exe.c_str(), nullptr, nullptr, args, environ) != 0)
        return -1.0;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1.0;
    double peak = -1.0;
    std::ifstream(report) >> peak;
    return peak;
}

// The two baselines: the file split into line views of a large buffer (as the reader does), and read
// with std::getline into a string per line.
template <typename Split>
double bestOf3(Split split) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(split());
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

std::size_t splitIntoViews() {
    yarlo::apt::LineReader reader(data().aptFile);
    std::string_view line;
    std::size_t lines = 0;
    while (reader.next(line))
        ++lines;
    return lines;
}

std::size_t splitWithGetline() {
    std::ifstream in(data().aptFile, std::ios::binary);
    std::size_t lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    return lines;
}

double viewSplitSeconds() {
    static const double seconds = bestOf3(splitIntoViews);
    return seconds;
}

double getlineSplitSeconds() {
    static const double seconds = bestOf3(splitWithGetline);
    return seconds;
}

void BM_ReadAndSplitLines(benchmark::State& state) {
    const bool getline = state.range(0) != 0;
    std::size_t lines = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(lines = getline ? splitWithGetline() : splitIntoViews());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data().stats.bytes));
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["file_MiB"] = fileMiB(data().aptFile);
    state.SetLabel(getline ? "std::getline" : "line views");
}
BENCHMARK(BM_ReadAndSplitLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ParseOnly(benchmark::State& state) {
    std::atomic<bool> stop{false};
    std::size_t airports = 0;
    for (auto _ : state) {
        const auto result = yarlo::AptFileReader::read(data().aptFile, false, "wux.xml", stop);
        airports = result.airports.size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data().stats.bytes));
    state.counters["airports"] = static_cast<double>(airports);
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ColdIndex(benchmark::State& state) {
    quorin::test::TempDir caches("quorin-airport-bench-cache");
    int round = 0;
    double cacheMiB = 0.0;
    double seconds = 0.0;
    std::size_t airports = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path cache = caches.path() / std::to_string(round++);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        auto db = load(cache);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        airports = db->getDefaultAirports().size();
        db.reset();
        cacheMiB = fileMiB(cache / "data.mdb");
        fs::remove_all(cache);
        state.ResumeTiming();
    }
    seconds /= static_cast<double>(state.iterations());
    state.counters["airports"] = static_cast<double>(airports);
    state.counters["peak_MiB"] = childIndexPeakMiB(caches.path() / "child");
    state.counters["cache_MiB"] = cacheMiB;
    state.counters["x_views"] = seconds / viewSplitSeconds();
    state.counters["x_getline"] = seconds / getlineSplitSeconds();
}
BENCHMARK(BM_ColdIndex)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The cache of one cold index, kept for the warm starts and lookups.
const fs::path& warmCache() {
    static quorin::test::TempDir caches("quorin-airport-bench-warm");
    static const fs::path cache = [] {
        const fs::path folder = caches.path() / "apt";
        load(folder);
        return folder;
    }();
    return cache;
}

// Reading the cache file's bytes: the baseline of a warm start.
double cacheReadSeconds() {
    static const double seconds = bestOf3([] {
        std::ifstream in(warmCache() / "data.mdb", std::ios::binary);
        std::vector<char> chunk(1 << 20);
        std::size_t bytes = 0;
        while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0)
            bytes += static_cast<std::size_t>(in.gcount());
        return bytes;
    });
    return seconds;
}

void BM_WarmStart(benchmark::State& state) {
    const fs::path& cache = warmCache();
    const double baseline = cacheReadSeconds();
    quorin::test::TempDir logs("quorin-airport-bench-log");
    if (state.range(0))
        yarlo::logger::LogService::getInstance().init(logs.path(), yarlo::logger::LogService::trace);
    double seconds = 0.0;
    std::size_t airports = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto db = load(cache);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        airports = db->getDefaultAirports().size();
        db.reset();
        state.ResumeTiming();
    }
    yarlo::logger::LogService::getInstance().teardown();
    yarlo::logger::LogService::getInstance().setLogLevel(yarlo::logger::LogService::info);
    state.counters["airports"] = static_cast<double>(airports);
    if (!state.range(0))
        state.counters["peak_MiB"] = childIndexPeakMiB(cache);
    state.counters["x_cache_read"] = seconds / static_cast<double>(state.iterations()) / baseline;
    state.SetLabel(state.range(0) ? "trace log" : "no log");
}
BENCHMARK(BM_WarmStart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The page walk that opening the cache runs before anything reads or writes it, over the warm cache
// (against reading the cache file). Before the lookups: LMDB opens an environment once per process.
void BM_CacheWalk(benchmark::State& state) {
    const double baseline = cacheReadSeconds();
    auto env = lmdb::env::create();
    env.set_max_dbs(3);
    env.open(warmCache().c_str(), 0, 0664);
    const auto maxKeySize = static_cast<std::size_t>(::mdb_env_get_maxkeysize(env));
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        yarlo::checkPages(env, maxKeySize);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    MDB_stat stat{};
    lmdb::env_stat(env, &stat);
    state.counters["overflow_pages"] = static_cast<double>(stat.ms_overflow_pages);
    state.counters["cache_MiB"] = fileMiB(warmCache() / "data.mdb");
    state.counters["x_cache_read"] = seconds / static_cast<double>(state.iterations()) / baseline;
}
BENCHMARK(BM_CacheWalk)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NearestAirport(benchmark::State& state) {
    static const auto db = load(warmCache());
    std::mt19937 random(7);
    std::uniform_real_distribution<double> latitude(-60, 70), longitude(-180, 180);
    for (auto _ : state) {
        bool isCustom = false;
        benchmark::DoNotOptimize(db->getNearestAirport(latitude(random), longitude(random), &isCustom));
    }
}
BENCHMARK(BM_NearestAirport)->Unit(benchmark::kMicrosecond);

// The destructor's time (the loader ended and everything it built released) when it comes at ten
// points through a whole load, at 5 %, 15 %, ... 95 % of the time it takes: cold (parse and cache) or
// warm (from the cache).
void BM_StopMidLoad(benchmark::State& state) {
    const bool warm = state.range(0) != 0;
    quorin::test::TempDir caches("quorin-airport-bench-stop");
    const auto folder = [&](int round) { return warm ? warmCache() : caches.path() / std::to_string(round); };
    const double loadSeconds = [&] {
        const auto start = std::chrono::steady_clock::now();
        load(folder(-1));
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }();
    int round = 0;
    double longest = 0.0;
    for (auto _ : state) {
        const double at = (0.05 + 0.1 * (round % 10)) * loadSeconds;
        auto db = startDb(folder(round++));
        db->onSceneryLoaded();
        std::this_thread::sleep_for(std::chrono::duration<double>(at));
        const auto asked = std::chrono::steady_clock::now();
        db.reset();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
        longest = std::max(longest, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["load_ms"] = loadSeconds * 1000.0;
    state.counters["longest_ms"] = longest * 1000.0;
    state.SetLabel(warm ? "warm" : "cold");
}
BENCHMARK(BM_StopMidLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string_view(argv[1]) == kIndexOnly) {
        childData = std::make_unique<Data>(argv[2]);
        load(argv[3]);
        std::ofstream(argv[4]) << peakMemoryMiB();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    const auto& generated = data().stats;
    std::printf("synthetic apt.dat: %llu airports, %llu lines, %.1f MiB\n",
                static_cast<unsigned long long>(generated.airports), static_cast<unsigned long long>(generated.lines),
                static_cast<double>(generated.bytes) / (1024.0 * 1024.0));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
