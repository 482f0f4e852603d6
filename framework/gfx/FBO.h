#pragma once
// An off-screen OpenGL framebuffer with a colour attachment and an optional depth attachment, each a
// texture or a renderbuffer, single- or multisampled. Main thread only, with a GL context current.
#include <epoxy/gl.h>

#include <memory>

namespace yarlo::gfx {

class FBO {
public:
    struct Params {
        bool useColorTexture = true;
        bool useDepth = false;
        bool useDepthTexture = false;
        GLint colorInternalFormat = GL_RGBA8;
        GLint depthInternalFormat = GL_DEPTH_COMPONENT24;
        GLint samples = 0;   // > 0: every attachment multisampled with that many samples
    };

    // Creates the framebuffer and its attachments, then binds framebuffer 0.
    FBO(int width, int height, const Params& params);
    // Releases every object it made, complete or not.
    ~FBO();

    FBO(const FBO&) = delete;
    FBO& operator=(const FBO&) = delete;

    GLuint getId() const { return id; }
    GLuint getColorTextureId() const { return colorTextureId; }
    GLuint getColorRenderbufferId() const { return colorRenderbufferId; }
    GLuint getDepthTextureId() const { return depthTextureId; }
    GLuint getDepthRenderbufferId() const { return depthRenderbufferId; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    bool isComplete() const { return complete; }

    // Binds it to GL_FRAMEBUFFER with the viewport (0, 0, width, height).
    void bind() const;
    // Binds the given framebuffer; sets the viewport to (0, 0, w, h) only when both are non-zero.
    static void unbind(GLuint framebuffer, int w, int h);
    // Regenerates the colour texture's mipmaps (leaving it bound); nothing with a colour renderbuffer.
    void regenerateMipmaps() const;

    // Makes `fbo` refer to a framebuffer of exactly w x h: kept when it already has that size (the params
    // are not compared), otherwise replaced by a new one built with the params.
    static void SyncFboDimension(std::shared_ptr<FBO>& fbo, const Params& params, int w, int h);

private:
    bool complete = false;
    bool colorMultisampled = false;
    int width = 0;
    int height = 0;
    GLuint id = 0;
    GLuint colorTextureId = 0;
    GLuint colorRenderbufferId = 0;
    GLuint depthTextureId = 0;
    GLuint depthRenderbufferId = 0;
};

}  // namespace yarlo::gfx
