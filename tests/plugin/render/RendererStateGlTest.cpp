// The renderer inside someone else's frame: after each of its draw callbacks, also one that fails half
// way, the simulator finds its GL state as it left it, and the HDR composite leaves the window's depth
// alone.
#include "tests/plugin/render/RenderFixture.h"

#include "tests/support/LogLines.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

using quorin::ModelsRenderer;
using quorin::Shader;
using quorin::ViewingMode;
using quorin::test::FailingShader;
using quorin::test::getInteger;
using quorin::test::RenderFixture;

// The GL state a draw callback must hand back as it found it.
struct GlState {
    std::array<GLfloat, 4> clearColor{};
    std::array<GLint, 4> viewport{};
    GLint activeTexture = 0;
    std::array<GLint, 3> textures{};   // GL_TEXTURE_2D on units 0, 1 and 2
    GLint vertexArray = 0;
    GLint arrayBuffer = 0;
    GLint program = 0;
    GLint drawFramebuffer = 0;
    GLint readFramebuffer = 0;
    GLint cullFaceMode = 0;

    static GlState read() {
        GlState s;
        glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clearColor.data());
        glGetIntegerv(GL_VIEWPORT, s.viewport.data());
        s.activeTexture = getInteger(GL_ACTIVE_TEXTURE);
        for (GLenum unit = 0; unit < s.textures.size(); ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            s.textures[unit] = getInteger(GL_TEXTURE_BINDING_2D);
        }
        glActiveTexture(static_cast<GLenum>(s.activeTexture));
        s.vertexArray = getInteger(GL_VERTEX_ARRAY_BINDING);
        s.arrayBuffer = getInteger(GL_ARRAY_BUFFER_BINDING);
        s.program = getInteger(GL_CURRENT_PROGRAM);
        s.drawFramebuffer = getInteger(GL_DRAW_FRAMEBUFFER_BINDING);
        s.readFramebuffer = getInteger(GL_READ_FRAMEBUFFER_BINDING);
        s.cullFaceMode = getInteger(GL_CULL_FACE_MODE);
        return s;
    }
};

// The simulator's side of one phase: a distinctive state before the renderer's callback, reading from a
// framebuffer other than the one it draws into, and what is left of it after.
struct Simulator {
    GLuint textures[3] = {};
    GLuint vertexArray = 0;
    GLuint arrayBuffer = 0;
    GLuint program = 0;
    GLuint readFramebuffer = 0;
    GLuint readColor = 0;
    GlState set;
    struct After {
        int phase;
        GlState set, found;
        GLboolean depthTest, depthMask;
    };
    std::vector<After> after;

    Simulator() {
        glGenTextures(3, textures);
        for (const GLuint t : textures) {
            glBindTexture(GL_TEXTURE_2D, t);
            const GLubyte texel[4] = {1, 2, 3, 4};
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenVertexArrays(1, &vertexArray);
        glGenBuffers(1, &arrayBuffer);
        const char* vertex = "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n";
        const char* fragment = "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
        program = glCreateProgram();
        for (const auto& [type, text] : {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
            const GLuint shader = glCreateShader(type);
            glShaderSource(shader, 1, &text, nullptr);
            glCompileShader(shader);
            glAttachShader(program, shader);
            glDeleteShader(shader);
        }
        glLinkProgram(program);
        glGenTextures(1, &readColor);
        glBindTexture(GL_TEXTURE_2D, readColor);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 4, 4);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &readFramebuffer);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, readColor, 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    }
    ~Simulator() {
        glDeleteFramebuffers(1, &readFramebuffer);
        glDeleteTextures(1, &readColor);
        glUseProgram(0);
        glDeleteProgram(program);
        glDeleteBuffers(1, &arrayBuffer);
        glDeleteVertexArrays(1, &vertexArray);
        glDeleteTextures(3, textures);
    }

    static int before(XPLMDrawingPhase, int, void* refcon) {
        auto* self = static_cast<Simulator*>(refcon);
        glClearColor(0.3f, 0.6f, 0.9f, 0.5f);
        glViewport(3, 5, 70, 40);
        for (GLenum unit = 0; unit < 3; ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, self->textures[unit]);
        }
        glActiveTexture(GL_TEXTURE2);
        glBindVertexArray(self->vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, self->arrayBuffer);
        glUseProgram(self->program);
        glCullFace(GL_FRONT);
        // Where the simulator reads from its draw framebuffer, it reads from another one here.
        if (getInteger(GL_READ_FRAMEBUFFER_BINDING) == getInteger(GL_DRAW_FRAMEBUFFER_BINDING))
            glBindFramebuffer(GL_READ_FRAMEBUFFER, self->readFramebuffer);
        self->set = GlState::read();
        return 1;
    }
    static int afterwards(XPLMDrawingPhase phase, int, void* refcon) {
        auto* self = static_cast<Simulator*>(refcon);
        GLboolean mask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        self->after.push_back({phase, self->set, GlState::read(), glIsEnabled(GL_DEPTH_TEST), mask});
        return 1;
    }
};

