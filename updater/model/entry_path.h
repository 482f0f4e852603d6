#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace updater {

// An archive entry name turned into a relative path of plain components, or the reason it
// cannot be unpacked: absolute, drive or UNC names, backslashes, NUL bytes, parts longer than a
// file name can be and ".." parts that climb above the target folder are refused.
struct EntryPath {
  std::optional<std::filesystem::path> relative;
  std::string problem;
};

EntryPath checkEntryName(std::string_view name);

// True when `path` is `folder` or lies below it (both already resolved).
bool liesWithin(const std::filesystem::path& path, const std::filesystem::path& folder);

}  // namespace updater
