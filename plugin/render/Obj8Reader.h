#pragma once
// The subset of the simulator's OBJ8 text format that the camera models use, read without GL so that it
// can run on any thread (and be fuzzed and measured on its own).
//
// Lines end at LF (a CR before it stays in the line); fields are separated by single TABs (adjacent
// TABs give an empty field, a TAB at the end of the line none after it). A line counts only with
// exactly the fields shown; anything else is ignored:
//   VT x y z nx ny nz u v    (9 fields)  one vertex
//   IDX10 i0 ... i9          (11 fields) ten indices
//   IDX i                    (2 fields)  one index
//   TEXTURE file             (2 fields)  diffuse image, relative to the model's folder (last one counts)
//   TEXTURE_NORMAL file      (2 fields)  normal map, likewise
// Numbers convert exactly like std::stof and std::stoi in the "C" locale, whatever the process's locale
// (leading white space skipped, the number ends at the first character that is not part of it,
// hexadecimal floats read); a field that holds no number, or one out of range (a float result below the
// normal range too), skips its line. One trailing CR is removed from a texture file name.
#include "plugin/render/VertexTriangle.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quorin {

struct ModelData {
    std::vector<VertexTriangle> vertices;
    std::vector<unsigned int> indices;   // three a triangle, each below vertices.size()
    std::string diffuseTexturePath;
    std::string normalTexturePath;
};

// Parses the text; indices are kept as read, tangents are left zero.
ModelData parseObj8(std::string_view text, const std::filesystem::path& modelFile);
// Keeps the whole triangles whose three indices are below the vertex count, in order; returns how many
// indices were dropped.
std::size_t dropInvalidTriangles(ModelData& data);
// Reads the whole file (a missing or unreadable file reads as empty), parses it, drops the invalid
// triangles and generates the tangents.
ModelData readModelFile(const std::filesystem::path& modelFile);
// The same for a model file's content already in memory.
ModelData buildModel(std::string_view text, const std::filesystem::path& modelFile);

}  // namespace quorin
