#pragma once
// A fixture for tests that draw: a fresh stand-in simulator with its GL area on (Mesa, surfaceless) and a
// small screen, plus GL read-back helpers.
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <simctl/gl.h>
#include <simctl/screen.h>
#include <simctl/sim.h>

#include <array>
#include <cstdint>
#include <vector>

namespace quorin::test {

class SimGlTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

    void SetUp() override {
        simctl::reset();
        simctl::setScreenSize(kWidth, kHeight);
        ASSERT_TRUE(simctl::gl::enable()) << "no Mesa OpenGL context";
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    void TearDown() override { simctl::reset(); }
};

// Level 0 of a 2-D texture as RGBA bytes, the bottom row first.
inline std::vector<std::uint8_t> readTexture(GLuint texture, int width, int height) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return pixels;
}

// One pixel of the framebuffer bound for reading.
inline std::array<std::uint8_t, 4> readPixel(int x, int y) {
    std::array<std::uint8_t, 4> rgba{};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// A flat quad of the simulator's own drawing in one colour, from (left, bottom) to (right, top) at z, in
// the current fixed-function matrices, with depth test and depth writes on.
inline void paintQuad(float left, float bottom, float right, float top, float z, std::array<GLubyte, 3> colour) {
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glColor3ub(colour[0], colour[1], colour[2]);
    glBegin(GL_QUADS);
    glVertex3f(left, bottom, z);
    glVertex3f(right, bottom, z);
    glVertex3f(right, top, z);
    glVertex3f(left, top, z);
    glEnd();
}

inline GLint getInteger(GLenum what) {
    GLint value = 0;
    glGetIntegerv(what, &value);
    return value;
}

}  // namespace quorin::test
