#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "model/http_client.h"
#include "model/json/package_info.h"
#include "model/json/updater_config.h"
#include "model/json/version_info.h"
#include "model/json/versions.h"
#include "model/result.h"

namespace updater {

enum class UpdateState { dataNotLoaded, upToDate, updateAvailable, localInconsistency };

// "UpdateState.upToDate" and so on.
std::string toString(UpdateState state);

struct UpdaterOptions {
  // Where the archive is downloaded to; the program's working folder.
  std::filesystem::path workingFolder = std::filesystem::current_path();
  HttpTimeouts timeouts;
};

// The update engine: reads the configuration and the installed version, fetches the versions
// list with its change logs, checks the installed library against its digest, and downloads
// and unpacks a release over the plug-ins folder. Every step reports failure in its Result.
//
// At construction, when it runs in a plug-in's layout (the plug-in's "updater.json" in the plug-in
// root), it removes what an update killed part-way left behind: the temporary files under the plug-in
// root and the downloaded archive.
//
// The steps block; a caller that must stay responsive runs them off its own thread, one at
// a time, and reads the fields only between steps.
class Updater {
 public:
  using ProgressCallback = std::function<void(double percent)>;
  // Reported as the download percentage when the server announced no size.
  static constexpr double kIndeterminateProgress = -1.0;

  Updater(ProgressCallback onDownloadProgress, ProgressCallback onExtractProgress, std::filesystem::path basePath,
          UpdaterOptions options = {});

  void invalidateData();
  Result<bool> loadData();
  Result<bool> loadLocal();
  Result<bool> loadRemote();
  void processData(Result<bool>& result);
  Result<bool> performUpdate();

  UpdateState state() const { return state_; }
  const std::filesystem::path& basePath() const { return basePath_; }
  const std::optional<UpdaterConfig>& config() const { return config_; }
  const std::optional<VersionInfo>& localVersion() const { return localVersion_; }
  const std::optional<Versions>& remoteVersions() const { return remoteVersions_; }
  const std::optional<PackageInfo>& latestPackage() const { return latestPackage_; }

  std::filesystem::path pluginRoot() const;
  std::filesystem::path versionFile() const;
  // The installed plug-in library of this platform; none where the platform has no library.
  std::optional<std::filesystem::path> libraryFile() const;
  std::filesystem::path archiveFile() const;
  std::filesystem::path pluginsFolder() const;

 private:
  void readConfig();
  void reportDownload(std::int64_t received, std::int64_t total) const;

  UpdateState state_ = UpdateState::dataNotLoaded;
  std::filesystem::path basePath_;
  std::optional<UpdaterConfig> config_;
  ProgressCallback onDownloadProgress_;
  ProgressCallback onExtractProgress_;
  std::optional<VersionInfo> localVersion_;
  std::optional<Versions> remoteVersions_;
  std::optional<PackageInfo> latestPackage_;
  UpdaterOptions options_;
  HttpClient http_;
};

}  // namespace updater
