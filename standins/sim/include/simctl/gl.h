#pragma once
// The stand-in simulator's OpenGL: a Mesa context (EGL, surfaceless, OpenGL 4.5 compatibility profile,
// functions through libepoxy) and an off-screen framebuffer that plays the simulator's 3D window.
//
// While the GL area is enabled, every frame() draws the simulator's scene into that framebuffer and
// runs the registered draw callbacks (XPLMRegisterDrawCallback), phase by phase, with the datarefs the
// simulator fills for drawing. While it is disabled, draw callbacks are registered and recorded but not
// run, so tests without a context never reach GL.
//
// One simulator frame, in this order:
//   1. The window framebuffer (its name in "sim/graphics/view/current_gl_fbo", its size the screen's size
//      in pixels (simctl/screen.h) in "sim/graphics/view/window_width" and "window_height") is bound, the
//      viewport set to it, its
//      colour cleared to the clear colour and its depth to 1; the scene painter, when set, draws.
//   2. The 3D phases xplm_Phase_Modern3D (31), then xplm_Phase_LastScene (30): the fixed-function
//      projection and model-view matrices hold the 3D camera ("projection_matrix_3d" and "world_matrix").
//   3. The 2D phases 35, 40, 45, xplm_Phase_Window (50), 55: projection is an orthographic matrix that maps
//      the screen's global boxels (left..left + width, bottom..bottom + height) onto the framebuffer, and
//      model-view the identity.
//   Each phase runs its before-callbacks, then its after-callbacks, in registration order, each with its
//   plug-in current and with the window framebuffer and viewport bound again.
//
// The 3D camera is the camera drawn this frame (simctl::drawnCamera()): the view looks along -z at
// heading 0, +x at heading 90, up with positive pitch. Its horizontal field of view is
// "sim/graphics/view/field_of_view_deg" divided by the zoom; near plane kNearPlane, far plane kFarPlane.
// "sim/graphics/view/acf_matrix" is the world matrix times the aircraft's placement (translation to
// local_x/y/z, then rotations about y by -psi, about x by theta and about z by -phi).
// Matrices are 16 floats in column order. "sim/graphics/view/viewport" is (0, 0, width, height) in pixels.
// The window framebuffer's depth is GL_DEPTH_COMPONENT24, or GL_DEPTH_COMPONENT32F while
// "sim/graphics/view/is_reverse_float_z" is not 0 (depth still cleared to 1 and compared with GL_LESS).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace simctl::gl {

inline constexpr float kNearPlane = 0.05f;
inline constexpr float kFarPlane = 5000.0f;

// Makes the context current on the calling thread (creating it on first use) and turns the GL area on.
// False when no context can be made; the area then stays off. reset() turns the area off again; the
// context itself lives until the process ends.
bool enable();
bool enabled();
// Makes the context current on the calling thread without enabling the area; false when impossible.
bool makeCurrent();

// GL names of the window framebuffer and its colour texture (RGBA8); 0 while no frame has been drawn
// since enable() or a size change.
unsigned windowFramebuffer();
unsigned windowColorTexture();

// Colour the window is cleared to at the start of each frame (RGBA, 0..1). After reset(): a sky blue.
void setClearColor(float r, float g, float b, float a = 1.0f);
// Extra drawing of the simulator's own scene, run after the clear with the 3D matrices set (for
// example a wall that hides part of the scene). Empty after reset().
void setScenePainter(std::function<void()> painter);

// The window framebuffer read back: RGBA, 4 bytes a pixel, the bottom row first (as GL stores it).
std::vector<std::uint8_t> readWindowPixels();
struct Rgba {
    std::uint8_t r, g, b, a;
};
// One pixel of the window framebuffer, x from the left and y from the bottom.
Rgba windowPixel(int x, int y);
// Writes the window framebuffer as a PNG file, top row first; false when the file cannot be written.
bool writeWindowPng(const std::filesystem::path& file);

// Draw callbacks registered now for a phase, before (true) or after (false) it.
int drawCallbackCount(int phase, bool before);

}  // namespace simctl::gl
