#pragma once
// A 2-D OpenGL texture decoded from an image file or from encoded image bytes (stb_image), or created
// without an image. Main thread only, with a GL context current.
#include <epoxy/gl.h>

#include <cstddef>

namespace yarlo::gfx {

class Texture {
public:
    // Clamp: GL_CLAMP_TO_EDGE on S and T; Repeat: GL_REPEAT; any other value keeps GL's defaults.
    enum WrapMode : int { Clamp = 0, Repeat = 1 };

    // Decodes the file with the components as stored. With format 0 the format follows the image's
    // channels (1 GL_RED, 3 GL_RGB, 4 GL_RGBA); any other channel count, or a file that cannot be
    // decoded, makes no GL texture (isLoaded() false, name 0). `flip` uploads the bottom row first.
    Texture(const char* path, GLenum format, bool flip, WrapMode wrap);
    // The same from encoded image bytes in memory.
    Texture(const unsigned char* data, std::size_t length, GLenum format, bool flip, WrapMode wrap);
    // A texture object of the given format and size without an image.
    Texture(GLenum format, int width, int height, WrapMode wrap);
    ~Texture();

    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Makes the GL texture from decoded pixels (or none) and leaves it bound to GL_TEXTURE_2D. Returns
    // whether a texture exists.
    bool generateTexture(const unsigned char* pixels, GLenum format, WrapMode wrap);

    // Overwrite the stored size only; nothing is sent to GL.
    void setWidth(int value) { width = value; }
    void setHeight(int value) { height = value; }

    bool isLoaded() const { return loaded; }
    GLuint getId() const { return id; }
    GLenum getFormat() const { return format; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    int getChannels() const { return channels; }

private:
    void createFromDecoded(unsigned char* pixels, GLenum requestedFormat, WrapMode wrap);

    bool loaded = false;
    GLuint id = 0;
    GLenum format = 0;
    int width = 0;
    int height = 0;
    int channels = 0;
};

}  // namespace yarlo::gfx
