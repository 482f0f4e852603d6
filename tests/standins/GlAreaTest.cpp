// The stand-in's GL area: the window framebuffer, the drawing datarefs and the draw callbacks per phase.
#include "tests/support/SimGl.h"
#include "tests/support/TempDir.h"

#include <XPLMDisplay.h>
#include <XPLMPlugin.h>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>
#include <simctl/camera.h>
#include <simctl/datarefs.h>
#include <stb_image.h>

#include <string>
#include <vector>

namespace {

using quorin::test::getInteger;
using quorin::test::SimGlTest;

// GL state and plug-in identity captured inside one draw callback.
struct Seen {
    int phase;
    int before;
    GLint drawFramebuffer;
    GLint readFramebuffer;
    int currentFbo;
    GLint viewport[4];
    glm::mat4 projection;
    XPLMPluginID plugin;
};

// Function-local static log, shared by the callbacks and cleared in SetUp.
std::vector<Seen>& seen() {
    static std::vector<Seen> s;
    return s;
}

// Captures the draw and read bindings, the current_gl_fbo dataref, the viewport, the
// fixed-function projection matrix and the current plug-in, then returns 1.
int recordPhase(XPLMDrawingPhase phase, int before, void*) {
    Seen s{phase,
           before,
           getInteger(GL_DRAW_FRAMEBUFFER_BINDING),
           getInteger(GL_READ_FRAMEBUFFER_BINDING),
           simctl::getInt("sim/graphics/view/current_gl_fbo"),
           {},
           glm::mat4(0.0f),
           XPLMGetMyID()};
    glGetIntegerv(GL_VIEWPORT, s.viewport);
    glGetFloatv(GL_PROJECTION_MATRIX, glm::value_ptr(s.projection));
    seen().push_back(s);
    return 1;
}

// Builds a matrix from a float-array dataref in the column-major order glm::make_mat4 reads, so
// the array needs at least 16 values.
glm::mat4 matrixRef(const std::string& name) { return glm::make_mat4(simctl::getFloatArray(name).data()); }

class GlAreaTest : public SimGlTest {
protected:
    void SetUp() override {
        SimGlTest::SetUp();
        seen().clear();
    }
};

TEST_F(GlAreaTest, FrameClearsTheWindowFramebufferAndPublishesIt) {
    // The clear colour comes out as 255, 0 and 0.5 × 255 = 127.5, which may round either way,
    // hence the tolerance of 1 on blue.
    simctl::gl::setClearColor(1.0f, 0.0f, 0.5f);
    simctl::frame();
    const GLuint fbo = simctl::gl::windowFramebuffer();
    ASSERT_NE(fbo, 0u);
    EXPECT_EQ(simctl::getInt("sim/graphics/view/current_gl_fbo"), static_cast<int>(fbo));
    EXPECT_EQ(simctl::getInt("sim/graphics/view/window_width"), kWidth);
    EXPECT_EQ(simctl::getInt("sim/graphics/view/window_height"), kHeight);
    EXPECT_EQ(simctl::getIntArray("sim/graphics/view/viewport"), (std::vector<int>{0, 0, kWidth, kHeight}));
    const auto p = simctl::gl::windowPixel(kWidth / 2, kHeight / 2);
    EXPECT_EQ(p.r, 255);
    EXPECT_EQ(p.g, 0);
    EXPECT_NEAR(p.b, 128, 1);

    // The new size takes effect at the next frame; readWindowPixels gives 4 bytes per pixel, so 64
    // × 32 × 4 = 8192.
    simctl::setScreenSize(64, 32);
    simctl::frame();
    EXPECT_EQ(simctl::getInt("sim/graphics/view/window_width"), 64);
    EXPECT_EQ(simctl::getInt("sim/graphics/view/window_height"), 32);
    EXPECT_EQ(simctl::gl::readWindowPixels().size(), 64u * 32u * 4u);
}

TEST_F(GlAreaTest, CallbacksRunPerPhaseInOrderWithTheirPluginCurrentAndThePhasesMatrices) {
    const XPLMPluginID plugin = simctl::addPlugin({"drawer", "/tmp/drawer.xpl", "test.drawer", ""});
    simctl::setCurrentPlugin(plugin);
    for (const int phase : {xplm_Phase_Window, xplm_Phase_LastScene, xplm_Phase_Modern3D})
        for (const int before : {0, 1})
            ASSERT_EQ(XPLMRegisterDrawCallback(recordPhase, phase, before, nullptr), 1);
    // With plug-in 0 current, the frame has to make the drawer current for each call, as the check
    // on s.plugin confirms.
    simctl::setCurrentPlugin(0);
    simctl::frame();

    // Modern3D (31) runs before LastScene (30), then Window (50), and within each phase the before
    // callback (1) comes first.
    const std::vector<std::pair<int, int>> expected{{31, 1}, {31, 0}, {30, 1}, {30, 0}, {50, 1}, {50, 0}};
    ASSERT_EQ(seen().size(), expected.size());
    const glm::mat4 projection3d = matrixRef("sim/graphics/view/projection_matrix_3d");
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Seen& s = seen()[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(std::make_pair(s.phase, s.before), expected[i]);
        EXPECT_EQ(s.viewport[2], kWidth);
        EXPECT_EQ(s.viewport[3], kHeight);
        EXPECT_EQ(s.plugin, plugin);
        if (s.phase == xplm_Phase_Window) {
            // Pixel orthographic: (width, height) lands on the top right corner.
            const glm::vec4 corner = s.projection * glm::vec4(kWidth, kHeight, 0.0f, 1.0f);
            EXPECT_NEAR(corner.x, 1.0f, 1e-5f);
            EXPECT_NEAR(corner.y, 1.0f, 1e-5f);
        } else {
            EXPECT_EQ(s.projection, projection3d);
        }
    }
    // Counts the before callbacks of the window phase; unregistering succeeds once and then
    // returns 0 because nothing matches.
    EXPECT_EQ(simctl::gl::drawCallbackCount(xplm_Phase_Window, true), 1);
    EXPECT_EQ(XPLMUnregisterDrawCallback(recordPhase, xplm_Phase_Window, 1, nullptr), 1);
    EXPECT_EQ(XPLMUnregisterDrawCallback(recordPhase, xplm_Phase_Window, 1, nullptr), 0);
    EXPECT_EQ(simctl::gl::drawCallbackCount(xplm_Phase_Window, true), 0);
}

TEST_F(GlAreaTest, EachPhaseBindsTheSimulatorsDrawAndReadFramebuffers) {
    // sceneApart holds only for OpenGL with HDR on; the modern driver and HDR off both draw the 3D
    // phases into the window.
    struct Case {
        const char* what;
        int hdr, modernDriver;
        bool sceneApart;   // the 3D phases draw into the scene and read its depth copy
    };
    for (const Case c : {Case{"OpenGL, HDR off", 0, 0, false}, Case{"OpenGL, HDR on", 1, 0, true},
                         Case{"modern driver, HDR on", 1, 1, false}}) {
        SCOPED_TRACE(c.what);
        // Set before the frame; each case unregisters its three callbacks at the end, so every
        // frame logs exactly three.
        simctl::setInt("sim/graphics/settings/HDR_on", c.hdr);
        simctl::setInt("sim/graphics/view/using_modern_driver", c.modernDriver);
        for (const int phase : {xplm_Phase_Modern3D, xplm_Phase_LastScene, xplm_Phase_Window})
            XPLMRegisterDrawCallback(recordPhase, phase, 0, nullptr);
        seen().clear();
        simctl::frame();
        const GLint window = static_cast<GLint>(simctl::gl::windowFramebuffer());
        const GLint scene = static_cast<GLint>(simctl::gl::sceneFramebuffer());
        const GLint sceneDepth = static_cast<GLint>(simctl::gl::sceneDepthFramebuffer());
        ASSERT_NE(window, 0);
        // Without a separate scene the scene and scene depth framebuffers are 0; with one, all
        // three framebuffers differ.
        EXPECT_EQ(scene != 0, c.sceneApart);
        EXPECT_EQ(sceneDepth != 0, c.sceneApart);
        if (c.sceneApart) {
            EXPECT_NE(scene, window);
            EXPECT_NE(sceneDepth, window);
            EXPECT_NE(sceneDepth, scene);
        }
        ASSERT_EQ(seen().size(), 3u);
        for (const Seen& s : seen()) {
            SCOPED_TRACE(s.phase);
            // In a separate scene the 3D phases draw into the scene and read its depth copy, while
            // the window phase always uses the window for both.
            const bool inScene = c.sceneApart && s.phase != xplm_Phase_Window;
            EXPECT_EQ(s.drawFramebuffer, inScene ? scene : window);
            EXPECT_EQ(s.readFramebuffer, inScene ? sceneDepth : window);
            // The current_gl_fbo dataref always mirrors the draw binding.
            EXPECT_EQ(s.currentFbo, s.drawFramebuffer);
        }
        EXPECT_EQ(simctl::getInt("sim/graphics/view/current_gl_fbo"), window) << "the frame ends in the window";
        for (const int phase : {xplm_Phase_Modern3D, xplm_Phase_LastScene, xplm_Phase_Window})
            XPLMUnregisterDrawCallback(recordPhase, phase, 0, nullptr);
    }
}

// What a careless plug-in leaves behind.
struct Litter {
    // Values the simulator would never set itself, so any of them seen later must come from this
    // callback.
    GLint viewport[4] = {1, 2, 3, 4};
    GLfloat clearColor[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    GLuint vertexArray = 0;
};

// Changes framebuffer, viewport, clear colour, active texture unit and vertex array, and restores
// none of them.
int leaveLitter(XPLMDrawingPhase, int, void* refcon) {
    const auto* litter = static_cast<const Litter*>(refcon);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(litter->viewport[0], litter->viewport[1], litter->viewport[2], litter->viewport[3]);
    glClearColor(litter->clearColor[0], litter->clearColor[1], litter->clearColor[2], litter->clearColor[3]);
    glActiveTexture(GL_TEXTURE3);
    glBindVertexArray(litter->vertexArray);
    return 1;
}

struct Found {
    int phase;
    GLint drawFramebuffer, readFramebuffer;
    GLint viewport[4];
    GLfloat clearColor[4];
    GLint activeTexture, vertexArray;
};

std::vector<Found>& found() {
    static std::vector<Found> f;
    return f;
}

int lookAround(XPLMDrawingPhase phase, int, void*) {
    Found f{phase, getInteger(GL_DRAW_FRAMEBUFFER_BINDING), getInteger(GL_READ_FRAMEBUFFER_BINDING), {}, {},
            getInteger(GL_ACTIVE_TEXTURE), getInteger(GL_VERTEX_ARRAY_BINDING)};
    glGetIntegerv(GL_VIEWPORT, f.viewport);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, f.clearColor);
    found().push_back(f);
    return 1;
}

TEST_F(GlAreaTest, StateThatACallbackLeavesReachesTheNextOneUntilThePhaseEnds) {
    Litter litter;
    // A real vertex array name, so the binding seen later is nonzero.
    glGenVertexArrays(1, &litter.vertexArray);
    found().clear();
    XPLMRegisterDrawCallback(leaveLitter, xplm_Phase_Window, 1, &litter);
    XPLMRegisterDrawCallback(lookAround, xplm_Phase_Window, 0, nullptr);
    XPLMRegisterDrawCallback(lookAround, xplm_Phase_LastCockpit, 0, nullptr);
    XPLMRegisterDrawCallback(lookAround, xplm_Phase_Modern3D, 0, nullptr);
    simctl::frame();
    simctl::frame();
    // Per frame the order is Modern3D, Window, LastCockpit, so entries 0 to 2 belong to the first
    // frame and 3 to 5 to the second.
    ASSERT_EQ(found().size(), 6u) << "phases 31, 50 and 55 of two frames";
    const GLint window = static_cast<GLint>(simctl::gl::windowFramebuffer());

    // Entry 1 is the window phase just after leaveLitter ran, so it still sees framebuffer 0 and
    // the litter's viewport.
    const Found& sameFrame = found()[1];
    ASSERT_EQ(sameFrame.phase, xplm_Phase_Window);
    EXPECT_EQ(sameFrame.drawFramebuffer, 0) << "left bound by the callback before";
    EXPECT_EQ(sameFrame.readFramebuffer, 0);
    EXPECT_EQ(std::vector<GLint>(sameFrame.viewport, sameFrame.viewport + 4), std::vector<GLint>(litter.viewport, litter.viewport + 4));
    // Clear colour, active texture and vertex array survive into LastCockpit and into the next
    // frame's Modern3D.
    for (const Found* f : {&found()[1], &found()[2], &found()[3]}) {
        SCOPED_TRACE(f->phase);
        EXPECT_EQ(std::vector<GLfloat>(f->clearColor, f->clearColor + 4),
                  std::vector<GLfloat>(litter.clearColor, litter.clearColor + 4));
        EXPECT_EQ(f->activeTexture, GL_TEXTURE3);
        EXPECT_EQ(f->vertexArray, static_cast<GLint>(litter.vertexArray));
    }
    // A phase that begins binds the simulator's framebuffers and viewport again, in this frame and the next.
    for (const Found* f : {&found()[2], &found()[3]}) {
        SCOPED_TRACE(f->phase);
        // Modern3D expects the scene framebuffer and LastCockpit the window, each with the full
        // window viewport.
        EXPECT_EQ(f->drawFramebuffer, f->phase == xplm_Phase_Modern3D ? static_cast<GLint>(simctl::gl::sceneFramebuffer()) : window);
        EXPECT_EQ(f->viewport[2], kWidth);
        EXPECT_EQ(f->viewport[3], kHeight);
    }
    glDeleteVertexArrays(1, &litter.vertexArray);
}

// Removes recordPhase while the LastScene phase is running.
int unregisterOther(XPLMDrawingPhase, int, void*) {
    XPLMUnregisterDrawCallback(recordPhase, xplm_Phase_LastScene, 0, nullptr);
    return 1;
}

// unregisterOther is registered first, so it runs first and recordPhase never gets its turn.
TEST_F(GlAreaTest, CallbackUnregisteredDuringThePhaseIsNotCalled) {
    XPLMRegisterDrawCallback(unregisterOther, xplm_Phase_LastScene, 0, nullptr);
    XPLMRegisterDrawCallback(recordPhase, xplm_Phase_LastScene, 0, nullptr);
    simctl::frame();
    EXPECT_TRUE(seen().empty());
}

TEST_F(GlAreaTest, DisabledAreaRegistersButDoesNotRunCallbacks) {
    // Resetting here leaves GL disabled: the callback is still counted as registered (after
    // windows), but frames run none.
    simctl::reset();
    EXPECT_FALSE(simctl::gl::enabled());
    XPLMRegisterDrawCallback(recordPhase, xplm_Phase_Window, 0, nullptr);
    simctl::frame();
    EXPECT_TRUE(seen().empty());
    EXPECT_EQ(simctl::gl::drawCallbackCount(xplm_Phase_Window, false), 1);
}

// psi and theta are heading and pitch in degrees; aircraftPoint and eyePoint use -z as forward.
struct MatrixCase {
    const char* what;
    XPLMCameraPosition_t camera;
    glm::vec3 aircraftPosition;
    float psi, theta;
    glm::vec3 aircraftPoint;   // in the aircraft's frame
    glm::vec3 eyePoint;        // expected, in view space
};

TEST_F(GlAreaTest, AircraftMatrixPlacesTheAircraftFrameInViewSpace) {
    // Level case: the aircraft at z -10 with a point 1 m ahead gives -11. Heading 90 turns that
    // point to +x, so (1, 0, -10); pitch 90 turns it up to +y. A camera turned east puts the
    // aircraft at x 5 straight ahead at -5, and a camera moved to (3, 2, 1) sees (3, 2, -4) 5 m
    // ahead.
    const std::vector<MatrixCase> cases{
        {"level, north", {0, 0, 0, 0, 0, 0, 1}, {0, 0, -10}, 0, 0, {0, 0, -1}, {0, 0, -11}},
        {"aircraft heading east", {0, 0, 0, 0, 0, 0, 1}, {0, 0, -10}, 90, 0, {0, 0, -1}, {1, 0, -10}},
        {"aircraft nose up", {0, 0, 0, 0, 0, 0, 1}, {0, 0, -10}, 0, 90, {0, 0, -1}, {0, 1, -10}},
        {"camera heading east", {0, 0, 0, 0, 90, 0, 1}, {5, 0, 0}, 0, 0, {0, 0, 0}, {0, 0, -5}},
        {"camera pitched up", {0, 0, 0, 90, 0, 0, 1}, {0, 5, 0}, 0, 0, {0, 0, 0}, {0, 0, -5}},
        {"camera moved", {3, 2, 1, 0, 0, 0, 1}, {3, 2, -4}, 0, 0, {1, 0, 0}, {1, 0, -5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        simctl::setSimulatorCamera(c.camera);
        simctl::setDouble("sim/flightmodel/position/local_x", c.aircraftPosition.x);
        simctl::setDouble("sim/flightmodel/position/local_y", c.aircraftPosition.y);
        simctl::setDouble("sim/flightmodel/position/local_z", c.aircraftPosition.z);
        simctl::setFloat("sim/flightmodel/position/psi", c.psi);
        simctl::setFloat("sim/flightmodel/position/theta", c.theta);
        simctl::frame();
        const glm::vec4 eye = matrixRef("sim/graphics/view/acf_matrix") * glm::vec4(c.aircraftPoint, 1.0f);
        EXPECT_NEAR(eye.x, c.eyePoint.x, 1e-4f);
        EXPECT_NEAR(eye.y, c.eyePoint.y, 1e-4f);
        EXPECT_NEAR(eye.z, c.eyePoint.z, 1e-4f);
    }
}

TEST_F(GlAreaTest, ProjectionFollowsTheHorizontalFieldOfViewAndZoom) {
    for (const float zoom : {1.0f, 2.0f}) {
        simctl::setSimulatorCamera({0, 0, 0, 0, 0, 0, zoom});
        simctl::setFloat("sim/graphics/view/field_of_view_deg", 90.0f);
        simctl::frame();
        // A point on the right edge of a 90 degree view (x = -z) lands on x = 1 in NDC at zoom 1.
        const glm::vec4 clip = matrixRef("sim/graphics/view/projection_matrix_3d") * glm::vec4(1.0f, 0.0f, -1.0f, 1.0f);
        // Zoom 2 halves the 90 degree view to 45, so the point 45 degrees off axis lands at tan
        // 45° / tan 22.5° ≈ 2.414. 0.017453292 converts degrees to radians.
        const float expected = zoom == 1.0f ? 1.0f : 1.0f / std::tan(45.0f * 0.017453292f / 2.0f) ;
        EXPECT_NEAR(clip.x / clip.w, expected, 1e-4f) << zoom;
    }
}

TEST_F(GlAreaTest, ScenePainterDrawsBeforeThePhasesAndPngHasTheTopRowFirst) {
    simctl::gl::setClearColor(0.0f, 0.0f, 1.0f);
    // Clears only the top half to red through the scissor; GL rows count from the bottom, so y
    // kHeight - 2 is red and y 1 keeps the blue clear.
    simctl::gl::setScenePainter([] {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, kHeight / 2, kWidth, kHeight / 2);
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    });
    simctl::frame();
    EXPECT_EQ(simctl::gl::windowPixel(1, kHeight - 2).r, 255);
    EXPECT_EQ(simctl::gl::windowPixel(1, 1).b, 255);

    quorin::test::TempDir dir("quorin-glarea");
    const auto file = dir / "window.png";
    ASSERT_TRUE(simctl::gl::writeWindowPng(file));
    int w = 0, h = 0, n = 0;
    // No flip on load, so row 0 of the loaded image is the file's first row, which must be the top
    // of the window.
    stbi_set_flip_vertically_on_load(0);
    unsigned char* png = stbi_load(file.c_str(), &w, &h, &n, 4);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    EXPECT_EQ(png[0], 255) << "top row is red";
    // The first byte of the last row, (h - 1) × w pixels in, plus 2 is that pixel's blue channel.
    EXPECT_EQ(png[(static_cast<std::size_t>(h - 1) * w) * 4 + 2], 255) << "bottom row is blue";
    stbi_image_free(png);
    // Writing into a directory that does not exist reports failure instead of creating it.
    EXPECT_FALSE(simctl::gl::writeWindowPng(dir / "missing" / "window.png"));
}

// Three quads straight ahead, drawn far, near, then farther: the near one must win.
void paintQuadsAtThreeDistances() {
    quorin::test::paintQuad(-5.0f, -5.0f, 5.0f, 5.0f, -2.0f, {255, 0, 0});
    quorin::test::paintQuad(-5.0f, -5.0f, 5.0f, 5.0f, -1.0f, {0, 255, 0});
    quorin::test::paintQuad(-5.0f, -5.0f, 5.0f, 5.0f, -3.0f, {0, 0, 255});
}

// The -1 values show a field that the callback never filled.
struct DepthSeen {
    GLint func = 0;
    GLfloat range[2] = {-1, -1};
    GLfloat clear = -1;
    float windowDepth = -1;
};

int lookAtDepth(XPLMDrawingPhase, int, void* refcon) {
    auto* d = static_cast<DepthSeen*>(refcon);
    d->func = getInteger(GL_DEPTH_FUNC);
    glGetFloatv(GL_DEPTH_RANGE, d->range);
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &d->clear);
    // (3, 3) is covered by the quad 1 m ahead, since it spans ±5 m at that distance.
    d->windowDepth = simctl::gl::windowDepth(3, 3);
    return 1;
}

TEST_F(GlAreaTest, ReverseFloatZClearsTheDepthToZeroAndKeepsNearerInFront) {
    simctl::gl::setScenePainter(paintQuadsAtThreeDistances);
    for (const int hdr : {0, 1})
        for (const int reverse : {0, 1}) {
            SCOPED_TRACE(std::string(hdr ? "HDR" : "no HDR") + (reverse ? ", reverse-float-Z" : ""));
            simctl::setInt("sim/graphics/settings/HDR_on", hdr);
            simctl::setInt("sim/graphics/view/is_reverse_float_z", reverse);
            DepthSeen phase50;
            // Registered for a single frame only, so the local DepthSeen never outlives its
            // registration.
            XPLMRegisterDrawCallback(lookAtDepth, xplm_Phase_Window, 0, &phase50);
            simctl::frame();
            XPLMUnregisterDrawCallback(lookAtDepth, xplm_Phase_Window, 0, &phase50);

            for (const GLuint framebuffer : {simctl::gl::windowFramebuffer(), simctl::gl::sceneFramebuffer()}) {
                // Without HDR there is no scene framebuffer to check.
                if (!framebuffer)
                    continue;
                glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
                GLint depthBits = 0, type = 0;
                glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                                      GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
                glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                                      GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE, &type);
                // Reverse-float-Z uses a 32-bit float depth buffer, and otherwise a 24-bit
                // normalized one.
                EXPECT_EQ(depthBits, reverse ? 32 : 24);
                EXPECT_EQ(type, reverse ? GL_FLOAT : GL_UNSIGNED_NORMALIZED);
            }
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            // Reverse-float-Z flips the test to GREATER, the range to 1 to 0 and the clear value
            // to 0.
            EXPECT_EQ(phase50.func, reverse ? GL_GREATER : GL_LESS);
            EXPECT_EQ(phase50.range[0], reverse ? 1.0f : 0.0f);
            EXPECT_EQ(phase50.range[1], reverse ? 0.0f : 1.0f);
            EXPECT_EQ(phase50.clear, reverse ? 0.0f : 1.0f);
            const auto p = simctl::gl::windowPixel(kWidth / 2, kHeight / 2);
            // The green quad at -1 wins although it is drawn between the other two.
            EXPECT_EQ((std::vector<int>{p.r, p.g, p.b}), (std::vector<int>{0, 255, 0})) << "the nearest quad";
            if (hdr) {
                EXPECT_EQ(phase50.windowDepth, reverse ? 0.0f : 1.0f) << "the window's depth is cleared";
            } else {
                // The scene is drawn in the window: the nearest quad's depth, mirrored with reverse-float-Z.
                const glm::vec4 clip = matrixRef("sim/graphics/view/projection_matrix_3d") * glm::vec4(0, 0, -1, 1);
                // Maps NDC z from -1..1 to 0..1 window depth; reverse-float-Z mirrors it as 1 -
                // depth.
                const float depth = (clip.z / clip.w + 1.0f) * 0.5f;
                EXPECT_NEAR(phase50.windowDepth, reverse ? 1.0f - depth : depth, 1e-5f);
            }
        }
}

