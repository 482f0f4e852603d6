#pragma once
// GL state that the renderer changes inside the simulator's frame, saved when made and put back when
// destroyed, so that the simulator and the plug-ins after us find it as they left it.
#include <epoxy/gl.h>

#include <array>

namespace quorin {

// The draw and read framebuffer bindings.
class SavedFramebuffers {
public:
    SavedFramebuffers();
    ~SavedFramebuffers();
    SavedFramebuffers(const SavedFramebuffers&) = delete;
    SavedFramebuffers& operator=(const SavedFramebuffers&) = delete;

private:
    GLint draw_ = 0;
    GLint read_ = 0;
};

// What a draw callback touches on its way: the draw and read framebuffers (each on its own, as the
// simulator may read from another framebuffer than it draws into), the clear colour, the viewport, the
// cull-face mode, the current program, the vertex array and array buffer bindings, the active texture
// unit and the 2-D textures bound to units 0 and 1 (the models' textures) and to the active unit.
// Made before the callback changes anything, it hands all of them back on every way out, a throw included.
class SavedGlState {
public:
    SavedGlState();
    ~SavedGlState();
    SavedGlState(const SavedGlState&) = delete;
    SavedGlState& operator=(const SavedGlState&) = delete;

private:
    SavedFramebuffers framebuffers_;
    std::array<GLfloat, 4> clearColor_{};
    std::array<GLint, 4> viewport_{};
    GLint cullFaceMode_ = GL_BACK;
    GLint program_ = 0;
    GLint vertexArray_ = 0;
    GLint arrayBuffer_ = 0;
    GLint activeTexture_ = GL_TEXTURE0;
    std::array<GLint, 2> modelTextures_{};   // units 0 and 1
    GLint activeUnitTexture_ = 0;
};

// Depth test and depth writes off, for drawing over the frame without touching its depth; both as they
// were again when destroyed.
class DepthUntouched {
public:
    DepthUntouched();
    ~DepthUntouched();
    DepthUntouched(const DepthUntouched&) = delete;
    DepthUntouched& operator=(const DepthUntouched&) = delete;

private:
    GLboolean test_ = GL_FALSE;
    GLboolean writes_ = GL_TRUE;
};

}  // namespace quorin
