/*
 * Drives the Updater end to end against a loopback HTTP server that serves a temporary plugin
 * folder's www directory. Each test gets a fresh folder and server, and the fixture records
 * download and extract progress through the Updater's two callbacks. A test writes the local
 * version, library and configuration files and a versions list, then calls loadData and, where
 * needed, performUpdate. It then checks the state, the returned message, the files on disk, the
 * progress values and the update-log lines. The tests use routes such as /status/404, /chunked/,
 * /redirect/ and /stall for a status reply, chunked transfer, a redirect or a stalled reply.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>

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
using testing::RefusedPort;
using testing::Release;
using testing::writeFile;
using testing::ZipBuilder;

// Long enough that no reply of a loaded loopback server counts as stalled.
constexpr HttpTimeouts kPatientTimeouts{std::chrono::milliseconds(60000), std::chrono::seconds(60)};
// For requests whose only answer is a stall.
constexpr HttpTimeouts kQuickTimeouts{std::chrono::milliseconds(60000), std::chrono::seconds(1)};

// getline drops the newlines, and a trailing newline adds no empty last element.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    result.push_back(line);
  }
  return result;
}

// The message part of each update-log line, after the caller note.
std::vector<std::string> logMessages(const fs::path& file) {
  std::vector<std::string> messages;
  const std::string note = " [caller info not available] ";
  for (const auto& line : lines(readFile(file))) {
    // A line without the note is kept whole, so unexpected log lines still show up in comparisons
    // and failure output.
    const auto at = line.find(note);
    messages.push_back(at == std::string::npos ? line : line.substr(at + note.size()));
  }
  return messages;
}

// Returns true when the needles occur as a subsequence; other lines may sit between them. Each
// match moves past the found element, so two equal needles need two distinct lines, and an empty
// needle list is always true.
bool containsInOrder(const std::vector<std::string>& haystack, const std::vector<std::string>& needles) {
  auto it = haystack.begin();
  for (const auto& needle : needles) {
    it = std::find(it, haystack.end(), needle);
    if (it == haystack.end()) {
      return false;
    }
    ++it;
  }
  return true;
}

class UpdaterEngineTest : public ::testing::Test {
 protected:
  // The folder is declared before the server, so it is constructed first and www() exists when the
  // server is built from it.
  PluginFolder folder;
  LoopbackServer server{folder.www()};
  std::vector<double> downloads;
  std::vector<double> extracts;

  // Each call builds a new Updater over the same folder, so a test can change files and load
  // again. Progress from every updater goes into the same two vectors.
  std::unique_ptr<Updater> makeUpdater(HttpTimeouts timeouts = kPatientTimeouts) {
    return std::make_unique<Updater>([this](double percent) { downloads.push_back(percent); },
                                     [this](double percent) { extracts.push_back(percent); }, folder.base(),
                                     UpdaterOptions{folder.working(), timeouts});
  }

  // Installed build 3 ("lib3"), listed with its digest, and a release 5 whose archive is
  // served at `archiveRoute` + "release-5.zip".
  void installBuild3WithRelease5(const ZipBuilder& archive, const std::string& archiveRoute = "/files/") {
    folder.writeVersion(3, "1.0.3");
    folder.writeLibrary("lib3");
    folder.writeConfig(server.url("/files/versions.json"));
    // The archive is written before the list is published, because the list carries the digest of
    // the written file.
    archive.write(folder.www() / "release-5.zip");
    // Release fields, as used here: build, version, digest of the library, link and archive
    // digest. The library digests are of the texts "lib3" and "lib5" that writeLibrary stores.
    folder.publishVersions({
        {3, "1.0.3", md5OfText("lib3"), server.url("/files/release-3.zip")},
        {5, "1.0.5", md5OfText("lib5"), server.url(archiveRoute + "release-5.zip"),
         md5Of(folder.www() / "release-5.zip")},
    });
  }

  // Five entries: a folder and four files. The updater entry is skipped during extraction, which
  // gives the 20-percent steps checked in the full-update test.
  static ZipBuilder release5() {
    ZipBuilder archive;
    archive.folder("Quorin/")
        .file("Quorin/lin_x64/Quorin.xpl", "lib5")
        .file("Quorin/version.json", testing::versionJson(5, "1.0.5").dump())
        .file("Quorin/presets/new.json", "{}")
        .file("Quorin/updater/linux/quorin_updater", "new updater");
    return archive;
  }

  std::unique_ptr<Updater> loaded(HttpTimeouts timeouts = kPatientTimeouts) {
    auto updater = makeUpdater(timeouts);
    const auto result = updater->loadData();
    // EXPECT rather than ASSERT, so the updater is still returned after a failed load and the
    // reason is printed.
    EXPECT_TRUE(result.value) << result.message.value_or("");
    return updater;
  }
};

TEST_F(UpdaterEngineTest, UpToDateWhenTheInstalledLibraryMatchesTheLatestRelease) {
  folder.writeVersion(5, "1.0.5");
  folder.writeLibrary("lib5");
  folder.writeConfig(server.url("/files/versions.json"));
  folder.publishVersions({{5, "1.0.5", md5OfText("lib5"), server.url("/files/release-5.zip")}});

  auto updater = makeUpdater();
  const auto result = updater->loadData();
  EXPECT_TRUE(result.value);
  EXPECT_FALSE(result.message);
  EXPECT_EQ(updater->state(), UpdateState::upToDate);
  EXPECT_EQ(updater->localVersion()->version, "1.0.5");
  EXPECT_EQ(updater->latestPackage()->version.buildNumber, 5);
  // toString prefixes the state name with "UpdateState.".
  EXPECT_EQ(toString(updater->state()), "UpdateState.upToDate");
}

TEST_F(UpdaterEngineTest, UpdateAvailableWithChangeLogsFromTheServer) {
  folder.writeVersion(3, "1.0.3");
  folder.writeLibrary("lib3");
  folder.writeConfig(server.url("/files/versions.json"));
  writeFile(folder.www() / "changes-4.txt", "Fixed the head bob.\nFaster loading.");
  Release three{3, "1.0.3", md5OfText("lib3"), server.url("/files/release-3.zip")};
  // Releases other than the installed one carry the placeholder digest "x"; the test expects it
  // not to affect the state.
  Release four{4, "1.0.4", "x", server.url("/files/release-4.zip")};
  four.changeLogLink = server.url("/files/changes-4.txt");
  four.changeLog = "replaced";
  Release five{5, "1.0.5", "x", server.url("/files/release-5.zip")};
  five.changeLogLink = server.url("/status/404");
  five.changeLog = "kept when the server has none";
  Release six{2, "1.0.2", "x", server.url("/files/release-2.zip")};
  six.changeLogLink = "";
  folder.publishVersions({three, four, five, six});

  auto updater = loaded();
  EXPECT_EQ(updater->state(), UpdateState::updateAvailable);
  EXPECT_EQ(updater->latestPackage()->version.version, "1.0.5");
  const auto& packages = updater->remoteVersions()->versions;
  // Packages keep the order of the list: the build-2 release stays last at index 3 and is not
  // sorted by build.
  ASSERT_EQ(packages.size(), 4u);
  // Build 3 has no change-log link set, so it has no change log.
  EXPECT_FALSE(packages[0].changeLog);
  // The text fetched from changeLogLink replaces the change log given in the list.
  EXPECT_EQ(packages[1].changeLog, "Fixed the head bob.\nFaster loading.");
  // A 404 from the change-log link keeps the text given in the list.
  EXPECT_EQ(packages[2].changeLog, "kept when the server has none");
  EXPECT_FALSE(packages[3].changeLog);
}

TEST_F(UpdaterEngineTest, ListsArriveChunkedOrRedirected) {
  folder.writeVersion(5, "1.0.5");
  folder.writeLibrary("lib5");
  folder.publishVersions({{5, "1.0.5", md5OfText("lib5"), server.url("/files/release-5.zip")}});
  // The same list is served once chunked and once through a redirect; the config is rewritten and
  // a new updater is loaded each time.
  for (const char* route : {"/chunked/versions.json", "/redirect/versions.json"}) {
    SCOPED_TRACE(route);
    folder.writeConfig(server.url(route));
    EXPECT_EQ(loaded()->state(), UpdateState::upToDate);
  }
}

TEST_F(UpdaterEngineTest, FirstOfTheHighestBuildsIsTheLatestPackage) {
  folder.writeVersion(5, "1.0.5");
  folder.writeLibrary("lib5");
  folder.writeConfig(server.url("/files/versions.json"));
  // Two releases share the highest build, 7; the first one listed must win. The "l" links are
  // never fetched because no update runs.
  folder.publishVersions({{7, "first seven", "x", "l"}, {5, "1.0.5", md5OfText("lib5"), "l"}, {7, "second seven", "x", "l"}});
  auto updater = loaded();
  EXPECT_EQ(updater->latestPackage()->version.version, "first seven");
  EXPECT_EQ(updater->state(), UpdateState::updateAvailable);
}

TEST_F(UpdaterEngineTest, LocalInconsistencies) {
  folder.writeConfig(server.url("/files/versions.json"));
  struct Case {
    const char* name;
    std::function<void()> arrange;
  };
  // The cases run in order on the same folder, each on top of the files the previous one left.
  // Every case rewrites the version file and the list. The library removed in "library missing" is
  // written again by the next case.
  const Case cases[] = {
      {"digest mismatch",
       [&] {
         folder.writeVersion(4, "1.0.4");
         folder.writeLibrary("changed library");
         folder.publishVersions({{4, "1.0.4", md5OfText("lib4"), "l"}, {5, "1.0.5", "x", "l"}});
       }},
      {"library missing",
       [&] {
         folder.writeVersion(4, "1.0.4");
         fs::remove(folder.library());
         folder.publishVersions({{4, "1.0.4", md5OfText("lib4"), "l"}});
       }},
      {"build not listed",
       [&] {
         folder.writeVersion(3, "1.0.3");
         folder.writeLibrary("lib4");
         folder.publishVersions({{4, "1.0.4", md5OfText("lib4"), "l"}, {5, "1.0.5", "x", "l"}});
       }},
      {"upper-case digest in the list",
       [&] {
         folder.writeVersion(4, "1.0.4");
         folder.writeLibrary("lib4");
         std::string upper = md5OfText("lib4");
         std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
         // Guards that the digest contains letters; otherwise this case would test nothing. The
         // expected inconsistency shows that digests are compared case-sensitively.
         ASSERT_NE(upper, md5OfText("lib4"));
         folder.publishVersions({{4, "1.0.4", upper, "l"}});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    auto updater = makeUpdater();
    const auto result = updater->loadData();
    EXPECT_TRUE(result.value);
    EXPECT_FALSE(result.message);
    EXPECT_EQ(updater->state(), UpdateState::localInconsistency);
  }
}

TEST_F(UpdaterEngineTest, LoadFailuresReportTheirReason) {
  RefusedPort refused;
  const std::string good = server.url("/files/versions.json");
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::function<bool(const std::string&)> expected;
  };
  const auto is = [](std::string text) { return [text](const std::string& m) { return m == text; }; };
  const auto startsWith = [](std::string text) { return [text](const std::string& m) { return m.starts_with(text); }; };
  const auto has = [](std::string text) { return [text](const std::string& m) { return m.find(text) != std::string::npos; }; };
  // Each case starts from the up-to-date setup written in the loop below and then breaks one
  // thing.
  const Case cases[] = {
      {"version file missing", [&] { fs::remove(folder.pluginRoot() / "version.json"); }, is("Version file not found")},
      {"fractional build number",
       [&] {
         // 2.0 is a JSON number with a fractional part, and the load must reject it with a message
         // that names the field.
         writeFile(folder.pluginRoot() / "version.json",
                   R"({"version": "1", "major": 1, "minor": 0, "revision": 0, "buildNumber": 2.0})");
       },
       has("buildNumber")},
      {"no configuration", [&] { fs::remove(folder.pluginRoot() / "updater.json"); }, is("Invalid config")},
      {"versions list not found", [&] { folder.writeConfig(server.url("/status/404")); },
       is("Invalid server response: HTTP status 404")},
      {"versions list not JSON", [&] { writeFile(folder.www() / "versions.json", "<html>oops</html>"); },
       is("Invalid server response: HTTP status 200: <html>oops</html>")},
      {"empty versions list", [&] { writeFile(folder.www() / "versions.json", R"({"versions": []})"); },
       is("Unknown error encountered while fetching latest version data.")},
      {"malformed package", [&] { writeFile(folder.www() / "versions.json", R"({"versions": [{"link": "x"}]})"); },
       has("\"version\"")},
      {"connection refused", [&] { folder.writeConfig(refused.url("/versions.json")); },
       startsWith("Couldn't connect to server")},
      {"stalled reply", [&] { folder.writeConfig(server.url("/stall")); }, startsWith("Timeout was reached")},
      {"change log refused",
       [&] {
         // The list itself is valid; only fetching the change log fails, and that alone must fail
         // the whole load.
         Release release{5, "1.0.5", md5OfText("lib5"), "l"};
         release.changeLogLink = refused.url("/changes.txt");
         folder.publishVersions({release});
       },
       startsWith("Couldn't connect to server")},
      {"local and remote both fail",
       [&] {
         fs::remove(folder.pluginRoot() / "version.json");
         // When both the local file and the server fail, the expected message is the local error.
         folder.writeConfig(server.url("/status/500"));
       },
       is("Version file not found")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    folder.writeVersion(5, "1.0.5");
    folder.writeLibrary("lib5");
    folder.writeConfig(good);
    folder.publishVersions({{5, "1.0.5", md5OfText("lib5"), "l"}});
    c.arrange();
    // Only a stall may wait for the client to give up; every other reply gets all the time it needs.
    auto updater = makeUpdater(c.name == std::string("stalled reply") ? kQuickTimeouts : kPatientTimeouts);
    const auto result = updater->loadData();
    EXPECT_FALSE(result.value);
    ASSERT_TRUE(result.message);
    EXPECT_TRUE(c.expected(*result.message)) << *result.message;
    EXPECT_EQ(updater->state(), UpdateState::dataNotLoaded);
    if (c.name == std::string("change log refused")) {
      // A failed change-log fetch leaves no latest package, even though the list itself was
      // received.
      EXPECT_FALSE(updater->latestPackage());
    }
  }
}

// The expected order of the search is the plugin root, then base(), then plugins(), and the first
// file found decides. When that file is broken, the search yields no config instead of moving on
// to the next file.
TEST_F(UpdaterEngineTest, ConfigurationIsSearchedFromThePluginRootOutwards) {
  const fs::path root = folder.pluginRoot(), own = folder.base(), shared = folder.plugins();
  struct Case {
    std::vector<std::pair<fs::path, std::string>> files;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {{{shared, "shared"}}, "shared"},
      {{{own, "own"}, {shared, "shared"}}, "own"},
      {{{root, "root"}, {own, "own"}, {shared, "shared"}}, "root"},
      {{{root, ""}, {shared, "shared"}}, std::nullopt},  // the first file found is broken
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    // All three files are removed before each case, so an earlier case cannot leak into the next.
    for (const auto& dir : {root, own, shared}) {
      fs::remove(dir / "updater.json");
    }
    for (const auto& [dir, link] : c.files) {
      // An empty link in a case stands for a file that exists but is not JSON.
      if (link.empty()) {
        writeFile(dir / "updater.json", "{ not json");
      } else {
        folder.writeConfig(link, dir);
      }
    }
    auto updater = makeUpdater();
    if (c.expected) {
      ASSERT_TRUE(updater->config());
      EXPECT_EQ(updater->config()->versionsInfoLink, *c.expected);
    } else {
      EXPECT_FALSE(updater->config());
    }
  }
}

TEST_F(UpdaterEngineTest, FullUpdateDownloadsUnpacksAndLogs) {
  installBuild3WithRelease5(release5());
  auto updater = loaded();
  ASSERT_EQ(updater->state(), UpdateState::updateAvailable);

  const auto result = updater->performUpdate();
  ASSERT_TRUE(result.value) << result.message.value_or("");
  EXPECT_FALSE(result.message);

  EXPECT_EQ(readFile(folder.library()), "lib5");
  EXPECT_TRUE(fs::exists(folder.pluginRoot() / "presets" / "new.json"));
  // The temporary updater copy and the downloaded archive are gone after a successful update.
  EXPECT_FALSE(fs::exists(folder.working() / "quorin_updater"));
  EXPECT_FALSE(fs::exists(folder.working() / "update.zip"));
  // The library folder must hold only the library, with no leftover temporary or backup copies.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.library().parent_path()), fs::directory_iterator()), 1);

  ASSERT_FALSE(downloads.empty());
  EXPECT_TRUE(std::is_sorted(downloads.begin(), downloads.end()));
  EXPECT_GE(downloads.front(), 0.0);
  EXPECT_EQ(downloads.back(), 100.0);
  // Each value is processed entries over all entries in the archive, and skipped entries report
  // nothing. With 4 of 5 entries processed this gives 20, 40, 60, 80, and 100 is never reached.
  EXPECT_EQ(extracts, (std::vector<double>{20, 40, 60, 80}));  // five entries, one skipped

  const auto logs = folder.updateLogs();
  ASSERT_EQ(logs.size(), 1u);
  const auto messages = logMessages(logs[0]);
  // The library and then the version record come last, whatever their place in the archive.
  EXPECT_TRUE(containsInOrder(messages, {"Downloading update...", "Extracting update...", "Processing directory Quorin/",
                                         "Processing Quorin/presets/new.json",
                                         "Skipping Quorin/updater/linux/quorin_updater : updater package",
                                         "Processing Quorin/lin_x64/Quorin.xpl", "Processing Quorin/version.json",
                                         "Cleaning up...", "Update successful."}))
      << readFile(logs[0]);
  // A successful update logs only info lines.
  for (const auto& line : lines(readFile(logs[0]))) {
    EXPECT_TRUE(line.starts_with("\U0001F47B INFO ")) << line;
  }

  // After the update, version.json and the library are the build-5 ones, so a fresh load finds the
  // installed build to be the latest.
  updater->invalidateData();
  EXPECT_EQ(updater->state(), UpdateState::dataNotLoaded);
  EXPECT_TRUE(updater->loadData().value);
  EXPECT_EQ(updater->state(), UpdateState::upToDate);
}

TEST_F(UpdaterEngineTest, ChunkedDownloadReportsIndeterminateProgress) {
  installBuild3WithRelease5(release5(), "/chunked/");
  auto updater = loaded();
  const auto result = updater->performUpdate();
  ASSERT_TRUE(result.value) << result.message.value_or("");
  EXPECT_EQ(readFile(folder.library()), "lib5");
  ASSERT_FALSE(downloads.empty());
  for (const double percent : downloads) {
    // The chunked route sends no total size, so every report is the indeterminate marker and not a
    // percentage.
    EXPECT_EQ(percent, Updater::kIndeterminateProgress);
  }
}

TEST_F(UpdaterEngineTest, SkippedEntriesAreNotCountedInTheProgress) {
  ZipBuilder archive;
  // Three entries, and the one under updater/ is skipped. The other two report 1/3 and 2/3,
  // matching the values checked below.
  archive.folder("Quorin/docs/").file("Quorin/docs/readme.txt", "read me").file("Quorin/updater/notes.txt", "n");
  installBuild3WithRelease5(archive);
  auto updater = loaded();
  ASSERT_TRUE(updater->performUpdate().value);
  ASSERT_EQ(extracts.size(), 2u);
  EXPECT_DOUBLE_EQ(extracts[0], 100.0 / 3);
  EXPECT_DOUBLE_EQ(extracts[1], 200.0 / 3);
  EXPECT_EQ(readFile(folder.pluginRoot() / "docs" / "readme.txt"), "read me");
  // The skipped entry must not be written anywhere the updater might place it.
  EXPECT_FALSE(fs::exists(folder.base() / "notes.txt"));
}

TEST_F(UpdaterEngineTest, UpdateFailuresLeaveTheInstallationAlone) {
  RefusedPort refused;
  struct Case {
    const char* name;
    std::function<void(Release&)> arrange;
    std::function<bool(const std::string&)> expected;
    std::vector<std::string> logged;
  };
  const auto is = [](std::string text) { return [text](const std::string& m) { return m == text; }; };
  const auto startsWith = [](std::string text) { return [text](const std::string& m) { return m.starts_with(text); }; };
  const Case cases[] = {
      {"archive not found", [&](Release& r) { r.link = server.url("/status/404"); },
       is("Download failed: the server answered with HTTP status 404"), {"Downloading update..."}},
      {"archive does not match its digest", [&](Release& r) { r.packageMd5 = md5OfText("something else"); },
       startsWith("The downloaded archive does not match its MD5 digest"),
       {"Downloading update...", "Extracting update..."}},
      {"connection refused", [&](Release& r) { r.link = refused.url("/release-5.zip"); },
       startsWith("Couldn't connect to server"), {"Downloading update..."}},
      {"stalled download", [&](Release& r) { r.link = server.url("/stall"); }, startsWith("Timeout was reached"),
       {"Downloading update..."}},
      {"empty link", [&](Release& r) { r.link = ""; }, is("Invalid package link"), {"Downloading update..."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Old logs are removed so that each case can expect exactly one log file.
    for (const auto& log : folder.updateLogs()) {
      fs::remove(log);
    }
    folder.writeVersion(3, "1.0.3");
    folder.writeLibrary("lib3");
    folder.writeConfig(server.url("/files/versions.json"));
    release5().write(folder.www() / "release-5.zip");
    // The archive digest is taken from the real file, so only the change made by the case can
    // break the download.
    Release five{5, "1.0.5", md5OfText("lib5"), server.url("/files/release-5.zip"), md5Of(folder.www() / "release-5.zip")};
    c.arrange(five);
    folder.publishVersions({{3, "1.0.3", md5OfText("lib3"), "l"}, five});

    // Only the stall waits for the client to give up; every other case gets the patient timeouts.
    auto updater = loaded(c.name == std::string("stalled download") ? kQuickTimeouts : kPatientTimeouts);
    const auto result = updater->performUpdate();
    EXPECT_FALSE(result.value);
    ASSERT_TRUE(result.message);
    EXPECT_TRUE(c.expected(*result.message)) << *result.message;
    // In every case the installed library and version stay at build 3, and no entry from the
    // archive is written.
    EXPECT_EQ(readFile(folder.library()), "lib3");
    EXPECT_FALSE(fs::exists(folder.pluginRoot() / "presets"));
    const auto logs = folder.updateLogs();
    ASSERT_EQ(logs.size(), 1u);
    const auto messages = logMessages(logs[0]);
    EXPECT_TRUE(containsInOrder(messages, c.logged)) << readFile(logs[0]);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Processing Quorin/lin_x64/Quorin.xpl"), 0);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), *result.message), 0);  // the failure text is not logged
    if (c.name == std::string("archive not found")) {
      // A failed download removes its partial archive, unlike the CRC failure later, which keeps
      // update.zip.
      EXPECT_FALSE(fs::exists(folder.working() / "update.zip"));
    }
    if (c.name == std::string("empty link")) {
      ASSERT_EQ(messages.size(), 2u);
      // With an empty link, the updater logs one severe line that describes the rejected package.
      EXPECT_TRUE(messages[1].starts_with("invalid package detected: {")) << messages[1];
      EXPECT_TRUE(lines(readFile(logs[0]))[1].starts_with("\u203C\uFE0F SEVERE "));
    }
  }
}

TEST_F(UpdaterEngineTest, NothingToUpdateWithoutLoadedData) {
  auto updater = makeUpdater();
  const auto result = updater->performUpdate();
  EXPECT_FALSE(result.value);
  EXPECT_EQ(result.message, "Update data unavailable");
  EXPECT_TRUE(folder.updateLogs().empty());
}

TEST_F(UpdaterEngineTest, UnsafeEntryNamesAreWrittenNowhere) {
  const fs::path outside = folder.top() / "outside";
  fs::create_directories(outside);
  // A directory link inside the plugin root points outside it, to check that no write follows a
  // link out of the root.
  fs::create_directory_symlink(outside, folder.pluginRoot() / "outside-link");
  const std::string absolute = (folder.top() / "escaped-absolute.txt").string();
  // Every part fits, the whole path does not.
  std::string deepName = "Quorin";
  // Twenty components of 254 characters each stay under the usual per-name limit, but the joined
  // path is far longer than usual path limits.
  for (int i = 0; i < 20; ++i) {
    deepName += "/escaped-deep-" + std::string(240, 'n');
  }
  const std::vector<std::string> unsafe = {
      "../escaped-parent.txt",
      "Quorin/../../escaped-climb.txt",
      absolute,
      "Quorin\\..\\..\\escaped-backslash.txt",
      "C:/escaped-drive.txt",
      "Quorin/outside-link/escaped-through-link.txt",
      "Quorin/escaped-too-long-" + std::string(250, 'n'),
      deepName,
      "Quorin/escaped-link",
  };
  ZipBuilder archive;
  // Every unsafe name except the last is added as a file; the last one is added as a symlink entry
  // pointing outside.
  for (std::size_t i = 0; i + 1 < unsafe.size(); ++i) {
    archive.file(unsafe[i], "escaped");
  }
  archive.symlink("Quorin/escaped-link", outside.string());
  // "inside/../" resolves within the plugin root, so dots alone must not get an entry rejected.
  archive.file("Quorin/inside/../ok-after-dots.txt", "fine").file("Quorin/ok.txt", "fine");
  installBuild3WithRelease5(archive);

  auto updater = loaded();
  const auto result = updater->performUpdate();
  ASSERT_TRUE(result.value) << result.message.value_or("");
  EXPECT_EQ(readFile(folder.pluginRoot() / "ok.txt"), "fine");
  EXPECT_EQ(readFile(folder.pluginRoot() / "ok-after-dots.txt"), "fine");

  int links = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder.top())) {
    // No file, folder or link anywhere under top() may carry "escaped" in its name, whichever way
    // it got out.
    EXPECT_EQ(entry.path().filename().string().find("escaped"), std::string::npos) << entry.path();
    links += entry.is_symlink() ? 1 : 0;
  }
  EXPECT_EQ(links, 1);  // only the link the test made
  EXPECT_FALSE(fs::exists(fs::path("/escaped-drive.txt")));

  const auto messages = logMessages(folder.updateLogs().at(0));
  const auto logText = readFile(folder.updateLogs().at(0));
  // Each unsafe name must have its own "Skipping <name> : <reason>" line in the log.
  for (const auto& name : unsafe) {
    const auto skipped = std::find_if(messages.begin(), messages.end(), [&](const std::string& m) {
      return m.starts_with("Skipping " + name + " : ");
    });
    EXPECT_NE(skipped, messages.end()) << name << "\n" << logText;
  }
  // Eleven entries, of which only the two "ok" files are processed, so the last report is 2 of 11.
  EXPECT_EQ(extracts.back(), 200.0 / 11);
}

TEST_F(UpdaterEngineTest, AFolderInTheWayOfAFileCannotBeDeleted) {
  // A non-empty presets folder stands where the archive has a file of the same name.
  writeFile(folder.pluginRoot() / "presets" / "mine.json", "{}");
  ZipBuilder archive;
  archive.file("Quorin/presets", "now a file");
  installBuild3WithRelease5(archive);
  auto updater = loaded();
  const auto result = updater->performUpdate();
  const std::string expected =
      "Error deleting Quorin/presets for update. The file might be in use, please make sure that X-Plane is not "
      "running.";
  EXPECT_FALSE(result.value);
  EXPECT_EQ(result.message, expected);
  // The user's file survives, so the folder was not removed after the deletion failed.
  EXPECT_EQ(readFile(folder.pluginRoot() / "presets" / "mine.json"), "{}");
  const auto messages = logMessages(folder.updateLogs().at(0));
  EXPECT_NE(std::find(messages.begin(), messages.end(), expected), messages.end());
}

TEST_F(UpdaterEngineTest, AFailedWriteKeepsTheInstalledFile) {
  const std::string content = "NEW-LIBRARY-CONTENT-0123456789";
  ZipBuilder archive;
  // The library is stored uncompressed, so its text can be found and changed in the raw archive
  // bytes.
  archive.file("Quorin/docs/first.txt", "first").file("Quorin/lin_x64/Quorin.xpl", content, true);
  installBuild3WithRelease5(archive);
  // Damage the stored bytes so that reading the entry fails its CRC check mid-update.
  std::string bytes = readFile(folder.www() / "release-5.zip");
  const auto at = bytes.find(content);
  ASSERT_NE(at, std::string::npos);
  // One byte of the stored content is changed. The list below is then republished with the digest
  // of the damaged file, so the download check passes and only the CRC check during extraction
  // fails.
  bytes[at + 3] = 'X';
  writeFile(folder.www() / "release-5.zip", bytes);
  folder.publishVersions({{3, "1.0.3", md5OfText("lib3"), "l"},
                          {5, "1.0.5", "x", server.url("/files/release-5.zip"), md5OfText(bytes)}});

  auto updater = loaded();
  const auto result = updater->performUpdate();
  EXPECT_FALSE(result.value);
  ASSERT_TRUE(result.message);
  EXPECT_NE(result.message->find("CRC"), std::string::npos) << *result.message;
  EXPECT_EQ(readFile(folder.pluginRoot() / "docs" / "first.txt"), "first");  // written before the failure
  // The library from build 3 is kept and no temporary copy is left beside it.
  EXPECT_EQ(readFile(folder.library()), "lib3");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.library().parent_path()), fs::directory_iterator()), 1);
  EXPECT_TRUE(fs::exists(folder.working() / "update.zip"));  // kept after a failure
}

}  // namespace
}  // namespace updater
