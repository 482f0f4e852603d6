// The GL area: a Mesa context made on demand, the window framebuffer, and the frame that draws the
// simulator's scene and runs the draw callbacks with the drawing datarefs filled.
#include "core.h"
#include "draw_phases.h"

#include <XPLMDataAccess.h>
#include <XPLMDisplay.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>
#include <simctl/camera.h>
#include <simctl/datarefs.h>
#include <simctl/gl.h>
#include <simctl/screen.h>
#include <stb_image_write.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace simctl {
namespace {

// Short aliases for the dataref type codes used in the table below.
constexpr int kFloat = xplmType_Float;
constexpr int kInt = xplmType_Int;
constexpr int kFloats = xplmType_FloatArray;
constexpr int kInts = xplmType_IntArray;

// The array counts, 4 for the viewport and 16 for each matrix, match what setIntArray and
// putMatrix write each frame.
const BuiltinTable drawingDatarefs({
    {"sim/graphics/view/window_width", kInt, false, 0, 1024},
    {"sim/graphics/view/window_height", kInt, false, 0, 768},
    {"sim/graphics/view/current_gl_fbo", kInt, false},
    {"sim/graphics/view/is_reverse_float_z", kInt, false},
    {"sim/graphics/view/viewport", kInts, false, 4},
    {"sim/graphics/view/projection_matrix", kFloats, false, 16},
    {"sim/graphics/view/projection_matrix_3d", kFloats, false, 16},
    {"sim/graphics/view/modelview_matrix", kFloats, false, 16},
    {"sim/graphics/view/world_matrix", kFloats, false, 16},
    {"sim/graphics/view/acf_matrix", kFloats, false, 16},
    {"sim/aircraft/view/acf_size_x", kFloat, false},
    {"sim/aircraft/view/acf_size_z", kFloat, false},
    {"sim/time/local_time_sec", kFloat, true, 0, 12.0 * 3600.0},
});

// drawFrame walks the phases in this order: the two 3D scene phases first, then the 2D cockpit and
// window phases.
constexpr std::array<int, 7> kPhaseOrder{xplm_Phase_Modern3D, xplm_Phase_LastScene, xplm_Phase_FirstCockpit,
                                         xplm_Phase_Panel,    xplm_Phase_Gauges,    xplm_Phase_Window,
                                         xplm_Phase_LastCockpit};
constexpr float kDegToRad = 0.017453292519943295f;

// failed is sticky. Once a creation attempt fails, createContext returns false at once and never
// tries again.
struct Context {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    bool failed = false;
};

// Lives until the process ends: plug-ins may hold GL names across reset().
Context& context() {
    static Context c;
    return c;
}

// A framebuffer with a colour texture (none when its format is 0) and a depth texture.
struct Target {
    GLuint framebuffer = 0;
    GLuint colorTexture = 0;
    GLuint depthTexture = 0;
};

// The simulator's framebuffers: the window, and with HDR on the OpenGL backend the scene the 3D phases
// draw into and the copy of its depth that they read.
struct Framebuffers {
    Target window;
    Target scene;
    Target sceneDepth;
    int width = 0;
    int height = 0;
    bool reverseFloatZ = false;
    bool hdr = false;
};

struct AreaState {
    bool enabled = false;
    Framebuffers frames;
    std::array<float, 4> clearColor{0.45f, 0.62f, 0.85f, 1.0f};
    std::function<void()> painter;
};

AreaState& area() {
    static AreaState s;
    return s;
}

// Creates the context at most once. failed is set before any step, so every early return leaves it
// set, and only full success clears it. The surfaceless display has no window surface, so all
// drawing goes into the framebuffers built below. The compatibility profile is needed for the
// fixed-function calls used here, such as glMatrixMode and GL_FOG.
bool createContext() {
    auto& c = context();
    if (c.context != EGL_NO_CONTEXT)
        return true;
    if (c.failed)
        return false;
    c.failed = true;
    c.display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (c.display == EGL_NO_DISPLAY || !eglInitialize(c.display, nullptr, nullptr)) {
        detail::reportFault("GL area: no surfaceless EGL display");
        return false;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        detail::reportFault("GL area: EGL has no desktop OpenGL");
        return false;
    }
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    // When no config matches, configs stays 0 and the context is requested with EGL_NO_CONFIG_KHR
    // instead.
    eglChooseConfig(c.display, configAttributes, &config, 1, &configs);
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                        4,
                                        EGL_CONTEXT_MINOR_VERSION,
                                        5,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                        EGL_NONE};
    c.context = eglCreateContext(c.display, configs > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT,
                                 contextAttributes);
    if (c.context == EGL_NO_CONTEXT) {
        detail::reportFault("GL area: no OpenGL 4.5 compatibility context");
        return false;
    }
    c.failed = false;
    return true;
}

