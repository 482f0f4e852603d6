#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

struct zip;

namespace updater {

struct ZipEntryInfo {
  std::string name;
  bool isDirectory = false;
  bool isSymlink = false;
};

// A zip file opened for reading with libzip.
class ZipArchive {
 public:
  using ChunkSink = std::function<void(const char* data, std::size_t size)>;

  explicit ZipArchive(const std::filesystem::path& file);
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  std::uint64_t entryCount() const;
  ZipEntryInfo entry(std::uint64_t index) const;
  // Hands the entry's uncompressed bytes to `sink` in chunks.
  void read(std::uint64_t index, const ChunkSink& sink) const;

 private:
  zip* archive_ = nullptr;
  std::filesystem::path file_;
};

}  // namespace updater
