/*
 * Writes a BGRA pixel buffer as a PNG by swapping blue and red into RGBA and handing rows of width
 * × 4 bytes to stb_image_write.
 */
#include "PngFile.h"

#include <stb_image_write.h>

namespace simhost {

bool writeBgraPng(const std::filesystem::path& file, std::size_t width, std::size_t height,
                  const std::vector<std::uint8_t>& bgra) {
    // Empty images, and buffers whose size is not width × height × 4 bytes, are refused with
    // false.
    if (width == 0 || height == 0 || bgra.size() != width * height * 4)
        return false;
    std::vector<std::uint8_t> rgba(bgra.size());
    for (std::size_t i = 0; i < bgra.size(); i += 4) {
        rgba[i] = bgra[i + 2];
        rgba[i + 1] = bgra[i + 1];
        rgba[i + 2] = bgra[i];
        rgba[i + 3] = bgra[i + 3];
    }
    return stbi_write_png(file.c_str(), static_cast<int>(width), static_cast<int>(height), 4, rgba.data(),
                          static_cast<int>(width * 4)) != 0;
}

}  // namespace simhost
