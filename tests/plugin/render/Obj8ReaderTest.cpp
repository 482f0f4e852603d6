// The OBJ8 subset reader and the tangents, on small texts and on real model files.
#include "plugin/render/Obj8Reader.h"
#include "plugin/render/TangentsGenerator.h"
#include "tests/support/NumericLocale.h"
#include "tests/support/RealData.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <stdexcept>
#include <memory>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using quorin::ModelData;
using quorin::parseObj8;
using quorin::VertexTriangle;

const std::filesystem::path kModel = "/models/cam/model.obj";
const std::string kVertex = "VT\t1\t2\t3\t0\t0\t1\t0.25\t0.75";

std::filesystem::path realdata(const std::string& name) { return quorin::test::realData("obj8/" + name); }

struct ParseCase {
    const char* what;
    std::string text;
    std::size_t vertices;
    std::vector<unsigned int> indices;
    std::string diffuse;   // relative to the model's folder; empty when none
};

// Every case runs in the "C" locale and in one with a decimal comma: the numbers read the same.
class Obj8ReaderTest : public quorin::test::LocaleTest {};

TEST_P(Obj8ReaderTest, RecordsCountOnlyWithTheirExactFields) {
    const std::vector<ParseCase> cases{
        {"vertex", kVertex + "\n", 1, {}, ""},
        {"vertex with 8 fields", "VT\t1\t2\t3\t0\t0\t1\t0.25\n", 0, {}, ""},
        {"vertex with 10 fields", kVertex + "\t9\n", 0, {}, ""},
        {"trailing tab adds no field", kVertex + "\t\n", 1, {}, ""},
        {"empty field between tabs", "VT\t1\t\t3\t0\t0\t1\t0.25\t0.75\n", 0, {}, ""},
        {"spaces instead of tabs", "VT 1 2 3 0 0 1 0.25 0.75\n", 0, {}, ""},
        {"lower-case record", "vt\t1\t2\t3\t0\t0\t1\t0.25\t0.75\n", 0, {}, ""},
        {"IDX10 then IDX continue one list", "IDX10\t9\t8\t7\t6\t5\t4\t3\t2\t1\t0\nIDX\t11\nIDX\t12\n", 0,
         {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 11, 12}, ""},
        {"IDX10 with 10 fields", "IDX10\t1\t2\t3\t4\t5\t6\t7\t8\t9\n", 0, {}, ""},
        {"TEXTURE with 3 fields", "TEXTURE\t\tcafe.png\n", 0, {}, ""},
        {"second TEXTURE counts", "TEXTURE\ta.png\nTEXTURE\tsub/b.png\n", 0, {}, "sub/b.png"},
        {"CR LF: numbers convert, the CR leaves the path", kVertex + "\r\nIDX\t0\r\nTEXTURE\tc.png\r\n", 1, {0}, "c.png"},
        {"only one CR is removed", "TEXTURE\tc.png\r\r\n", 0, {}, "c.png\r"},
        {"no final newline", "IDX\t4", 0, {4}, ""},
        {"header lines are ignored", "I\n800\nOBJ\n\nPOINT_COUNTS\t1\t0\t0\t3\nATTR_shiny_rat\t0.5\n", 0, {}, ""},
        {"stoi-like: white space, sign, trailing text", "IDX\t 7\nIDX\t+8\nIDX\t9abc\n", 0, {7, 8, 9}, ""},
        {"no number skips the line", "IDX\tabc\nIDX\t\nIDX\t-\nIDX\t5\n", 0, {5}, ""},
        {"out of range skips the line", "IDX\t99999999999\nIDX10\t1\t2\t3\t4\t5\t6\t7\t8\t9\t-3000000000\nIDX\t1e\n", 0, {1}, ""},
        {"a bad float skips the vertex", "VT\t1\t2\tx\t0\t0\t1\t0\t0\nVT\t1\t2\t1e99\t0\t0\t1\t0\t0\n" + kVertex, 1, {}, ""},
        {"negative index kept as its unsigned value", "IDX\t-1\n", 0, {0xFFFFFFFFu}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ModelData data = parseObj8(c.text, kModel);
        EXPECT_EQ(data.vertices.size(), c.vertices);
        EXPECT_EQ(data.indices, c.indices);
        EXPECT_EQ(data.diffuseTexturePath, c.diffuse.empty() ? "" : (kModel.parent_path() / c.diffuse).string());
    }
}

// Each vertex field converts exactly as std::stof would: what it rejects (no number, out of range, and
// that includes results too small for a normal float) skips the whole line, so every later vertex keeps
// the number the file gives it.
TEST_P(Obj8ReaderTest, FloatsConvertExactlyLikeStof) {
    struct Case {
        const char* field;
        std::optional<float> value;   // nothing: std::stof rejects it and the line is skipped
    };
    const std::vector<Case> cases{
        {"1.5", 1.5f},
        {" \v-2.25", -2.25f},
        {"+3e1", 30.0f},
        {"7abc", 7.0f},
        {"1,5", 1.0f},
        {"0x1p3", 8.0f},
        {"-0x1.8p1", -3.0f},
        {"0X10", 16.0f},
        {"3.4028235e38", 3.4028235e38f},
        {"1.17549435e-38", 1.17549435e-38f},
        {"1e-40", std::nullopt},
        {"1e-45", std::nullopt},
        {"-1e-40", std::nullopt},
        {"1e39", std::nullopt},
        {"-1e39", std::nullopt},
        {"1e-400", std::nullopt},
        {"0", 0.0f},
        {"0e-400", 0.0f},
        {"inf", std::numeric_limits<float>::infinity()},
        {"-Infinity", -std::numeric_limits<float>::infinity()},
        {"", std::nullopt},
        {"x1", std::nullopt},
        {"--1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("field \"") + c.field + "\"");
        std::optional<float> byStof;
        try {
            const quorin::test::ScopedLocale inC("C");
            byStof = std::stof(c.field);
        } catch (const std::invalid_argument&) {
        } catch (const std::out_of_range&) {
        }
        ASSERT_EQ(byStof.has_value(), c.value.has_value()) << "the table agrees with std::stof";
        if (byStof) {
            ASSERT_EQ(*byStof, *c.value);
        }

        const std::string text = "VT\t1\t0\t0\t0\t0\t1\t0\t0\nVT\t" + std::string(c.field) +
                                 "\t0\t0\t0\t0\t1\t0\t0\nVT\t3\t0\t0\t0\t0\t1\t0\t0\nIDX\t1\n";
        const ModelData data = parseObj8(text, kModel);
        ASSERT_EQ(data.vertices.size(), c.value ? 3u : 2u);
        EXPECT_EQ(data.vertices[1].position[0], c.value ? *c.value : 3.0f) << "a skipped line renumbers the later ones";
    }
}

