#pragma once
// The framework's textured-quad program "textured_quad": attribute 0 is (x, y, s, t) with x and y in
// normalised device coordinates, attribute 1 a colour the fragment stage ignores; the output is the
// texture of the sampler "uTexture" at (s, t). The caller draws with its own vertex array:
//     quad.use(nullptr);
//     quad.setUniform("uTexture", textureName);   // unsigned int: binds it on unit 0
//     glBindVertexArray(vao); glDrawArrays(...);
#include "framework/gfx/shader/Shader.h"

namespace yarlo::gfx::shader {

class TexturedQuad : public Shader {
public:
    TexturedQuad();
};

}  // namespace yarlo::gfx::shader
