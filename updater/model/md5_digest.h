#pragma once

#include <filesystem>
#include <string>

namespace updater {

// MD5 of a whole file, streamed, as lower-case hexadecimal text.
std::string md5HexOfFile(const std::filesystem::path& file);

}  // namespace updater
