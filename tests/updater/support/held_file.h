#pragma once

#include <filesystem>
#include <string>

namespace updater::testing {

// A file whose readers wait until the test lets them through: a named pipe at `path` that
// hands each reader `content` when release() is called. Lets a test look at what a program
// shows while it is still reading, whatever the machine's speed.
class HeldFile {
 public:
  HeldFile(std::filesystem::path path, std::string content);
  // Lets any reader still waiting through, and leaves a plain file with the content behind.
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  // Waits for the next reader to open the file, then hands it the content.
  void release() const;

 private:
  std::filesystem::path path_;
  std::string content_;
};

}  // namespace updater::testing
