/*
 * Runs an update in steps. The constructor reads updater.json and removes what an interrupted
 * update left. loadData reads the local version file while it fetches the remote versions list on
 * a second thread, and processData then compares build numbers and the installed library's MD5 to
 * set state_. performUpdate downloads the highest build, checks its digest and unpacks it; it
 * needs remoteVersions_ and latestPackage_ from an earlier load. The steps report failures as
 * messages in their Result.
 */
#include "model/updater.h"

#include <algorithm>
#include <fstream>
#include <future>
#include <iostream>
#include <sstream>

#include "model/md5_digest.h"
#include "model/package_extractor.h"
#include "model/replacement_file.h"
#include "model/update_log.h"

namespace updater {

namespace fs = std::filesystem;

namespace {

// libraryFolder names the folder that holds Quorin.xpl, and digest points at the PackageHashes
// member with that library's expected MD5.
struct Platform {
  const char* name;
  const char* libraryFolder;  // under the plug-in root; null when unsupported
  std::string PackageHashes::*digest;
};

// Resolved at compile time. macOS and other platforms get no library folder, so libraryFile
// returns none and processData fails with Unsupported platform.
constexpr Platform currentPlatform() {
#if defined(_WIN32)
  return {"windows", "win_x64", &PackageHashes::windows};
#elif defined(__linux__)
  return {"linux", "lin_x64", &PackageHashes::linux};
#elif defined(__APPLE__)
  return {"macos", nullptr, nullptr};
#else
  return {"unknown", nullptr, nullptr};
#endif
}

// Binary mode passes the bytes to the JSON parser unchanged; throws when the file cannot be opened
// or the read fails.
std::string readWholeFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    throw std::runtime_error("Cannot read " + file.string());
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    throw std::runtime_error("Cannot read " + file.string());
  }
  return text.str();
}

// Error text for a bad versions response: the status plus at most the first 200 bytes of the body,
// with "..." when more was cut.
std::string describe(const HttpResponse& response) {
  constexpr std::size_t kShownBody = 200;
  std::string text = "HTTP status " + std::to_string(response.status);
  if (!response.body.empty()) {
    text += ": " + response.body.substr(0, kShownBody);
    if (response.body.size() > kShownBody) {
      text += "...";
    }
  }
  return text;
}

// Only a strictly greater build replaces the current pick, so the first of equal builds wins:
// builds 5, 7, 7 select the first 7. An empty list gives none, which loadRemote reports as an
// error.
std::optional<PackageInfo> highestBuild(const Versions& list) {
  std::optional<PackageInfo> best;
  std::int64_t bestBuild = -1;
  for (const auto& package : list.versions) {
    if (package.version.buildNumber > bestBuild) {
      bestBuild = package.version.buildNumber;
      best = package;
    }
  }
  return best;
}

}  // namespace

std::string toString(UpdateState state) {
  switch (state) {
    case UpdateState::dataNotLoaded: return "UpdateState.dataNotLoaded";
    case UpdateState::upToDate: return "UpdateState.upToDate";
    case UpdateState::updateAvailable: return "UpdateState.updateAvailable";
    case UpdateState::localInconsistency: return "UpdateState.localInconsistency";
  }
  return "UpdateState.unknown";
}

Updater::Updater(ProgressCallback onDownloadProgress, ProgressCallback onExtractProgress, fs::path basePath,
                 UpdaterOptions options)
    : basePath_(std::move(basePath)),
      onDownloadProgress_(std::move(onDownloadProgress)),
      onExtractProgress_(std::move(onExtractProgress)),
      options_(std::move(options)),
      http_(options_.timeouts) {
  // A missing or unreadable config leaves config_ empty, which loadRemote later reports as Invalid
  // config.
  invalidateData();
  readConfig();
  // An update killed part-way leaves the temporary files of the entries it was writing, and the
  // archive it was downloading or unpacking (or had unpacked, when it died before the clean-up).
  // Only a plug-in's updater cleans up after itself: started elsewhere, the files are the user's.
  std::error_code error;
  if (!fs::is_regular_file(pluginRoot() / "updater.json", error)) {
    return;
  }
  for (const auto& file : removeLeftoverTemporaryFiles(pluginRoot())) {
    std::cout << "removed the leftover temporary file " << file.string() << std::endl;
  }
  // symlink_status makes a symbolic link named update.zip count as no regular file, so only a real
  // file is removed; the error-code overloads keep failures here from throwing.
  if (fs::is_regular_file(fs::symlink_status(archiveFile(), error)) && fs::remove(archiveFile(), error)) {
    std::cout << "removed the leftover archive " << archiveFile().string() << std::endl;
  }
}