// Immutable storage with one level and nearest filtering, so the texture is complete without
// mipmaps. It is unbound before returning.
GLuint makeTexture(GLenum internalFormat, int width, int height) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexStorage2D(GL_TEXTURE_2D, 1, internalFormat, width, height);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// An incomplete framebuffer is only reported; the target is still returned and used. The new
// framebuffer is left bound to GL_FRAMEBUFFER.
Target makeTarget(GLenum colorFormat, GLenum depthFormat, int width, int height, const char* what) {
    Target t;
    if (colorFormat)
        t.colorTexture = makeTexture(colorFormat, width, height);
    t.depthTexture = makeTexture(depthFormat, width, height);
    glGenFramebuffers(1, &t.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    if (t.colorTexture) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.colorTexture, 0);
    } else {
        // A depth-only framebuffer must have no draw or read buffer, or the completeness check
        // fails.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    }
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.depthTexture, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        detail::reportFault(std::string("GL area: ") + what + " framebuffer incomplete");
    return t;
}

// Only non-zero names are deleted and the target is then zeroed, so a second call deletes nothing.
void destroyTarget(Target& t) {
    if (t.framebuffer)
        glDeleteFramebuffers(1, &t.framebuffer);
    for (GLuint* texture : {&t.colorTexture, &t.depthTexture})
        if (*texture)
            glDeleteTextures(1, texture);
    t = Target{};
}

void destroyFramebuffers() {
    auto& f = area().frames;
    destroyTarget(f.window);
    destroyTarget(f.scene);
    destroyTarget(f.sceneDepth);
    // Zeroing the width and height as well makes drawFrame's size comparison rebuild on the next
    // frame.
    f = Framebuffers{};
}

// Always rebuilds from scratch. Without HDR, scene and sceneDepth stay zero. Reverse-float-Z pairs
// with a 32-bit float depth; otherwise a 24-bit depth is used.
void buildFramebuffers(int width, int height, bool reverseFloatZ, bool hdr) {
    destroyFramebuffers();
    auto& f = area().frames;
    f.width = width;
    f.height = height;
    f.reverseFloatZ = reverseFloatZ;
    f.hdr = hdr;
    const GLenum depthFormat = reverseFloatZ ? GL_DEPTH_COMPONENT32F : GL_DEPTH_COMPONENT24;
    f.window = makeTarget(GL_RGBA8, depthFormat, width, height, "window");
    if (hdr) {
        f.scene = makeTarget(GL_RGBA16F, depthFormat, width, height, "scene");
        f.sceneDepth = makeTarget(0, depthFormat, width, height, "scene depth");
    }
}

// glm stores matrices column-major, so the 16 floats go out column by column.
void putMatrix(const char* name, const glm::mat4& m) {
    const float* p = glm::value_ptr(m);
    setFloatArray(name, std::vector<float>(p, p + 16));
}

// Composed as Ry·Rx·Rz, so a vector is turned about Z first, then X, then Y.
glm::mat4 rotation(float yDegrees, float xDegrees, float zDegrees) {
    glm::mat4 m(1.0f);
    m = glm::rotate(m, yDegrees * kDegToRad, glm::vec3(0, 1, 0));
    m = glm::rotate(m, xDegrees * kDegToRad, glm::vec3(1, 0, 0));
    return glm::rotate(m, zDegrees * kDegToRad, glm::vec3(0, 0, 1));
}

struct Matrices {
    glm::mat4 projection3d;
    glm::mat4 world;
    glm::mat4 projection2d;
};

