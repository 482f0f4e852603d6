// The camera models drawn by the renderer on Mesa: passes, the HDR path, picking and a screenshot.
#include "tests/plugin/render/RenderFixture.h"

#include "plugin/render/ModelShader.h"
#include "tests/support/LogLines.h"

#include <stb_image.h>

#include <fstream>
#include <string>

#include <vector>

namespace {

using quorin::ModelsRenderer;
using quorin::ViewingMode;
using quorin::test::RenderFixture;

// A wall of the simulator's own scene over the left half of the view, 0.8 m ahead.
void paintWall() { quorin::test::paintQuad(-5.0f, -5.0f, 0.0f, 5.0f, -0.8f, {200, 40, 200}); }

bool isWall(const simctl::gl::Rgba& p) { return p.r == 200 && p.g == 40 && p.b == 200; }

// Each test starts with two camera views 1.2 m ahead and 0.1 m up: an interior one named Left at x
// -0.25 and an exterior one named Right at x 0.25. The tests expect the interior list to be drawn
// by the standard pass and the exterior list by the Modern3D pass, and pick ids 1 and 2 to follow
// that order.
class RendererGlTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        addCamView(ViewingMode::interior, "Left", -0.25f, 0.1f, -1.2f);
        addCamView(ViewingMode::exterior, "Right", 0.25f, 0.1f, -1.2f);
    }
    // Runs one frame so that the view and projection are current, then projects both models to
    // window pixels. It uses y 0 because the interior scene draws each model 0.1 below its view
    // point. The two assertions tie Left to the left half and Right to the right half.
    void locate() {
        simctl::frame();
        left = screenOf(-0.25f, 0.0f, -1.2f);
        right = screenOf(0.25f, 0.0f, -1.2f);
        ASSERT_LT(left.first, kWidth / 2);
        ASSERT_GT(right.first, kWidth / 2);
    }
    // Window pixel coordinates of the two models' centres; locate fills them.
    std::pair<int, int> left, right;
};

// Runs the same checks with HDR off and on. The main callback sits in the Window phase with HDR
// and in LastScene without it, with one Modern3D callback either way. The HDR framebuffer and the
// quad exist only with HDR, and the corner pixel stays sky.
TEST_F(RendererGlTest, PassesDrawEachListWhereTheBackendSaysAndPickFindsTheModels) {
    for (const int hdr : {0, 1}) {
        SCOPED_TRACE(hdr ? "OpenGL with HDR" : "OpenGL without HDR");
        simctl::setInt("sim/graphics/settings/HDR_on", hdr);
        showInterior();
        locate();
        ASSERT_TRUE(framesUntilDrawn(left.first, left.second)) << "interior list, standard pass";
        ASSERT_TRUE(framesUntilDrawn(right.first, right.second)) << "exterior list, Modern3D pass";
        EXPECT_EQ(renderer->getHdrFbo() != nullptr, hdr == 1);
        EXPECT_EQ(renderer->hasQuad(), hdr == 1);
        EXPECT_EQ(simctl::gl::drawCallbackCount(hdr ? xplm_Phase_Window : xplm_Phase_LastScene, false), 1);
        EXPECT_EQ(simctl::gl::drawCallbackCount(xplm_Phase_Modern3D, false), 1);
        EXPECT_TRUE(isSky(simctl::gl::windowPixel(2, 2)));

        struct PickCase {
            int x, y;
            std::uint32_t id;
        };
        // Each case is a mouse position with the id pickModel should return: 1 and 2 on the two
        // models, and 0 on the sky corner and at points one to three pixels outside each window
        // edge.
        for (const PickCase c : {PickCase{left.first, left.second, 1}, PickCase{right.first, right.second, 2},
                                 PickCase{2, 2, 0}, PickCase{-3, left.second, 0}, PickCase{kWidth + 3, left.second, 0},
                                 PickCase{left.first, kHeight + 1, 0}, PickCase{left.first, -1, 0}}) {
            simctl::setMouseLocation(c.x, c.y);
            EXPECT_EQ(renderer->pickModel(), c.id) << c.x << "," << c.y;
        }
        // A click on a model hands its entry to the pick handler.
        EXPECT_TRUE(interior->pick(2));
        // Entries are numbered from 1, like the pick ids, so 2 is Right and 3 lies past the two
        // entries; only the name from pick(2) reaches picked.
        EXPECT_FALSE(interior->pick(3));
        ASSERT_EQ(picked.size(), 1u);
        EXPECT_EQ(picked.back(), "Right");
        // Emptied so that the second round of the loop counts its own pick from zero.
        picked.clear();

        // Turning off the standard pass is expected to leave both the Modern3D pass and the pick
        // pass running, as the checks below show.
        renderer->setStandardPassDisabled(true);
        simctl::frame();
        // On OpenGL phase 31 draws both lists in the Modern3D pass, which the switch does not stop.
        EXPECT_FALSE(isSky(simctl::gl::windowPixel(left.first, left.second))) << "Modern3D pass stays";
        EXPECT_FALSE(isSky(simctl::gl::windowPixel(right.first, right.second))) << "Modern3D pass stays";
        simctl::setMouseLocation(left.first, left.second);
        EXPECT_EQ(renderer->pickModel(), 1u) << "the pick pass stays";
        renderer->setStandardPassDisabled(false);
        // clearScenes stops the renderer, so the pick over Left now returns 0; it also leaves the
        // next round to build the scene again through showInterior.
        renderer->clearScenes();
        EXPECT_EQ(renderer->pickModel(), 0u) << "stopped";
    }
}

