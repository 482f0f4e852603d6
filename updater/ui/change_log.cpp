/*
 * Builds the plain-text change log of the releases newer than the installed build, newest first.
 */
#include "ui/change_log.h"

#include <algorithm>
#include <vector>

namespace updater {

std::string buildChangeLog(const std::optional<Versions>& remoteVersions,
                           const std::optional<VersionInfo>& localVersion) {
  if (!remoteVersions || !localVersion) {
    return "An unknown error occured";
  }
  std::vector<const PackageInfo*> newer;
  for (const auto& package : remoteVersions->versions) {
    if (package.version.buildNumber > localVersion->buildNumber) {
      newer.push_back(&package);
    }
  }
  // Stable, so releases with equal build numbers keep the order of the server's list.
  std::stable_sort(newer.begin(), newer.end(), [](const PackageInfo* a, const PackageInfo* b) {
    return a->version.buildNumber > b->version.buildNumber;
  });
  std::string text;
  std::size_t trailingBreaks = 0;
  for (const PackageInfo* package : newer) {
    text += "Version " + package->version.version + ":\n\n";
    if (package->changeLog) {
      text += *package->changeLog + "\n";
      trailingBreaks = 2;
    } else {
      text += "Empty change log";
      trailingBreaks = 1;
    }
    text += "\n";
  }
  // Drops the separator after the last release: a block with a change log ends in two breaks, an
  // empty one in one; with no newer releases the text stays empty.
  text.erase(text.size() - std::min(trailingBreaks, text.size()));
  return text;
}

}  // namespace updater
