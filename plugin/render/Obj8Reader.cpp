/*
 * Turns OBJ8 text into vertex and index arrays without any GL call. parseObj8 walks the text line
 * by line, splits each line at TABs and picks a record by its first field and its exact field
 * count, converting numbers with helpers that copy std::stof and std::stoi. buildModel then
 * removes triangles that point past the vertex list and has tangents generated. readModelFile only
 * supplies a file's bytes to buildModel.
 */
#include "plugin/render/Obj8Reader.h"

#include "framework/core/util/CLocaleNumbers.h"
#include "plugin/render/TangentsGenerator.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cerrno>
#include <climits>
#include <fstream>
#include <optional>

namespace quorin {
namespace {

// IDX10 with its ten indices is the longest record, at 11 fields.
constexpr std::size_t kMaxFields = 11;

// Splits at TABs into at most kMaxFields + 1 fields (one more than any record needs, so that a longer
// line does not match); returns the real count.
std::size_t splitFields(std::string_view line, std::array<std::string_view, kMaxFields + 1>& fields) {
    std::size_t count = 0, start = 0;
    while (start < line.size()) {
        const std::size_t tab = line.find('\t', start);
        const std::size_t end = tab == std::string_view::npos ? line.size() : tab;
        // Fields past the array are counted but not stored, so a VT line with 13 fields still
        // reports 13 and fails its == 9 test instead of matching on its first nine.
        if (count < fields.size())
            fields[count] = line.substr(start, end - start);
        ++count;
        if (tab == std::string_view::npos)
            break;
        start = tab + 1;
    }
    return count;
}

// What std::stof and std::stoi accept before the number itself: white space and one sign.
std::string_view numberStart(std::string_view field, bool& negative) {
    // Only toIndex uses this; strtof already skips space and a sign by itself.
    std::size_t at = 0;
    while (at < field.size() && std::isspace(static_cast<unsigned char>(field[at])))
        ++at;
    negative = false;
    if (at < field.size() && (field[at] == '+' || field[at] == '-')) {
        negative = field[at] == '-';
        ++at;
    }
    return field.substr(at);
}

// Exactly what std::stof accepts in the "C" locale, whatever the process's locale: strtof's reading
// (hexadecimal, infinities and all), refused when it converts nothing or reports ERANGE (overflow, and
// results below the normal range).
std::optional<float> toFloat(std::string_view field) {
    // Copied so that strtof gets the null terminator a string_view does not promise.
    const std::string text(field);
    char* end = nullptr;
    // errno is cleared so a stale ERANGE from earlier code is not taken as this conversion's, then
    // put back so callers see it unchanged.
    const int savedErrno = errno;
    errno = 0;
    const float value = yarlo::util::strtofC(text.c_str(), &end);
    const bool outOfRange = errno == ERANGE;
    errno = savedErrno;
    if (end == text.c_str() || outOfRange)
        return std::nullopt;
    return value;
}

std::optional<unsigned int> toIndex(std::string_view field) {
    bool negative = false;
    const std::string_view rest = numberStart(field, negative);
    // A second sign must fail as it does for std::stoi: for "--3" the first '-' is consumed, and
    // from_chars would still accept the remaining "-3".
    if (rest.empty() || rest.front() == '+' || rest.front() == '-')
        return std::nullopt;
    long long value = 0;
    // Reads digits up to the first non-digit, so "12\r" and "12abc" give 12; a value too large for
    // long long reports an error and skips the line.
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (error != std::errc())
        return std::nullopt;
    value = negative ? -value : value;
    // The std::stoi range: "4294967295" is refused. "-1" passes and wraps to the largest unsigned
    // value, which dropInvalidTriangles then removes as past the vertex count.
    if (value < INT_MIN || value > INT_MAX)
        return std::nullopt;
    return static_cast<unsigned int>(static_cast<int>(value));
}

// For model file "a/b/cam.obj" and field "tex.png\r" this gives "a/b/tex.png"; an absolute field
// replaces the folder, as std::filesystem's operator/ does.
std::string texturePath(std::string_view field, const std::filesystem::path& modelFile) {
    if (!field.empty() && field.back() == '\r')
        field.remove_suffix(1);
    return (modelFile.parent_path() / std::filesystem::path(field)).string();
}

// Fields 1 to 8 become position, normal and texture coordinates, with the tangent zero. A bad
// field rejects the whole vertex, and since nothing is pushed, later vertices each sit one index
// lower.
bool readVertex(const std::array<std::string_view, kMaxFields + 1>& f, VertexTriangle& v) {
    float values[8];
    for (std::size_t i = 0; i < 8; ++i) {
        const auto value = toFloat(f[i + 1]);
        if (!value)
            return false;
        values[i] = *value;
    }
    v = VertexTriangle{{values[0], values[1], values[2]}, {values[3], values[4], values[5]}, {0, 0, 0},
                       {values[6], values[7]}};
    return true;
}

bool readIndices(const std::array<std::string_view, kMaxFields + 1>& f, std::size_t count,
                 std::vector<unsigned int>& out) {
    // Indices are collected first so that a line with one bad field appends none of its indices.
    std::array<unsigned int, 10> read{};
    for (std::size_t i = 0; i < count; ++i) {
        const auto value = toIndex(f[i + 1]);
        if (!value)
            return false;
        read[i] = *value;
    }
    out.insert(out.end(), read.begin(), read.begin() + static_cast<std::ptrdiff_t>(count));
    return true;
}

}  // namespace

ModelData parseObj8(std::string_view text, const std::filesystem::path& modelFile) {
    ModelData data;
    std::array<std::string_view, kMaxFields + 1> fields;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t newline = text.find('\n', start);
        const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
        const std::string_view line = text.substr(start, end - start);
        // Stepping past the LF only, so a CR before it stays in the line; numbers stop before it
        // and texturePath strips it.
        start = end + 1;

        const std::size_t count = splitFields(line, fields);
        if (count == 0)
            continue;
        const std::string_view record = fields[0];
        if (record == "VT" && count == 9) {
            VertexTriangle v;
            if (readVertex(fields, v))
                data.vertices.push_back(v);
        } else if (record == "IDX10" && count == 11) {
            readIndices(fields, 10, data.indices);
        } else if (record == "IDX" && count == 2) {
            readIndices(fields, 1, data.indices);
        } else if (record == "TEXTURE" && count == 2) {
            // A later TEXTURE line overwrites an earlier one.
            data.diffuseTexturePath = texturePath(fields[1], modelFile);
        } else if (record == "TEXTURE_NORMAL" && count == 2) {
            data.normalTexturePath = texturePath(fields[1], modelFile);
        }
    }
    return data;
}

