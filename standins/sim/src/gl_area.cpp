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
#include <vector>

namespace simctl {
namespace {

constexpr int kFloat = xplmType_Float;
constexpr int kInt = xplmType_Int;
constexpr int kFloats = xplmType_FloatArray;
constexpr int kInts = xplmType_IntArray;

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

constexpr std::array<int, 7> kPhaseOrder{xplm_Phase_Modern3D, xplm_Phase_LastScene, xplm_Phase_FirstCockpit,
                                         xplm_Phase_Panel,    xplm_Phase_Gauges,    xplm_Phase_Window,
                                         xplm_Phase_LastCockpit};
constexpr float kDegToRad = 0.017453292519943295f;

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

struct Window {
    GLuint framebuffer = 0;
    GLuint colorTexture = 0;
    GLuint depthRenderbuffer = 0;
    int width = 0;
    int height = 0;
    bool reverseFloatZ = false;
};

struct AreaState {
    bool enabled = false;
    Window window;
    std::array<float, 4> clearColor{0.45f, 0.62f, 0.85f, 1.0f};
    std::function<void()> painter;
};

AreaState& area() {
    static AreaState s;
    return s;
}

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

void destroyWindow() {
    auto& w = area().window;
    if (w.framebuffer)
        glDeleteFramebuffers(1, &w.framebuffer);
    if (w.colorTexture)
        glDeleteTextures(1, &w.colorTexture);
    if (w.depthRenderbuffer)
        glDeleteRenderbuffers(1, &w.depthRenderbuffer);
    w = Window{};
}

void buildWindow(int width, int height, bool reverseFloatZ) {
    destroyWindow();
    auto& w = area().window;
    w.width = width;
    w.height = height;
    w.reverseFloatZ = reverseFloatZ;
    glGenTextures(1, &w.colorTexture);
    glBindTexture(GL_TEXTURE_2D, w.colorTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &w.depthRenderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, w.depthRenderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, reverseFloatZ ? GL_DEPTH_COMPONENT32F : GL_DEPTH_COMPONENT24, width,
                          height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &w.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, w.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, w.colorTexture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, w.depthRenderbuffer);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        detail::reportFault("GL area: window framebuffer incomplete");
}

void putMatrix(const char* name, const glm::mat4& m) {
    const float* p = glm::value_ptr(m);
    setFloatArray(name, std::vector<float>(p, p + 16));
}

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
    m.projection2d = glm::ortho(left, left + static_cast<float>(screenWidth()), bottom,
                                bottom + static_cast<float>(screenHeight()), -1.0f, 1.0f);
    return m;
}

glm::mat4 aircraftPlacement() {
    const glm::vec3 position(static_cast<float>(getDouble("sim/flightmodel/position/local_x")),
                             static_cast<float>(getDouble("sim/flightmodel/position/local_y")),
                             static_cast<float>(getDouble("sim/flightmodel/position/local_z")));
    return glm::translate(glm::mat4(1.0f), position) *
           rotation(-getFloat("sim/flightmodel/position/psi"), getFloat("sim/flightmodel/position/theta"),
                    -getFloat("sim/flightmodel/position/phi"));
}

void loadFixedFunction(const glm::mat4& projection, const glm::mat4& modelview) {
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(glm::value_ptr(projection));
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(glm::value_ptr(modelview));
}

void drawFrame() {
    auto& a = area();
    if (!a.enabled || !gl::makeCurrent())
        return;
    const int width = screenWidthPixels(), height = screenHeightPixels();
    if (width <= 0 || height <= 0)
        return;
    const bool reverseFloatZ = getInt("sim/graphics/view/is_reverse_float_z") != 0;
    if (a.window.framebuffer == 0 || a.window.width != width || a.window.height != height ||
        a.window.reverseFloatZ != reverseFloatZ)
        buildWindow(width, height, reverseFloatZ);

    const Matrices m = computeMatrices(width, height);
    setInt("sim/graphics/view/window_width", width);
    setInt("sim/graphics/view/window_height", height);
    setInt("sim/graphics/view/current_gl_fbo", static_cast<int>(a.window.framebuffer));
    setIntArray("sim/graphics/view/viewport", {0, 0, width, height});
    putMatrix("sim/graphics/view/projection_matrix_3d", m.projection3d);
    putMatrix("sim/graphics/view/world_matrix", m.world);
    putMatrix("sim/graphics/view/acf_matrix", m.world * aircraftPlacement());

    const auto bindWindow = [&] {
        glBindFramebuffer(GL_FRAMEBUFFER, a.window.framebuffer);
        glViewport(0, 0, width, height);
    };
    bindWindow();
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(a.clearColor[0], a.clearColor[1], a.clearColor[2], a.clearColor[3]);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthFunc(GL_LESS);

    for (const int phase : kPhaseOrder) {
        const bool is3d = phase == xplm_Phase_Modern3D || phase == xplm_Phase_LastScene;
        const glm::mat4& projection = is3d ? m.projection3d : m.projection2d;
        const glm::mat4 modelview = is3d ? m.world : glm::mat4(1.0f);
        putMatrix("sim/graphics/view/projection_matrix", projection);
        putMatrix("sim/graphics/view/modelview_matrix", modelview);
        loadFixedFunction(projection, modelview);
        if (phase == xplm_Phase_Modern3D && a.painter) {
            bindWindow();
            a.painter();
        }
        detail::runDrawPhase(phase, [&] {
            bindWindow();
            loadFixedFunction(projection, modelview);
        });
    }
    glBindFramebuffer(GL_FRAMEBUFFER, a.window.framebuffer);
}

detail::AreaHooks hooks(
    [] {
        auto& a = area();
        if (a.window.framebuffer && gl::makeCurrent())
            destroyWindow();
        a.window = Window{};
        a.enabled = false;
        a.clearColor = {0.45f, 0.62f, 0.85f, 1.0f};
        a.painter = nullptr;
    },
    detail::kDrawOrder, drawFrame);

}  // namespace

namespace gl {

bool makeCurrent() {
    if (!createContext())
        return false;
    auto& c = context();
    if (eglGetCurrentContext() == c.context)
        return true;
    return eglMakeCurrent(c.display, EGL_NO_SURFACE, EGL_NO_SURFACE, c.context) == EGL_TRUE;
}

bool enable() {
    if (!makeCurrent())
        return false;
    area().enabled = true;
    return true;
}

bool enabled() { return area().enabled; }

unsigned windowFramebuffer() { return area().window.framebuffer; }
unsigned windowColorTexture() { return area().window.colorTexture; }

void setClearColor(float r, float g, float b, float a) { area().clearColor = {r, g, b, a}; }

void setScenePainter(std::function<void()> painter) { area().painter = std::move(painter); }

std::vector<std::uint8_t> readWindowPixels() {
    const auto& w = area().window;
    if (!w.framebuffer || !makeCurrent())
        return {};
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w.width) * w.height * 4);
    GLint previousRead = 0, previousAlignment = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    glGetIntegerv(GL_PACK_ALIGNMENT, &previousAlignment);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, w.framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w.width, w.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, previousAlignment);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    return pixels;
}

Rgba windowPixel(int x, int y) {
    const auto& w = area().window;
    if (x < 0 || y < 0 || x >= w.width || y >= w.height)
        return {0, 0, 0, 0};
    const auto pixels = readWindowPixels();
    if (pixels.empty())
        return {0, 0, 0, 0};
    const std::size_t at = (static_cast<std::size_t>(y) * w.width + x) * 4;
    return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

bool writeWindowPng(const std::filesystem::path& file) {
    const auto& w = area().window;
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
