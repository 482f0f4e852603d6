/*
 * Builds the temporary plug-in and server folders that the updater tests run against, and writes
 * the JSON files they hold. The same version record serves both the installed version.json and
 * each release in the published list.
 */
#include "support/plugin_folder.h"

#include <cstdlib>
#include <stdexcept>

#include "support/zip_builder.h"

namespace updater::testing {

namespace fs = std::filesystem;

// Major is fixed at 1 and minor at 0, and the build doubles as the revision, so build 5 gives
// revision 5 whatever the version string says.
nlohmann::json versionJson(std::int64_t build, const std::string& version) {
  return {{"version", version}, {"major", 1}, {"minor", 0}, {"revision", build}, {"buildNumber", build}};
}

nlohmann::json Release::toJson() const {
  nlohmann::json json = {
      {"version", versionJson(build, version)},
      {"md5", {{"package", packageMd5}, {"windows", std::string(32, '0')}, {"linux", linuxMd5}, {"macos", ""}}},
      {"link", link},
  };
  // The optional keys are written only when set, so they are absent rather than null.
  if (changeLogLink) {
    json["changeLogLink"] = *changeLogLink;
  }
  if (changeLog) {
    json["changeLog"] = *changeLog;
  }
  return json;
}

PluginFolder::PluginFolder() {
  // mkdtemp replaces the six X characters in place with a unique name and creates that folder.
  std::string pattern = (fs::temp_directory_path() / "quorin-updater-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    throw std::runtime_error("mkdtemp failed");
  }
  top_ = pattern;
  fs::create_directories(working());
  fs::create_directories(www());
}

PluginFolder::~PluginFolder() {
  std::error_code ignored;
  // The error code keeps a failed removal from throwing out of the destructor.
  fs::remove_all(top_, ignored);
}

void PluginFolder::writeVersion(std::int64_t build, const std::string& version) const {
  writeFile(pluginRoot() / "version.json", versionJson(build, version).dump());
}

void PluginFolder::writeLibrary(const std::string& content) const { writeFile(library(), content); }

void PluginFolder::writeConfig(const std::string& versionsLink, std::optional<fs::path> folder) const {
  writeFile(folder.value_or(pluginRoot()) / "updater.json", nlohmann::json{{"versionsInfoLink", versionsLink}}.dump());
}

void PluginFolder::publishVersions(const std::vector<Release>& releases) const {
  auto list = nlohmann::json::array();
  for (const auto& release : releases) {
    list.push_back(release.toJson());
  }
  writeFile(www() / "versions.json", nlohmann::json{{"versions", list}}.dump(2));
}

std::vector<fs::path> PluginFolder::updateLogs() const {
  std::vector<fs::path> logs;
  for (const auto& entry : fs::directory_iterator(base())) {
    const std::string name = entry.path().filename().string();
    // The suffix is itself 15 characters long, so requiring more than 15 means at least one
    // character comes before it.
    if (name.size() > 15 && name.ends_with("-update-log.txt")) {
      logs.push_back(entry.path());
    }
  }
  return logs;
}

}  // namespace updater::testing
