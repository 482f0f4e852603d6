/*
 * Computes a tangent and a bitangent sign for every triangle corner through a table of callbacks.
 * Every corner's position, normal and texture coordinates are read, and identical corners are
 * welded into vertices. Each face gets its texture-space directions, faces are linked across
 * shared edges, and around each vertex the connected faces with the same texture orientation form
 * groups. A group's tangent is the normalised, angle-weighted sum of its faces' directions.
 * Generator::run keeps a fixed order because each step reads what the previous one built. Results
 * go back through setTSpaceBasic, with defaults where no group reached.
 */
#include "plugin/render/TangentSpace.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace quorin::tspace {
namespace {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(float s, Vec3 v) { return {s * v.x, s * v.y, s * v.z}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float length(Vec3 v) { return std::sqrt(dot(v, v)); }
bool samePosition(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
// Magnitudes at or below FLT_MIN, the smallest normal float, count as zero.
bool notZero(float f) { return std::fabs(f) > FLT_MIN; }
bool notZero(Vec3 v) { return notZero(v.x) || notZero(v.y) || notZero(v.z); }
// A zero vector comes back unchanged, never divided by its zero length.
Vec3 normalizeIfNotZero(Vec3 v) { return notZero(v) ? (1.0f / length(v)) * v : v; }
// v without its component along the unit normal n.
Vec3 projectOntoPlane(Vec3 v, Vec3 n) { return v - dot(n, v) * n; }

// Marks no neighbour, no group, or a corner not found.
constexpr int kNone = -1;

// One face corner's attributes as read through the interface, before welding.
struct Corner {
    Vec3 position, normal;
    float u = 0, v = 0;
};

// Per-face results of initFaces, findNeighbours and the grouping.
struct Face {
    Vec3 os, ot;                 // unit texture-space directions (signed by orientation)
    bool orientPreserving = false;
    bool groupWithAny = true;    // no usable texture mapping: adopts a neighbour's group
    bool degenerate = false;     // two corners at one position
    std::array<int, 3> neighbour{kNone, kNone, kNone};   // across edge k (corner k to corner k + 1)
    std::array<int, 3> group{kNone, kNone, kNone};
};

// Faces that meet at one welded vertex, are reachable from one another across edges there, and
// share one texture orientation.
struct Group {
    int vertex;
    bool orientPreserving;
    Vec3 sum;   // angle-weighted directions of the member faces
};

// Equal position, normal and texture coordinates make one vertex (0 and -0 are equal, as with ==).
struct WeldKey {
    std::array<std::uint32_t, 8> bits;
    bool operator==(const WeldKey&) const = default;
};
WeldKey keyOf(const Corner& c) {
    const std::array<float, 8> values{c.position.x, c.position.y, c.position.z, c.normal.x,
                                      c.normal.y,   c.normal.z,   c.u,          c.v};
    WeldKey key{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        // -0.0f == 0.0f holds, so both zeros store the bits of +0 and their keys match.
        const float canonical = values[i] == 0.0f ? 0.0f : values[i];
        std::memcpy(&key.bits[i], &canonical, sizeof(float));
    }
    return key;
}

// Mixes the eight words in turn by xor and multiply; a collision only costs comparisons, because
// weld compares full keys within a hash.
std::uint64_t hashOf(const WeldKey& k) {
    std::uint64_t h = 1469598103934665603ull;
    for (const auto b : k.bits)
        h = (h ^ b) * 1099511628211ull;
    return h;
}

// From goes in the high 32 bits and to in the low ones, so (3, 7) gives 3 << 32 | 7 and differs
// from (7, 3), which is how an edge's opposite direction is looked up.
std::uint64_t edgeKey(int from, int to) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(from)) << 32) | static_cast<std::uint32_t>(to);
}

class Generator {
public:
    // Only a reference to the context is kept, so the context must outlive run.
    Generator(const Context& context, int faceCount) : context_(context), faceCount_(faceCount) {}

