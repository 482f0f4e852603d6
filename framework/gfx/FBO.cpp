/*
 * Builds an OpenGL framebuffer whose colour attachment, and optional depth attachment, is a
 * texture or a renderbuffer, multisampled when samples > 0, and keeps the names it made for the
 * destructor. Each helper creates one object; all but makeTexture unbind it. The constructor ends
 * with framebuffer 0 bound; bind and unbind switch framebuffer and viewport, and SyncFboDimension
 * rebuilds on a size change.
 */
#include "framework/gfx/FBO.h"

namespace yarlo::gfx {
namespace {

GLuint makeRenderbuffer(GLint internalFormat, int w, int h, GLint samples) {
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    glBindRenderbuffer(GL_RENDERBUFFER, name);
    // With 0 samples the storage is ordinary, so one helper serves both cases.
    if (samples > 0)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, static_cast<GLenum>(internalFormat), w, h);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, static_cast<GLenum>(internalFormat), w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return name;
}

GLuint makeMultisampleTexture(GLint internalFormat, int w, int h, GLint samples) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, name);
    // GL_TRUE fixes sample locations, which GL requires for completeness when a multisample
    // texture shares a framebuffer with a multisampled renderbuffer.
    glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples, static_cast<GLenum>(internalFormat), w, h, GL_TRUE);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    return name;
}

GLuint makeTexture(GLint internalFormat, int w, int h, GLenum pixelFormat, GLenum type, GLint minFilter,
                   GLint magFilter) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The null pointer only allocates; pixelFormat and type describe absent data but must still
    // suit the internal format, as GL_DEPTH_COMPONENT does for depth.
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, w, h, 0, pixelFormat, type, nullptr);
    return name;
}

}  // namespace

FBO::FBO(int w, int h, const Params& params) : width(w), height(h) {
    const bool multisampled = params.samples > 0;
    glGenFramebuffers(1, &id);
    glBindFramebuffer(GL_FRAMEBUFFER, id);

    if (params.useColorTexture && !multisampled) {
        colorTextureId = makeTexture(params.colorInternalFormat, w, h, GL_RGB, GL_UNSIGNED_BYTE,
                                     GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
        glGenerateMipmap(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTextureId, 0);
    } else if (params.useColorTexture) {
        // Lets regenerateMipmaps skip this texture, which has no mipmaps.
        colorMultisampled = true;
        colorTextureId = makeMultisampleTexture(params.colorInternalFormat, w, h, params.samples);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, colorTextureId, 0);
    } else {
        colorRenderbufferId = makeRenderbuffer(params.colorInternalFormat, w, h, params.samples);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRenderbufferId);
    }

    // useDepthTexture counts only when useDepth is set.
    if (params.useDepth) {
        if (params.useDepthTexture && !multisampled) {
            depthTextureId = makeTexture(params.depthInternalFormat, w, h, GL_DEPTH_COMPONENT, GL_FLOAT, GL_NEAREST,
                                         GL_NEAREST);
            glBindTexture(GL_TEXTURE_2D, 0);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTextureId, 0);
        } else if (params.useDepthTexture) {
            depthTextureId = makeMultisampleTexture(params.depthInternalFormat, w, h, params.samples);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D_MULTISAMPLE, depthTextureId, 0);
        } else {
            depthRenderbufferId = makeRenderbuffer(params.depthInternalFormat, w, h, params.samples);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRenderbufferId);
        }
    }

    // Checked while the framebuffer is still bound; an incomplete one is kept and released the
    // same way.
    complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

FBO::~FBO() {
    // Names stay 0 for objects never made.
    if (id)
        glDeleteFramebuffers(1, &id);
    if (colorTextureId)
        glDeleteTextures(1, &colorTextureId);
    if (colorRenderbufferId)
        glDeleteRenderbuffers(1, &colorRenderbufferId);
    if (depthTextureId)
        glDeleteTextures(1, &depthTextureId);
    if (depthRenderbufferId)
        glDeleteRenderbuffers(1, &depthRenderbufferId);
}

void FBO::bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, id);
    // Without this the drawing would use the viewport of the target bound before.
    glViewport(0, 0, width, height);
}

void FBO::unbind(GLuint framebuffer, int w, int h) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    if (w != 0 && h != 0)
        glViewport(0, 0, w, h);
}

void FBO::regenerateMipmaps() const {
    if (!colorTextureId || colorMultisampled)
        return;
    glBindTexture(GL_TEXTURE_2D, colorTextureId);
    glGenerateMipmap(GL_TEXTURE_2D);
}

void FBO::SyncFboDimension(std::shared_ptr<FBO>& fbo, const Params& params, int w, int h) {
    if (fbo && fbo->width == w && fbo->height == h)
        return;
    // Dropping the old reference first frees its GL objects before the new ones are made, when
    // this was the last owner.
    fbo.reset();
    fbo = std::make_shared<FBO>(w, h, params);
}

}  // namespace yarlo::gfx