void Updater::readConfig() {
  // The plug-in root first: that is the file the plug-in itself reads. The shared plug-ins
  // folder comes last so that another add-on's file there cannot redirect the update.
  const fs::path candidates[] = {basePath_ / ".." / "updater.json", basePath_ / "updater.json",
                                 basePath_ / ".." / ".." / "updater.json"};
  // Only the first existing candidate is used: a file that exists but fails to parse is logged and
  // ends the search, leaving config_ empty.
  for (const auto& candidate : candidates) {
    std::error_code error;
    if (!fs::exists(candidate, error)) {
      continue;
    }
    try {
      config_ = UpdaterConfig::fromJson(nlohmann::json::parse(readWholeFile(candidate)));
    } catch (const std::exception& e) {
      std::cout << "cannot read " << candidate.string() << ": " << e.what() << std::endl;
    }
    return;
  }
}

fs::path Updater::pluginRoot() const { return basePath_ / ".."; }

fs::path Updater::versionFile() const { return basePath_ / ".." / "version.json"; }

std::optional<fs::path> Updater::libraryFile() const {
  constexpr Platform platform = currentPlatform();
  if (!platform.libraryFolder) {
    return std::nullopt;
  }
  return basePath_ / ".." / platform.libraryFolder / "Quorin.xpl";
}

// Based on options_.workingFolder, not basePath_, so the leftover archive is looked for in the
// working folder.
fs::path Updater::archiveFile() const { return options_.workingFolder / "update.zip"; }

fs::path Updater::pluginsFolder() const { return basePath_ / ".." / ".."; }

// Clearing all three optionals makes the next loadData fetch again instead of returning early.
void Updater::invalidateData() {
  state_ = UpdateState::dataNotLoaded;
  localVersion_.reset();
  remoteVersions_.reset();
  latestPackage_.reset();
}

Result<bool> Updater::loadData() {
  Result<bool> result{true, std::nullopt};
  // Returns success without re-reading and without rerunning processData, so state_ keeps its
  // earlier value.
  if (remoteVersions_ && latestPackage_ && localVersion_) {
    return result;
  }
  try {
    // The two loads write different fields.
    auto remote = std::async(std::launch::async, [this] { return loadRemote(); });
    const Result<bool> local = loadLocal();
    const Result<bool> fetched = remote.get();
    // A local failure takes precedence over a remote one; only the first message is kept.
    for (const auto* step : {&local, &fetched}) {
      if (step->message) {
        result.value = false;
        result.message = step->message;
        break;
      }
    }
  } catch (const std::exception& e) {
    result.value = false;
    result.message = e.what();
  }
  if (result.value) {
    // processData can still turn a successful load into a failure, e.g. on an unsupported
    // platform.
    processData(result);
  } else {
    state_ = UpdateState::dataNotLoaded;
  }
  return result;
}

Result<bool> Updater::loadLocal() {
  Result<bool> result{false, std::nullopt};
  try {
    const fs::path file = versionFile();
    if (!fs::exists(file)) {
      result.message = "Version file not found";
    } else {
      localVersion_ = VersionInfo::fromJson(nlohmann::json::parse(readWholeFile(file)));
      std::cout << "local version: " << localVersion_->version << ", " << localVersion_->buildNumber << std::endl;
      result.value = true;
    }
  } catch (const std::exception& e) {
    result.message = e.what();
  }
  // Any failure drops a possibly stale local version and ensures there is a message.
  if (!result.value) {
    localVersion_.reset();
    if (!result.message) {
      result.message = "Unknown error encountered while loading version file.";
    }
  }
  return result;
}

Result<bool> Updater::loadRemote() {
  Result<bool> result{false, std::nullopt};
  if (!config_) {
    result.message = "Invalid config";
    return result;
  }
  // Cleared before the fetch, so a failure leaves neither the old list nor its latest package.
  remoteVersions_.reset();
  latestPackage_.reset();
  try {
    const HttpResponse response = http_.get(config_->versionsInfoLink);
    std::optional<Versions> list;
    if (response.status == 200) {
      // Parsing without exceptions gives a discarded value, which is not an object, so a malformed
      // body ends in the same Invalid server response error as a non-200 status.
      const auto json = nlohmann::json::parse(response.body, nullptr, false);
      if (json.is_object()) {
        list = Versions::fromJson(json);
      }
    }
    if (!list) {
      throw std::runtime_error("Invalid server response: " + describe(response));
    }
    // A non-200 answer leaves that release's changeLog empty, but an exception from the client
    // aborts the whole remote load.
    for (auto& package : list->versions) {
      if (package.changeLogLink && !package.changeLogLink->empty()) {
        HttpResponse changeLog = http_.get(*package.changeLogLink);
        if (changeLog.status == 200) {
          package.changeLog = std::move(changeLog.body);
        }
      }
    }
    latestPackage_ = highestBuild(*list);
    remoteVersions_ = std::move(list);
    result.value = remoteVersions_ && latestPackage_;
    if (!result.value) {
      result.message = "Unknown error encountered while fetching latest version data.";
    }
  } catch (const std::exception& e) {
    result.value = false;
    result.message = e.what();
  }
  return result;
}

