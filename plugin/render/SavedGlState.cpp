/*
 * Scoped guards around GL state: each constructor queries the current values and its destructor
 * sets them again. SavedGlState holds a SavedFramebuffers member. That member is built before the
 * constructor body and destroyed after the destructor body, so the framebuffers are saved first
 * and restored last.
 */
#include "plugin/render/SavedGlState.h"

namespace quorin {

SavedFramebuffers::SavedFramebuffers() {
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_);
}

SavedFramebuffers::~SavedFramebuffers() {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_));
}

SavedGlState::SavedGlState() {
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor_.data());
    glGetIntegerv(GL_VIEWPORT, viewport_.data());
    glGetIntegerv(GL_CULL_FACE_MODE, &cullFaceMode_);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray_);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer_);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture_);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &activeUnitTexture_);
    // Reading units 0 and 1 requires making each one active; the active unit is reset right after
    // so that saving changes nothing.
    for (std::size_t unit = 0; unit < modelTextures_.size(); ++unit) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &modelTextures_[unit]);
    }
    glActiveTexture(static_cast<GLenum>(activeTexture_));
}

SavedGlState::~SavedGlState() {
    // Units 0 and 1 come first, then the active unit and its binding. When the active unit is 0 or
    // 1, the binding restored last is the one queried on that unit anyway.
    for (std::size_t unit = 0; unit < modelTextures_.size(); ++unit) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(modelTextures_[unit]));
    }
    glActiveTexture(static_cast<GLenum>(activeTexture_));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(activeUnitTexture_));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer_));
    glBindVertexArray(static_cast<GLuint>(vertexArray_));
    glUseProgram(static_cast<GLuint>(program_));
    glCullFace(static_cast<GLenum>(cullFaceMode_));
    glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    glClearColor(clearColor_[0], clearColor_[1], clearColor_[2], clearColor_[3]);
}

// The depth test state is read in the initialiser, before the body disables it.
DepthUntouched::DepthUntouched() : test_(glIsEnabled(GL_DEPTH_TEST)) {
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes_);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
}

DepthUntouched::~DepthUntouched() {
    if (test_)
        glEnable(GL_DEPTH_TEST);
    // The saved mask is restored whether it was on or off.
    glDepthMask(writes_);
}

}  // namespace quorin
