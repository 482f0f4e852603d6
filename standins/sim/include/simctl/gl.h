#pragma once
// The stand-in simulator's OpenGL: a Mesa context (EGL, surfaceless, OpenGL 4.5 compatibility profile,
// functions through libepoxy) and an off-screen framebuffer that plays the simulator's 3D window.
//
// While the GL area is enabled, every frame() draws the simulator's scene into that framebuffer and
// runs the registered draw callbacks (XPLMRegisterDrawCallback), phase by phase, with the datarefs the
// simulator fills for drawing. While it is disabled, draw callbacks are registered and recorded but not
// run, so tests without a context never reach GL.
//
// The simulator's framebuffers. The window framebuffer (colour RGBA8, depth) has the screen's size in
// pixels (simctl/screen.h), in "sim/graphics/view/window_width" and "window_height". With HDR on ("sim/graphics/settings/HDR_on" > 0)
// on the OpenGL backend ("sim/graphics/view/using_modern_driver" 0) the 3D scene is drawn elsewhere: into
// the scene framebuffer (colour RGBA16F, depth), whose depth is copied, before the plug-ins' 3D phases,
// into the scene depth framebuffer (depth only) that those phases read from. Without HDR, and with the
// modern driver, everything is drawn into the window.
//
// Depth: GL_DEPTH_COMPONENT24, compared with GL_LESS and cleared to 1; while
// "sim/graphics/view/is_reverse_float_z" is not 0, GL_DEPTH_COMPONENT32F with nearer being greater: the
// depth range is reversed (glDepthRange(1, 0)), compared with GL_GREATER and cleared to 0. The
// projection matrices keep their usual form either way.
//
// One simulator frame, in this order:
//   1. The depth convention above is set (depth function, range and clear value), the scissor test off,
//      all colour and depth writes on; the window, and with HDR the scene, are cleared to the clear
//      colour and the far depth. The clear colour state itself is not touched.
//   2. The 3D phases xplm_Phase_Modern3D (31), then xplm_Phase_LastScene (30): drawn into the scene
//      framebuffer with HDR (read framebuffer: the scene depth framebuffer), otherwise into the window
//      (read framebuffer: the window). The scene painter, when set, draws first, in phase 31's state;
//      with HDR the scene's depth is copied then.
//   3. With HDR, the scene's colour is copied into the window.
//   4. The 2D phases 35, 40, 45, xplm_Phase_Window (50), 55: read and draw framebuffer the window;
//      projection an orthographic matrix that maps the screen's global boxels (left..left + width,
//      bottom..bottom + height) onto the framebuffer, model-view the identity.
//   When a phase begins, and only then, the simulator binds its draw and read framebuffers (the draw one
//   also in "sim/graphics/view/current_gl_fbo"), sets the viewport to the whole framebuffer and loads
//   the fixed-function projection and model-view matrices (3D: "projection_matrix_3d" and
//   "world_matrix"), also in "projection_matrix" and "modelview_matrix". Then the phase runs its
//   before-callbacks and its after-callbacks in registration order, each with its plug-in current.
//   Nothing is set between two callbacks: GL state that one callback leaves, the next one finds. The
//   frame ends with the window bound.
//
// The 3D camera is the camera drawn this frame (simctl::drawnCamera()): the view looks along -z at
// heading 0, +x at heading 90, up with positive pitch. Its horizontal field of view is
// "sim/graphics/view/field_of_view_deg" divided by the zoom; near plane kNearPlane, far plane kFarPlane.
// "sim/graphics/view/acf_matrix" is the world matrix times the aircraft's placement (translation to
// local_x/y/z, then rotations about y by -psi, about x by theta and about z by -phi).
// Matrices are 16 floats in column order. "sim/graphics/view/viewport" is (0, 0, width, height) in pixels.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace simctl::gl {

inline constexpr float kNearPlane = 0.05f;
inline constexpr float kFarPlane = 5000.0f;

// Makes the context current on the calling thread (creating it on first use) and turns the GL area on.
// False when no context can be made; the area then stays off. reset() turns the area off again and
// returns the context's common state (capabilities, depth, blending, bindings, texture units, pixel
// packing, matrices) to GL's initial values; the context itself lives until the process ends.
bool enable();
bool enabled();
// Makes the context current on the calling thread without enabling the area; false when impossible.
bool makeCurrent();

// GL names of the window framebuffer and its colour texture (RGBA8); 0 while no frame has been drawn
// since enable() or a size change.
unsigned windowFramebuffer();
unsigned windowColorTexture();
// GL names of the scene framebuffer and the scene depth framebuffer; 0 while the frame draws the 3D
// scene into the window.
unsigned sceneFramebuffer();
unsigned sceneDepthFramebuffer();

// Colour the window is cleared to at the start of each frame (RGBA, 0..1). After reset(): a sky blue.
void setClearColor(float r, float g, float b, float a = 1.0f);
// Extra drawing of the simulator's own 3D scene, run after the clear in phase 31's state (for example a
// wall that hides part of the scene). Empty after reset().
void setScenePainter(std::function<void()> painter);

// The window framebuffer read back: RGBA, 4 bytes a pixel, the bottom row first (as GL stores it).
std::vector<std::uint8_t> readWindowPixels();
struct Rgba {
    std::uint8_t r, g, b, a;
};
// One pixel of the window framebuffer, x from the left and y from the bottom.
Rgba windowPixel(int x, int y);
// The depth (0..1) of one pixel of the window framebuffer; -1 outside it or before the first frame.
float windowDepth(int x, int y);
// Writes the window framebuffer as a PNG file, top row first; false when the file cannot be written.
bool writeWindowPng(const std::filesystem::path& file);

// Draw callbacks registered now for a phase, before (true) or after (false) it.
int drawCallbackCount(int phase, bool before);

}  // namespace simctl::gl
