#pragma once
// One vertex of a camera model as uploaded to GL: 11 floats, 44 bytes.
namespace quorin {

struct VertexTriangle {
    float position[3];
    float normal[3];
    float tangent[3];   // filled by the tangent generator
    float uv[2];
};
static_assert(sizeof(VertexTriangle) == 44, "the vertex layout is 11 packed floats");

}  // namespace quorin
