#pragma once

#include <gtest/gtest.h>

#include <QTest>

#include <memory>
#include <random>
#include <string>

#include "model/updater.h"
#include "support/loopback_server.h"
#include "support/plugin_folder.h"
#include "support/qt_app.h"
#include "support/zip_builder.h"
#include "ui/home_page.h"

namespace updater::testing {

// A plug-in folder served on loopback, and the screen state over it.
class ScreenFixture : public ::testing::Test {
 protected:
  static constexpr int kWaitMs = 60000;
  // Long enough that no reply of a loaded loopback server counts as stalled.
  static constexpr HttpTimeouts kPatientTimeouts{std::chrono::milliseconds(60000), std::chrono::seconds(60)};

  ScreenFixture() { qtApp(); }

  std::unique_ptr<HomePageState> makeState(HttpTimeouts timeouts = kPatientTimeouts) {
    return std::make_unique<HomePageState>(folder.base(), UpdaterOptions{folder.working(), timeouts});
  }

  static bool waitUntilSettled(HomePageState& state) {
    return QTest::qWaitFor([&] { return !state.busy() && state.view() != "fetching"; }, kWaitMs);
  }

  // Installed build 3 ("lib3"); releases 4 (change log from the server) and 5 (none),
  // whose archive at `archiveRoute` installs build 5; `padding` bytes of noise make the
  // download take more than one progress report.
  void installBuild3WithReleases4And5(const std::string& archiveRoute = "/files/", std::size_t padding = 0) {
    folder.writeVersion(3, "1.0.3");
    folder.writeLibrary("lib3");
    folder.writeConfig(server.url("/files/versions.json"));
    writeFile(folder.www() / "changes-4.txt", "Smoother head movement.");
    ZipBuilder archive;
    archive.folder("Quorin/")
        .file("Quorin/lin_x64/Quorin.xpl", "lib5")
        .file("Quorin/version.json", versionJson(5, "1.0.5").dump())
        .file("Quorin/presets/new.json", "{}");
    if (padding > 0) {
      std::mt19937 noise(7);
      std::string bytes(padding, '\0');
      for (auto& byte : bytes) {
        byte = static_cast<char>(noise());
      }
      archive.file("Quorin/resources/padding.bin", bytes);
    }
    archive.write(folder.www() / "release-5.zip");
    Release four{4, "1.0.4", md5OfText("lib4"), server.url("/files/release-4.zip")};
    four.changeLogLink = server.url("/files/changes-4.txt");
    folder.publishVersions({{3, "1.0.3", md5OfText("lib3"), server.url("/files/release-3.zip")}, four,
                            {5, "1.0.5", md5OfText("lib5"), server.url(archiveRoute + "release-5.zip"),
                             md5Of(folder.www() / "release-5.zip")}});
  }

  PluginFolder folder;
  LoopbackServer server{folder.www()};
};

}  // namespace updater::testing