// paintWall puts a wall 0.8 m ahead over the left half, nearer than the models at 1.2 m. Left must
// stay hidden behind it whether the models draw straight into the frame or into the HDR
// framebuffer, which must then hold the scene's depth.
TEST_F(RendererGlTest, ModelsBehindTheScenesDepthAreHiddenAlsoThroughTheHdrFramebuffer) {
    simctl::gl::setScenePainter(paintWall);
    for (const int hdr : {0, 1}) {
        SCOPED_TRACE(hdr ? "OpenGL with HDR" : "OpenGL without HDR");
        simctl::setInt("sim/graphics/settings/HDR_on", hdr);
        showInterior();
        locate();
        ASSERT_TRUE(framesUntilDrawn(right.first, right.second));
        // These extra frames come after Right has shown, so Left would also be visible by now if
        // it were drawn over the wall.
        for (int i = 0; i < 3; ++i)
            simctl::frame();
        EXPECT_TRUE(isWall(simctl::gl::windowPixel(left.first, left.second)));
        renderer->clearScenes();
    }

    // A new depth format rebuilds the HDR framebuffer, and the copy still works.
    simctl::setInt("sim/graphics/view/is_reverse_float_z", 1);
    // HDR is still on from the loop's last round, so this start goes through the HDR path with the
    // reverse-float-Z depth.
    showInterior();
    for (int i = 0; i < 3; ++i)
        simctl::frame();
    // The depth texture's internal format shows that the framebuffer was made for the new depth
    // mode.
    ASSERT_TRUE(renderer->getHdrFbo());
    glBindTexture(GL_TEXTURE_2D, renderer->getHdrFbo()->getDepthTextureId());
    GLint format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(format, GL_DEPTH_COMPONENT32F);
    // Reuses the pixel positions that locate found in the loop's last round.
    EXPECT_TRUE(isWall(simctl::gl::windowPixel(left.first, left.second)));
    EXPECT_FALSE(isSky(simctl::gl::windowPixel(right.first, right.second)));
}