    void run() {
        readCorners();
        weld();
        initFaces();
        findNeighbours();
        buildGroups();
        writeResults();
    }

private:
    // Corner c of face f sits at f * 3 + c; face 2, corner 1 is entry 7.
    int cornerIndex(int face, int corner) const { return face * 3 + corner; }

    void readCorners() {
        const Interface& in = *context_.interface;
        corners_.resize(static_cast<std::size_t>(faceCount_) * 3);
        for (int f = 0; f < faceCount_; ++f)
            for (int c = 0; c < 3; ++c) {
                Corner& corner = corners_[static_cast<std::size_t>(cornerIndex(f, c))];
                // Zeroed first, so a callback that writes nothing leaves zeros.
                float p[3] = {0, 0, 0}, n[3] = {0, 0, 0}, t[2] = {0, 0};
                in.getPosition(&context_, p, f, c);
                in.getNormal(&context_, n, f, c);
                in.getTexCoord(&context_, t, f, c);
                corner.position = {p[0], p[1], p[2]};
                corner.normal = {n[0], n[1], n[2]};
                corner.u = t[0];
                corner.v = t[1];
            }
    }

    // Sorting the corners by their attributes puts equal ones side by side; each run is one vertex,
    // numbered in order of its first corner.
    void weld() {
        const std::size_t count = corners_.size();
        std::vector<WeldKey> keys(count);
        struct Entry {
            std::uint64_t hash;
            int corner;
        };
        std::vector<Entry> order(count);
        for (std::size_t i = 0; i < count; ++i) {
            keys[i] = keyOf(corners_[i]);
            order[i] = {hashOf(keys[i]), static_cast<int>(i)};
        }
        // Equal keys have equal hashes; within one hash, equal keys are grouped by comparing them.
        std::sort(order.begin(), order.end(), [&](const Entry& a, const Entry& b) {
            if (a.hash != b.hash)
                return a.hash < b.hash;
            const auto& ka = keys[static_cast<std::size_t>(a.corner)].bits;
            const auto& kb = keys[static_cast<std::size_t>(b.corner)].bits;
            for (std::size_t k = 0; k < ka.size(); ++k)
                if (ka[k] != kb[k])
                    return ka[k] < kb[k];
            // Ties go to the lower corner index, so each run of equal keys starts with its lowest
            // corner.
            return a.corner < b.corner;
        });
        std::vector<int> firstOf(count);
        for (std::size_t i = 0; i < count; ++i) {
            const auto at = static_cast<std::size_t>(order[i].corner);
            const bool sameAsPrevious = i > 0 && order[i].hash == order[i - 1].hash &&
                                        keys[at] == keys[static_cast<std::size_t>(order[i - 1].corner)];
            // Every corner in a run points to the run's first, which is its lowest corner index.
            firstOf[at] = sameAsPrevious ? firstOf[static_cast<std::size_t>(order[i - 1].corner)] : order[i].corner;
        }
        vertexOf_.assign(count, kNone);
        // Walking by corner index numbers vertices in order of first use, and since firstOf[i] <=
        // i, the vertex of first is set before i reads it. Corners 0 and 4 equal, 1 unique: 0 and
        // 4 become vertex 0, 1 becomes vertex 1.
        for (std::size_t i = 0; i < count; ++i) {
            const int first = firstOf[i];
            if (first == static_cast<int>(i)) {
                vertexOf_[i] = static_cast<int>(representative_.size());
                representative_.push_back(static_cast<int>(i));
            } else {
                vertexOf_[i] = vertexOf_[static_cast<std::size_t>(first)];
            }
        }
    }

    int vertex(int face, int corner) const { return vertexOf_[static_cast<std::size_t>(cornerIndex(face, corner))]; }
    const Corner& corner(int face, int c) const { return corners_[static_cast<std::size_t>(cornerIndex(face, c))]; }

