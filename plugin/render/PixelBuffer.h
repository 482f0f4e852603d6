#pragma once
// Streams CPU frames (4 bytes a pixel) into the texture bound to GL_TEXTURE_2D through a ring of two
// pixel-unpack buffers: each update shows the frame handed to the previous one (black after a size
// change). Main thread only.
#include <epoxy/gl.h>

#include <array>

namespace quorin {

class PixelBuffer {
public:
    PixelBuffer();
    ~PixelBuffer();
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    // The caller has bound a texture of at least width x height to GL_TEXTURE_2D; `pixels` holds
    // width x height x 4 bytes and stays unchanged during the call.
    void update(int width, int height, GLenum format, const void* pixels);

private:
    static void allocate(GLuint buffer, int bytes);

    std::array<GLuint, 2> buffers{};
    int index = 0;
    int width = 0;
    int height = 0;
    int size = 0;
};

}  // namespace quorin
