#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace updater::testing {

// One release as the versions list describes it.
struct Release {
  Release(std::int64_t build, std::string version, std::string linuxMd5, std::string link,
          std::string packageMd5 = std::string(32, '0'))
      : build(build),
        version(std::move(version)),
        linuxMd5(std::move(linuxMd5)),
        link(std::move(link)),
        packageMd5(std::move(packageMd5)) {}

  std::int64_t build = 0;
  std::string version;
  std::string linuxMd5;
  std::string link;
  std::string packageMd5;
  std::optional<std::string> changeLogLink;
  std::optional<std::string> changeLog;

  nlohmann::json toJson() const;
};

nlohmann::json versionJson(std::int64_t build, const std::string& version);

// A temporary simulator plug-ins folder with an installed Quorin, laid out as the updater
// finds it, and a folder of files for the loopback server:
//   <top>/plugins/Quorin/{version.json, updater.json, lin_x64/Quorin.xpl, updater/linux/}
//   <top>/www/
class PluginFolder {
 public:
  PluginFolder();
  ~PluginFolder();
  PluginFolder(const PluginFolder&) = delete;
  PluginFolder& operator=(const PluginFolder&) = delete;

  std::filesystem::path top() const { return top_; }
  std::filesystem::path plugins() const { return top_ / "plugins"; }
  std::filesystem::path pluginRoot() const { return plugins() / "Quorin"; }
  std::filesystem::path base() const { return pluginRoot() / "updater"; }
  std::filesystem::path working() const { return base() / "linux"; }
  std::filesystem::path library() const { return pluginRoot() / "lin_x64" / "Quorin.xpl"; }
  std::filesystem::path www() const { return top_ / "www"; }

  void writeVersion(std::int64_t build, const std::string& version) const;
  void writeLibrary(const std::string& content) const;
  // "updater.json" naming `versionsLink`, in `folder` (the plug-in root unless given).
  void writeConfig(const std::string& versionsLink, std::optional<std::filesystem::path> folder = {}) const;
  // Writes "versions.json" into the server's folder.
  void publishVersions(const std::vector<Release>& releases) const;
  // Files written by the update logger into the updater folder.
  std::vector<std::filesystem::path> updateLogs() const;

 private:
  std::filesystem::path top_;
};

}  // namespace updater::testing
