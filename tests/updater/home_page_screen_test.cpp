/*
 * Drives the updater's QML screen through its views. The screen is loaded over a HomePageState,
 * items are found by objectName, their centres are clicked, and their text and visibility are
 * checked. show() must run first, because every helper reads the window it sets. Each test puts
 * the plug-in folder and server into a known situation and waits for the state to settle. It then
 * checks that exactly one of the six views is visible, and saves a PNG of each screen it reaches.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <optional>

#include "model/ui_params.h"
#include "support/held_file.h"
#include "support/screen_fixture.h"
#include "ui/home_page.h"
#include "ui/screen.h"

namespace updater {
namespace {

namespace fs = std::filesystem;
using AppState = HomePageState::AppState;
using testing::readFile;
using testing::versionJson;

const char* const kViews[] = {"fetchingView",        "upToDateView", "inconsistentView",
                              "updateAvailableView", "updatingView", "errorView"};

// The window over a live screen state; each view is captured as a PNG under the build folder.
class HomePageScreenTest : public testing::ScreenFixture {
 protected:
  // Each call builds a fresh state and engine in place of any earlier ones; the window is the
  // engine's first root object, so the screen must have a QQuickWindow at its root.
  void show(HttpTimeouts timeouts = kPatientTimeouts) {
    state = makeState(timeouts);
    engine = std::make_unique<QQmlApplicationEngine>();
    ASSERT_TRUE(loadScreen(*engine, *state, uiParams));
    window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->width(), 600);
    EXPECT_EQ(window->height(), 400);
    EXPECT_EQ(window->title(), "Quorin Updater");
    EXPECT_EQ(shownText("appBarTitle"), "Quorin Updater");
  }

  QQuickItem* item(const char* name) const { return window->findChild<QQuickItem*>(name); }

  // The text of a named item that is on screen.
  QString shownText(const char* name) const {
    QQuickItem* found = item(name);
    if (!found) {
      ADD_FAILURE() << "no item " << name;
      return {};
    }
    EXPECT_TRUE(found->isVisible()) << name << " is hidden";
    return found->property("text").toString();
  }

  // All six views must exist; only the named one may be visible, and every other must be hidden.
  void expectOnlyView(const char* shown) const {
    for (const char* view : kViews) {
      QQuickItem* found = item(view);
      ASSERT_TRUE(found) << view;
      EXPECT_EQ(found->isVisible(), std::string(view) == shown) << view;
    }
  }

  // Saved as updater-screens/<name>.png under the build folder; a later capture with the same name
  // overwrites the file.
  void capture(const QString& name) const {
    const QImage image = window->grabWindow();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 600);
    const QString folder = QStringLiteral(QUORIN_BINARY_DIR "/updater-screens");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(image.save(folder + "/" + name + ".png"));
  }

  // Clicks the item's centre, mapped to scene coordinates, so the click lands on it wherever the
  // layout has placed it; a missing or hidden item fails instead.
  void click(const char* name) const {
    QQuickItem* target = item(name);
    ASSERT_TRUE(target) << name;
    ASSERT_TRUE(target->isVisible()) << name;
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
  }

  QObject* dialog() const { return window->findChild<QObject*>("confirmDialog"); }

  UiParams uiParams;
  std::unique_ptr<HomePageState> state;
  std::unique_ptr<QQmlApplicationEngine> engine;
  QQuickWindow* window = nullptr;
  // Declared after the state, so it goes first and lets a held read through before the
  // state waits for its worker.
  std::optional<testing::HeldFile> versionFile;
};

// The server's stall path does not answer, and the held version file keeps the load waiting until
// release(), so the fetching view can be checked without a race.
TEST_F(HomePageScreenTest, FetchingThenErrorWhenTheServerStalls) {
  installBuild3WithReleases4And5();
  folder.writeConfig(server.url("/stall"));
  // The load cannot end before the test lets it read the installed version, so the screen
  // shows the fetching view however long it takes to appear.
  versionFile.emplace(folder.pluginRoot() / "version.json", versionJson(3, "1.0.3").dump());
  // Only the second timeout is short here, so the stalled request ends in the error view within
  // the test's wait rather than after the patient default.
  show({std::chrono::milliseconds(60000), std::chrono::seconds(1)});
  ASSERT_EQ(state->view(), "fetching");
  expectOnlyView("fetchingView");
  EXPECT_EQ(shownText("fetchingText"), "Fetching data..");
  capture("fetching");

  // Lets the held read finish, so the load goes on to the stalled request.
  versionFile->release();
  ASSERT_TRUE(waitUntilSettled(*state));
  expectOnlyView("errorView");
  EXPECT_EQ(shownText("errorHeading"), "An error is encountered:");
  EXPECT_TRUE(shownText("errorMessageText").startsWith("Timeout was reached")) << state->errorMessage().toStdString();
  EXPECT_EQ(shownText("retryButton"), "Retry");
  EXPECT_TRUE(item("errorIcon")->isVisible());
  capture("error");

  // The configuration is read once, so a retry meets the same stalled server.
  click("retryButton");
  // The click switches the view to fetching at once, before any work ends.
  EXPECT_EQ(state->view(), "fetching");
  expectOnlyView("fetchingView");
  // Released again because the retried load reads the version file once more.
  versionFile->release();
  ASSERT_TRUE(waitUntilSettled(*state));
  expectOnlyView("errorView");
}

TEST_F(HomePageScreenTest, UpdateNowConfirmDownloadExtractAndUpToDate) {
  installBuild3WithReleases4And5("/files/", 4 << 20);
  show();
  ASSERT_TRUE(waitUntilSettled(*state));
  expectOnlyView("updateAvailableView");
  EXPECT_EQ(shownText("updateAvailableHeading"), "An update is available!");
  EXPECT_EQ(shownText("availableVersionText"), "Available version: 1.0.5");
  EXPECT_EQ(shownText("localVersionText"), "Your version: 1.0.3");
  EXPECT_EQ(shownText("changeLogText"), "Version 1.0.5:\n\nEmpty change log\nVersion 1.0.4:\n\nSmoother head movement.");
  EXPECT_EQ(shownText("updateNowButton"), "Update now");
  EXPECT_EQ(shownText("proTipText"), "Pro tip: Please make sure that X-Plane is not running before updating.");
  capture("update_available");

  click("updateNowButton");
  // Opening is not immediate after the click, so the opened property is polled for up to kWaitMs.
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog()->property("opened").toBool(); }, kWaitMs));
  EXPECT_TRUE(state->confirmationOpen());
  EXPECT_EQ(dialog()->property("title").toString(), "Alert");
  EXPECT_EQ(shownText("confirmText"), "Please confirm that X-Plane has been shut down");
  EXPECT_EQ(shownText("cancelButton"), "Cancel");
  EXPECT_EQ(shownText("confirmButton"), "Confirm");
  capture("confirm_dialog");

  // Each step is captured the moment it first shows, before the next report arrives.
  bool downloadingShown = false;
  bool extractingShown = false;
  QObject::connect(state.get(), &HomePageState::progressChanged, [&] {
    // progress() > 0 skips reports at zero, so the capture shows a partly filled indicator.
    if (state->appState() == AppState::downloading && !downloadingShown && state->progress() > 0) {
      downloadingShown = true;
      expectOnlyView("updatingView");
      EXPECT_EQ(shownText("updatingText"), "Downloading data..");
      EXPECT_TRUE(item("circularProgress")->isVisible());
      EXPECT_FALSE(item("indeterminateProgress")->isVisible());
      // The indicator takes a fraction and the state gives a percentage: 42 percent shows as 0.42.
      EXPECT_DOUBLE_EQ(item("circularProgress")->property("value").toDouble(), state->progress() / 100);
      capture("downloading");
    }
    if (state->appState() == AppState::extracting && !extractingShown) {
      extractingShown = true;
      expectOnlyView("updatingView");
      EXPECT_EQ(shownText("updatingText"), "Extracting data..");
      capture("extracting");
    }
  });
  // The spy is attached before the confirm click, so an updateFinished sent during the run is
  // counted.
  QSignalSpy finished(state.get(), &HomePageState::updateFinished);
  click("confirmButton");
  // The state drops its confirmation at once, though the dialog may still be on screen; its hiding
  // is awaited further down.
  EXPECT_FALSE(state->confirmationOpen());
  // The finish signal comes first; settling is then awaited, because the up-to-date view checked
  // below depends on it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, kWaitMs));
  ASSERT_TRUE(waitUntilSettled(*state));
  EXPECT_TRUE(downloadingShown);
  EXPECT_TRUE(extractingShown);

  EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog()->property("visible").toBool(); }, kWaitMs));
  expectOnlyView("upToDateView");
  EXPECT_EQ(shownText("upToDateHeading"), "Your Quorin version is up-to-date!");
  EXPECT_EQ(shownText("updateAnywayButton"), "Update anyway");
  // lib5 in the library shows that the new build was really installed, not only that the view
  // changed.
  EXPECT_EQ(readFile(folder.library()), "lib5");
  capture("up_to_date");
}

TEST_F(HomePageScreenTest, InconsistentViewAndCancelledDialog) {
  installBuild3WithReleases4And5();
  folder.writeLibrary("damaged");
  show();
  ASSERT_TRUE(waitUntilSettled(*state));
  expectOnlyView("inconsistentView");
  EXPECT_EQ(shownText("inconsistentHeading"), "Local Package Problem");
  EXPECT_EQ(shownText("inconsistentText"),
            "We detected an inconsistency with your local Quorin files. We recommend to do an update to ensure "
            "proper functionality.");
  EXPECT_EQ(shownText("updateButton"), "Update");
  // The inconsistent view takes three quarters of the 600-pixel window: 450 pixels.
  EXPECT_DOUBLE_EQ(item("inconsistentView")->width(), 600 * 0.75);
  capture("inconsistent");

  click("updateButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog()->property("opened").toBool(); }, kWaitMs));
  click("cancelButton");
  // Cancel closes the dialog without starting anything, so the state stays home and no update log
  // is written.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog()->property("visible").toBool(); }, kWaitMs));
  EXPECT_FALSE(state->confirmationOpen());
  EXPECT_EQ(state->appState(), AppState::home);
  expectOnlyView("inconsistentView");
  EXPECT_TRUE(folder.updateLogs().empty());
}

}  // namespace
}  // namespace updater
