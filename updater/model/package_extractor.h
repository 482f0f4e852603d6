#pragma once

#include <filesystem>
#include <functional>

#include "model/update_log.h"

namespace updater {

// Unpacks a release archive over the plug-ins folder. Entries of the updater itself, entries
// that would land outside the folder and symbolic-link entries are skipped and logged; each
// file is written beside its old version and renamed over it.
class PackageExtractor {
 public:
  using Progress = std::function<void(double percent)>;

  PackageExtractor(const UpdateLog& log, Progress onProgress);

  // Throws with the text to show on failure; entries written before it stay written.
  void extract(const std::filesystem::path& archive, const std::filesystem::path& pluginsFolder) const;

 private:
  const UpdateLog& log_;
  Progress onProgress_;
};

}  // namespace updater