constexpr int kDrawingPhases[] = {xplm_Phase_Modern3D, xplm_Phase_LastScene, xplm_Phase_Window};

// Every binding and setting the simulator set before the callback, found again after it.
void expectHandedBack(const Simulator::After& a) {
    SCOPED_TRACE(a.phase);
    EXPECT_NE(a.set.readFramebuffer, a.set.drawFramebuffer) << "the simulator reads from another framebuffer";
    EXPECT_EQ(a.found.clearColor, a.set.clearColor);
    EXPECT_EQ(a.found.viewport, a.set.viewport);
    EXPECT_EQ(a.found.activeTexture, a.set.activeTexture);
    EXPECT_EQ(a.found.textures, a.set.textures);
    EXPECT_EQ(a.found.vertexArray, a.set.vertexArray);
    EXPECT_EQ(a.found.arrayBuffer, a.set.arrayBuffer);
    EXPECT_EQ(a.found.program, a.set.program);
    EXPECT_EQ(a.found.drawFramebuffer, a.set.drawFramebuffer);
    EXPECT_EQ(a.found.readFramebuffer, a.set.readFramebuffer);
    EXPECT_EQ(a.found.cullFaceMode, a.set.cullFaceMode);
    // As the renderer's graphics state asked for them, also after the HDR composite.
    EXPECT_TRUE(a.depthTest);
    EXPECT_TRUE(a.depthMask);
}

class RendererStateGlTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        addCamView(ViewingMode::interior, "Left", -0.25f, 0.1f, -1.2f);
        addCamView(ViewingMode::exterior, "Right", 0.25f, 0.1f, -1.2f);
    }

    // Shows the interior scene with the backend and HDR setting, with the simulator's callbacks around
    // the renderer's in every phase it may draw in, and runs frames until the models' textures are bound.
    void showAroundTheSimulator(Simulator& sim, int modernDriver, int hdr) {
        simctl::setInt("sim/graphics/view/using_modern_driver", modernDriver);
        simctl::setInt("sim/graphics/settings/HDR_on", hdr);
        showInterior();
        for (const int phase : kDrawingPhases) {
            // Registered after the renderer's callback: they run around it.
            XPLMRegisterDrawCallback(Simulator::before, phase, 1, &sim);
            XPLMRegisterDrawCallback(Simulator::afterwards, phase, 0, &sim);
        }
        // Every frame from the first, through the models' upload, until their textures are bound.
        ASSERT_TRUE(framesUntil([&] { return renderer->cachedTextureCount() >= 4; }));
    }

    void stopAroundTheSimulator(Simulator& sim) {
        for (const int phase : kDrawingPhases) {
            XPLMUnregisterDrawCallback(Simulator::before, phase, 1, &sim);
            XPLMUnregisterDrawCallback(Simulator::afterwards, phase, 0, &sim);
        }
        renderer->clearScenes();
        simctl::setInt("sim/graphics/view/using_modern_driver", 0);
        simctl::setInt("sim/graphics/settings/HDR_on", 0);
        renderer->update();
        renderer->clearScenes();
    }
};

struct StateCase {
    const char* what;
    int modernDriver, hdr;
    std::vector<int> phases;   // where the renderer draws
};

