#include "plugin/render/QuadShader.h"

namespace quorin {
namespace {

constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 position;
out vec2 texCoord;
void main() {
    texCoord = (position + 1.0) * 0.5;
    gl_Position = vec4(position, -1.0, 1.0);
}
)";

constexpr const char* kFragment = R"(#version 330 core
in vec2 texCoord;
uniform sampler2D diffuseTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(diffuseTexture, texCoord);
}
)";

}  // namespace

QuadShader::QuadShader() { initializeFromString(kVertex, kFragment); }

void QuadShader::setupUniforms() {
    // A sampler is set on the current program, so this one is made current first.
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "diffuseTexture"), 0);
    glUseProgram(static_cast<GLuint>(previous));
}

}  // namespace quorin