void Updater::processData(Result<bool>& result) {
  const auto fail = [&](std::string message) {
    state_ = UpdateState::dataNotLoaded;
    result.value = false;
    result.message = std::move(message);
  };
  constexpr Platform platform = currentPlatform();
  if (!platform.libraryFolder) {
    return fail(std::string("Unsupported platform: ") + platform.name);
  }
  if (!remoteVersions_) {
    return fail("Can't get valid list of available versions");
  }
  if (!localVersion_) {
    return fail("Invalid local version");
  }
  if (!latestPackage_) {
    return fail("Invalid latest package");
  }

  const auto& packages = remoteVersions_->versions;
  const auto installed = std::find_if(packages.begin(), packages.end(), [this](const PackageInfo& package) {
    return package.version.buildNumber == localVersion_->buildNumber;
  });
  bool consistent = false;
  // The platform check above has already returned when there is no library folder, so a path is
  // present here.
  const fs::path library = *libraryFile();
  std::error_code error;
  // Consistent only when the installed build is in the remote list, the library exists and its MD5
  // equals the platform's digest for that build; a library that cannot be digested is logged and
  // counts as inconsistent.
  if (installed != packages.end() && fs::exists(library, error)) {
    try {
      consistent = md5HexOfFile(library) == installed->md5.*platform.digest;
    } catch (const std::exception& e) {
      std::cout << "cannot digest " << library.string() << ": " << e.what() << std::endl;
    }
  }
  // Inconsistency takes precedence over a newer build, so a missing or mismatching library shows
  // as localInconsistency even when an update exists.
  if (!consistent) {
    state_ = UpdateState::localInconsistency;
  } else if (localVersion_->buildNumber < latestPackage_->version.buildNumber) {
    state_ = UpdateState::updateAvailable;
  } else {
    state_ = UpdateState::upToDate;
  }
}

void Updater::reportDownload(std::int64_t received, std::int64_t total) const {
  if (!onDownloadProgress_) {
    return;
  }
  // A total of zero or less means the size is unknown. Otherwise, e.g. 512 of 2048 bytes reports
  // 25; the clamp keeps bytes beyond the announced total at 100.
  if (total <= 0) {
    onDownloadProgress_(kIndeterminateProgress);
    return;
  }
  const double percent = static_cast<double>(received) / static_cast<double>(total) * 100.0;
  onDownloadProgress_(std::clamp(percent, 0.0, 100.0));
}

Result<bool> Updater::performUpdate() {
  Result<bool> result{false, std::nullopt};
  if (!remoteVersions_ || !latestPackage_) {
    result.message = "Update data unavailable";
    return result;
  }
  // A timestamped name in basePath_; an existing file of that name is truncated.
  const fs::path logFile = basePath_ / UpdateLog::fileName(UpdateLog::Clock::now());
  std::ofstream logStream(logFile, std::ios::binary | std::ios::trunc);
  if (!logStream) {
    result.message = "Cannot write the update log " + logFile.string();
    return result;
  }
  // Each line is echoed to the console and flushed to the file at once, so the log survives a
  // crash mid-update; the callback refers to logStream, which outlives log in this scope.
  const UpdateLog log([&logStream](const std::string& line) {
    std::cout << line << std::endl;
    logStream << line << '\n' << std::flush;
  });

  try {
    log.info("Downloading update...");
    const PackageInfo& package = *latestPackage_;
    if (package.link.empty()) {
      log.severe("invalid package detected: " + package.toJson().dump());
      throw std::runtime_error("Invalid package link");
    }
    const fs::path archive = archiveFile();
    const long status = http_.download(package.link, archive, [this](std::int64_t received, std::int64_t total) {
      reportDownload(received, total);
    });
    if (status != 200) {
      throw std::runtime_error("Download failed: the server answered with HTTP status " + std::to_string(status));
    }

    log.info("Extracting update...");
    const std::string digest = md5HexOfFile(archive);
    // The digest is checked before extraction starts, so a corrupt download fails without
    // unpacking anything.
    if (digest != package.md5.package) {
      throw std::runtime_error("The downloaded archive does not match its MD5 digest (expected " +
                               package.md5.package + ", got " + digest + ")");
    }
    // The check reads the version record and the library: installed last, the library first, an
    // update cut short leaves an installation that the check finds outdated or inconsistent.
    std::vector<fs::path> installLast;
    if (const auto library = libraryFile()) {
      installLast.push_back(*library);
    }
    installLast.push_back(versionFile());
    PackageExtractor(log, onExtractProgress_, std::move(installLast)).extract(archive, pluginsFolder());

    log.info("Cleaning up...");
    // Reached only after extraction succeeded; on any failure the archive stays in the working
    // folder, where a plug-in's updater removes it at its next construction.
    fs::remove(archive);
    log.info("Update successful.");
    result.value = true;
  } catch (const std::exception& e) {
    result.message = e.what();
  }
  return result;
}

}  // namespace updater
