// An update killed part-way (SIGKILL, in a child process) leaves every file wholly old or wholly new, is
// offered again by the next check, and the next run completes it without leftovers: the next start
// removes what the killed one left, its downloaded archive too.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "model/replacement_file.h"
#include "model/updater.h"
#include "support/loopback_server.h"
#include "support/plugin_folder.h"
#include "support/zip_builder.h"

namespace updater {
namespace {

namespace fs = std::filesystem;
using testing::LoopbackServer;
using testing::md5Of;
using testing::md5OfText;
using testing::PluginFolder;
using testing::readFile;
using testing::Release;
using testing::writeFile;
using testing::ZipBuilder;

// Long enough that no reply of a loaded loopback server counts as stalled.
constexpr HttpTimeouts kPatientTimeouts{std::chrono::milliseconds(60000), std::chrono::seconds(60)};

// The installed files of build 3 and of build 5, by their path under the plug-in root; absent when a
// build has no such file. The large file takes long enough to write for a kill to land inside it.
struct Builds {
  std::map<std::string, std::optional<std::string>> three, five;
};

const Builds& builds() {
  static const Builds files = [] {
    Builds b;
    b.three = {{"lin_x64/Quorin.xpl", "lib3"},
               {"version.json", testing::versionJson(3, "1.0.3").dump()},
               {"presets/a.json", std::nullopt},
               {"resources/large.bin", std::string(1 << 20, 'o')},
               {"presets/b.json", std::nullopt},
               {"docs/readme.txt", "old notes"}};
    b.five = {{"lin_x64/Quorin.xpl", "lib5"},
              {"version.json", testing::versionJson(5, "1.0.5").dump()},
              {"presets/a.json", "{\"a\":5}"},
              {"resources/large.bin", std::string(8 << 20, '\0')},
              {"presets/b.json", "{\"b\":5}"},
              {"docs/readme.txt", "new notes"}};
    return b;
  }();
  return files;
}

// The release archive in its usual order: the library and the version record near the front.
const ZipBuilder& releaseArchive() {
  static const ZipBuilder zip = [] {
    const auto& five = builds().five;
    ZipBuilder archive;
    archive.folder("Quorin/");
    for (const char* name : {"lin_x64/Quorin.xpl", "version.json", "presets/a.json", "resources/large.bin",
                             "presets/b.json", "docs/readme.txt"}) {
      archive.file(std::string("Quorin/") + name, *five.at(name));
    }
    archive.file("Quorin/updater/linux/quorin_updater", "new updater");
    return archive;
  }();
  return zip;
}

// The loopback server offering build 5, shared by the installations of a test.
struct Release5Server {
  Release5Server() {
    releaseArchive().write(files.www() / "release-5.zip");
    files.publishVersions({{3, "1.0.3", md5OfText("lib3"), server.url("/files/release-3.zip")},
                           {5, "1.0.5", md5OfText("lib5"), server.url("/files/release-5.zip"),
                            md5Of(files.www() / "release-5.zip")}});
  }

  PluginFolder files;
  LoopbackServer server{files.www()};
};

// Build 3 installed, with the server's build 5 on offer.
struct Installation {
  explicit Installation(const Release5Server& release) {
    for (const auto& [name, content] : builds().three) {
      if (content) {
        writeFile(folder.pluginRoot() / name, *content);
      }
    }
    folder.writeConfig(release.server.url("/files/versions.json"));
  }

  std::unique_ptr<Updater> check() {
    auto updater = std::make_unique<Updater>(nullptr, nullptr, folder.base(), UpdaterOptions{folder.working(), kPatientTimeouts});
    const auto loaded = updater->loadData();
    EXPECT_TRUE(loaded.value) << loaded.message.value_or("");
    return updater;
  }

  std::vector<fs::path> temporaryFiles() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder.plugins())) {
      if (isReplacementTemporaryName(entry.path().filename().string())) {
        found.push_back(entry.path());
      }
    }
    return found;
  }

  // Which build each file is from: "3", "5", or "mixed" for anything else.
  std::map<std::string, std::string> fileBuilds() const {
    std::map<std::string, std::string> result;
    for (const auto& [name, old] : builds().three) {
      const fs::path file = folder.pluginRoot() / name;
      const std::optional<std::string> content = fs::exists(file) ? std::optional(readFile(file)) : std::nullopt;
      result[name] = content == old ? "3" : content == builds().five.at(name) ? "5" : "mixed";
    }
    return result;
  }

  PluginFolder folder;
};

// Where the update is killed: once `installed` entries are in place, or (when `installed` is 0) as soon
// as the temporary file of `writing` appears, or as soon as the download writes to the archive.
struct KillPoint {
  int installed = 0;
  const char* writing = nullptr;
  bool downloading = false;
};

