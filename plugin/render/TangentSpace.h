#pragma once
// Per-vertex tangent space of a triangle mesh, following the MikkTSpace algorithm (Morten Mikkelsen):
// corners with equal position, normal and texture coordinates are welded into one vertex; each vertex
// gets one tangent per group of faces that meet at it, share its orientation (the sign of the texture
// mapping) and are joined through shared edges; the group's tangent is the angle-weighted mean of its
// faces' texture-space directions projected onto the plane of the vertex normal. Triangles of zero
// texture area join a neighbouring group; triangles with two corners at one position take, corner by
// corner, the result of the first proper triangle that uses the same welded vertex.
// The angular threshold is the default 180 degrees, so one group is never split further.
namespace quorin::tspace {

struct Context;

// The mesh is read through these callbacks; every face must have 3 corners.
struct Interface {
    int (*getNumFaces)(const Context* context);
    int (*getNumVerticesOfFace)(const Context* context, int face);
    void (*getPosition)(const Context* context, float out[3], int face, int corner);
    void (*getNormal)(const Context* context, float out[3], int face, int corner);
    void (*getTexCoord)(const Context* context, float out[2], int face, int corner);
    // Receives each corner's unit tangent and the sign of its bitangent (+1 or -1).
    void (*setTSpaceBasic)(const Context* context, const float tangent[3], float sign, int face, int corner);
};

struct Context {
    const Interface* interface;
    void* userData;
};

// False when the interface is incomplete or a face does not have 3 corners; nothing is written then.
bool generate(const Context& context);

}  // namespace quorin::tspace