// The world matrix is Rz(−roll)·Rx(−pitch)·Ry(heading)·T(−position). A zoom of zero or less counts
// as 1. The horizontal field of view, divided by the zoom, is turned into the vertical angle that
// glm::perspective takes. For example, 90° at 1024×768 gives tan 45° / 1.333 = 0.75, and
// 2·atan(0.75) ≈ 73.7° vertical.
Matrices computeMatrices(int width, int height) {
    const XPLMCameraPosition_t cam = drawnCamera();
    Matrices m;
    // World to eye: undo the camera's position, then its heading, pitch and roll.
    glm::mat4 view(1.0f);
    view = glm::rotate(view, -cam.roll * kDegToRad, glm::vec3(0, 0, 1));
    view = glm::rotate(view, -cam.pitch * kDegToRad, glm::vec3(1, 0, 0));
    view = glm::rotate(view, cam.heading * kDegToRad, glm::vec3(0, 1, 0));
    m.world = glm::translate(view, glm::vec3(-cam.x, -cam.y, -cam.z));
    const float zoom = cam.zoom > 0.0f ? cam.zoom : 1.0f;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const float horizontal = getFloat("sim/graphics/view/field_of_view_deg") * kDegToRad / zoom;
    const float vertical = 2.0f * std::atan(std::tan(horizontal * 0.5f) / aspect);
    m.projection3d = glm::perspective(vertical, aspect, gl::kNearPlane, gl::kFarPlane);
    // The 2D phases draw in the screen's global boxels.
    const auto left = static_cast<float>(screenLeft()), bottom = static_cast<float>(screenBottom());
    // Spans the screen's size in boxels, not in pixels, starting at its left and bottom edge.
    m.projection2d = glm::ortho(left, left + static_cast<float>(screenWidth()), bottom,
                                bottom + static_cast<float>(screenHeight()), -1.0f, 1.0f);
    return m;
}

// Places the aircraft body in local coordinates: a translation to its position times
// rotation(−psi, theta, −phi).
glm::mat4 aircraftPlacement() {
    const glm::vec3 position(static_cast<float>(getDouble("sim/flightmodel/position/local_x")),
                             static_cast<float>(getDouble("sim/flightmodel/position/local_y")),
                             static_cast<float>(getDouble("sim/flightmodel/position/local_z")));
    return glm::translate(glm::mat4(1.0f), position) *
           rotation(-getFloat("sim/flightmodel/position/psi"), getFloat("sim/flightmodel/position/theta"),
                    -getFloat("sim/flightmodel/position/phi"));
}

// Leaves the matrix mode at GL_MODELVIEW.
void loadFixedFunction(const glm::mat4& projection, const glm::mat4& modelview) {
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(glm::value_ptr(projection));
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(glm::value_ptr(modelview));
}

// Only these two of the seven phases get the 3D matrices and, with HDR, the scene framebuffers.
bool is3dPhase(int phase) { return phase == xplm_Phase_Modern3D || phase == xplm_Phase_LastScene; }

// What the simulator sets when a phase begins, once for all of its callbacks: the framebuffers, the
// viewport and the matrices. Everything else carries over from whatever drew before.
void enterPhase(int phase, const Matrices& m) {
    const auto& f = area().frames;
    const bool is3d = is3dPhase(phase);
    // Draw and read differ only for a 3D phase with HDR. There, drawing goes to the scene while
    // reads come from its depth copy; every other case uses the window for both.
    const GLuint draw = is3d && f.hdr ? f.scene.framebuffer : f.window.framebuffer;
    const GLuint read = is3d && f.hdr ? f.sceneDepth.framebuffer : f.window.framebuffer;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
    glViewport(0, 0, f.width, f.height);
    // current_gl_fbo reports the draw binding, not the read one.
    setInt("sim/graphics/view/current_gl_fbo", static_cast<int>(draw));
    const glm::mat4& projection = is3d ? m.projection3d : m.projection2d;
    // The 2D phases get an identity modelview, so their coordinates pass straight through
    // projection2d.
    const glm::mat4 modelview = is3d ? m.world : glm::mat4(1.0f);
    putMatrix("sim/graphics/view/projection_matrix", projection);
    putMatrix("sim/graphics/view/modelview_matrix", modelview);
    loadFixedFunction(projection, modelview);
}

// Leaves the read and draw bindings on from and to; enterPhase rebinds before the next callback
// runs.
void copyDepth(GLuint from, GLuint to, int width, int height) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
}

// The finished 3D scene goes into the window before the 2D phases; a scissor that a plug-in left on
// does not cut it.
void compositeScene() {
    const auto& f = area().frames;
    // The scissor is restored afterwards, so whatever a plug-in set carries on into the 2D phases.
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, f.scene.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, f.window.framebuffer);
    glBlitFramebuffer(0, 0, f.width, f.height, 0, 0, f.width, f.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
}