int drawNearQuadIntoTheScene(XPLMDrawingPhase, int, void*) {
    quorin::test::paintQuad(-5.0f, -5.0f, 5.0f, 5.0f, -0.5f, {0, 255, 255});
    return 1;
}

// Reads one float depth value through the read binding, then resets that binding to 0.
float depthAt(GLuint framebuffer, int x, int y) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    float depth = -1.0f;
    glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return depth;
}

TEST_F(GlAreaTest, WithHdrThe3DPhasesReadTheScenesDepthAsItWasBeforeThem) {
    simctl::setInt("sim/graphics/settings/HDR_on", 1);
    // The simulator's own scene: a wall over the left half, 0.8 m ahead.
    simctl::gl::setScenePainter([] { quorin::test::paintQuad(-5.0f, -5.0f, 0.0f, 5.0f, -0.8f, {200, 40, 200}); });
    XPLMRegisterDrawCallback(drawNearQuadIntoTheScene, xplm_Phase_Modern3D, 0, nullptr);
    simctl::frame();
    const GLuint scene = simctl::gl::sceneFramebuffer(), sceneDepth = simctl::gl::sceneDepthFramebuffer();
    const int left = kWidth / 4, right = 3 * kWidth / 4, y = kHeight / 2;
    // The scene depth copy holds the wall on the left, between 0 and 1, and on the right only the
    // far clear of 1.0, taken before the plug-in's quad 0.5 m ahead.
    const float wall = depthAt(sceneDepth, left, y);
    EXPECT_GT(wall, 0.0f);
    EXPECT_LT(wall, 1.0f);
    EXPECT_EQ(depthAt(sceneDepth, right, y), 1.0f) << "the sky, not the plug-in's quad";
    // In the scene itself the quad at 0.5 m is nearer, so its depth is below the wall's.
    EXPECT_LT(depthAt(scene, right, y), wall) << "the plug-in's quad is in the scene";
    const auto p = simctl::gl::windowPixel(right, y);
    EXPECT_EQ((std::vector<int>{p.r, p.g, p.b}), (std::vector<int>{0, 255, 255})) << "the scene reaches the window";
}