    void initFaces() {
        faces_.resize(static_cast<std::size_t>(faceCount_));
        for (int f = 0; f < faceCount_; ++f) {
            Face& face = faces_[static_cast<std::size_t>(f)];
            const Corner &c1 = corner(f, 0), &c2 = corner(f, 1), &c3 = corner(f, 2);
            // Two corners at one position, whatever their other attributes, leave no area.
            face.degenerate = samePosition(c1.position, c2.position) || samePosition(c1.position, c3.position) ||
                              samePosition(c2.position, c3.position);
            // Texture-coordinate and position differences of corners 2 and 3 from corner 1.
            const float t21x = c2.u - c1.u, t21y = c2.v - c1.v;
            const float t31x = c3.u - c1.u, t31y = c3.v - c1.v;
            const Vec3 d1 = c2.position - c1.position, d2 = c3.position - c1.position;
            const float signedAreaSTx2 = t21x * t31y - t21y * t31x;
            // Solving d1 = t21x T + t21y B and d2 = t31x T + t31y B gives os = signedAreaSTx2 * T
            // and ot = signedAreaSTx2 * B, so dividing by the length and multiplying by the area's
            // sign yields unit T and B in their proper direction.
            Vec3 os = t31y * d1 - t21y * d2;
            Vec3 ot = -t31x * d1 + t21x * d2;
            // A zero texture area counts as not preserving orientation.
            face.orientPreserving = signedAreaSTx2 > 0;
            // Texture coordinates in a line, such as (0,0), (1,0), (2,0), give zero area; os and
            // ot then stay unscaled and the face keeps groupWithAny.
            if (notZero(signedAreaSTx2)) {
                const float lenOs = length(os), lenOt = length(ot);
                const float sign = face.orientPreserving ? 1.0f : -1.0f;
                if (notZero(lenOs))
                    os = (sign / lenOs) * os;
                if (notZero(lenOt))
                    ot = (sign / lenOt) * ot;
                // Both directions must have length for the face to start groups or steer their
                // tangents.
                if (notZero(lenOs) && notZero(lenOt))
                    face.groupWithAny = false;
            }
            face.os = os;
            face.ot = ot;
        }
    }