// Runs the update in a child process that reports each installed entry through a pipe and goes on only
// when told to, and kills it at `point`. Fails when the child finished or failed before that.
::testing::AssertionResult killUpdateAt(Installation& installation, const KillPoint& point) {
  int progress[2];
  int goOn[2];
  if (::pipe(progress) != 0 || ::pipe(goOn) != 0) {
    return ::testing::AssertionFailure() << "pipe: " << std::strerror(errno);
  }
  const int events = ::inotify_init1(IN_CLOEXEC);
  std::string watchedName;  // the start of the name of the file whose appearance is the kill point
  if (point.writing) {
    ::inotify_add_watch(events, (installation.folder.pluginRoot() / point.writing).parent_path().c_str(), IN_CREATE);
    watchedName = "." + fs::path(point.writing).filename().string() + ".tmp-";
  } else if (point.downloading) {
    ::inotify_add_watch(events, installation.folder.working().c_str(), IN_CREATE | IN_MODIFY);
    watchedName = "update.zip";
  }

  const pid_t child = ::fork();
  if (child == 0) {
    ::close(progress[0]);
    ::close(goOn[1]);
    int installed = 0;
    Updater updater(
        nullptr,
        [&](double) {
          ++installed;
          char ignored = 0;
          if (::write(progress[1], &installed, sizeof(installed)) != sizeof(installed) || ::read(goOn[0], &ignored, 1) != 1) {
            ::_exit(4);
          }
        },
        installation.folder.base(), UpdaterOptions{installation.folder.working(), kPatientTimeouts});
    if (!updater.loadData().value) {
      ::_exit(2);
    }
    ::_exit(updater.performUpdate().value ? 0 : 3);
  }
  ::close(progress[1]);
  ::close(goOn[0]);

  bool reached = false;
  bool ended = false;
  while (!reached && !ended) {
    pollfd watched[] = {{progress[0], POLLIN, 0}, {events, POLLIN, 0}};
    if (::poll(watched, 2, 20000) <= 0) {
      break;
    }
    if (watched[1].revents & POLLIN) {
      alignas(inotify_event) char buffer[4096];
      const ssize_t size = ::read(events, buffer, sizeof(buffer));
      for (ssize_t at = 0; at < size;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        reached = reached || (event->len && std::string_view(event->name).starts_with(watchedName));
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    if (!reached && (watched[0].revents & (POLLIN | POLLHUP))) {
      int installed = 0;
      if (::read(progress[0], &installed, sizeof(installed)) != sizeof(installed)) {
        ended = true;
      } else if (installed == point.installed) {
        reached = true;
      } else {
        ended = ::write(goOn[1], "", 1) != 1;
      }
    }
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  for (const int fd : {progress[0], goOn[1], events}) {
    ::close(fd);
  }
  if (!reached) {
    return ::testing::AssertionFailure() << "the update ended before the kill point (status " << status << ")";
  }
  return ::testing::AssertionSuccess();
}

// The order in which the update installs the files: the library and the version record last.
const std::vector<std::string> kInstallOrder = {"presets/a.json", "resources/large.bin", "presets/b.json",
                                                "docs/readme.txt", "lin_x64/Quorin.xpl", "version.json"};

TEST(InterruptedUpdate, IsOfferedAgainAndCompletedByTheNextRun) {
  // Entry 1 is the folder Quorin/; entry 1 + n is the n-th file of the install order. The last kill
  // comes after every entry, before the clean-up.
  std::vector<KillPoint> points = {{0, nullptr, true}, {0, "resources/large.bin"}};
  for (int installed = 1; installed <= static_cast<int>(kInstallOrder.size()) + 1; ++installed) {
    points.push_back({installed, nullptr});
  }
  const Release5Server release;
  for (const KillPoint& point : points) {
    SCOPED_TRACE(point.downloading ? std::string("while downloading")
                 : point.writing   ? std::string("while writing ") + point.writing
                                   : "after " + std::to_string(point.installed) + " entries");
    std::unique_ptr<Installation> installation;
    // A kill meant to land inside a write can land after it on a busy machine: then it is tried again.
    for (int attempt = 0; attempt < 5; ++attempt) {
      installation = std::make_unique<Installation>(release);
      ASSERT_TRUE(killUpdateAt(*installation, point));
      if (!point.writing || !installation->temporaryFiles().empty()) {
        break;
      }
    }

    // Each file is wholly from one build: the first ones of the install order from the new one.
    const std::size_t newFiles = point.writing ? 1 : static_cast<std::size_t>(std::max(point.installed - 1, 0));
    std::map<std::string, std::string> expected;
    for (std::size_t i = 0; i < kInstallOrder.size(); ++i) {
      expected[kInstallOrder[i]] = i < newFiles ? "5" : "3";
    }
    EXPECT_EQ(installation->fileBuilds(), expected);
    if (point.writing) {
      ASSERT_FALSE(installation->temporaryFiles().empty());  // what the killed write left
    }

    // What the killed update downloaded stays behind it, however far it got.
    const fs::path archive = installation->folder.working() / "update.zip";
    EXPECT_TRUE(fs::is_regular_file(archive));

    // The next start removes the leftovers, archive included, and offers the update again unless it
    // was complete.
    auto next = installation->check();
    EXPECT_TRUE(installation->temporaryFiles().empty());
    EXPECT_FALSE(fs::exists(archive));
    const bool onlyVersionLeft = newFiles == kInstallOrder.size() - 1;
    const bool complete = newFiles == kInstallOrder.size();
    EXPECT_EQ(next->state(), complete          ? UpdateState::upToDate
                             : onlyVersionLeft ? UpdateState::localInconsistency
                                               : UpdateState::updateAvailable);

    const auto result = next->performUpdate();
    ASSERT_TRUE(result.value) << result.message.value_or("");
    for (auto& [name, build] : expected) {
      build = "5";
    }
    EXPECT_EQ(installation->fileBuilds(), expected);
    EXPECT_TRUE(installation->temporaryFiles().empty());
    EXPECT_EQ(installation->check()->state(), UpdateState::upToDate);
  }
}

}  // namespace
}  // namespace updater
