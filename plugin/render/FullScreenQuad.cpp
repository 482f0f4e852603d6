/*
 * Builds one quad whose four corners are the clip-space extremes, so it covers whatever viewport
 * is current. draw samples the given texture on unit 0 through its own quad shader. The
 * constructor, draw and destructor all issue GL calls, so each needs the context current.
 */
#include "plugin/render/FullScreenQuad.h"

#include <array>

namespace quorin {

FullScreenQuad::FullScreenQuad() {
    setupBuffers();
    shader = std::make_shared<QuadShader>();
}

FullScreenQuad::~FullScreenQuad() {
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteBuffers(1, &vertexBuffer);
    glDeleteBuffers(1, &indexBuffer);
}

void FullScreenQuad::setupBuffers() {
    static constexpr std::array<float, 8> corners{-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f, 1.0f, -1.0f};
    // The indices form two triangles, 0-1-2 and 2-3-0, over corners (-1,-1), (-1,1), (1,1) and
    // (1,-1).
    static constexpr std::array<GLubyte, 6> indices{0, 1, 2, 2, 3, 0};
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners.data(), GL_STATIC_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glEnableVertexAttribArray(0);
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices.data(), GL_STATIC_DRAW);
    // The vertex array is unbound before the element buffer, so the index buffer stays recorded in
    // the vertex array. The other order would detach it.
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void FullScreenQuad::draw(GLint texture) {
    shader->apply(Shader::Pass::Standard);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    glBindVertexArray(vertexArray);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_BYTE, nullptr);
    glBindVertexArray(0);
    shader->unapply();
}

}  // namespace quorin
