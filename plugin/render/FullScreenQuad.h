#pragma once
// Draws one texture over the whole current viewport with the quad program. Main thread only.
#include "plugin/render/QuadShader.h"

#include <epoxy/gl.h>

#include <memory>

namespace quorin {

class FullScreenQuad {
public:
    FullScreenQuad();
    ~FullScreenQuad();
    FullScreenQuad(const FullScreenQuad&) = delete;
    FullScreenQuad& operator=(const FullScreenQuad&) = delete;

    // Sets no viewport, blending or depth state; leaves program 0 current and no vertex array bound.
    void draw(GLint texture);

private:
    void setupBuffers();

    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    std::shared_ptr<QuadShader> shader;
};

}  // namespace quorin
