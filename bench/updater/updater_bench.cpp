// Digest and unpack of a release archive of about 50 MB made at start-up, each measured
// against the command-line tool doing the same work on the same files in the same run.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/md5_digest.h"
#include "model/package_extractor.h"
#include "model/update_log.h"

// Passed to posix_spawnp, so each tool inherits this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Filled in by main before any benchmark runs; every benchmark reads it through workspace().
struct Workspace {
  fs::path top;
  fs::path archive;
  fs::path oursTarget;
  fs::path toolTarget;
  std::uintmax_t archiveBytes = 0;
};

// A function-local static, so main and the benchmarks share one instance.
Workspace& workspace() {
  static Workspace space;
  return space;
}

// 24 binary files of 2 MiB (incompressible) and 400 small text files.
void writeArchive(const fs::path& file) {
  int code = 0;
  zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!zip) {
    throw std::runtime_error("cannot create " + file.string());
  }
  // zip_source_buffer does not copy its data, and libzip reads it at zip_close. The strings
  // therefore stay untouched in this vector until the archive is closed. The reserve of 424 covers
  // the 24 blobs and 400 texts.
  std::vector<std::string> contents;
  contents.reserve(424);
  // A fixed seed, so every run writes the same archive.
  std::mt19937_64 noise(42);
  for (int i = 0; i < 24; ++i) {
    // 2 << 20 is 2,097,152 bytes, a multiple of 8, so the loop fills every byte. 24 such blobs
    // come to about 50.3 MB, nearly all of the archive's size.
    std::string bytes(2 << 20, '\0');
    for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) {
      const auto value = noise();
      std::memcpy(bytes.data() + at, &value, 8);
    }
    contents.push_back(std::move(bytes));
  }
  for (int i = 0; i < 400; ++i) {
    std::string text;
    for (int line = 0; line < 80; ++line) {
      text += "{\"name\": \"view " + std::to_string(i) + "-" + std::to_string(line) + "\", \"x\": " +
              std::to_string(noise() % 1000) + "}\n";
    }
    contents.push_back(std::move(text));
  }
  zip_dir_add(zip, "Quorin", 0);
  zip_dir_add(zip, "Quorin/resources", 0);
  zip_dir_add(zip, "Quorin/presets", 0);
  for (std::size_t i = 0; i < contents.size(); ++i) {
    // Indices 0 to 23 become blobs; the texts keep their vector index, so i = 24 becomes
    // view-24.json.
    const std::string name = i < 24 ? "Quorin/resources/blob-" + std::to_string(i) + ".bin"
                                    : "Quorin/presets/view-" + std::to_string(i) + ".json";
    zip_source_t* source = zip_source_buffer(zip, contents[i].data(), contents[i].size(), 0);
    if (!source || zip_file_add(zip, name.c_str(), source, 0) < 0) {
      // Discarding leaves no partial archive behind before the throw.
      zip_discard(zip);
      throw std::runtime_error("cannot add " + name);
    }
  }
  if (zip_close(zip) != 0) {
    throw std::runtime_error("cannot write " + file.string());
  }
}

// The arguments are taken by value so that data() yields the writable char* that argv needs.
// posix_spawnp looks the tool up on PATH, and its stdout goes to /dev/null. The call throws if the
// spawn fails, the tool does not exit normally, or it exits non-zero.
void runTool(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (auto& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("failed: " + arguments[0]);
  }
}

void BM_DigestOurs(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(updater::md5HexOfFile(workspace().archive));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * workspace().archiveBytes));
}

void BM_DigestMd5sum(benchmark::State& state) {
  for (auto _ : state) {
    runTool({"md5sum", workspace().archive.string()});
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * workspace().archiveBytes));
}

void BM_UnpackOurs(benchmark::State& state) {
  // The log callback drops every message, so logging adds no cost to the measurement.
  const updater::UpdateLog log([](const std::string&) {});
  const updater::PackageExtractor extractor(log, nullptr);
  for (auto _ : state) {
    // Each iteration extracts into the same target, so from the second one on existing files are
    // overwritten, as unzip -o does below.
    extractor.extract(workspace().archive, workspace().oursTarget);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * workspace().archiveBytes));
}

void BM_UnpackUnzip(benchmark::State& state) {
  for (auto _ : state) {
    runTool({"unzip", "-o", "-q", workspace().archive.string(), "-d", workspace().toolTarget.string()});
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * workspace().archiveBytes));
}

// Real time is used because the tool benchmarks do their work in child processes, whose CPU time
// this process does not see.
BENCHMARK(BM_DigestOurs)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_DigestMd5sum)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_UnpackOurs)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_UnpackUnzip)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Keeps each benchmark's real time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Real time divided by iterations gives the seconds per iteration that printRatio compares.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (run.run_type == Run::RT_Iteration) {
        seconds[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
      }
    }
  }
  std::map<std::string, double> seconds;
};

// The line is printed only when both names were recorded.
void printRatio(const RatioReporter& reporter, const char* what, const std::string& ours, const std::string& tool) {
  const auto a = reporter.seconds.find(ours);
  const auto b = reporter.seconds.find(tool);
  if (a != reporter.seconds.end() && b != reporter.seconds.end()) {
    std::printf("%-28s ours %8.1f ms, tool %8.1f ms, ratio ours/tool %.2f\n", what, a->second * 1e3,
                b->second * 1e3, a->second / b->second);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  auto& space = workspace();
  // mkdtemp replaces the XXXXXX with a unique suffix and creates the directory, so parallel runs
  // do not share files.
  std::string pattern = (fs::temp_directory_path() / "quorin-updater-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    return 1;
  }
  space.top = pattern;
  space.archive = space.top / "update.zip";
  space.oursTarget = space.top / "ours";
  space.toolTarget = space.top / "tool";
  fs::create_directories(space.oursTarget);
  fs::create_directories(space.toolTarget);
  int result = 0;
  try {
    writeArchive(space.archive);
    space.archiveBytes = fs::file_size(space.archive);
    std::printf("archive: %.1f MB\n", static_cast<double>(space.archiveBytes) / 1e6);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names carry the min_time and real_time suffixes that the registrations above produce.
    // Changing MinTime or UseRealTime there without changing these names silently drops the ratio
    // line.
    printRatio(reporter, "MD5 vs md5sum:", "BM_DigestOurs/min_time:1.000/real_time",
               "BM_DigestMd5sum/min_time:1.000/real_time");
    printRatio(reporter, "unpack vs unzip -o:", "BM_UnpackOurs/min_time:2.000/real_time",
               "BM_UnpackUnzip/min_time:2.000/real_time");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    result = 1;
  }
  benchmark::Shutdown();
  std::error_code ignored;
  // Runs after both success and a caught failure; errors are ignored so cleanup cannot change the
  // exit code.
  fs::remove_all(space.top, ignored);
  return result;
}