TEST_F(RendererGlTest, TheHdrFramebufferTakesTheScenesDepthFromTheSimulatorsReadFramebuffer) {
    // The read framebuffer of phase 31 holds the scene's depth from before the plug-ins' 3D drawing;
    // the draw framebuffer also holds what the Modern3D pass drew there, the exterior model among it.
    simctl::setInt("sim/graphics/settings/HDR_on", 1);
    for (const int reverse : {0, 1}) {
        SCOPED_TRACE(reverse ? "reverse-float-Z" : "usual depth");
        simctl::setInt("sim/graphics/view/is_reverse_float_z", reverse);
        showInterior();
        locate();
        ASSERT_TRUE(framesUntilDrawn(right.first, right.second)) << "the exterior model, by the Modern3D pass";
        simctl::frame();
        const auto& hdr = renderer->getHdrFbo();
        ASSERT_TRUE(hdr);
        // Holds one float per HDR framebuffer pixel, read back from its depth texture.
        std::vector<float> depth(static_cast<std::size_t>(hdr->getWidth()) * static_cast<std::size_t>(hdr->getHeight()));
        glBindTexture(GL_TEXTURE_2D, hdr->getDepthTextureId());
        glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        // Looks up a pixel at row times width plus column, so with a width of 100, pixel (10, 3)
        // is element 310.
        const auto at = [&](std::pair<int, int> p) {
            return depth[static_cast<std::size_t>(p.second) * static_cast<std::size_t>(hdr->getWidth()) +
                         static_cast<std::size_t>(p.first)];
        };
        // The cleared depth is 1 for usual depth and 0 for reverse-float-Z. Finding it at Right
        // shows that the copy came from the read framebuffer, where the exterior model drawn by
        // the Modern3D pass is absent.
        EXPECT_EQ(at(right), reverse ? 0.0f : 1.0f) << "the sky of the scene, not the exterior model";
        // Left differs from the cleared value because the standard pass drew the interior model
        // into the HDR framebuffer over the copied depth.
        EXPECT_NE(at(left), reverse ? 0.0f : 1.0f) << "the interior model of the standard pass";
        renderer->clearScenes();
    }
}

// Turns HDR on but calls the Window callback directly, with no update in between. With neither
// quad nor HDR framebuffer, the standard pass must draw into the window framebuffer that is bound
// and cleared to black, and raise no GL error.
TEST_F(RendererGlTest, HdrSwitchedOnBeforeTheRestartDrawsStraightIntoTheFrame) {
    showInterior();
    locate();
    ASSERT_TRUE(framesUntilDrawn(left.first, left.second));
    simctl::setInt("sim/graphics/settings/HDR_on", 1);   // no update yet: no quad, no HDR framebuffer
    const GLuint window = simctl::gl::windowFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, window);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Called directly instead of through simctl::frame, so no update can see the new setting
    // first.
    renderer->onDraw(xplm_Phase_Window);
    EXPECT_FALSE(renderer->hasQuad());
    const auto p = simctl::gl::windowPixel(left.first, left.second);
    EXPECT_FALSE(p.r == 0 && p.g == 0 && p.b == 0) << "the standard pass drew into the bound framebuffer";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// For both HDR settings, the models stay cached across clearScenes and showInterior. A single
// frame afterwards must already show Left, which requires the framebuffers to be made within that
// frame.
TEST_F(RendererGlTest, FirstFrameAfterAStartDrawsIntoTheSimulatorsFramebuffer) {
    for (const int hdr : {0, 1}) {
        SCOPED_TRACE(hdr);
        simctl::setInt("sim/graphics/settings/HDR_on", hdr);
        showInterior();
        locate();
        ASSERT_TRUE(framesUntilDrawn(left.first, left.second));
        // The models stay loaded; the framebuffers are made anew in the first frame after the restart.
        renderer->clearScenes();
        showInterior();
        simctl::frame();
        EXPECT_FALSE(isSky(simctl::gl::windowPixel(left.first, left.second)));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        renderer->clearScenes();
    }
}

