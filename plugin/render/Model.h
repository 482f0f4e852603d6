#pragma once
// One camera model file (OBJ8 subset, see Obj8Reader.h), read and parsed on a thread of its own and
// uploaded to GL by the main thread at its first draw after loading.
//
// State: Loading until the loader thread has published the data, Loaded until the next draw (which
// uploads and draws nothing), Uploaded for the rest of the model's life. The loader publishes with
// release order; everything but the state is read only after an acquire read of Loaded or later.
#include "plugin/render/VertexTriangle.h"

#include <epoxy/gl.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace quorin {

class Model {
public:
    enum class State : int { Loading = 0, Loaded = 1, Uploaded = 2 };

    // Starts loading the file on the model's own thread. When no thread can be started the failure is
    // logged and the model is Loaded with nothing to draw.
    explicit Model(const std::filesystem::path& file);
    // Waits for the loader thread, then deletes the GL objects. Main thread.
    ~Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    State getState() const { return state.load(std::memory_order_acquire); }
    // Valid once the state is Loaded or Uploaded.
    const std::string& getDiffuseTexturePath() const { return diffuseTexturePath; }
    const std::string& getNormalTexturePath() const { return normalTexturePath; }
    std::size_t getIndexCount() const { return indexCount; }

    // Between the shader's apply and unapply: uploads when Loaded, draws when Uploaded.
    void draw();

private:
    void load(const std::filesystem::path& file);
    void setupBuffers(const std::vector<VertexTriangle>& vertexList, const std::vector<unsigned int>& indexList);

    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ebo = 0;
    std::size_t indexCount = 0;
    std::string diffuseTexturePath;
    std::string normalTexturePath;
    std::thread loaderThread;
    std::vector<VertexTriangle> vertices;
    std::vector<unsigned int> indices;
    std::atomic<State> state{State::Loading};
};

}  // namespace quorin
