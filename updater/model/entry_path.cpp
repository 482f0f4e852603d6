/*
 * Checks archive entry names before unpacking, and tests whether a resolved path stays under a
 * folder. checkEntryName first refuses names of clearly unusable forms. It then folds "." and ".."
 * parts lexically into a list of plain components and rebuilds a relative path from them.
 * liesWithin compares resolved paths component by component.
 */
#include "model/entry_path.h"

#include <string>
#include <vector>

namespace updater {

namespace {

// The longest file or folder name, in bytes, that the common file systems take (ext4, NTFS, APFS);
// a longer part could never be created, and resolving it fails.
constexpr std::size_t kLongestPart = 255;

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

EntryPath refused(std::string problem) { return EntryPath{std::nullopt, std::move(problem)}; }

}  // namespace

EntryPath checkEntryName(std::string_view name) {
  if (name.empty()) {
    return refused("empty name");
  }
  if (name.find('\0') != std::string_view::npos) {
    return refused("NUL byte in the name");
  }
  if (name.find('\\') != std::string_view::npos) {
    return refused("backslash in the name");
  }
  if (name.front() == '/') {
    return refused("absolute name");
  }
  // Refuses names such as "C:foo" that start with a drive letter, even with no backslash in them.
  if (name.size() >= 2 && isAsciiLetter(name[0]) && name[1] == ':') {
    return refused("drive name");
  }
  std::vector<std::string_view> parts;
  while (!name.empty()) {
    const auto slash = name.find('/');
    const std::string_view part = name.substr(0, slash);
    // When no slash remains, the whole rest is the last part and the loop ends after it.
    name = slash == std::string_view::npos ? std::string_view{} : name.substr(slash + 1);
    if (part.empty() || part == ".") {
      continue;
    }
    // A ".." drops the last kept part. "a/../../b" fails on the second "..", since no part is left
    // to drop.
    if (part == "..") {
      if (parts.empty()) {
        return refused("leads outside the plug-ins folder");
      }
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  if (parts.empty()) {
    return refused("names the plug-ins folder itself");
  }
  std::filesystem::path relative;
  for (const auto part : parts) {
    if (part.size() > kLongestPart) {
      return refused("a part longer than " + std::to_string(kLongestPart) + " bytes");
    }
    relative /= std::filesystem::path(std::string(part));
  }
  return EntryPath{relative, {}};
}

bool liesWithin(const std::filesystem::path& path, const std::filesystem::path& folder) {
  auto pathPart = path.begin();
  for (auto folderPart = folder.begin(); folderPart != folder.end(); ++folderPart, ++pathPart) {
    // A folder given as "/plugins/" yields an empty last component; reaching it means every
    // earlier component matched.
    if (folderPart->empty() && std::next(folderPart) == folder.end()) {
      return true;  // trailing separator of the folder
    }
    if (pathPart == path.end() || *pathPart != *folderPart) {
      return false;
    }
  }
  return true;
}

}  // namespace updater
