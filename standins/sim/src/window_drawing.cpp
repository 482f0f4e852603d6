// Window drawing, each frame after the draw callbacks: every visible popped-out or VR window into a
// surface of its own, then the windows on the screen bottom to top into the window framebuffer.
#include "calling_plugin.h"
#include "core.h"
#include "window_list.h"

#include <simctl/datarefs.h>
#include <simctl/gl.h>
#include <simctl/screen.h>
#include <simctl/windows.h>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>

#include <map>
#include <set>

namespace simctl {
namespace {

using detail::Window;

constexpr int kWindowDrawOrder = 30;

// The framebuffer a popped-out or VR window draws into: an RGBA8 texture.
struct Surface {
    GLuint framebuffer = 0;
    GLuint texture = 0;
    int width = 0;
    int height = 0;
};

std::map<XPLMWindowID, Surface>& surfaces() {
    static std::map<XPLMWindowID, Surface> s;
    return s;
}

void release(Surface& s) {
    if (s.framebuffer)
        glDeleteFramebuffers(1, &s.framebuffer);
    if (s.texture)
        glDeleteTextures(1, &s.texture);
    s = Surface{};
}

void releaseAll() {
    if (!surfaces().empty() && gl::makeCurrent())
        for (auto& [id, s] : surfaces())
            release(s);
    surfaces().clear();
}

void drawWindows();
detail::AreaHooks hooks(releaseAll, kWindowDrawOrder, drawWindows);

Surface& surfaceOf(XPLMWindowID id, int width, int height) {
    Surface& s = surfaces()[id];
    if (s.framebuffer && s.width == width && s.height == height)
        return s;
    release(s);
    s.width = width;
    s.height = height;
    glGenTextures(1, &s.texture);
    glBindTexture(GL_TEXTURE_2D, s.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &s.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.texture, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        detail::reportFault("window drawing: a window's own framebuffer is incomplete");
    return s;
}

// Binds the framebuffer and maps the boxel rectangle onto its width x height pixels, in GL and in the
// view datarefs.
void loadMatrices(GLuint framebuffer, int width, int height, float left, float right, float bottom, float top) {
    const glm::mat4 projection = glm::ortho(left, right, bottom, top, -1.0f, 1.0f);
    const float* p = glm::value_ptr(projection);
    setFloatArray("sim/graphics/view/modelview_matrix", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    setFloatArray("sim/graphics/view/projection_matrix", std::vector<float>(p, p + 16));
    setIntArray("sim/graphics/view/viewport", {0, 0, width, height});
    setInt("sim/graphics/view/current_gl_fbo", static_cast<int>(framebuffer));
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(p);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void draw(Window& w) {
    if (!w.alive)
        return;
    detail::CallingPlugin calling(w.state.owner);
    w.params.drawWindowFunc(w.id, w.params.refcon);
}

// A popped-out window draws into its OS window (OS pixels), one in VR into its VR panel (a pixel a
// boxel); either maps the window's boxel rectangle onto the whole surface.
void drawOnItsOwn(Window& w) {
    const auto& g = w.state;
    const int width = g.poppedOut ? g.osRight - g.osLeft : g.vrWidth;
    const int height = g.poppedOut ? g.osTop - g.osBottom : g.vrHeight;
    if (width <= 0 || height <= 0)
        return;
    const Surface& s = surfaceOf(w.id, width, height);
    loadMatrices(s.framebuffer, width, height, static_cast<float>(g.left), static_cast<float>(g.right),
                 static_cast<float>(g.bottom), static_cast<float>(g.top));
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    draw(w);
}

// Windows are drawn only while the GL area draws (simctl/gl.h).
void drawWindows() {
    if (!gl::enabled())
        return;
    const auto screenFramebuffer = static_cast<GLuint>(getInt("sim/graphics/view/current_gl_fbo"));
    const auto list = detail::windowsBottomToTop();
    std::set<XPLMWindowID> ownDrawn;
    for (auto& w : list)
        if (w->alive && w->state.visible && (w->state.poppedOut || w->state.inVR)) {
            drawOnItsOwn(*w);
            ownDrawn.insert(w->id);
        }
    for (auto it = surfaces().begin(); it != surfaces().end();) {
        if (ownDrawn.count(it->first)) {
            ++it;
            continue;
        }
        release(it->second);
        it = surfaces().erase(it);
    }

    // The screen's global boxels onto the window framebuffer's pixels; the view datarefs end with these.
    const auto left = static_cast<float>(screenLeft()), bottom = static_cast<float>(screenBottom());
    loadMatrices(screenFramebuffer, screenWidthPixels(), screenHeightPixels(), left,
                 left + static_cast<float>(screenWidth()), bottom, bottom + static_cast<float>(screenHeight()));
    for (auto& w : list)
        if (detail::onScreen(*w))
            draw(*w);
}

}  // namespace

OwnSurface ownSurface(XPLMWindowID window) {
    const auto found = surfaces().find(window);
    if (found == surfaces().end() || !gl::makeCurrent())
        return {};
    const Surface& s = found->second;
    OwnSurface result{s.width, s.height, std::vector<std::uint8_t>(static_cast<std::size_t>(s.width) * s.height * 4)};
    GLint previousRead = 0, previousAlignment = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    glGetIntegerv(GL_PACK_ALIGNMENT, &previousAlignment);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, s.width, s.height, GL_RGBA, GL_UNSIGNED_BYTE, result.rgba.data());
    glPixelStorei(GL_PACK_ALIGNMENT, previousAlignment);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    return result;
}

gl::Rgba OwnSurface::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return {0, 0, 0, 0};
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
}

}  // namespace simctl
