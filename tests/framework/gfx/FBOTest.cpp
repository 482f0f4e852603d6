// Framebuffers on Mesa: attachments by parameters, size syncing, binding and release.
#include "framework/gfx/FBO.h"
#include "tests/support/SimGl.h"

#include <memory>
#include <vector>

namespace {

using quorin::test::getInteger;
using quorin::test::SimGlTest;
using yarlo::gfx::FBO;

// Reads one attachment parameter of fbo, then binds framebuffer 0 again so the checks leave no
// binding behind.
GLint attachment(GLuint fbo, GLenum point, GLenum what) {
    GLint value = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, point, what, &value);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return value;
}

using FBOTest = SimGlTest;

// One row: the FBO params and the objects the FBO is expected to create for them.
struct AttachmentCase {
    const char* what;
    FBO::Params params;
    bool colorTexture, depthTexture, depthRenderbuffer;
    GLenum colorTarget;   // texture target of a colour texture
};

TEST_F(FBOTest, ParamsChooseTheAttachments) {
    // As the rows show, the first flag picks a colour texture over a renderbuffer, the second adds
    // depth, and the third makes depth a texture. These are followed by the colour format, the
    // depth format and the sample count.
    const std::vector<AttachmentCase> cases{
        {"pick: colour texture only", {true, false, false, GL_RGB8, GL_DEPTH_COMPONENT32F, 0}, true, false, false, GL_TEXTURE_2D},
        {"hdr: colour and depth textures", {true, true, true, GL_RGBA, GL_DEPTH_COMPONENT24, 0}, true, true, false, GL_TEXTURE_2D},
        {"renderbuffers", {false, true, false, GL_RGBA8, GL_DEPTH_COMPONENT24, 0}, false, false, true, 0},
        {"one sample is multisampled", {true, true, true, GL_RGBA8, GL_DEPTH_COMPONENT24, 1}, true, true, false, GL_TEXTURE_2D_MULTISAMPLE},
        {"multisampled renderbuffers", {false, true, false, GL_RGBA8, GL_DEPTH_COMPONENT24, 4}, false, false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FBO fbo(32, 16, c.params);
        EXPECT_TRUE(fbo.isComplete());
        // Construction must leave framebuffer 0 bound.
        EXPECT_EQ(getInteger(GL_FRAMEBUFFER_BINDING), 0) << "ends with framebuffer 0";
        EXPECT_EQ(fbo.getColorTextureId() != 0, c.colorTexture);
        // Colour is always attached, either as a texture or as a renderbuffer.
        EXPECT_EQ(fbo.getColorRenderbufferId() != 0, !c.colorTexture);
        EXPECT_EQ(fbo.getDepthTextureId() != 0, c.depthTexture);
        EXPECT_EQ(fbo.getDepthRenderbufferId() != 0, c.depthRenderbuffer);
        EXPECT_EQ(attachment(fbo.getId(), GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE),
                  c.colorTexture ? GL_TEXTURE : GL_RENDERBUFFER);
        // A sample count of 1 already counts as multisampled, which is why the fourth row expects
        // GL_TEXTURE_2D_MULTISAMPLE.
        const bool multisampled = c.params.samples > 0;
        if (c.colorTexture) {
            glBindTexture(c.colorTarget, fbo.getColorTextureId());
            GLint width = 0, samples = 0;
            glGetTexLevelParameteriv(c.colorTarget, 0, GL_TEXTURE_WIDTH, &width);
            // GL_TEXTURE_SAMPLES reads 0 for a plain 2D texture, so samples > 0 tells the two
            // kinds apart.
            glGetTexLevelParameteriv(c.colorTarget, 0, GL_TEXTURE_SAMPLES, &samples);
            EXPECT_EQ(width, 32);
            EXPECT_EQ(samples > 0, multisampled);
            glBindTexture(c.colorTarget, 0);
        } else {
            glBindRenderbuffer(GL_RENDERBUFFER, fbo.getColorRenderbufferId());
            GLint samples = 0;
            glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
            EXPECT_EQ(samples > 0, multisampled);
        }
        // When no depth is requested, the depth attachment reads GL_NONE.
        EXPECT_EQ(attachment(fbo.getId(), GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE),
                  c.depthTexture ? GL_TEXTURE : c.depthRenderbuffer ? GL_RENDERBUFFER : GL_NONE);
    }
}

TEST_F(FBOTest, SyncKeepsTheSameSizeAndReplacesAnotherOne) {
    std::shared_ptr<FBO> fbo;
    const FBO::Params a{true, false, false, GL_RGB8, GL_DEPTH_COMPONENT24, 0};
    const FBO::Params b{false, true, false, GL_RGBA8, GL_DEPTH_COMPONENT24, 0};
    // Starting from an empty pointer, SyncFboDimension creates the FBO.
    FBO::SyncFboDimension(fbo, a, 20, 10);
    ASSERT_TRUE(fbo);
    const FBO* first = fbo.get();
    const GLuint firstName = fbo->getId();
    // Same size with different params keeps the old object, including its colour texture.
    FBO::SyncFboDimension(fbo, b, 20, 10);
    EXPECT_EQ(fbo.get(), first) << "params alone do not rebuild";
    EXPECT_NE(fbo->getColorTextureId(), 0u);
    // First the width changes, then the height: each change on its own builds a new FBO with
    // params b.
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{21, 10}, {21, 11}}) {
        const std::weak_ptr<FBO> before = fbo;
        FBO::SyncFboDimension(fbo, b, w, h);
        EXPECT_TRUE(before.expired()) << "replaced and released";
        EXPECT_EQ(fbo->getWidth(), w);
        EXPECT_EQ(fbo->getHeight(), h);
    }
    // Params b ask for a colour renderbuffer, so the rebuilt FBO has no colour texture.
    EXPECT_EQ(fbo->getColorTextureId(), 0u) << "rebuilt with the new params";
    // The first FBO's name no longer names a framebuffer, so it was deleted when the object was
    // replaced.
    EXPECT_FALSE(glIsFramebuffer(firstName)) << "the replaced one was released";
}

