#pragma once
// Replacing a file's content so that a failed write never loses the previous content.
#include <filesystem>
#include <string>
#include <string_view>

namespace yarlo::util {

// Writes `content` to a temporary file in the folder of `target`, checks that every byte reached
// it, and renames it over `target`. The folder must exist. On failure the temporary file is
// removed, `target` keeps its old content (or stays absent), the result is false and `error`
// (when given) says what failed. Never throws.
bool replaceFileContent(const std::filesystem::path& target, std::string_view content, std::string* error = nullptr) noexcept;

}  // namespace yarlo::util
