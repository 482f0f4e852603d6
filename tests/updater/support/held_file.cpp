#include "support/held_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "support/zip_builder.h"

namespace updater::testing {

namespace {

void writeAll(int fd, const std::string& content) {
  for (std::size_t done = 0; done < content.size();) {
    const ssize_t count = ::write(fd, content.data() + done, content.size() - done);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      throw std::runtime_error(std::string("cannot write the held file: ") + std::strerror(errno));
    }
    done += static_cast<std::size_t>(count);
  }
}

}  // namespace

HeldFile::HeldFile(std::filesystem::path path, std::string content) : path_(std::move(path)), content_(std::move(content)) {
  std::filesystem::remove(path_);
  if (::mkfifo(path_.c_str(), 0600) != 0) {
    throw std::runtime_error("cannot make " + path_.string() + ": " + std::strerror(errno));
  }
}

HeldFile::~HeldFile() {
  // Opening for reading and writing never blocks on a pipe; it wakes a reader waiting in its
  // open, and closing it ends what that reader sees. Later readers find the plain file.
  const int fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
  std::filesystem::path plain = path_;
  plain += ".plain";
  try {
    writeFile(plain, content_);
    std::filesystem::rename(plain, path_);
  } catch (const std::exception&) {
    // The pipe stays; readers that come later see an empty file.
  }
  if (fd >= 0) {
    ::close(fd);
  }
}

void HeldFile::release() const {
  // Opening for writing alone returns once a reader has the pipe open.
  const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    throw std::runtime_error("cannot open " + path_.string() + ": " + std::strerror(errno));
  }
  try {
    writeAll(fd, content_);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
}

}  // namespace updater::testing
