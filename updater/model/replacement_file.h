#pragma once

#include <cstddef>
#include <filesystem>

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

}  // namespace updater
