#pragma once
// The full-screen quad's program: attribute 0 is a corner in normalised device coordinates, drawn on
// the near plane, sampling "diffuseTexture" (unit 0) at (corner + 1) / 2.
#include "plugin/render/Shader.h"

namespace quorin {

class QuadShader : public Shader {
public:
    QuadShader();

protected:
    void setupUniforms() override;
};

}  // namespace quorin