std::size_t dropInvalidTriangles(ModelData& data) {
    const std::size_t vertexCount = data.vertices.size();
    const std::size_t before = data.indices.size();
    std::size_t kept = 0;
    // t + 2 < before stops before a final partial triangle, whose one or two indices are dropped
    // and counted: 8 valid indices keep 6 and return 2.
    for (std::size_t t = 0; t + 2 < before; t += 3) {
        const unsigned int a = data.indices[t], b = data.indices[t + 1], c = data.indices[t + 2];
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount)
            continue;
        // Writing in place is sound because kept never passes t, so no unread index is
        // overwritten.
        data.indices[kept++] = a;
        data.indices[kept++] = b;
        data.indices[kept++] = c;
    }
    data.indices.resize(kept);
    return before - kept;
}

ModelData buildModel(std::string_view text, const std::filesystem::path& modelFile) {
    ModelData data = parseObj8(text, modelFile);
    dropInvalidTriangles(data);
    TangentsGenerator().generate(&data.vertices, &data.indices);
    return data;
}

ModelData readModelFile(const std::filesystem::path& modelFile) {
    // Opening at the end makes tellg report the file size.
    std::ifstream in(modelFile, std::ios::binary | std::ios::ate);
    std::string content;
    if (in) {
        const std::streamoff size = in.tellg();
        if (size > 0) {
            content.resize(static_cast<std::size_t>(size));
            in.seekg(0);
            // A short or failed read discards everything, so the model reads as empty, not
            // partial.
            if (!in.read(content.data(), size))
                content.clear();
        }
    }
    // Empty content returns an empty model without running the tangent generator.
    if (content.empty())
        return {};
    return buildModel(content, modelFile);
}

}  // namespace quorin
