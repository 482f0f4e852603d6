/*
 * Adapts an indexed triangle list to the tangent-space generator. generate keeps both vectors on
 * the object, passes the object itself as user data with a static callback table, and clears the
 * pointers once the run returns. The static callbacks recover the object from the context and read
 * each corner's position, normal and texture coordinate through vertexAt. They write back only the
 * tangent and drop the bitangent sign.
 */
#include "plugin/render/TangentsGenerator.h"

#include <algorithm>
#include <array>
#include <climits>

namespace quorin {
namespace {

// The user data must be the generator that built the context; generate always sets it to this.
TangentsGenerator& self(const tspace::Context* context) { return *static_cast<TangentsGenerator*>(context->userData); }

}  // namespace

void TangentsGenerator::generate(std::vector<VertexTriangle>* vertexList, std::vector<unsigned int>* indexList) {
    vertices = vertexList;
    indices = indexList;
    // Holds only function pointers, so one table serves every generator and every call.
    static const tspace::Interface callbacks{getNumFaces, getNumVerticesOfFace, getPosition,
                                             getNormal,   getTexCoord,          setTSpaceBasic};
    const tspace::Context context{&callbacks, this};
    tspace::generate(context);
    // Cleared so that callbacks outside a run report zero faces and read zeros.
    vertices = nullptr;
    indices = nullptr;
}

VertexTriangle* TangentsGenerator::vertexAt(int face, int corner) const {
    if (!vertices || !indices || face < 0 || corner < 0 || corner > 2)
        return nullptr;
    // Widened before multiplying so large face numbers cannot overflow int; face 2, corner 1 is
    // index slot 7.
    const std::size_t position = static_cast<std::size_t>(face) * 3 + static_cast<std::size_t>(corner);
    if (position >= indices->size())
        return nullptr;
    const unsigned int index = (*indices)[position];
    return index < vertices->size() ? &(*vertices)[index] : nullptr;
}

int TangentsGenerator::getNumFaces(const tspace::Context* context) {
    const auto* list = self(context).indices;
    // Integer division drops a trailing incomplete face, so 8 indices give 2 faces; the count is
    // clamped because the interface counts in int.
    return list ? static_cast<int>(std::min<std::size_t>(list->size() / 3, INT_MAX)) : 0;
}

int TangentsGenerator::getNumVerticesOfFace(const tspace::Context*, int) { return 3; }

void TangentsGenerator::getPosition(const tspace::Context* context, float out[3], int face, int corner) {
    const VertexTriangle* v = self(context).vertexAt(face, corner);
    // The value-initialised temporary supplies zeros and lives until the copy has finished.
    std::copy_n(v ? v->position : std::array<float, 3>{}.data(), 3, out);
}

void TangentsGenerator::getNormal(const tspace::Context* context, float out[3], int face, int corner) {
    const VertexTriangle* v = self(context).vertexAt(face, corner);
    std::copy_n(v ? v->normal : std::array<float, 3>{}.data(), 3, out);
}

void TangentsGenerator::getTexCoord(const tspace::Context* context, float out[2], int face, int corner) {
    const VertexTriangle* v = self(context).vertexAt(face, corner);
    std::copy_n(v ? v->uv : std::array<float, 2>{}.data(), 2, out);
}

void TangentsGenerator::setTSpaceBasic(const tspace::Context* context, const float tangent[3], float, int face,
                                       int corner) {
    // Corners that share one vertex index all write the same vertex, so the last corner written
    // decides its tangent.
    if (VertexTriangle* v = self(context).vertexAt(face, corner))
        std::copy_n(tangent, 3, v->tangent);
}

}  // namespace quorin
