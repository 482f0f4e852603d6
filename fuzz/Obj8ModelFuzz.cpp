// OBJ8 camera model files: read on a model's own thread, then drawn from the vertices and indices.
#include "fuzz/FuzzSupport.h"
#include "plugin/render/Obj8Reader.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorin::fuzz;
    const auto model = quorin::buildModel(bytes(data, size), scratch() / "objects" / "camera.obj");
    // What is drawn: whole triangles whose indices all name a vertex.
    FUZZ_CHECK(model.indices.size() % 3 == 0);
    for (const unsigned int index : model.indices)
        FUZZ_CHECK(index < model.vertices.size());
    for (const auto& vertex : model.vertices)
        sink(static_cast<double>(sizeof vertex));
    // Texture names are used below the model's folder.
    sink(static_cast<double>(model.diffuseTexturePath.size() + model.normalTexturePath.size()));
    return 0;
}
