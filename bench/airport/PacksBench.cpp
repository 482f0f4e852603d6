// A cold index of many small custom scenery packs, each with one airport of the size of a real custom
// airport (synthetic, in the size mix of the simulator's own airports), written to a temporary folder at
// start: the loader parses every pack and writes it to the cache. Against a baseline in the same run:
// every pack's apt.dat read line by line. Reading alone is measured with the reader's default options,
// line by line, and in blocks on threads.
#include "DatabaseStart.h"
#include "SyntheticAptDat.h"
#include "framework/airport/AirportDb.h"
#include "framework/airport/AptFileReader.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>
#include <simctl/sim.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;
using yarlo::AptFileReader;

namespace {

constexpr int kPacks = 300;
using quorin::bench::kDefaultPack;

// The simulator folder with a one-airport default file and the packs, made once per run.
struct Packs {
    Packs() {
        root = dir.path() / "X-Plane 12";
        const auto aptDat = [this](const std::string& pack) { return root / pack / "Earth nav data" / "apt.dat"; };
        std::string list = "I\n1000 Version\nSCENERY\n\n";
        fs::create_directories(aptDat(kDefaultPack).parent_path());
        quorin::bench::writeSyntheticAptDat(aptDat(kDefaultPack), 1);
        for (int pack = 1; pack <= kPacks; ++pack) {
            const std::string folder = "Custom Scenery/Pack " + std::to_string(pack) + "/";
            fs::create_directories(aptDat(folder).parent_path());
            const auto stats = quorin::bench::writeSyntheticAptDat(aptDat(folder), 1, static_cast<std::uint32_t>(pack), pack);
            files.push_back(aptDat(folder));
            bytes.push_back(stats.bytes);
            list += "SCENERY_PACK " + folder + "\n";
        }
        std::ofstream(root / "Custom Scenery" / "scenery_packs.ini") << list;
        simctl::reset();
        simctl::setSystemRoot(root);
        environment = std::make_shared<XpEnvironment>();
    }
    quorin::test::TempDir dir{"quorin-airport-packs-bench"};
    fs::path root;
    std::vector<fs::path> files;
    std::vector<std::uint64_t> bytes;
    std::shared_ptr<XpEnvironment> environment;   // the database keeps only a weak reference
};

Packs& packs() {
    static Packs instance;
    return instance;
}

// Every pack's apt.dat read with `options`; the number of airports.
std::size_t readAll(const AptFileReader::Options& options) {
    const std::atomic<bool> stop{false};
    std::size_t airports = 0;
    for (const auto& file : packs().files)
        airports += AptFileReader::read(file, false, "wux.xml", stop, options).airports.size();
    return airports;
}

constexpr AptFileReader::Options kLineByLine{1, 0};

double lineByLineSeconds() {
    static const double seconds = [] {
        double best = 1e9;
        for (int i = 0; i < 5; ++i) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(readAll(kLineByLine));
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        return best;
    }();
    return seconds;
}

// The default options, line by line, and every file parsed in blocks on threads however small (as the
// default options read before small files were read line by line).
constexpr AptFileReader::Options kReadings[] = {AptFileReader::kDefaultOptions, kLineByLine, {0, 4 << 20, true, false}};
constexpr const char* kReadingNames[] = {"default options", "line by line", "blocks on threads"};

void BM_ReadPacks(benchmark::State& state) {
    const auto reading = static_cast<std::size_t>(state.range(0));
    const AptFileReader::Options& options = kReadings[reading];
    const double baseline = lineByLineSeconds();
    std::size_t airports = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        airports = readAll(options);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["airports"] = static_cast<double>(airports);
    state.counters["x_line_by_line"] = seconds / static_cast<double>(state.iterations()) / baseline;
    state.SetLabel(kReadingNames[reading]);
}
BENCHMARK(BM_ReadPacks)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// A whole start over a new cache folder.
void BM_ColdIndexPacks(benchmark::State& state) {
    const double baseline = lineByLineSeconds();
    quorin::test::TempDir caches("quorin-airport-packs-cache");
    int round = 0;
    double seconds = 0.0;
    std::size_t airports = 0;
    for (auto _ : state) {
        const fs::path cache = caches.path() / std::to_string(round++);
        const auto start = std::chrono::steady_clock::now();
        auto db = quorin::bench::loadDb(cache, packs().environment);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        airports = db->getCustomAirports().size();
        db.reset();
        fs::remove_all(cache);
    }
    seconds /= static_cast<double>(state.iterations());
    state.counters["packs"] = kPacks;
    state.counters["custom_airports"] = static_cast<double>(airports);
    state.counters["ms_per_pack"] = seconds * 1000.0 / kPacks;
    state.counters["x_read_line_by_line"] = seconds / baseline;
}
BENCHMARK(BM_ColdIndexPacks)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const auto& made = packs().bytes;
    std::uint64_t total = 0;
    for (const std::uint64_t bytes : made)
        total += bytes;
    std::printf("%d packs of one airport each: %.1f KiB on average, %.1f to %.1f KiB\n", kPacks,
                static_cast<double>(total) / made.size() / 1024.0, static_cast<double>(*std::min_element(made.begin(), made.end())) / 1024.0,
                static_cast<double>(*std::max_element(made.begin(), made.end())) / 1024.0);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