// At a UI scale of 2 on a screen that does not start at (0, 0), the framebuffer, the viewport and the
// window datarefs are pixels and the 2D phases draw in the screen's global boxels.
TEST_F(GlAreaTest, TheFramebufferIsInPixelsAndTheTwoDimensionalPhasesInBoxels) {
    simctl::setDesktopOrigin(-500, 70);
    simctl::setUiScale(2.0f);
    XPLMRegisterDrawCallback(recordPhase, xplm_Phase_Window, 0, nullptr);
    simctl::frame();
    // At UI scale 2 the framebuffer and the window datarefs double: 2 × kWidth by 2 × kHeight
    // pixels.
    const int pw = 2 * kWidth, ph = 2 * kHeight;
    EXPECT_EQ(simctl::getInt("sim/graphics/view/window_width"), pw);
    EXPECT_EQ(simctl::getInt("sim/graphics/view/window_height"), ph);
    EXPECT_EQ(simctl::gl::readWindowPixels().size(), static_cast<std::size_t>(pw) * ph * 4);
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ((std::vector<int>(seen()[0].viewport, seen()[0].viewport + 4)), (std::vector<int>{0, 0, pw, ph}));
    const glm::mat4 projection = seen()[0].projection;
    EXPECT_EQ(projection, matrixRef("sim/graphics/view/projection_matrix"));
    // The 2D projection maps the screen's global boxels, from (-500, 70) to (-500 + kWidth, 70 +
    // kHeight), onto NDC -1 to 1.
    for (const auto& [corner, ndc] : std::vector<std::pair<glm::vec2, glm::vec2>>{
             {{-500.0f, 70.0f}, {-1.0f, -1.0f}}, {{-500.0f + kWidth, 70.0f + kHeight}, {1.0f, 1.0f}}}) {
        const glm::vec4 clip = projection * glm::vec4(corner, 0.0f, 1.0f);
        EXPECT_NEAR(clip.x, ndc.x, 1e-5f);
        EXPECT_NEAR(clip.y, ndc.y, 1e-5f);
    }
}

TEST(ScreenTest, BoundsAndMouseFollowTheScreen) {
    simctl::reset();
    int w = 0, h = 0;
    XPLMGetScreenSize(&w, &h);
    // After reset the screen is 1024 × 768.
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    simctl::setScreenSize(800, 600);
    simctl::setMouseLocation(12, 34);
    int l = -1, t = -1, r = -1, b = -1, x = -1, y = -1;
    XPLMGetScreenBoundsGlobal(&l, &t, &r, &b);
    XPLMGetMouseLocationGlobal(&x, &y);
    // Global bounds grow upward, so top is the height (600) and bottom is 0, while the mouse reads
    // back as it was set.
    EXPECT_EQ((std::vector<int>{l, t, r, b, x, y}), (std::vector<int>{0, 600, 800, 0, 12, 34}));
}

}  // namespace