// glClearBuffer ignores the clear colour and clear depth in GL state, but it still honours the
// masks and scissor, which drawFrame resets first. A depth-only target gets only its depth
// cleared.
void clearTarget(const Target& t, const std::array<float, 4>& color, float depth) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.framebuffer);
    if (t.colorTexture)
        glClearBufferfv(GL_COLOR, 0, color.data());
    glClearBufferfv(GL_DEPTH, 0, &depth);
}

// Does nothing while the area is off, when no context can be made current, or when the screen has
// no pixels. HDR counts only on the OpenGL path, meaning using_modern_driver is 0. Any change in
// size, depth convention or HDR rebuilds all the framebuffers before drawing.
void drawFrame() {
    auto& a = area();
    if (!a.enabled || !gl::makeCurrent())
        return;
    const int width = screenWidthPixels(), height = screenHeightPixels();
    if (width <= 0 || height <= 0)
        return;
    const bool reverseFloatZ = getInt("sim/graphics/view/is_reverse_float_z") != 0;
    const bool hdr = getInt("sim/graphics/settings/HDR_on") > 0 && getInt("sim/graphics/view/using_modern_driver") == 0;
    auto& f = a.frames;
    if (f.window.framebuffer == 0 || f.width != width || f.height != height || f.reverseFloatZ != reverseFloatZ ||
        f.hdr != hdr)
        buildFramebuffers(width, height, reverseFloatZ, hdr);

    const Matrices m = computeMatrices(width, height);
    // These datarefs are set once per frame, before any phase runs. The per-phase projection and
    // modelview are set later by enterPhase.
    setInt("sim/graphics/view/window_width", width);
    setInt("sim/graphics/view/window_height", height);
    setIntArray("sim/graphics/view/viewport", {0, 0, width, height});
    putMatrix("sim/graphics/view/projection_matrix_3d", m.projection3d);
    putMatrix("sim/graphics/view/world_matrix", m.world);
    // Maps aircraft-body coordinates straight to eye space.
    putMatrix("sim/graphics/view/acf_matrix", m.world * aircraftPlacement());

    // The frame's depth convention; with reverse-float-Z nearer is greater, far is 0.
    const float farDepth = reverseFloatZ ? 0.0f : 1.0f;
    glDepthFunc(reverseFloatZ ? GL_GREATER : GL_LESS);
    // Reverse-float-Z maps near to 1 and far to 0, which matches GL_GREATER and a far clear of 0.
    glDepthRange(reverseFloatZ ? 1.0 : 0.0, reverseFloatZ ? 0.0 : 1.0);
    glClearDepth(farDepth);
    // A plug-in may have left the scissor on or the masks off in the previous frame, which would
    // clip or block the clears. The scissor stays off into the phases.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    clearTarget(f.window, a.clearColor, farDepth);
    if (hdr)
        clearTarget(f.scene, a.clearColor, farDepth);

    for (const int phase : kPhaseOrder) {
        // The painter draws the scene under the Modern3D setup before that phase's callbacks. With
        // HDR, depth is copied even with no painter, so sceneDepth then holds the cleared depth.
        if (phase == xplm_Phase_Modern3D) {
            if (a.painter) {
                enterPhase(phase, m);
                a.painter();
            }
            if (hdr)
                copyDepth(f.scene.framebuffer, f.sceneDepth.framebuffer, width, height);
        }
        // Runs once, after LastScene, so the 2D phases draw over the composited scene.
        if (!is3dPhase(phase) && hdr && phase == xplm_Phase_FirstCockpit)
            compositeScene();
        // Rerun for Modern3D after the painter, so bindings, viewport and matrices the painter
        // changed are reset before the callbacks.
        enterPhase(phase, m);
        detail::runDrawPhase(phase);
    }
    // Leaves the window bound for both reading and drawing after the frame.
    glBindFramebuffer(GL_FRAMEBUFFER, f.window.framebuffer);
}

// A fresh simulator starts from GL's initial state, whatever an earlier run left in the context.
void resetGlState() {
    // Disables these capabilities and then restores the defaults listed below.
    for (const GLenum capability : {GL_DEPTH_TEST, GL_BLEND, GL_SCISSOR_TEST, GL_CULL_FACE, GL_ALPHA_TEST, GL_LIGHTING,
                                    GL_FOG, GL_STENCIL_TEST, GL_POLYGON_OFFSET_FILL})
        glDisable(capability);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDepthRange(0.0, 1.0);
    glClearDepth(1.0);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlendFunc(GL_ONE, GL_ZERO);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glUseProgram(0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    GLint units = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    // Counts down so that GL_TEXTURE0 is the active unit at the end. The 2D enable is cleared only
    // on the first four units, the same ones XPLMSetGraphicsState switches.
    for (GLint unit = units - 1; unit >= 0; --unit) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, 0);
        if (unit < 4)
            glDisable(GL_TEXTURE_2D);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    loadFixedFunction(glm::mat4(1.0f), glm::mat4(1.0f));
}