// Copies depth between two 8x8 framebuffers, with direct state access and without. The source is
// cleared to 0.25 and the target to 1.0, so reading 0.25 from the target at (3, 3) shows the copy
// happened.
TEST_F(RendererGlTest, DepthCopyWithAndWithoutDirectStateAccess) {
    for (const bool dsa : {true, false}) {
        yarlo::gfx::FBO from(8, 8, {true, true, true, GL_RGBA, GL_DEPTH_COMPONENT24, 0});
        yarlo::gfx::FBO to(8, 8, {true, true, true, GL_RGBA, GL_DEPTH_COMPONENT24, 0});
        from.bind();
        glClearDepth(0.25);
        glClear(GL_DEPTH_BUFFER_BIT);
        to.bind();
        glClearDepth(1.0);
        glClear(GL_DEPTH_BUFFER_BIT);
        // The read binding is set to 0 here so that the check after the copy can tell whether
        // copyDepth put back the binding it found.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        ModelsRenderer::copyDepth(from.getId(), to.getId(), 8, 8, dsa);
        EXPECT_EQ(quorin::test::getInteger(GL_READ_FRAMEBUFFER_BINDING), 0) << "bindings restored";
        glBindFramebuffer(GL_FRAMEBUFFER, to.getId());
        float depth = 0;
        glReadPixels(3, 3, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        EXPECT_NEAR(depth, 0.25f, 1e-4f) << dsa;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

// Uses the plain fixture, with no camera views, so the only model drawn is the test's own quad.
class ModelTextureGlTest : public RenderFixture {};

TEST_F(ModelTextureGlTest, ModelTexturesAreReadBottomRowFirstSoTheyStandUpright) {
    // An image red in its top half and blue in its bottom half, on a quad whose v grows upwards.
    const auto image = dir / "halves.ppm";
    {
        std::ofstream out(image, std::ios::binary);
        out << "P6\n4 4\n255\n";
        // PPM stores the top row first, so rows 0 and 1 form the image's top half.
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                out << (row < 2 ? std::string("\xff\x00\x00", 3) : std::string("\x00\x00\xff", 3));
    }
    const auto model = dir / "quad.obj";
    {
        std::ofstream out(model, std::ios::binary);
        // The quad spans -5 to 5 in x and y at z 0, with normal +z. The last two numbers of each
        // VT are its texture coordinates, with v 0 at y -5 and v 1 at y 5. The indices form two
        // triangles, 0-1-2 and 0-2-3.
        out << "TEXTURE\thalves.ppm\n"
               "VT\t-5\t-5\t0\t0\t0\t1\t0\t0\n"
               "VT\t5\t-5\t0\t0\t0\t1\t1\t0\n"
               "VT\t5\t5\t0\t0\t0\t1\t1\t1\n"
               "VT\t-5\t5\t0\t0\t0\t1\t0\t1\n"
               "IDX\t0\nIDX\t1\nIDX\t2\nIDX\t0\nIDX\t2\nIDX\t3\n";
    }
    showInterior();   // nothing of its own to draw, but the renderer runs
    auto shader = std::make_shared<quorin::ModelShader>();
    // Puts the 10 m quad 1.5 m ahead, so points 0.2 above and below the centre fall in the
    // texture's top and bottom halves.
    shader->setPositionOffset(0.0f, 0.0f, -1.5f);
    renderer->addCommand(std::make_shared<ModelsRenderer::Command>(ModelsRenderer::Command{{model.string()}, shader}),
                         ModelsRenderer::RenderPath::Interior);
    simctl::frame();
    const auto upper = screenOf(0.0f, 0.2f, -1.5f), lower = screenOf(0.0f, -0.2f, -1.5f);
    // Pixels are checked only after the quad's one texture has been loaded and cached.
    ASSERT_TRUE(framesUntil([&] { return renderer->cachedTextureCount() == 1; }));
    ASSERT_TRUE(framesUntilDrawn(upper.first, upper.second));
    const auto top = simctl::gl::windowPixel(upper.first, upper.second);
    const auto bottom = simctl::gl::windowPixel(lower.first, lower.second);
    // The top must be red with no blue and the bottom blue with no red; an image drawn upside down
    // would swap the two.
    EXPECT_GT(top.r, 60);
    EXPECT_EQ(top.b, 0) << "the image's top on the quad's top";
    EXPECT_GT(bottom.b, 60);
    EXPECT_EQ(bottom.r, 0);
}

// A command with a model path that does not exist and a shader that throws.
TEST_F(RendererGlTest, DrawCallbackLogsWhatIsThrownInsideAndReturnsNormally) {
    quorin::test::LogLines log;
    showInterior();
    renderer->addCommand(std::make_shared<ModelsRenderer::Command>(
                             ModelsRenderer::Command{{"/nonexistent.obj"}, std::make_shared<quorin::test::FailingShader>()}),
                         ModelsRenderer::RenderPath::Interior);
    simctl::frame();
    // Calls the static callback directly, with the renderer as refcon; it must return 1 even
    // though drawing throws.
    EXPECT_EQ(ModelsRenderer::draw(xplm_Phase_LastScene, 0, renderer.get()), 1);
    // At least two log lines: one from the frame at the start and one from the direct call.
    EXPECT_GE(log.with(std::string("[renderer:error] drawing failed: ") + quorin::test::FailingShader::kMissingMatrix).size(), 2u);
}

}  // namespace