TEST_F(RendererStateGlTest, EveryDrawCallbackHandsTheSimulatorsStateBack) {
    const std::vector<StateCase> cases{
        {"OpenGL, HDR off", 0, 0, {xplm_Phase_Modern3D, xplm_Phase_LastScene}},
        {"OpenGL, HDR on", 0, 1, {xplm_Phase_Modern3D, xplm_Phase_Window}},
        {"modern driver, HDR off", 1, 0, {xplm_Phase_Modern3D}},
        {"modern driver, HDR on", 1, 1, {xplm_Phase_Modern3D}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Simulator sim;
        ASSERT_NO_FATAL_FAILURE(showAroundTheSimulator(sim, c.modernDriver, c.hdr));
        for (const int phase : kDrawingPhases)
            EXPECT_EQ(simctl::gl::drawCallbackCount(phase, false) == 2,
                      std::find(c.phases.begin(), c.phases.end(), phase) != c.phases.end())
                << phase;
        for (int i = 0; i < 2; ++i)
            simctl::frame();
        ASSERT_FALSE(sim.after.empty());
        for (const auto& a : sim.after)
            expectHandedBack(a);
        stopAroundTheSimulator(sim);
    }
}

struct FailureCase {
    const char* what;
    int modernDriver, hdr;
    Shader::Pass failingPass;
    std::function<GLuint(const ModelsRenderer&)> boundFramebuffer;   // for drawing when it fails
};

// A draw fails half way, with the renderer's own framebuffer bound, the program and the models' textures
// changed and, with the modern driver and HDR, the cull face turned: the simulator finds its state all
// the same.
TEST_F(RendererStateGlTest, ADrawThatFailsHalfWayHandsTheSimulatorsStateBack) {
    const auto pick = [](const ModelsRenderer& r) { return r.getPickFbo()->getId(); };
    const auto hdr = [](const ModelsRenderer& r) { return r.getHdrFbo()->getId(); };
    const auto scene = [](const ModelsRenderer&) { return simctl::gl::sceneFramebuffer(); };
    const auto window = [](const ModelsRenderer&) { return simctl::gl::windowFramebuffer(); };
    const std::vector<FailureCase> cases{
        {"OpenGL, HDR off, picking", 0, 0, Shader::Pass::Pick, pick},
        {"OpenGL, HDR on, into the HDR framebuffer", 0, 1, Shader::Pass::Standard, hdr},
        {"OpenGL, HDR on, picking", 0, 1, Shader::Pass::Pick, pick},
        {"OpenGL, HDR on, in the 3D scene", 0, 1, Shader::Pass::Modern3D, scene},
        {"modern driver, HDR on, picking", 1, 1, Shader::Pass::Pick, pick},
        {"modern driver, HDR on, cull face turned", 1, 1, Shader::Pass::Standard, window},
        {"modern driver, HDR off, picking", 1, 0, Shader::Pass::Pick, pick},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        quorin::test::LogLines log;
        Simulator sim;
        ASSERT_NO_FATAL_FAILURE(showAroundTheSimulator(sim, c.modernDriver, c.hdr));
        // After the scene's models, so that they are drawn and their textures bound before it fails.
        const auto failing = std::make_shared<FailingShader>(c.failingPass);
        renderer->addCommand(std::make_shared<ModelsRenderer::Command>(ModelsRenderer::Command{{}, failing}),
                             ModelsRenderer::RenderPath::Interior);
        sim.after.clear();
        for (int i = 0; i < 2; ++i)
            simctl::frame();
        EXPECT_EQ(failing->failures, 2) << "once a frame";
        EXPECT_EQ(failing->drawFramebufferAtFailure, static_cast<GLint>(c.boundFramebuffer(*renderer)));
        EXPECT_EQ(log.with("[renderer:error] drawing failed").size(), 2u);
        ASSERT_FALSE(sim.after.empty());
        for (const auto& a : sim.after)
            expectHandedBack(a);
        stopAroundTheSimulator(sim);
    }
}

int readWindowDepth(XPLMDrawingPhase, int, void* refcon) {
    *static_cast<float*>(refcon) = simctl::gl::windowDepth(2, 2);
    return 1;
}

TEST_F(RendererStateGlTest, HdrCompositeLeavesTheWindowsDepthAsTheSimulatorClearedIt) {
    simctl::setInt("sim/graphics/settings/HDR_on", 1);
    for (const int reverse : {0, 1}) {
        SCOPED_TRACE(reverse ? "reverse-float-Z" : "usual depth");
        simctl::setInt("sim/graphics/view/is_reverse_float_z", reverse);
        showInterior();
        simctl::frame();
        const auto left = screenOf(-0.25f, 0.0f, -1.2f);
        ASSERT_TRUE(framesUntilDrawn(left.first, left.second)) << "the composite shows the interior list";
        float depth = -1.0f;
        XPLMRegisterDrawCallback(readWindowDepth, xplm_Phase_Window, 0, &depth);
        simctl::frame();
        XPLMUnregisterDrawCallback(readWindowDepth, xplm_Phase_Window, 0, &depth);
        EXPECT_TRUE(isSky(simctl::gl::windowPixel(2, 2)));
        EXPECT_EQ(depth, reverse ? 0.0f : 1.0f) << "the sky's depth, after the renderer's phase-50 callback";
        renderer->clearScenes();
    }
}

}  // namespace