// Resets the GL state only if a context already exists. Framebuffer names are deleted only when
// the context can be made current. The frames are zeroed regardless, so a reset with no usable
// context still forces a rebuild later. The context itself is kept.
detail::AreaHooks hooks(
    [] {
        auto& a = area();
        if (context().context != EGL_NO_CONTEXT && gl::makeCurrent())
            resetGlState();
        if (a.frames.window.framebuffer && gl::makeCurrent())
            destroyFramebuffers();
        a.frames = Framebuffers{};
        a.enabled = false;
        a.clearColor = {0.45f, 0.62f, 0.85f, 1.0f};
        a.painter = nullptr;
    },
    detail::kDrawOrder, drawFrame);

}  // namespace

namespace gl {

// Creates the context on first use. eglMakeCurrent is skipped when it is already current. No
// surface is bound, since all drawing targets framebuffers.
bool makeCurrent() {
    if (!createContext())
        return false;
    auto& c = context();
    if (eglGetCurrentContext() == c.context)
        return true;
    return eglMakeCurrent(c.display, EGL_NO_SURFACE, EGL_NO_SURFACE, c.context) == EGL_TRUE;
}

// When no context is available, this fails and the area stays off.
bool enable() {
    if (!makeCurrent())
        return false;
    area().enabled = true;
    return true;
}

bool enabled() { return area().enabled; }

unsigned windowFramebuffer() { return area().frames.window.framebuffer; }
unsigned windowColorTexture() { return area().frames.window.colorTexture; }
unsigned sceneFramebuffer() { return area().frames.scene.framebuffer; }
unsigned sceneDepthFramebuffer() { return area().frames.sceneDepth.framebuffer; }

void setClearColor(float r, float g, float b, float a) { area().clearColor = {r, g, b, a}; }

void setScenePainter(std::function<void()> painter) { area().painter = std::move(painter); }

// Returns width·height·4 RGBA bytes, bottom row first, or an empty vector when there is no window
// framebuffer or no context. Pack alignment is set to 1 so rows are tightly packed whatever value
// was there. It and the read binding are restored afterwards.
std::vector<std::uint8_t> readWindowPixels() {
    const auto& w = area().frames;
    if (!w.window.framebuffer || !makeCurrent())
        return {};
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w.width) * w.height * 4);
    GLint previousRead = 0, previousAlignment = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    glGetIntegerv(GL_PACK_ALIGNMENT, &previousAlignment);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, w.window.framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w.width, w.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, previousAlignment);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    return pixels;
}

// Reads the whole window on every call. y counts from the bottom, and out-of-range coordinates
// give zeros. For example, x=2, y=1 at a width of 1024 gives byte offset (1·1024+2)·4 = 4104.
Rgba windowPixel(int x, int y) {
    const auto& w = area().frames;
    if (x < 0 || y < 0 || x >= w.width || y >= w.height)
        return {0, 0, 0, 0};
    const auto pixels = readWindowPixels();
    if (pixels.empty())
        return {0, 0, 0, 0};
    const std::size_t at = (static_cast<std::size_t>(y) * w.width + x) * 4;
    return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

// −1 is outside the [0, 1] depth range, so it marks failure. A real value follows the frame's
// convention: with reverse-float-Z, far reads as 0.
float windowDepth(int x, int y) {
    const auto& w = area().frames;
    if (!w.window.framebuffer || x < 0 || y < 0 || x >= w.width || y >= w.height || !makeCurrent())
        return -1.0f;
    GLint previousRead = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, w.window.framebuffer);
    float depth = -1.0f;
    glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    return depth;
}

bool writeWindowPng(const std::filesystem::path& file) {
    const auto& w = area().frames;
    const auto pixels = readWindowPixels();
    if (pixels.empty())
        return false;
    const int stride = w.width * 4;
    // GL keeps the bottom row first; a PNG starts with the top row.
    return stbi_write_png(file.c_str(), w.width, w.height, 4, pixels.data() + static_cast<std::size_t>(stride) * (w.height - 1),
                          -stride) != 0;
}

}  // namespace gl
}  // namespace simctl
