/*
 * Builds the "textured_quad" shader from built-in GLSL sources with two uniforms: the near-clip
 * depth and the texture sampler.
 */
#include "framework/gfx/shader/TexturedQuad.h"

namespace yarlo::gfx::shader {
namespace {

constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec4 aPositionTexCoord;
layout(location = 1) in vec4 aColor;
uniform float uNDCNearClip;
out vec2 vTexCoord;
out vec4 vColor;
void main() {
    vTexCoord = aPositionTexCoord.zw;
    vColor = aColor;
    gl_Position = vec4(aPositionTexCoord.xy, uNDCNearClip, 1.0);
}
)";

constexpr const char* kFragment = R"(#version 330 core
in vec2 vTexCoord;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vTexCoord);
}
)";

std::vector<std::shared_ptr<Uniform>> quadUniforms() {
    auto texture = std::make_shared<Uniform>();
    texture->name = "uTexture";
    texture->kind = UniformKind::Texture2D;
    texture->value = 0;
    texture->unit = 0;
    // The built-in record sets uNDCNearClip whenever use() is given render parameters; the unit
    // argument only matters for texture built-ins.
    return {Shader::builtInUniform(BuiltInVarRef::NDCNearClip, 0), texture};
}

}  // namespace

TexturedQuad::TexturedQuad() : Shader("textured_quad", kVertex, kFragment, quadUniforms()) {}

}  // namespace yarlo::gfx::shader