TEST_P(Obj8ReaderTest, VertexFieldsLandInTheirPlaces) {
    const ModelData data = parseObj8("VT\t1.5\t-2\t3e1\t0.1\t0.2\t0.3\t0.25\t0.75\nTEXTURE_NORMAL\tn.png\n", kModel);
    ASSERT_EQ(data.vertices.size(), 1u);
    const VertexTriangle& v = data.vertices[0];
    EXPECT_EQ((std::vector<float>{v.position[0], v.position[1], v.position[2]}), (std::vector<float>{1.5f, -2.0f, 30.0f}));
    EXPECT_EQ((std::vector<float>{v.normal[0], v.normal[1], v.normal[2]}), (std::vector<float>{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ((std::vector<float>{v.uv[0], v.uv[1]}), (std::vector<float>{0.25f, 0.75f}));
    EXPECT_EQ(data.normalTexturePath, (kModel.parent_path() / "n.png").string());
    EXPECT_TRUE(data.diffuseTexturePath.empty());
}

TEST_P(Obj8ReaderTest, TrianglesWithAnIndexOutsideTheVerticesAreDropped) {
    struct Case {
        std::vector<unsigned int> indices;
        std::vector<unsigned int> kept;
    };
    const std::vector<Case> cases{
        {{0, 1, 2, 2, 1, 0}, {0, 1, 2, 2, 1, 0}},
        {{0, 1, 3, 2, 1, 0}, {2, 1, 0}},            // 3 == vertex count
        {{0, 1, 2, 0xFFFFFFFFu, 0, 1}, {0, 1, 2}},
        {{0, 1, 2, 2, 1, 0, 1}, {0, 1, 2, 2, 1, 0}}, // a trailing partial triangle draws nothing
        {{}, {}},
    };
    for (const auto& c : cases) {
        ModelData data;
        data.vertices.resize(3);
        data.indices = c.indices;
        EXPECT_EQ(quorin::dropInvalidTriangles(data), c.indices.size() - c.kept.size());
        EXPECT_EQ(data.indices, c.kept);
    }
}

TEST_P(Obj8ReaderTest, RealFilesLoad) {
    struct Case {
        const char* file;
        std::size_t vertices, indices;
        std::string texture;
        double positionSum;   // of the magnitudes of all position coordinates
    };
    const std::vector<Case> cases{
        {"temp fix.obj", 108, 390, "cockpit_exterior_textures/temp_fix.png", 2322.396},
        {"registration.obj", 6, 6, "panel_textures/registration.png", 127.068},
        // Its VT and IDX10 lines use another field layout and its TEXTURE a double tab: nothing counts but
        // the single IDX lines, whose triangles have no vertices to use.
        {"Cafe.obj", 0, 0, "", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto file = realdata(c.file);
        const ModelData data = quorin::readModelFile(file);
        EXPECT_EQ(data.vertices.size(), c.vertices);
        EXPECT_EQ(data.indices.size(), c.indices);
        EXPECT_EQ(data.diffuseTexturePath, c.texture.empty() ? "" : (file.parent_path() / c.texture).string());
        double positionSum = 0.0;
        for (const VertexTriangle& v : data.vertices)
            positionSum += std::fabs(v.position[0]) + std::fabs(v.position[1]) + std::fabs(v.position[2]);
        EXPECT_NEAR(positionSum, c.positionSum, 1e-3);
        for (const unsigned int index : data.indices)
            ASSERT_LT(index, data.vertices.size());
    }
    const ModelData cafe = parseObj8(std::string(std::istreambuf_iterator<char>(*std::make_unique<std::ifstream>(realdata("Cafe.obj"))), {}), realdata("Cafe.obj"));
    EXPECT_GT(cafe.indices.size(), 0u) << "the careless reading: indices without vertices";
}

TEST_P(Obj8ReaderTest, MissingOrEmptyFileGivesAnEmptyModel) {
    for (const auto& file : {std::filesystem::path("/nonexistent/model.obj"), std::filesystem::path("/dev/null")}) {
        const ModelData data = quorin::readModelFile(file);
        EXPECT_TRUE(data.vertices.empty());
        EXPECT_TRUE(data.indices.empty());
        EXPECT_TRUE(data.diffuseTexturePath.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, Obj8ReaderTest, ::testing::ValuesIn(quorin::test::kLocales),
                         quorin::test::LocaleName());

VertexTriangle vertex(float x, float y, float z, float u, float v, float nx = 0, float ny = 0, float nz = 1) {
    return VertexTriangle{{x, y, z}, {nx, ny, nz}, {0, 0, 0}, {u, v}};
}

struct TangentCase {
    const char* what;
    std::vector<VertexTriangle> vertices;
    std::vector<unsigned int> indices;
    std::vector<std::array<float, 3>> expected;   // per vertex
};

TEST(TangentsGeneratorTest, TangentsFollowTheTextureDirection) {
    const std::vector<TangentCase> cases{
        {"u along +x", {vertex(0, 0, 0, 0, 0), vertex(1, 0, 0, 1, 0), vertex(0, 1, 0, 0, 1)}, {0, 1, 2},
         {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}}},
        {"u along +y", {vertex(0, 0, 0, 0, 0), vertex(1, 0, 0, 0, 1), vertex(0, 1, 0, 1, 0)}, {0, 1, 2},
         {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}}},
        {"mirrored: u along -x", {vertex(0, 0, 0, 1, 0), vertex(1, 0, 0, 0, 0), vertex(0, 1, 0, 1, 1)}, {0, 1, 2},
         {{-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}}},
        {"projected onto the normal's plane", {vertex(0, 0, 0, 0, 0, 0.6f, 0, 0.8f), vertex(1, 0, 0, 1, 0, 0.6f, 0, 0.8f),
                                                vertex(0, 1, 0, 0, 1, 0.6f, 0, 0.8f)},
         {0, 1, 2}, {{0.8f, 0, -0.6f}, {0.8f, 0, -0.6f}, {0.8f, 0, -0.6f}}},
        {"seventh index ignored, unused vertex untouched",
         {vertex(0, 0, 0, 0, 0), vertex(1, 0, 0, 1, 0), vertex(0, 1, 0, 0, 1), vertex(5, 5, 5, 0, 0)}, {0, 1, 2, 0, 1, 2, 3},
         {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {9, 9, 9}}},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        for (auto& v : c.vertices)
            std::fill_n(v.tangent, 3, 9.0f);
        quorin::TangentsGenerator().generate(&c.vertices, &c.indices);
        for (std::size_t i = 0; i < c.vertices.size(); ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(c.vertices[i].tangent[k], c.expected[i][static_cast<std::size_t>(k)], 1e-5f) << i << "," << k;
    }
}

TEST(TangentsGeneratorTest, FacesJoinedByAnEdgeAverageTheirDirectionsByCornerAngle) {
    // Face A (0, 1, 2) maps u along +x; face B (0, 2, 3) shares the edge 0-2 and maps u along (1, -1).
    std::vector<VertexTriangle> v{vertex(0, 0, 0, 0, 0), vertex(1, 0, 0, 1, 0), vertex(0, 1, 0, 0, 1),
                                  vertex(-1, 1, 0, -1, 0)};
    std::vector<unsigned int> idx{0, 1, 2, 0, 2, 3};
    quorin::TangentsGenerator().generate(&v, &idx);
    const float pi = 3.14159265f, h = std::sqrt(0.5f);
    struct Expect {
        std::size_t vertex;
        float angleA, angleB;   // corner angles of the two faces at the vertex
    };
    for (const Expect e : {Expect{0, pi / 2, pi / 4}, Expect{2, pi / 4, pi / 2}}) {
        const float x = e.angleA + e.angleB * h, y = -e.angleB * h, n = std::hypot(x, y);
        EXPECT_NEAR(v[e.vertex].tangent[0], x / n, 1e-4f) << e.vertex;
        EXPECT_NEAR(v[e.vertex].tangent[1], y / n, 1e-4f) << e.vertex;
        EXPECT_NEAR(v[e.vertex].tangent[2], 0.0f, 1e-6f) << e.vertex;
    }
    EXPECT_NEAR(v[1].tangent[0], 1.0f, 1e-5f) << "only face A";
    EXPECT_NEAR(v[3].tangent[0], h, 1e-5f) << "only face B";
    EXPECT_NEAR(v[3].tangent[1], -h, 1e-5f);
}

TEST(TangentsGeneratorTest, MirroredFacesDoNotMixAtASharedVertex) {
    // Face B mirrors the texture (u grows along -x): its group stays apart from face A's.
    std::vector<VertexTriangle> v{vertex(0, 0, 0, 0, 0), vertex(1, 0, 0, 1, 0), vertex(0, 1, 0, 0, 1),
                                  vertex(-1, 0, 0, 1, 0)};
    std::vector<unsigned int> idx{0, 1, 2, 0, 2, 3};
    quorin::TangentsGenerator().generate(&v, &idx);
    EXPECT_NEAR(v[1].tangent[0], 1.0f, 1e-5f);
    EXPECT_NEAR(v[3].tangent[0], -1.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(v[0].tangent[0]), 1.0f, 1e-5f) << "one group's tangent, not a mean of both";
}

TEST(TangentsGeneratorTest, TrianglesWithTwoCornersAtOnePositionCopyAProperTriangle) {
    // Face A (0, 1, 2) maps u along +x. Face B (0, 2, 3) shares A's edge 0-2, but its corner 3 sits where
    // corner 2 does, with other texture coordinates (and in the second case another normal too): B has no
    // area, so it adds nothing to A's tangents and its corners take what A found for the same vertex;
    // vertex 3, in no proper triangle, keeps the generator's default (1, 0, 0).
    for (const auto& corner3 : {vertex(0, 1, 0, -1, 0.5f), vertex(0, 1, 0, -1, 0.5f, 0, 0.6f, 0.8f)}) {
        std::vector<VertexTriangle> v{vertex(0, 0, 0, 0, 0), vertex(1, 0, 0, 1, 0), vertex(0, 1, 0, 0, 1), corner3};
        for (auto& each : v)
            std::fill_n(each.tangent, 3, 9.0f);
        std::vector<unsigned int> idx{0, 1, 2, 0, 2, 3};
        quorin::TangentsGenerator().generate(&v, &idx);
        for (std::size_t i = 0; i < v.size(); ++i) {
            EXPECT_NEAR(v[i].tangent[0], 1.0f, 1e-5f) << i;
            EXPECT_NEAR(v[i].tangent[1], 0.0f, 1e-5f) << i;
            EXPECT_NEAR(v[i].tangent[2], 0.0f, 1e-5f) << i;
        }
    }
}

TEST(TangentsGeneratorTest, TriangleWithoutTextureAreaTakesTheOrientationOfTheGroupItJoinsFirst) {
    // Face A (0, 1, 2) maps u along +y, the usual way round or mirrored. Face Z (0, 2, 3) shares A's edge
    // 0-2 and has texture coordinates on one line: no texture direction of its own, so it joins A's
    // groups at vertices 0 and 2 with A's orientation, adds nothing, and its corners take A's tangent;
    // its vertex 3, in no group, keeps the generator's default (1, 0, 0). Z comes last, so the vertices it
    // shares show what its corners got.
    // In the third case a mirrored face B (0, 3, 4) shares Z's edge 3-0: Z, already in A's group at
    // vertex 0, keeps that orientation and stays out of B's groups, at vertex 3 too.
    const auto v0 = vertex(0, 0, 0, 0, 0), v2 = vertex(0, 1, 0, 1, 0), v3 = vertex(-1, 1, 0, 0.5f, 0);
    const std::array<float, 3> alongY{0, 1, 0}, none{1, 0, 0};
    const float h = std::sqrt(0.5f);
    const std::vector<TangentCase> cases{
        {"next to a face mapped the usual way round", {v0, vertex(1, 0, 0, 0, -1), v2, v3}, {0, 1, 2, 0, 2, 3},
         {alongY, alongY, alongY, none}},
        {"next to a mirrored face", {v0, vertex(1, 0, 0, 0, 1), v2, v3}, {0, 1, 2, 0, 2, 3},
         {alongY, alongY, alongY, none}},
        {"between a face mapped the usual way round and a mirrored one",
         {v0, vertex(1, 0, 0, 0, -1), v2, v3, vertex(-1, 0, 0, 0, -1)}, {0, 1, 2, 0, 3, 4, 0, 2, 3},
         {alongY, alongY, alongY, none, {-h, h, 0}}},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        quorin::TangentsGenerator().generate(&c.vertices, &c.indices);
        for (std::size_t i = 0; i < c.vertices.size(); ++i)
            for (std::size_t k = 0; k < 3; ++k)
                EXPECT_NEAR(c.vertices[i].tangent[k], c.expected[i][k], 1e-5f) << "vertex " << i << ", component " << k;
    }
}

// The direction in which u grows across a triangle (dP/du), unit length.
std::array<float, 3> faceDirection(const VertexTriangle& a, const VertexTriangle& b, const VertexTriangle& c) {
    const float e1[3] = {b.position[0] - a.position[0], b.position[1] - a.position[1], b.position[2] - a.position[2]};
    const float e2[3] = {c.position[0] - a.position[0], c.position[1] - a.position[1], c.position[2] - a.position[2]};
    const float du1 = b.uv[0] - a.uv[0], dv1 = b.uv[1] - a.uv[1], du2 = c.uv[0] - a.uv[0], dv2 = c.uv[1] - a.uv[1];
    const float det = du1 * dv2 - du2 * dv1;
    std::array<float, 3> d{};
    for (int k = 0; k < 3; ++k)
        d[static_cast<std::size_t>(k)] = (dv2 * e1[k] - dv1 * e2[k]) / det;
    const float n = std::hypot(d[0], d[1], d[2]);
    for (auto& x : d)
        x /= n;
    return d;
}

// A model with hard edges: a box whose faces have vertices of their own (u along each face's own axis,
// some faces mapped mirrored), a flat patch cut by a texture seam (same positions and normals, other
// texture coordinates) and a patch whose two triangles share an edge but not their orientation.
struct HardEdgedModel {
    std::vector<VertexTriangle> vertices;
    std::vector<unsigned int> indices;

    HardEdgedModel() {
        struct Face {
            std::array<float, 3> centre, uAxis, vAxis, normal;
        };
        const Face faces[] = {
            {{0.5f, 0, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},  {{-0.5f, 0, 0}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0}},
            {{0, 0.5f, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{0, -0.5f, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
            {{0, 0, 0.5f}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   {{0, 0, -0.5f}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        };
        for (const Face& f : faces) {
            const auto base = static_cast<unsigned int>(vertices.size());
            for (const auto& [s, t] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}}) {
                VertexTriangle v{};
                for (std::size_t k = 0; k < 3; ++k) {
                    v.position[k] = f.centre[k] + 0.5f * (s * f.uAxis[k] + t * f.vAxis[k]);
                    v.normal[k] = f.normal[k];
                }
                v.uv[0] = (s + 1.0f) * 0.5f;
                v.uv[1] = (t + 1.0f) * 0.5f;
                vertices.push_back(v);
            }
            indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
        // The seam: two triangles along one diagonal, both mapped the same way round, u along x in the
        // first and along y in the second; at the diagonal's far end their texture coordinates differ.
        const auto seam = static_cast<unsigned int>(vertices.size());
        vertices.insert(vertices.end(), {vertex(3, 0, 0, 0, 0), vertex(4, 0, 0, 1, 0), vertex(4, 1, 0, 1, 1),
                                         vertex(3, 0, 0, 0, 0), vertex(4, 1, 0, 1, -1), vertex(3, 1, 0, 1, 0)});
        indices.insert(indices.end(), {seam, seam + 1, seam + 2, seam + 3, seam + 4, seam + 5});
        // Two triangles welded along their diagonal, the second one mapped mirrored.
        const auto mirror = static_cast<unsigned int>(vertices.size());
        vertices.insert(vertices.end(),
                        {vertex(6, 0, 0, 0, 0), vertex(7, 0, 0, 1, 0), vertex(7, 1, 0, 1, 1), vertex(6, 1, 0, 2, 0)});
        indices.insert(indices.end(), {mirror, mirror + 1, mirror + 2, mirror, mirror + 2, mirror + 3});
    }
};

TEST(TangentsGeneratorTest, OnAModelWithHardEdgesEachVertexFollowsItsOwnFace) {
    HardEdgedModel model;
    // A degenerate triangle on the first box face: two corners at one position, the second one a vertex
    // of its own with other texture coordinates.
    VertexTriangle lone = model.vertices[1];
    lone.uv[0] = 0.25f;
    model.vertices.push_back(lone);
    const auto loneIndex = static_cast<unsigned int>(model.vertices.size() - 1);
    model.indices.insert(model.indices.end(), {0, 1, loneIndex});
    const std::size_t properTriangles = (model.indices.size() - 3) / 3;

    // Each vertex: the direction of the last proper triangle that uses it.
    std::vector<std::array<float, 3>> expected(model.vertices.size(), {1, 0, 0});
    for (std::size_t t = 0; t < properTriangles; ++t) {
        const unsigned int* tri = &model.indices[t * 3];
        const auto d = faceDirection(model.vertices[tri[0]], model.vertices[tri[1]], model.vertices[tri[2]]);
        for (int k = 0; k < 3; ++k)
            expected[tri[k]] = d;
    }
    ASSERT_NE(expected[1], expected[loneIndex]) << "the lone vertex keeps the default, unlike its face";

    quorin::TangentsGenerator().generate(&model.vertices, &model.indices);
    for (std::size_t i = 0; i < model.vertices.size(); ++i)
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(model.vertices[i].tangent[k], expected[i][k], 1e-5f) << "vertex " << i << ", component " << k;
}

TEST(TangentsGeneratorTest, IndicesOutsideTheVerticesAreNeverFollowed) {
    std::vector<VertexTriangle> v{vertex(0, 0, 0, 0, 0), vertex(1, 0, 0, 1, 0), vertex(0, 1, 0, 0, 1)};
    std::vector<unsigned int> idx{0, 1, 7, 0xFFFFFFFFu, 2, 1};
    quorin::TangentsGenerator().generate(&v, &idx);
    EXPECT_EQ(v.size(), 3u);
    for (const auto& vertexValue : v)
        EXPECT_TRUE(std::isfinite(vertexValue.tangent[0]));
}

}  // namespace