    // Faces that share an edge in opposite directions are neighbours across it. The directed edges are
    // sorted by their ends, so an edge's opposite is found by binary search.
    void findNeighbours() {
        struct Edge {
            std::uint64_t key;
            int face, side;
        };
        std::vector<Edge> edges;
        edges.reserve(faces_.size() * 3);
        for (int f = 0; f < faceCount_; ++f) {
            // Degenerate faces add no edges, so they are never anyone's neighbour.
            if (faces_[static_cast<std::size_t>(f)].degenerate)
                continue;
            for (int k = 0; k < 3; ++k)
                edges.push_back({edgeKey(vertex(f, k), vertex(f, (k + 1) % 3)), f, k});
        }
        // Sorting by face and side as well keeps the pairing the same from run to run.
        std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) {
            return a.key != b.key ? a.key < b.key : a.face != b.face ? a.face < b.face : a.side < b.side;
        });
        for (const Edge& e : edges) {
            Face& face = faces_[static_cast<std::size_t>(e.face)];
            // This side was already paired while the other face's edge was handled.
            if (face.neighbour[static_cast<std::size_t>(e.side)] != kNone)
                continue;
            // Consistently wound faces traverse a shared edge in opposite directions; faces that
            // traverse it the same way are not linked.
            const std::uint64_t opposite = edgeKey(vertex(e.face, (e.side + 1) % 3), vertex(e.face, e.side));
            auto it = std::lower_bound(edges.begin(), edges.end(), opposite,
                                       [](const Edge& a, std::uint64_t key) { return a.key < key; });
            for (; it != edges.end() && it->key == opposite; ++it) {
                Face& other = faces_[static_cast<std::size_t>(it->face)];
                // When three or more faces share an edge, the first free match in sorted order
                // wins, and the rest stay unlinked on that side.
                if (it->face == e.face || other.neighbour[static_cast<std::size_t>(it->side)] != kNone)
                    continue;
                face.neighbour[static_cast<std::size_t>(e.side)] = it->face;
                other.neighbour[static_cast<std::size_t>(it->side)] = e.face;
                break;
            }
        }
    }

    // The first corner of the face at welded vertex v, or kNone if the face does not touch it.
    int cornerOfVertex(int face, int v) const {
        for (int c = 0; c < 3; ++c)
            if (vertex(face, c) == v)
                return c;
        return kNone;
    }

    // Joins the face at the group's vertex, then its neighbours across the two edges at that corner.
    void assign(int startFace, int groupIndex, std::vector<int>& pending) {
        // pending is reused from call to call so that its storage persists.
        pending.assign(1, startFace);
        while (!pending.empty()) {
            const int f = pending.back();
            pending.pop_back();
            Group& group = groups_[static_cast<std::size_t>(groupIndex)];
            Face& face = faces_[static_cast<std::size_t>(f)];
            const int c = cornerOfVertex(f, group.vertex);
            // Each corner joins a group at most once, which ends the walk even on closed loops of
            // faces.
            if (c == kNone || face.group[static_cast<std::size_t>(c)] != kNone)
                continue;
            // A face without a usable mapping takes the orientation of the first group to reach it
            // while none of its corners has a group; after that its orientation stays fixed.
            const bool unassigned = std::all_of(face.group.begin(), face.group.end(), [](int g) { return g == kNone; });
            if (face.groupWithAny && unassigned)
                face.orientPreserving = group.orientPreserving;
            // Faces of the other orientation stay out, so a mirrored texture seam splits the faces
            // around a vertex into separate groups.
            if (face.orientPreserving != group.orientPreserving)
                continue;
            face.group[static_cast<std::size_t>(c)] = groupIndex;
            group.sum = group.sum + contribution(f, c, group.vertex);
            // The two edges touching corner c are edge c - 1 (into c) and edge c (out of c): for c
            // = 0 these are edges 2 and 0.
            const int left = face.neighbour[static_cast<std::size_t>(c > 0 ? c - 1 : 2)];
            const int right = face.neighbour[static_cast<std::size_t>(c)];
            if (left != kNone)
                pending.push_back(left);
            if (right != kNone)
                pending.push_back(right);
        }
    }

    void buildGroups() {
        std::vector<int> pending;
        for (int f = 0; f < faceCount_; ++f) {
            const Face& face = faces_[static_cast<std::size_t>(f)];
            // Only faces with a usable mapping start groups; faces without one are grouped only
            // when a walk reaches them, otherwise their corners keep the defaults.
            if (face.degenerate || face.groupWithAny)
                continue;
            for (int c = 0; c < 3; ++c) {
                // A corner already reached by an earlier face's group starts no new one.
                if (faces_[static_cast<std::size_t>(f)].group[static_cast<std::size_t>(c)] != kNone)
                    continue;
                groups_.push_back({vertex(f, c), face.orientPreserving, {}});
                assign(f, static_cast<int>(groups_.size() - 1), pending);
            }
        }
        // A group whose summed directions cancel to zero keeps a zero tangent.
        tangents_.resize(groups_.size());
        for (std::size_t g = 0; g < groups_.size(); ++g)
            tangents_[g] = normalizeIfNotZero(groups_[g].sum);
    }

    // A face's part of its group's tangent at corner c: its texture direction in the plane of the
    // vertex normal, weighted by the corner's angle. Faces without a usable mapping add nothing.
    Vec3 contribution(int f, int c, int v) const {
        const Face& face = faces_[static_cast<std::size_t>(f)];
        if (face.groupWithAny)
            return {};
        // All corners welded into v share one normal, so the representative's serves.
        const Vec3 n = corners_[static_cast<std::size_t>(representative_[static_cast<std::size_t>(v)])].normal;
        const Vec3 os = normalizeIfNotZero(projectOntoPlane(face.os, n));
        // p0 is the previous corner and p2 the next one, so v1 and v2 are the two edges leaving
        // corner c, flattened into the normal's plane.
        const Vec3 p0 = corner(f, c > 0 ? c - 1 : 2).position;
        const Vec3 p1 = corner(f, c).position;
        const Vec3 p2 = corner(f, c < 2 ? c + 1 : 0).position;
        const Vec3 v1 = normalizeIfNotZero(projectOntoPlane(p0 - p1, n));
        const Vec3 v2 = normalizeIfNotZero(projectOntoPlane(p2 - p1, n));
        // Rounding can push the dot product just past 1 or -1, where acos gives NaN. A
        // right-angled corner weighs its direction by acos(0), about 1.571.
        const float cosine = std::clamp(dot(v1, v2), -1.0f, 1.0f);
        return std::acos(cosine) * os;
    }

    void writeResults() {
        const Interface& in = *context_.interface;
        const std::size_t cornerCount = corners_.size();
        // Corners that no group reached get tangent (1, 0, 0) and sign -1.
        std::vector<Vec3> tangent(cornerCount, Vec3{1.0f, 0.0f, 0.0f});
        std::vector<float> sign(cornerCount, -1.0f);
        std::vector<int> firstCornerOfVertex(representative_.size(), kNone);
        for (int f = 0; f < faceCount_; ++f) {
            const Face& face = faces_[static_cast<std::size_t>(f)];
            if (face.degenerate)
                continue;
            for (int c = 0; c < 3; ++c) {
                const std::size_t at = static_cast<std::size_t>(cornerIndex(f, c));
                const int g = face.group[static_cast<std::size_t>(c)];
                if (g != kNone) {
                    tangent[at] = tangents_[static_cast<std::size_t>(g)];
                    sign[at] = groups_[static_cast<std::size_t>(g)].orientPreserving ? 1.0f : -1.0f;
                }
                // Records the lowest corner of each vertex on a non-degenerate face, as the source
                // for degenerate faces.
                int& first = firstCornerOfVertex[static_cast<std::size_t>(vertexOf_[at])];
                if (first == kNone)
                    first = static_cast<int>(at);
            }
        }
        // A degenerate face takes what a proper face found for the same vertex.
        for (int f = 0; f < faceCount_; ++f) {
            if (!faces_[static_cast<std::size_t>(f)].degenerate)
                continue;
            for (int c = 0; c < 3; ++c) {
                const std::size_t at = static_cast<std::size_t>(cornerIndex(f, c));
                const int source = firstCornerOfVertex[static_cast<std::size_t>(vertexOf_[at])];
                // A vertex used only by degenerate faces keeps the defaults.
                if (source != kNone) {
                    tangent[at] = tangent[static_cast<std::size_t>(source)];
                    sign[at] = sign[static_cast<std::size_t>(source)];
                }
            }
        }
        // Every corner of every face, degenerate ones included, is reported once.
        for (int f = 0; f < faceCount_; ++f)
            for (int c = 0; c < 3; ++c) {
                const std::size_t at = static_cast<std::size_t>(cornerIndex(f, c));
                const float t[3] = {tangent[at].x, tangent[at].y, tangent[at].z};
                in.setTSpaceBasic(&context_, t, sign[at], f, c);
            }
    }

    const Context& context_;
    const int faceCount_;
    std::vector<Corner> corners_;
    std::vector<int> vertexOf_;          // welded vertex of each corner
    std::vector<int> representative_;    // first corner of each welded vertex
    std::vector<Face> faces_;
    std::vector<Group> groups_;
    std::vector<Vec3> tangents_;         // per group
};

}  // namespace

bool generate(const Context& context) {
    const Interface* in = context.interface;
    // A missing callback fails the call before any callback runs.
    if (!in || !in->getNumFaces || !in->getNumVerticesOfFace || !in->getPosition || !in->getNormal ||
        !in->getTexCoord || !in->setTSpaceBasic)
        return false;
    const int faceCount = in->getNumFaces(&context);
    // Zero faces succeed with nothing written; a negative count fails.
    if (faceCount <= 0)
        return faceCount == 0;
    // Any face that is not a triangle fails the whole call before anything is written.
    for (int f = 0; f < faceCount; ++f)
        if (in->getNumVerticesOfFace(&context, f) != 3)
            return false;
    Generator(context, faceCount).run();
    return true;
}

}  // namespace quorin::tspace
