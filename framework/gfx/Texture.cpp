/*
 * Decodes images with stb_image and turns the pixels into an OpenGL 2-D texture that uses
 * trilinear mipmap filtering. The file and memory constructors decode first. They then pass the
 * pixels to createFromDecoded, which zeroes the size on failure, calls generateTexture and frees
 * the decoded buffer. The size-only constructor calls generateTexture with no pixels, so it makes
 * a texture object but uploads no image. generateTexture leaves the new texture bound to
 * GL_TEXTURE_2D.
 */
#include "framework/gfx/Texture.h"

#include <stb_image.h>

#include <climits>

namespace yarlo::gfx {
namespace {

// The flip setting is process-wide decoder state: it is set right before each decode.
unsigned char* decodeFile(const char* path, bool flip, int& width, int& height, int& channels) {
    // The flag belongs to the whole stb_image library, so it is set again before each decode;
    // otherwise the last setting made anywhere would apply.
    stbi_set_flip_vertically_on_load(flip ? 1 : 0);
    // Requesting 0 components keeps the image's stored channel count and writes it to `channels`;
    // a decode failure returns null.
    return stbi_load(path, &width, &height, &channels, 0);
}

unsigned char* decodeMemory(const unsigned char* data, std::size_t length, bool flip, int& width, int& height,
                            int& channels) {
    // stb_image takes the length as an int, so a buffer longer than INT_MAX is refused rather than
    // truncated; null or empty input also gives null.
    if (!data || length == 0 || length > static_cast<std::size_t>(INT_MAX))
        return nullptr;
    stbi_set_flip_vertically_on_load(flip ? 1 : 0);
    return stbi_load_from_memory(data, static_cast<int>(length), &width, &height, &channels, 0);
}

}  // namespace

Texture::Texture(const char* path, GLenum requestedFormat, bool flip, WrapMode wrap) {
    unsigned char* pixels = path ? decodeFile(path, flip, width, height, channels) : nullptr;
    createFromDecoded(pixels, requestedFormat, wrap);
}

Texture::Texture(const unsigned char* data, std::size_t length, GLenum requestedFormat, bool flip, WrapMode wrap) {
    unsigned char* pixels = decodeMemory(data, length, flip, width, height, channels);
    createFromDecoded(pixels, requestedFormat, wrap);
}

Texture::Texture(GLenum requestedFormat, int w, int h, WrapMode wrap) : format(requestedFormat), width(w), height(h) {
    generateTexture(nullptr, requestedFormat, wrap);
}

void Texture::createFromDecoded(unsigned char* pixels, GLenum requestedFormat, WrapMode wrap) {
    if (!pixels) {
        // Zeroing gives channels 0, so with format 0 generateTexture creates nothing, while a
        // nonzero format still gets an empty texture object.
        width = height = channels = 0;
    }
    generateTexture(pixels, requestedFormat, wrap);
    // glTexImage2D has already copied the pixels into GL, so the decoded buffer can be freed here.
    if (pixels)
        stbi_image_free(pixels);
}

Texture::~Texture() {
    // Only a texture that generateTexture actually created holds a name to delete.
    if (loaded)
        glDeleteTextures(1, &id);
}

bool Texture::generateTexture(const unsigned char* pixels, GLenum requestedFormat, WrapMode wrap) {
    format = requestedFormat;
    if (format == 0) {
        switch (channels) {
        case 1: format = GL_RED; break;
        case 3: format = GL_RGB; break;
        case 4: format = GL_RGBA; break;
        // For example, a 2-channel image with format 0 returns false here before any name is
        // generated.
        default: return loaded;
        }
    }
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    switch (wrap) {
    case Clamp:
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        break;
    case Repeat:
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        break;
    }
    // The minification filter samples mipmaps, but they are built only when pixels were uploaded.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (pixels) {
        // Decoded rows are tightly packed: a 3-component row need not be a multiple of 4 bytes, and a
        // pixel-unpack buffer left bound by someone else would turn the pointer into an offset.
        GLint alignment = 4, unpackBuffer = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        // The internal format is the same as the pixel format, e.g. GL_RGB for a 3-channel image.
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
        // The previous unpack buffer and alignment are restored, so other GL code keeps its own
        // state.
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpackBuffer));
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
        // The mipmap chain is built from the level-0 image that was just uploaded.
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    loaded = true;
    return true;
}

}  // namespace yarlo::gfx
