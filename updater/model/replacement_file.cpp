/*
 * Replaces files through a hidden temporary sibling, ".<name>.tmp-XXXXXX", made by mkstemp. write
 * appends to it; commit flushes it to disk and renames it over the target. The destructor closes
 * and unlinks whatever was not committed. isReplacementTemporaryName recognises that pattern, and
 * removeLeftoverTemporaryFiles walks a folder to delete such files.
 */
#include "model/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

namespace updater {

namespace {

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kUniqueLength = 6;  // the XXXXXX that mkstemp fills

bool isUniqueCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::filesystem::filesystem_error error(const char* what, const std::filesystem::path& path, int code) {
  return std::filesystem::filesystem_error(what, path, std::error_code(code, std::generic_category()));
}

}  // namespace

ReplacementFile::ReplacementFile(std::filesystem::path target) : target_(std::move(target)) {
  std::string hiddenName = ".";
  hiddenName += target_.filename().string();
  hiddenName += kTemporaryMark;
  hiddenName += std::string(kUniqueLength, 'X');
  const std::string pattern = (target_.parent_path() / hiddenName).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkstemp replaces the six X with unique characters in place and opens the file; the filled name
  // is kept as temporary_.
  fd_ = mkstemp(name.data());
  if (fd_ < 0) {
    throw error("Cannot create a file beside", target_, errno);
  }
  temporary_ = name.data();
  // mkstemp creates the file with mode 0600; 0644 gives the replacement ordinary read access.
  fchmod(fd_, 0644);
}

ReplacementFile::~ReplacementFile() {
  if (fd_ >= 0) {
    close(fd_);
  }
  if (!temporary_.empty()) {
    unlink(temporary_.c_str());
  }
}

void ReplacementFile::write(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd_, data, size);
    if (written < 0) {
      // A write interrupted by a signal is retried; a short write moves the data pointer on and
      // loops.
      if (errno == EINTR) {
        continue;
      }
      throw error("Cannot write", target_, errno);
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

void ReplacementFile::commit() {
  // fsync comes before the rename, so the new content is on disk before it takes the old file's
  // name.
  if (fsync(fd_) != 0 || close(fd_) != 0) {
    const int code = errno;
    // The descriptor is dropped either way, so the destructor does not close it again; the
    // temporary file is still unlinked.
    fd_ = -1;
    throw error("Cannot write", target_, code);
  }
  fd_ = -1;
  if (rename(temporary_.c_str(), target_.c_str()) != 0) {
    throw error("Cannot replace", target_, errno);
  }
  temporary_.clear();
}

bool isReplacementTemporaryName(std::string_view name) {
  constexpr std::size_t kEnding = kTemporaryMark.size() + kUniqueLength;
  // Needs a dot, at least one name character and the 11-character ending, e.g. ".a.tmp-Ab3xYz" at
  // 13 characters.
  if (name.size() < 2 + kEnding || name.front() != '.') {
    return false;
  }
  const std::string_view ending = name.substr(name.size() - kEnding);
  if (!ending.starts_with(kTemporaryMark)) {
    return false;
  }
  for (const char c : ending.substr(kTemporaryMark.size())) {
    if (!isUniqueCharacter(c)) {
      return false;
    }
  }
  return true;
}

std::vector<std::filesystem::path> removeLeftoverTemporaryFiles(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::vector<fs::path> removed;
  std::error_code status;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, status);
  // An iteration error stops the walk without throwing; files removed so far are still returned.
  for (; !status && it != fs::recursive_directory_iterator(); it.increment(status)) {
    std::error_code ignored;
    if (it->is_regular_file(ignored) && !it->is_symlink(ignored) &&
        isReplacementTemporaryName(it->path().filename().string())) {
      if (fs::remove(it->path(), ignored)) {
        removed.push_back(it->path());
      }
    }
  }
  return removed;
}

}  // namespace updater
