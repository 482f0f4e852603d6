// The OpenGL state the simulator sets for a plug-in's drawing: recorded, and applied to the GL area's
// context while it is on (fog, lighting and alpha testing as fixed-function switches, blending with the
// usual alpha factors, depth test and depth writes, the first texture units' 2-D enables).
#include "core.h"

#include <XPLMGraphics.h>
#include <epoxy/gl.h>
#include <simctl/gl.h>

namespace {

// Any non-zero value enables the capability.
void setEnabled(GLenum capability, int on) {
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

}  // namespace

#include <epoxy/egl.h>

namespace {

// True for any current context, not only the GL area's.
bool glCurrent() { return eglGetCurrentContext() != EGL_NO_CONTEXT; }

}  // namespace

XPLM_API void XPLMSetGraphicsState(int inEnableFog, int inNumberTexUnits, int inEnableLighting, int inEnableAlphaTesting,
                                   int inEnableAlphaBlending, int inEnableDepthTesting, int inEnableDepthWriting) {
    simctl::detail::enter("XPLMSetGraphicsState", "{}, {}, {}, {}, {}, {}, {}", inEnableFog, inNumberTexUnits,
                          inEnableLighting, inEnableAlphaTesting, inEnableAlphaBlending, inEnableDepthTesting,
                          inEnableDepthWriting);
    // While the area is off or its context cannot be made current, nothing is applied to GL.
    if (!simctl::gl::enabled() || !simctl::gl::makeCurrent())
        return;
    setEnabled(GL_FOG, inEnableFog);
    setEnabled(GL_LIGHTING, inEnableLighting);
    setEnabled(GL_ALPHA_TEST, inEnableAlphaTesting);
    setEnabled(GL_BLEND, inEnableAlphaBlending);
    // The blend factors are set only when enabling; disabling blending leaves the previous factors
    // in place.
    if (inEnableAlphaBlending)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    setEnabled(GL_DEPTH_TEST, inEnableDepthTesting);
    glDepthMask(inEnableDepthWriting ? GL_TRUE : GL_FALSE);
    // The active unit is saved and restored, so the caller's choice survives. Units 0–3 are
    // switched: a count of 2 enables units 0 and 1 and disables 2 and 3; 4 or more enables all
    // four, and 0 or less none.
    GLint active = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    for (int unit = 0; unit < 4; ++unit) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        setEnabled(GL_TEXTURE_2D, unit < inNumberTexUnits);
    }
    glActiveTexture(static_cast<GLenum>(active));
}

XPLM_API void XPLMGenerateTextureNumbers(int* outTextureIDs, int inCount) {
    simctl::detail::enter("XPLMGenerateTextureNumbers", "{}", inCount);
    // A null array or a count of zero or less writes nothing.
    if (!outTextureIDs || inCount <= 0)
        return;
    if (!glCurrent()) {
        simctl::detail::reportFault("XPLMGenerateTextureNumbers called without an OpenGL context");
        return;
    }
    // Each name is generated separately and cast to int.
    for (int i = 0; i < inCount; ++i) {
        GLuint name = 0;
        glGenTextures(1, &name);
        outTextureIDs[i] = static_cast<int>(name);
    }
}

XPLM_API void XPLMBindTexture2d(int inTextureNum, int inTextureUnit) {
    simctl::detail::enter("XPLMBindTexture2d", "{}, {}", inTextureNum, inTextureUnit);
    // Without a current context this returns silently, whereas XPLMGenerateTextureNumbers reports
    // a fault.
    if (!glCurrent())
        return;
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + inTextureUnit));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(inTextureNum));
    // Always leaves unit 0 active afterwards, whichever unit was active before.
    glActiveTexture(GL_TEXTURE0);
}
