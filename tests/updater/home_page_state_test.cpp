/*
 * Tests HomePageState without a window. It covers the view string across fetching, up to date,
 * update available, inconsistent and error, and the confirmation step an update needs. It also
 * checks the order of app states and progress reports during an update, and the error texts.
 * Separate tests check updateFailureText, which appends the log hint to a reason, and
 * buildChangeLog, which lists releases newer than the local build, newest first. Each fixture test
 * sets up the plug-in folder and loopback server, then waits for the state to settle before
 * reading results.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <vector>

#include "support/screen_fixture.h"
#include "ui/change_log.h"
#include "ui/home_page.h"

namespace updater {
namespace {

namespace fs = std::filesystem;
using AppState = HomePageState::AppState;
using testing::md5OfText;
using testing::readFile;

class HomePageStateTest : public testing::ScreenFixture {};

// Every update failure text ends with this hint, so the expected strings below append it.
const QString kLogHint = QStringLiteral("\nPlease consult the log file in the Resources/plugins/Quorin/updater directory.");

TEST_F(HomePageStateTest, StartsFetchingAndShowsUpToDate) {
  folder.writeVersion(5, "1.0.5");
  folder.writeLibrary("lib5");
  folder.writeConfig(server.url("/files/versions.json"));
  folder.publishVersions({{5, "1.0.5", md5OfText("lib5"), "l"}});
  auto state = makeState();
  // Right after construction the load is still running, so the view is fetching and the error
  // message still holds its default.
  EXPECT_EQ(state->view(), "fetching");
  EXPECT_EQ(state->appState(), AppState::home);
  EXPECT_EQ(state->errorMessage(), "Unknown error");
  EXPECT_EQ(state->title(), "Quorin Updater");
  ASSERT_TRUE(waitUntilSettled(*state));
  EXPECT_EQ(state->view(), "upToDate");
}

TEST_F(HomePageStateTest, UpdateAvailableShowsVersionsAndChangeLogs) {
  installBuild3WithReleases4And5();
  auto state = makeState();
  ASSERT_TRUE(waitUntilSettled(*state));
  EXPECT_EQ(state->view(), "updateAvailable");
  EXPECT_EQ(state->availableVersionText(), "Available version: 1.0.5");
  EXPECT_EQ(state->localVersionText(), "Your version: 1.0.3");
  EXPECT_EQ(state->changeLog(), "Version 1.0.5:\n\nEmpty change log\nVersion 1.0.4:\n\nSmoother head movement.");
}

TEST_F(HomePageStateTest, LoadFailuresEndOnTheErrorViewAndRetryLoadsAgain) {
  installBuild3WithReleases4And5();
  // Without version.json the load fails with "Version file not found".
  fs::remove(folder.pluginRoot() / "version.json");
  auto state = makeState();
  ASSERT_TRUE(waitUntilSettled(*state));
  EXPECT_EQ(state->view(), "error");
  EXPECT_EQ(state->errorMessage(), "Version file not found");

  folder.writeVersion(3, "1.0.3");
  // refresh() shows fetching before its work runs, and the new load reads the version file written
  // just above.
  state->refresh();
  EXPECT_EQ(state->view(), "fetching");
  ASSERT_TRUE(waitUntilSettled(*state));
  EXPECT_EQ(state->view(), "updateAvailable");
}

TEST_F(HomePageStateTest, InconsistentInstallationIsShownAsSuch) {
  installBuild3WithReleases4And5();
  // Overwriting the installed library with other content makes the installation inconsistent
  // rather than update-available.
  folder.writeLibrary("damaged");
  auto state = makeState();
  ASSERT_TRUE(waitUntilSettled(*state));
  EXPECT_EQ(state->view(), "inconsistent");
}

TEST_F(HomePageStateTest, CancellingTheDialogShowsTheSameResultAgain) {
  installBuild3WithReleases4And5();
  auto state = makeState();
  ASSERT_TRUE(waitUntilSettled(*state));
  const QString changeLog = state->changeLog();

  // performUpdate only opens the confirmation; nothing changes on disk until it is answered.
  state->performUpdate();
  EXPECT_TRUE(state->confirmationOpen());
  EXPECT_EQ(state->view(), "updateAvailable");
  // A "no" keeps the earlier result, change log included, and touches no file: the library stays
  // lib3 and no update log appears.
  state->answerConfirmation(false);
  EXPECT_FALSE(state->confirmationOpen());
  EXPECT_EQ(state->appState(), AppState::home);
  EXPECT_EQ(state->view(), "updateAvailable");
  EXPECT_EQ(state->changeLog(), changeLog);
  EXPECT_FALSE(state->busy());
  EXPECT_TRUE(folder.updateLogs().empty());
  EXPECT_EQ(readFile(folder.library()), "lib3");
}

TEST_F(HomePageStateTest, ConfirmedUpdateRunsThroughDownloadAndExtractToUpToDate) {
  installBuild3WithReleases4And5();
  auto state = makeState();
  ASSERT_TRUE(waitUntilSettled(*state));

  std::vector<AppState> states;
  std::vector<std::pair<AppState, double>> progress;
  // Connected before the update starts, so every change is recorded, including the final return to
  // home.
  QObject::connect(state.get(), &HomePageState::appStateChanged, [&] { states.push_back(state->appState()); });
  QObject::connect(state.get(), &HomePageState::progressChanged,
                   [&] { progress.emplace_back(state->appState(), state->progress()); });
  QSignalSpy finished(state.get(), &HomePageState::updateFinished);

  state->performUpdate();
  state->answerConfirmation(true);
  // The switch to downloading happens inside answerConfirmation, before the event loop runs again.
  EXPECT_EQ(state->appState(), AppState::downloading);
  EXPECT_EQ(state->view(), "updating");
  EXPECT_EQ(state->updatingText(), "Downloading data..");
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, kWaitMs));
  ASSERT_TRUE(waitUntilSettled(*state));

  EXPECT_EQ(state->view(), "upToDate") << state->errorMessage().toStdString();
  EXPECT_EQ(readFile(folder.library()), "lib5");
  // The first two changes must be downloading then extracting, and the last must be home; others
  // may come in between.
  ASSERT_GE(states.size(), 3u);
  EXPECT_EQ(states[0], AppState::downloading);
  EXPECT_EQ(states[1], AppState::extracting);
  EXPECT_EQ(states.back(), AppState::home);
  ASSERT_FALSE(progress.empty());
  // The final report must be extracting at exactly 100 percent.
  EXPECT_EQ(progress.back(), std::make_pair(AppState::extracting, 100.0));
  const auto downloaded = std::find_if(progress.begin(), progress.end(),
                                       [](const auto& p) { return p.first == AppState::downloading && p.second > 0; });
  EXPECT_NE(downloaded, progress.end());
  for (const auto& [appState, percent] : progress) {
    EXPECT_TRUE(percent >= 0 && percent <= 100) << percent;
  }
}

TEST_F(HomePageStateTest, UnknownDownloadSizeShowsTheIndeterminateIndicator) {
  // Under /chunked/ the download size is unknown, so progress cannot be a fraction.
  installBuild3WithReleases4And5("/chunked/");
  auto state = makeState();
  ASSERT_TRUE(waitUntilSettled(*state));
  bool sawIndeterminateDownload = false;
  QObject::connect(state.get(), &HomePageState::progressChanged, [&] {
    if (state->appState() == AppState::downloading) {
      sawIndeterminateDownload = sawIndeterminateDownload || state->progressIndeterminate();
      // While the size is unknown the fraction stays at 0 for the whole download.
      EXPECT_EQ(state->progressFraction(), 0.0);
    }
  });
  QSignalSpy finished(state.get(), &HomePageState::updateFinished);
  state->performUpdate();
  state->answerConfirmation(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, kWaitMs));
  EXPECT_TRUE(sawIndeterminateDownload);
  ASSERT_TRUE(waitUntilSettled(*state));
  EXPECT_EQ(state->view(), "upToDate");
  // The indeterminate flag is cleared once the update is over.
  EXPECT_FALSE(state->progressIndeterminate());
}

TEST_F(HomePageStateTest, FailedUpdateShowsItsReasonWithTheLogHint) {
  installBuild3WithReleases4And5();
  // With the archive removed, the server answers its download with 404, which becomes the error
  // text.
  fs::remove(folder.www() / "release-5.zip");
  auto state = makeState();
  ASSERT_TRUE(waitUntilSettled(*state));
  QSignalSpy finished(state.get(), &HomePageState::updateFinished);
  state->performUpdate();
  state->answerConfirmation(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, kWaitMs));
  EXPECT_EQ(state->view(), "error");
  EXPECT_EQ(state->errorMessage(), "Download failed: the server answered with HTTP status 404" + kLogHint);
}

TEST(UpdateFailureTextTest, MissingReasonIsUnknown) {
  // A missing reason gets the fixed unknown-error text; a given reason is kept as it is; both get
  // the log hint.
  EXPECT_EQ(updateFailureText(std::nullopt), "An unknown error has occured" + kLogHint);
  EXPECT_EQ(updateFailureText("Disk full"), "Disk full" + kLogHint);
}

// The version text is "v" plus the build, so build 5 shows as v5 in the expected change logs.
PackageInfo package(std::int64_t build, std::optional<std::string> changeLog) {
  PackageInfo info;
  info.version.version = "v" + std::to_string(build);
  info.version.buildNumber = build;
  info.changeLog = std::move(changeLog);
  return info;
}

TEST(ChangeLogTest, NewerReleasesNewestFirstWithTheirSeparators) {
  VersionInfo local;
  local.buildNumber = 3;
  struct Case {
    std::vector<PackageInfo> packages;
    std::string expected;
  };
  // Only builds above the local 3 are listed, newest first, so 2 and 3 drop out. An entry with
  // text is followed by a blank line, one without text by a single newline, and the last by
  // nothing. Inner newlines are kept, and no newer release gives an empty string.
  const Case cases[] = {
      {{package(4, "four"), package(5, std::nullopt)}, "Version v5:\n\nEmpty change log\nVersion v4:\n\nfour"},
      {{package(5, "five"), package(2, "old"), package(4, std::nullopt), package(3, "same")},
       "Version v5:\n\nfive\n\nVersion v4:\n\nEmpty change log"},
      {{package(6, std::nullopt), package(4, std::nullopt)}, "Version v6:\n\nEmpty change log\nVersion v4:\n\nEmpty change log"},
      {{package(4, "a\nb")}, "Version v4:\n\na\nb"},
      {{package(3, "same")}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(buildChangeLog(Versions{c.packages}, local), c.expected);
  }
  // A missing version list or missing local version gives the fixed error text instead of a change
  // log.
  EXPECT_EQ(buildChangeLog(std::nullopt, local), "An unknown error occured");
  EXPECT_EQ(buildChangeLog(Versions{}, std::nullopt), "An unknown error occured");
}

}  // namespace
}  // namespace updater
