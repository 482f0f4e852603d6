#pragma once
// Fills the tangents of a model's vertices for its indexed triangles (three indices a face; a trailing
// incomplete face is ignored). Indices at or beyond the vertex count are never followed: their corners
// read zeros and receive nothing.
#include "plugin/render/TangentSpace.h"
#include "plugin/render/VertexTriangle.h"

#include <vector>

namespace quorin {

class TangentsGenerator {
public:
    void generate(std::vector<VertexTriangle>* vertices, std::vector<unsigned int>* indices);

    static int getNumFaces(const tspace::Context* context);
    static int getNumVerticesOfFace(const tspace::Context* context, int face);
    static void getPosition(const tspace::Context* context, float out[3], int face, int corner);
    static void getNormal(const tspace::Context* context, float out[3], int face, int corner);
    static void getTexCoord(const tspace::Context* context, float out[2], int face, int corner);
    static void setTSpaceBasic(const tspace::Context* context, const float tangent[3], float sign, int face,
                               int corner);

private:
    // The vertex a corner uses, or null when the corner or its index is out of range.
    VertexTriangle* vertexAt(int face, int corner) const;

    std::vector<VertexTriangle>* vertices = nullptr;
    std::vector<unsigned int>* indices = nullptr;
};

}  // namespace quorin