TEST_F(FBOTest, BindAndUnbindSetTheViewport) {
    FBO fbo(40, 30, {});
    // A viewport unlike the FBO's size, so the change made by bind is visible.
    glViewport(1, 2, 3, 4);
    fbo.bind();
    EXPECT_EQ(getInteger(GL_FRAMEBUFFER_BINDING), static_cast<GLint>(fbo.getId()));
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ((std::vector<GLint>(viewport, viewport + 4)), (std::vector<GLint>{0, 0, 40, 30}));

    const GLuint window = simctl::gl::windowFramebuffer();
    // unbind binds the given framebuffer; with a width of 0, the viewport stays at bind's 40 by
    // 30.
    FBO::unbind(window, 0, 50);
    EXPECT_EQ(getInteger(GL_FRAMEBUFFER_BINDING), static_cast<GLint>(window));
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 40) << "a zero size leaves the viewport";
    // With both sizes positive, the viewport becomes 0, 0, 70, 50.
    FBO::unbind(0, 70, 50);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ((std::vector<GLint>(viewport, viewport + 4)), (std::vector<GLint>{0, 0, 70, 50}));
}

TEST_F(FBOTest, MipmapsOnlyForAColourTexture) {
    FBO textured(16, 16, {true, false, false, GL_RGBA8, GL_DEPTH_COMPONENT24, 0});
    FBO renderbuffer(16, 16, {false, false, false, GL_RGBA8, GL_DEPTH_COMPONENT24, 0});
    FBO multisampled(16, 16, {true, false, false, GL_RGBA8, GL_DEPTH_COMPONENT24, 2});
    // The texture binding is cleared so that any binding found afterwards comes from
    // regenerateMipmaps.
    glBindTexture(GL_TEXTURE_2D, 0);
    renderbuffer.regenerateMipmaps();
    multisampled.regenerateMipmaps();
    // Neither a colour renderbuffer nor a multisampled colour texture gets mipmaps, so neither
    // call touches the 2D binding.
    EXPECT_EQ(getInteger(GL_TEXTURE_BINDING_2D), 0);
    textured.regenerateMipmaps();
    // The textured FBO leaves its colour texture bound to GL_TEXTURE_2D and raises no GL error.
    EXPECT_EQ(getInteger(GL_TEXTURE_BINDING_2D), static_cast<GLint>(textured.getColorTextureId()));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FBOTest, IncompleteFramebufferReleasesEverythingItMade) {
    // The names are kept outside the scope so they can be checked after the FBO is destroyed.
    GLuint fboName = 0, color = 0, depth = 0;
    {
        // A depth format as colour attachment: not colour-renderable.
        FBO fbo(16, 16, {false, true, false, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT24, 0});
        EXPECT_FALSE(fbo.isComplete());
        fboName = fbo.getId();
        color = fbo.getColorRenderbufferId();
        depth = fbo.getDepthRenderbufferId();
        // The objects exist while the incomplete FBO lives, so their absence afterwards comes from
        // its destructor.
        ASSERT_TRUE(glIsFramebuffer(fboName));
        ASSERT_TRUE(glIsRenderbuffer(color));
    }
    EXPECT_FALSE(glIsFramebuffer(fboName));
    EXPECT_FALSE(glIsRenderbuffer(color));
    EXPECT_FALSE(glIsRenderbuffer(depth));
}

}  // namespace
