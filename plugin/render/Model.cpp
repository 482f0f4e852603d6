/*
 * Loads one model file in the background and hands it to GL on the drawing thread. The constructor
 * starts load on loaderThread; load fills the vertex and index lists, or leaves them empty on
 * failure, and then publishes Loaded. draw uploads them at the first call that sees Loaded and
 * draws from the buffers after that, and the destructor joins the loader before touching any
 * member.
 */
#include "plugin/render/Model.h"

#include "framework/core/logger/LogService.h"
#include "plugin/render/Obj8Reader.h"

#include <cstddef>
#include <system_error>

namespace quorin {

using yarlo::logger::LogService;

Model::Model(const std::filesystem::path& file) {
    try {
        loaderThread = std::thread([this, file] { load(file); });
    } catch (const std::system_error& e) {
        LogService::getInstance().log(LogService::error, "renderer", "cannot start loading model {}: {}", file.string(),
                                      e.what());
        // Without a loader nothing else would publish a state and draws would wait in Loading
        // forever; Loaded with empty lists uploads empty buffers and then draws nothing.
        state.store(State::Loaded, std::memory_order_release);
    }
}

Model::~Model() {
    // A joinable std::thread must be joined before it is destroyed, and the loader may still be
    // writing members until it finishes.
    if (loaderThread.joinable())
        loaderThread.join();
    // Names stay 0 until the upload, so a model that never reached GL makes no GL call here.
    if (vao)
        glDeleteVertexArrays(1, &vao);
    if (vbo)
        glDeleteBuffers(1, &vbo);
    if (ebo)
        glDeleteBuffers(1, &ebo);
}

void Model::load(const std::filesystem::path& file) {
    try {
        ModelData data = readModelFile(file);
        vertices = std::move(data.vertices);
        indices = std::move(data.indices);
        diffuseTexturePath = std::move(data.diffuseTexturePath);
        normalTexturePath = std::move(data.normalTexturePath);
        indexCount = indices.size();
    } catch (const std::exception& e) {
        vertices.clear();
        indices.clear();
        // A failed read leaves an empty model that uploads and then draws nothing.
        indexCount = 0;
        LogService::getInstance().log(LogService::error, "renderer", "cannot load model {}: {}", file.string(),
                                      e.what());
    }
    // Stored after every member write, so the acquire read in getState makes them visible to the
    // drawing thread.
    state.store(State::Loaded, std::memory_order_release);
}

void Model::draw() {
    switch (getState()) {
    case State::Loading:
        return;
    case State::Loaded:
        setupBuffers(vertices, indices);
        // Swapping with an empty vector frees the CPU copies; clear would keep their capacity.
        std::vector<VertexTriangle>().swap(vertices);
        std::vector<unsigned int>().swap(indices);
        state.store(State::Uploaded, std::memory_order_release);
        return;
    case State::Uploaded:
        if (indexCount == 0)
            return;
        glBindVertexArray(vao);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_INT, nullptr);
        glBindVertexArray(0);
        return;
    }
}

void Model::setupBuffers(const std::vector<VertexTriangle>& vertexList, const std::vector<unsigned int>& indexList) {
    constexpr GLsizei stride = sizeof(VertexTriangle);
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexList.size() * sizeof(VertexTriangle)),
                 vertexList.data(), GL_STATIC_DRAW);
    // Attribute locations 0 to 3 match the layout locations of ModelShader's vertex program.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(VertexTriangle, position)));
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(VertexTriangle, normal)));
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(VertexTriangle, tangent)));
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(VertexTriangle, uv)));
    for (GLuint location = 0; location < 4; ++location)
        glEnableVertexAttribArray(location);
    glGenBuffers(1, &ebo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexList.size() * sizeof(unsigned int)),
                 indexList.data(), GL_STATIC_DRAW);
    // The vertex array is unbound before the element buffer: unbinding that buffer while the array
    // is still bound would remove it from the array.
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace quorin
