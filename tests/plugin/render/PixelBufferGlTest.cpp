// The streamed pixel buffer and the full-screen quad on Mesa.
#include "plugin/render/FullScreenQuad.h"
#include "plugin/render/PixelBuffer.h"
#include "plugin/render/QuadShader.h"
#include "tests/support/SimGl.h"

#include <array>
#include <cstdint>
#include <vector>

namespace {

using quorin::test::getInteger;
using quorin::test::readPixel;
using quorin::test::readTexture;
using quorin::test::SimGlTest;

// Byte i is seed + i, wrapping modulo 256. For example, with seed 50, byte 210 is 260 mod 256 = 4.
// Different seeds give frames that differ at every byte.
std::vector<std::uint8_t> frameOf(int w, int h, std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i);
    return bytes;
}

// The texture is allocated with no data, and nearest filtering keeps readback exact. It is left
// bound to GL_TEXTURE_2D.
GLuint makeTexture(int w, int h) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    return texture;
}

using PixelBufferTest = SimGlTest;

TEST_F(PixelBufferTest, EachUpdateShowsThePreviousFrame) {
    const int w = 7, h = 5;
    const GLuint texture = makeTexture(w, h);
    quorin::PixelBuffer buffer;
    const auto a = frameOf(w, h, 1), b = frameOf(w, h, 50), c = frameOf(w, h, 100);
    const std::vector<std::uint8_t> black(a.size(), 0);

    // Each pair is the frame uploaded and the contents the texture must show afterwards. The first
    // update shows black, and every later one shows the frame uploaded one step earlier.
    const std::vector<std::pair<const std::vector<std::uint8_t>*, const std::vector<std::uint8_t>*>> steps{
        {&a, &black}, {&b, &a}, {&c, &b}, {&a, &c}};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        // Rebound before every update, because update writes into whatever texture is bound to
        // GL_TEXTURE_2D.
        glBindTexture(GL_TEXTURE_2D, texture);
        buffer.update(w, h, GL_RGBA, steps[i].first->data());
        // No unpack buffer may stay bound after update. Otherwise, later glTexImage calls would
        // read their pointers as offsets into that buffer.
        EXPECT_EQ(getInteger(GL_PIXEL_UNPACK_BUFFER_BINDING), 0);
        EXPECT_EQ(readTexture(texture, w, h), *steps[i].second);
    }

    // A new size starts black again, then shows the frame before.
    const int w2 = 3, h2 = 2;
    const auto d = frameOf(w2, h2, 7), e = frameOf(w2, h2, 9);
    glBindTexture(GL_TEXTURE_2D, texture);
    buffer.update(w2, h2, GL_RGBA, d.data());
    // The texture is still 7 x 5, so only its first 3 texels (12 bytes, the start of the bottom
    // row) are compared. They must be zero after the first update at the new size.
    auto shown = readTexture(texture, w, h);
    EXPECT_EQ(std::vector<std::uint8_t>(shown.begin(), shown.begin() + w2 * 4),
              std::vector<std::uint8_t>(static_cast<std::size_t>(w2) * 4, 0));
    glBindTexture(GL_TEXTURE_2D, texture);
    buffer.update(w2, h2, GL_RGBA, e.data());
    shown = readTexture(texture, w, h);
    EXPECT_EQ(std::vector<std::uint8_t>(shown.begin(), shown.begin() + w2 * 4),
              std::vector<std::uint8_t>(d.begin(), d.begin() + w2 * 4));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glDeleteTextures(1, &texture);
}

// The first update runs with no texture bound. Only the second, with the texture bound, shows the
// first frame. Bytes 10, 20, 30, 40 read as B, G, R, A come back in RGBA order as 30, 20, 10, 40.
TEST_F(PixelBufferTest, BgraFramesArriveSwizzled) {
    const GLuint texture = makeTexture(1, 1);
    quorin::PixelBuffer buffer;
    const std::array<std::uint8_t, 4> bgra{10, 20, 30, 40};
    buffer.update(1, 1, GL_BGRA, bgra.data());
    glBindTexture(GL_TEXTURE_2D, texture);
    buffer.update(1, 1, GL_BGRA, bgra.data());
    EXPECT_EQ(readTexture(texture, 1, 1), (std::vector<std::uint8_t>{30, 20, 10, 40}));
    glDeleteTextures(1, &texture);
}

TEST_F(PixelBufferTest, EmptyFramesAreNotStreamed) {
    const GLuint texture = makeTexture(2, 2);
    quorin::PixelBuffer buffer;
    // Covers zero width, zero height, a negative width, and 50000 x 50000 x 4 bytes, which exceeds
    // 32 bits. All are passed with null data, and none may raise a GL error.
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{0, 4}, {4, 0}, {-2, 3}, {50000, 50000}})
        buffer.update(w, h, GL_RGBA, nullptr);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glDeleteTextures(1, &texture);
}

using FullScreenQuadTest = SimGlTest;

TEST_F(FullScreenQuadTest, DrawsTheTextureOverTheViewportAndLeavesNoProgram) {
    // 2 x 2 texture: bottom row red, green; top row blue, white.
    const std::array<std::uint8_t, 16> texels{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    GLuint texture = makeTexture(2, 2);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    quorin::FullScreenQuad quad;
    simctl::frame();
    glBindFramebuffer(GL_FRAMEBUFFER, simctl::gl::windowFramebuffer());
    // Only the right half of the window: the quad fills the viewport, not the framebuffer.
    glViewport(kWidth / 2, 0, kWidth / 2, kHeight);
    // Depth testing is turned off so that depth values left in the window framebuffer cannot
    // reject the quad's fragments.
    glDisable(GL_DEPTH_TEST);
    quad.draw(static_cast<GLint>(texture));
    // The quad must restore program 0 and vertex array 0, leaving no state of its own behind.
    EXPECT_EQ(getInteger(GL_CURRENT_PROGRAM), 0);
    EXPECT_EQ(getInteger(GL_VERTEX_ARRAY_BINDING), 0);
    const auto sky = simctl::gl::windowPixel(2, 2);
    EXPECT_EQ(readPixel(kWidth / 2 + 2, 2), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(readPixel(kWidth - 2, 2), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
    EXPECT_EQ(readPixel(kWidth / 2 + 2, kHeight - 2), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
    // The left half, outside the viewport, reads the same through both readback paths and is not
    // the texture's red.
    EXPECT_EQ(readPixel(2, 2), (std::array<std::uint8_t, 4>{sky.r, sky.g, sky.b, sky.a}));
    EXPECT_NE(sky.r, 255);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glDeleteTextures(1, &texture);
}

TEST_F(FullScreenQuadTest, QuadShaderSetsItsSamplerOnItsOwnProgram) {
    const GLuint other = glCreateProgram();
    glUseProgram(0);
    quorin::QuadShader shader;
    // The shader is built while program 0 is current. It must set its sampler without raising an
    // error and make program 0 current again.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "no uniform set without a current program";
    EXPECT_EQ(getInteger(GL_CURRENT_PROGRAM), 0) << "the previous program is current again";
    GLint unit = -1;
    // The sampler must point at texture unit 0 in the shader's own program.
    glGetUniformiv(shader.getProgram(), glGetUniformLocation(shader.getProgram(), "diffuseTexture"), &unit);
    EXPECT_EQ(unit, 0);
    glDeleteProgram(other);
}

}  // namespace
