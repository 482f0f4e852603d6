#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "model/update_log.h"

namespace updater {

class ZipArchive;

// Unpacks a release archive over the plug-ins folder. Entries of the updater itself, entries
// that would land outside the folder and symbolic-link entries are skipped and logged; each
// file is written beside its old version and renamed over it.
class PackageExtractor {
 public:
  using Progress = std::function<void(double percent)>;

  // The files of `installLast` are installed after every other entry, in that order: these are
  // the files from which the installed version is judged, so that an update cut short is seen
  // as not done rather than as complete.
  PackageExtractor(const UpdateLog& log, Progress onProgress, std::vector<std::filesystem::path> installLast = {});

  // Throws with the text to show on failure; entries written before it stay written.
  void extract(const std::filesystem::path& archive, const std::filesystem::path& pluginsFolder) const;

 private:
  void installFile(const ZipArchive& archive, std::uint64_t index, const std::string& name,
                   const std::filesystem::path& target) const;

  const UpdateLog& log_;
  Progress onProgress_;
  std::vector<std::filesystem::path> installLast_;
};

}  // namespace updater
