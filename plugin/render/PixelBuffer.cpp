/*
 * Implements the two-buffer stream. Each update first uploads into the bound texture from the
 * buffer that the previous update filled, then orphans the other buffer and copies the new pixels
 * into it. That is why a frame appears one update late.
 */
#include "plugin/render/PixelBuffer.h"

#include <climits>
#include <cstring>

namespace quorin {

PixelBuffer::PixelBuffer() { glGenBuffers(2, buffers.data()); }

PixelBuffer::~PixelBuffer() { glDeleteBuffers(2, buffers.data()); }

// Leaves the buffer bound to GL_PIXEL_UNPACK_BUFFER; the glMapBuffer calls after it depend on that
// binding.
void PixelBuffer::allocate(GLuint buffer, int bytes) {
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
    glBufferData(GL_PIXEL_UNPACK_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
}

void PixelBuffer::update(int w, int h, GLenum format, const void* pixels) {
    // A frame that is empty or too large for one buffer is not streamed.
    if (w <= 0 || h <= 0 || static_cast<long long>(w) * h * 4 > INT_MAX)
        return;
    // The buffers swap roles on each call: if index becomes 1, buffer 1 feeds the texture and
    // buffer 0 receives this frame, to be shown on the next call.
    index = (index + 1) % 2;
    const GLuint current = buffers[static_cast<std::size_t>(index)];
    const GLuint next = buffers[static_cast<std::size_t>((index + 1) % 2)];

    // After a size change the buffer about to be uploaded holds no frame of the new size, so it is
    // zeroed and the texture shows black for one update.
    if (w != width || h != height) {
        width = w;
        height = h;
        // For 640 x 480 this is 1228800 bytes; the guard above keeps it within int.
        size = w * h * 4;
        allocate(current, size);
        if (void* mapped = glMapBuffer(GL_PIXEL_UNPACK_BUFFER, GL_WRITE_ONLY)) {
            std::memset(mapped, 0, static_cast<std::size_t>(size));
            glUnmapBuffer(GL_PIXEL_UNPACK_BUFFER);
        }
        allocate(next, size);
    }

    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, current);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, format, GL_UNSIGNED_BYTE, nullptr);

    // Orphan the other buffer before writing the new frame into it.
    allocate(next, size);
    if (void* mapped = glMapBuffer(GL_PIXEL_UNPACK_BUFFER, GL_WRITE_ONLY)) {
        if (pixels)
            std::memcpy(mapped, pixels, static_cast<std::size_t>(size));
        glUnmapBuffer(GL_PIXEL_UNPACK_BUFFER);
    }
    // Unbinding makes later texture uploads, ours or the simulator's, read from client memory
    // again.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
}

}  // namespace quorin
