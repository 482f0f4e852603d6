#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <vector>

namespace updater {

// A new version of a file, written to a temporary file in the same folder and renamed over
// the old one by commit(). Until then the old file is untouched; an uncommitted temporary
// file is removed.
class ReplacementFile {
 public:
  explicit ReplacementFile(std::filesystem::path target);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  void write(const char* data, std::size_t size);
  // Throws std::filesystem::filesystem_error when the rename fails.
  void commit();

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  int fd_ = -1;
};

// Whether `name` is one that ReplacementFile gives its temporary files: ".<name>.tmp-XXXXXX".
bool isReplacementTemporaryName(std::string_view name);

// Removes the temporary files that replacements left behind under `folder` (an update that was killed
// part-way), in it and every folder below it; symbolic links are neither followed nor removed. Returns
// the files removed.
std::vector<std::filesystem::path> removeLeftoverTemporaryFiles(const std::filesystem::path& folder);

}  // namespace updater
