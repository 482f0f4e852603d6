/*
 * Wraps a libzip archive opened read-only. The constructor opens the archive or throws, entry
 * reports an entry's name and whether it is a directory or a Unix symbolic link, and read streams
 * an entry's uncompressed bytes through a callback. Failures become std::runtime_error carrying
 * libzip's message.
 */
#include "model/zip_archive.h"

#include <sys/stat.h>
#include <zip.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace updater {

namespace {

struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Turns a zip_open error code into its text; the zip_error_t is released before returning.
std::string errorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

}  // namespace

ZipArchive::ZipArchive(const std::filesystem::path& file) : file_(file) {
  int code = 0;
  archive_ = zip_open(file.c_str(), ZIP_RDONLY, &code);
  if (!archive_) {
    throw std::runtime_error("Cannot open the archive " + file.string() + ": " + errorText(code));
  }
}

// zip_discard closes without writing anything, matching the read-only open; a failed open throws
// in the constructor, so this never sees a null handle.
ZipArchive::~ZipArchive() { zip_discard(archive_); }

std::uint64_t ZipArchive::entryCount() const {
  const zip_int64_t count = zip_get_num_entries(archive_, 0);
  // A negative count signals an error and is treated as an empty archive.
  return count < 0 ? 0 : static_cast<std::uint64_t>(count);
}

ZipEntryInfo ZipArchive::entry(std::uint64_t index) const {
  const char* name = zip_get_name(archive_, index, 0);
  if (!name) {
    throw std::runtime_error("Cannot read entry " + std::to_string(index) + " of " + file_.string() + ": " +
                             zip_strerror(archive_));
  }
  ZipEntryInfo info;
  info.name = name;
  info.isDirectory = !info.name.empty() && info.name.back() == '/';
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  // Only entries recorded by a Unix system carry a mode, in the upper 16 bits of the external
  // attributes; all other entries are left as not symbolic links.
  if (zip_file_get_external_attributes(archive_, index, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX) {
    info.isSymlink = S_ISLNK(attributes >> 16);
  }
  return info;
}

void ZipArchive::read(std::uint64_t index, const ChunkSink& sink) const {
  // The unique_ptr closes the entry even when zip_fread fails or the sink throws.
  std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive_, index, 0));
  if (!file) {
    throw std::runtime_error("Cannot open entry " + std::to_string(index) + " of " + file_.string() + ": " +
                             zip_strerror(archive_));
  }
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const zip_int64_t count = zip_fread(file.get(), buffer.data(), buffer.size());
    if (count < 0) {
      throw std::runtime_error("Cannot read entry " + std::to_string(index) + " of " + file_.string() + ": " +
                               zip_file_strerror(file.get()));
    }
    // A zero-byte read marks the end of the entry; the 64 KiB buffer is reused for every chunk, so
    // the sink must copy any data it keeps.
    if (count == 0) {
      return;
    }
    sink(buffer.data(), static_cast<std::size_t>(count));
  }
}

}  // namespace updater
