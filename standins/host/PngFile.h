#pragma once
// PNG files of screen contents.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace simhost {

// Writes BGRA pixels, top row first, as a PNG; false when there is nothing to write or it cannot be written.
bool writeBgraPng(const std::filesystem::path& file, std::size_t width, std::size_t height,
                  const std::vector<std::uint8_t>& bgra);

}  // namespace simhost
