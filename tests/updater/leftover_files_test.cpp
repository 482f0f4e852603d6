#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "model/replacement_file.h"
#include "model/updater.h"
#include "support/plugin_folder.h"
#include "support/zip_builder.h"

namespace updater {
namespace {

namespace fs = std::filesystem;
using testing::PluginFolder;
using testing::readFile;
using testing::writeFile;

std::set<fs::path> filesUnder(const fs::path& folder) {
  std::set<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_directory() || entry.is_symlink()) {
      files.insert(entry.path().lexically_relative(folder));
    }
  }
  return files;
}

TEST(LeftoverTemporaryFiles, OnlyTheNamesThatReplacementsGive) {
  const struct {
    const char* name;
    bool temporary;
  } cases[] = {
      {".Quorin.xpl.tmp-a1B2c3", true},
      {".version.json.tmp-ZZZZZZ", true},
      {".a.tmp-000000", true},
      {"..tmp-000000", false},
      {".Quorin.xpl.tmp-a1B2c", false},    // five characters
      {".Quorin.xpl.tmp-a1B2c3d", false},  // seven
      {".Quorin.xpl.tmp-a1B2_3", false},
      {"Quorin.xpl.tmp-a1B2c3", false},    // not hidden
      {".tmp-a1B2c3", false},              // no name
      {".preset.json.0123456789abcdef.tmp", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isReplacementTemporaryName(c.name), c.temporary) << c.name;
  }

  PluginFolder folder;
  const fs::path target = folder.pluginRoot() / "presets.json";
  ReplacementFile file(target);
  const auto names = filesUnder(folder.pluginRoot());
  const auto made = std::find_if(names.begin(), names.end(),
                                 [](const fs::path& name) { return name.filename().string().starts_with(".presets.json"); });
  ASSERT_NE(made, names.end());
  EXPECT_TRUE(isReplacementTemporaryName(made->filename().string())) << *made;
}

// What a killed update leaves in the plug-in folder is gone when the updater starts; nothing else is.
TEST(LeftoverTemporaryFiles, RemovedUnderThePluginRootAtStart) {
  PluginFolder folder;
  folder.writeConfig("http://127.0.0.1:9/versions.json");
  folder.writeVersion(3, "1.0.3");
  folder.writeLibrary("lib3");
  const fs::path root = folder.pluginRoot();
  for (const char* leftover : {"lin_x64/.Quorin.xpl.tmp-a1B2c3", ".version.json.tmp-Qx81Zt", "presets/A321/.view.json.tmp-000000"}) {
    writeFile(root / leftover, "part of a file");
  }
  const std::set<fs::path> kept = {
      "version.json", "lin_x64/Quorin.xpl", "lin_x64/.Quorin.xpl.tmp-a1B2c", "presets/.view.json.0123456789abcdef.tmp",
      "presets/view.json.tmp-a1B2c3", "notes.tmp-abcdef", "presets/.link.tmp-abcdef"};
  for (const auto& name : kept) {
    if (!fs::exists(root / name) && name.filename() != ".link.tmp-abcdef") {
      writeFile(root / name, "keep");
    }
  }
  // Another plug-in's file beside ours, reached through a link, and a folder of that name stay.
  writeFile(folder.plugins() / "Other" / ".data.tmp-abcdef", "not ours");
  fs::create_symlink(folder.plugins() / "Other" / ".data.tmp-abcdef", root / "presets" / ".link.tmp-abcdef");
  fs::create_directories(root / "objects" / ".folder.tmp-abcdef");

  Updater updater({}, {}, folder.base());

  EXPECT_TRUE(fs::is_directory(root / "objects" / ".folder.tmp-abcdef"));
  std::set<fs::path> files;
  for (const auto& name : filesUnder(root)) {
    if (!name.string().starts_with("updater")) {
      files.insert(name);
    }
  }
  EXPECT_EQ(files, kept);
  EXPECT_EQ(readFile(folder.plugins() / "Other" / ".data.tmp-abcdef"), "not ours");
}

// The archive that a killed update downloaded is gone at the next start; a file of that name elsewhere,
// and a link of that name, stay.
TEST(LeftoverTemporaryFiles, TheArchiveInTheWorkingFolderIsRemovedAtStart) {
  PluginFolder folder;
  folder.writeConfig("http://127.0.0.1:9/versions.json");
  writeFile(folder.working() / "update.zip", "part of an archive");
  writeFile(folder.pluginRoot() / "update.zip", "not the download");
  writeFile(folder.plugins() / "Other" / "update.zip", "not ours");

  UpdaterOptions options;
  options.workingFolder = folder.working();
  Updater updater({}, {}, folder.base(), options);

  EXPECT_FALSE(fs::exists(folder.working() / "update.zip"));
  EXPECT_EQ(readFile(folder.pluginRoot() / "update.zip"), "not the download");

  fs::create_symlink(folder.plugins() / "Other" / "update.zip", folder.working() / "update.zip");
  Updater again({}, {}, folder.base(), options);
  EXPECT_TRUE(fs::is_symlink(folder.working() / "update.zip"));
  EXPECT_EQ(readFile(folder.plugins() / "Other" / "update.zip"), "not ours");
}

// Started by hand in a folder that is not a plug-in's updater folder, wherever a configuration may lie
// beside it, the updater removes nothing: not a download of that name, nor files named like its own
// temporary files there, beside it or above it.
TEST(LeftoverTemporaryFiles, AForeignWorkingFolderKeepsEveryFile) {
  PluginFolder folder;
  const fs::path home = folder.top() / "home";
  const fs::path user = home / "pilot";
  const fs::path downloads = user / "Downloads";
  const std::vector<fs::path> files = {downloads / "update.zip", downloads / ".notes.txt.tmp-a1B2c3",
                                       user / "Documents" / ".report.odt.tmp-Zz9Yy8", user / ".profile.tmp-000000",
                                       home / "other" / ".mail.tmp-abcdef"};
  for (const auto& file : files) {
    writeFile(file, "the user's");
  }
  UpdaterOptions options;
  options.workingFolder = downloads;
  // No configuration; one in the working folder's parent; one two levels above it.
  for (const fs::path& config : {fs::path(), user / "updater.json", folder.top() / "updater.json"}) {
    SCOPED_TRACE(config.string());
    if (!config.empty()) {
      folder.writeConfig("http://127.0.0.1:9/versions.json", config.parent_path());
    }
    Updater updater({}, {}, user, options);
    for (const auto& file : files) {
      EXPECT_EQ(readFile(file), "the user's") << file;
    }
  }
}

}  // namespace
}  // namespace updater
