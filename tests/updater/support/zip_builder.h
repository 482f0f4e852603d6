#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace updater::testing {

// Writes zip archives with libzip, including entries no sane archiver would make.
class ZipBuilder {
 public:
  ZipBuilder& file(std::string name, std::string content, bool stored = false);
  ZipBuilder& folder(std::string name);
  // A Unix symbolic-link entry whose content is the link target.
  ZipBuilder& symlink(std::string name, std::string target);
  void write(const std::filesystem::path& archive) const;

 private:
  enum class Kind { file, storedFile, folder, symlink };
  struct Entry {
    Kind kind;
    std::string name;
    std::string content;
  };
  std::vector<Entry> entries_;
};

// MD5 of a whole file, lower-case hexadecimal (OpenSSL's one-shot digest).
std::string md5Of(const std::filesystem::path& file);
std::string md5OfText(const std::string& text);

std::string readFile(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, const std::string& content);

}  // namespace updater::testing
