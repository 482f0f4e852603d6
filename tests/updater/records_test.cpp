/*
 * Checks the JSON records the updater reads and writes: the configuration with its two links, one
 * version's keys, a package with its checksums and change log, and the list of packages. Each test
 * builds documents with nlohmann::json and reads them through fromJson. Where a record writes
 * itself back, toJson is compared with the input or with a fresh read, so reading and writing must
 * agree. Malformed shapes are expected to throw some std::exception, whichever kind it is.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/json/package_info.h"
#include "model/json/updater_config.h"
#include "model/json/version_info.h"
#include "model/json/versions.h"

namespace updater {
namespace {

using nlohmann::json;

// An empty object falls back to both defaults; only the scheme and the last path segment of each
// default are pinned, not its host.
TEST(UpdaterConfigTest, AbsentOrNullLinksGiveTheHttpsDefaults) {
  const auto empty = UpdaterConfig::fromJson(json::object());
  EXPECT_EQ(empty.updateInfoLink, UpdaterConfig::defaultUpdateInfoLink());
  EXPECT_EQ(empty.versionsInfoLink, UpdaterConfig::defaultVersionsInfoLink());
  EXPECT_TRUE(empty.updateInfoLink.starts_with("https://"));
  EXPECT_TRUE(empty.updateInfoLink.ends_with("/quorin/current.json"));
  EXPECT_TRUE(empty.versionsInfoLink.starts_with("https://"));
  EXPECT_TRUE(empty.versionsInfoLink.ends_with("/quorin/versions.json"));

  // A null link counts as absent while a present string is kept as given, and toJson then writes
  // the default out explicitly, so a round trip fills in the missing link.
  const auto nulled = UpdaterConfig::fromJson(json::parse(R"({"versionsInfoLink": null, "updateInfoLink": "u"})"));
  EXPECT_EQ(nulled.versionsInfoLink, UpdaterConfig::defaultVersionsInfoLink());
  EXPECT_EQ(nulled.updateInfoLink, "u");
  EXPECT_EQ(nulled.toJson(), json::parse(R"({"versionsInfoLink": ")" + UpdaterConfig::defaultVersionsInfoLink() +
                                         R"(", "updateInfoLink": "u"})"));
}

TEST(UpdaterConfigTest, WrongShapesFail) {
  // Neither a document that is not an object nor a link of the wrong type is accepted: an array, a
  // bare string, a number and an object all throw.
  for (const char* text : {R"([])", R"("x")", R"({"versionsInfoLink": 5})", R"({"updateInfoLink": {}})"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(UpdaterConfig::fromJson(json::parse(text)), std::exception);
  }
}

TEST(VersionInfoTest, ReadsAndWritesItsKeys) {
  const auto info = VersionInfo::fromJson(
      json::parse(R"({"version": "1.2.3", "major": 1, "minor": 2, "revision": 3, "buildNumber": 42})"));
  EXPECT_EQ(info.version, "1.2.3");
  EXPECT_EQ(info.major, 1);
  EXPECT_EQ(info.minor, 2);
  EXPECT_EQ(info.revision, 3);
  EXPECT_EQ(info.buildNumber, 42);
  EXPECT_FALSE(info.link);

  const json written = info.toJson();
  EXPECT_EQ(written.size(), 5u);
  for (const char* key : {"version", "major", "minor", "revision", "buildNumber"}) {
    EXPECT_TRUE(written.contains(key)) << key;
  }

  auto linked = info;
  linked.link = "https://example.invalid/x";
  EXPECT_EQ(VersionInfo::fromJson(linked.toJson()).link, linked.link);
}

TEST(VersionInfoTest, IntegerKeysMustHoldIntegers) {
  const json valid = json::parse(R"({"version": "1", "major": 1, "minor": 0, "revision": 0, "buildNumber": 2})");
  // Integer keys need JSON integers: 2.0 and 2e0 are whole but parse as floating numbers and are
  // rejected, as are a string, null and a boolean; a number in place of the version string and an
  // array in place of revision fail too.
  const std::vector<std::pair<std::string, json>> broken = {
      {"buildNumber", json(2.0)},     {"buildNumber", json(2.5)},  {"buildNumber", json::parse("2e0")},
      {"buildNumber", json("2")},     {"buildNumber", json()},     {"major", json(true)},
      {"version", json(1)},           {"revision", json::array()},
  };
  for (const auto& [key, value] : broken) {
    json document = valid;
    document[key] = value;
    SCOPED_TRACE(document.dump());
    EXPECT_THROW(VersionInfo::fromJson(document), std::exception);
  }
  // Every one of the five keys is required; removing any single one must throw.
  for (const char* key : {"version", "major", "minor", "revision", "buildNumber"}) {
    json document = valid;
    document.erase(key);
    EXPECT_THROW(VersionInfo::fromJson(document), std::exception) << key;
  }
}

// One package that passes every check, used as the base that the following tests alter.
json packageJson() {
  return json::parse(R"({
    "version": {"version": "1.0.4", "major": 1, "minor": 0, "revision": 4, "buildNumber": 4},
    "md5": {"package": "a", "windows": "b", "linux": "c", "macos": "d"},
    "link": "https://example.invalid/p.zip",
    "changeLog": "shipped text"
  })");
}

TEST(PackageInfoTest, KeepsAChangeLogWithoutAnAddress) {
  const auto package = PackageInfo::fromJson(packageJson());
  EXPECT_FALSE(package.changeLogLink);
  EXPECT_EQ(package.changeLog, "shipped text");
  EXPECT_EQ(package.md5.package, "a");
  EXPECT_EQ(package.md5.windows, "b");
  EXPECT_EQ(package.md5.linux, "c");
  EXPECT_EQ(package.md5.macos, "d");
  EXPECT_EQ(package.version.buildNumber, 4);
  // Reading the written form and writing it again must give the same document.
  EXPECT_EQ(PackageInfo::fromJson(package.toJson()).toJson(), package.toJson());
  // With change log text but no changeLogLink, the link stays empty and writing leaves its key out
  // rather than writing null.
  EXPECT_FALSE(package.toJson().contains("changeLogLink"));
}

TEST(PackageInfoTest, RequiredKeysMustBePresent) {
  // The change log is optional but version, md5 and link are not; a missing macos entry inside md5
  // also fails.
  for (const char* key : {"version", "md5", "link"}) {
    json document = packageJson();
    document.erase(key);
    EXPECT_THROW(PackageInfo::fromJson(document), std::exception) << key;
  }
  json document = packageJson();
  document["md5"].erase("macos");
  EXPECT_THROW(PackageInfo::fromJson(document), std::exception);
}

TEST(VersionsTest, MissingOrNullListIsEmpty) {
  // An absent list, an empty one and null all read as no packages.
  for (const char* text : {R"({})", R"({"versions": []})", R"({"versions": null})"}) {
    EXPECT_TRUE(Versions::fromJson(json::parse(text)).versions.empty()) << text;
  }
}

TEST(VersionsTest, OneBadPackageFailsTheWholeList) {
  json document = {{"versions", {packageJson(), packageJson()}}};
  EXPECT_EQ(Versions::fromJson(document).versions.size(), 2u);
  EXPECT_EQ(Versions::fromJson(document).toJson(), document);
  // A single entry that is not a package object makes the whole read throw rather than being
  // skipped; a list given as a string throws too.
  document["versions"].push_back(42);
  EXPECT_THROW(Versions::fromJson(document), std::exception);
  EXPECT_THROW(Versions::fromJson(json{{"versions", "x"}}), std::exception);
}

}  // namespace
}  // namespace updater
