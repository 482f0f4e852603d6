/*
 * Reads an X-Plane .acf text file and turns it into plan-view outline polygons for the fuselage,
 * wings and stabilizers. All reading happens in the constructor, which hands each line to
 * parseLine. parseLine keeps only the P lines inside the properties block and routes each one by
 * its prefix to the part, wing or acf handler. Those handlers fill the parts and wings tables and
 * the CG, converting lengths from feet to metres. The create*Outline methods then build their
 * polygons from that stored data, with coordinates relative to the CG, so they give useful results
 * only after construction has finished.
 */
#include "framework/aircraft/ACFParser.h"

#include "framework/aircraft/ACFPropertyMatch.h"
#include "framework/core/logger/LogService.h"
#include "framework/core/util/CLocaleNumbers.h"
#include "framework/core/util/StringUtils.h"
#include "framework/core/math/Math.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

namespace yarlo {

namespace {

using logger::LogService;

constexpr const char* kTag = "acf_parser";
constexpr const char* kBlanks = " \t\r\n";
constexpr std::size_t kFuselagePart = 56;
constexpr double kDegToRad = 0.017453292519943295;

bool contains(const std::string& text, std::string_view piece) { return text.find(piece) != std::string::npos; }

// Spaces, tabs and line breaks are trimmed from both ends; text made only of these gives an empty
// view.
std::string_view trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The standard conversions, with their exceptions for what they cannot read; numbers as in the "C" locale.
std::size_t toIndex(std::string_view digits) { return std::stoul(std::string(digits)); }
double toDouble(std::string_view number) { return util::stodC(std::string(number)); }

}  // namespace

// std::stoul in toIndex throws std::invalid_argument or std::out_of_range, and nothing in this
// file catches it, so a bad index ends the constructor with that exception.
ACFParser::ACFParser(const std::string& path) {
    LogService::getInstance().log(LogService::info, kTag, "Loading ACF {}", path);
    util::XParser reader(path);
    reader.parseHeader();
    // parseLine reads the first word itself, so each handler receives only the rest of the line.
    reader.eachLine([this, &reader] { parseLine(reader); });
    LogService::getInstance().log(LogService::info, kTag, "ACF loaded");
}

void ACFParser::parseLine(util::XParser& reader) {
    const std::string word = reader.parseWord();
    // Outside a PROPERTIES_BEGIN/PROPERTIES_END block every line is ignored. Inside it, only P
    // lines are parsed and any other word is skipped.
    if (!inProperties) {
        if (word == "PROPERTIES_BEGIN")
            inProperties = true;
        return;
    }
    if (word == "PROPERTIES_END")
        inProperties = false;
    else if (word == "P")
        parsePropertyLine(reader.restOfLine());
}

void ACFParser::parsePropertyLine(const std::string& text) {
    const std::string_view view(text);
    // The prefix test runs before the length cap, so long lines from other families are dropped
    // without a log entry.
    const bool known = view.starts_with("_part") || view.starts_with("_wing/") || view.starts_with("acf");
    if (!known)
        return;
    // Lines longer than kMaxPropertyLength are skipped whole rather than cut.
    if (text.size() > kMaxPropertyLength) {
        LogService::getInstance().log(LogService::debug, kTag, "Skipping over-long property line ({} characters)",
                                      text.size());
        return;
    }
    if (view.starts_with("_part"))
        parsePartLine(text);
    else if (view.starts_with("_wing/"))
        parseWingLine(text);
    else
        parseACFLine(text);
}

void ACFParser::parsePartLine(const std::string& text) {
    enum class Kind { geometry, rDim, sDim, partX, partY, partZ };
    // The property each kind names, found anywhere in the text; the first kind found chooses the pattern.
    static constexpr std::pair<Kind, std::string_view> kinds[] = {
        {Kind::geometry, "/_geo_xyz/"}, {Kind::rDim, "_r_dim"},    {Kind::sDim, "_s_dim"},
        {Kind::partX, "_part_x"},       {Kind::partY, "_part_y"}, {Kind::partZ, "_part_z"}};
    // The order of kinds matters: a line containing the geometry marker is parsed as geometry even
    // if it also names one of the other properties.
    const auto chosen = std::find_if(std::begin(kinds), std::end(kinds),
                                     [&](const auto& kind) { return contains(text, kind.second); });
    if (chosen == std::end(kinds))
        return;

    // Matching uses the trimmed text, so blanks or a line break at either end do not stop a match.
    const std::string_view trimmed = trimBlanks(text);
    if (chosen->first == Kind::geometry) {
        // A geometry line carries four indices and a value in feet; the value is stored in metres
        // in that grid cell.
        const auto match = acf::matchGeometry(trimmed);
        if (match)
            addPartGeometry(toIndex(match->part), toIndex(match->station), toIndex(match->point),
                            toIndex(match->component), math::feet2Meters(toDouble(match->value)));
        return;
    }
    // The r and s dimensions are counts, so they are matched as whole numbers; the part offsets
    // are decimals in feet.
    const bool wholeNumber = chosen->first == Kind::rDim || chosen->first == Kind::sDim;
    const auto match = acf::matchPartValue(trimmed, chosen->second, wholeNumber);
    if (!match)
        return;
    const std::size_t index = toIndex(match->part);
    switch (chosen->first) {
    case Kind::rDim:
        // parts[index] creates the part on its first mention, so a part's properties may arrive in
        // any order.
        parts[index].rDim = toIndex(match->value);
        break;
    case Kind::sDim:
        parts[index].sDim = toIndex(match->value);
        break;
    case Kind::partX:
        parts[index].partXyz.x = math::feet2Meters(toDouble(match->value));
        break;
    case Kind::partY:
        parts[index].partXyz.y = math::feet2Meters(toDouble(match->value));
        break;
    case Kind::partZ:
        parts[index].partXyz.z = math::feet2Meters(toDouble(match->value));
        break;
    case Kind::geometry:
        break;
    }
}

void ACFParser::addPartGeometry(std::size_t part, std::size_t station, std::size_t point, std::size_t component,
                                double value) {
    // A damaged file must not make the grid grow to an absurd size.
    if (station > kMaxGridIndex || point > kMaxGridIndex)
        return;
    // Indices up to kMaxGridIndex are accepted. The grid grows to fit, with new stations empty and
    // new points at zero, so gaps read as the origin.
    auto& grid = parts[part].geoXyz;
    if (station >= grid.size())
        grid.resize(station + 1);
    auto& points = grid[station];
    if (point >= points.size())
        points.resize(point + 1, glm::dvec3(0.0));
    // Any component other than 0, 1 or 2 leaves the point unchanged, although the grid has already
    // grown for it.
    switch (component) {
    case 0:
        points[point].x = value;
        break;
    case 1:
        points[point].y = value;
        break;
    case 2:
        points[point].z = value;
        break;
    default:
        break;
    }
}

void ACFParser::parseWingLine(const std::string& text) {
    // Wing lines that do not match are logged at debug level and ignored.
    const auto match = acf::matchWing(trimBlanks(text));
    if (!match) {
        LogService::getInstance().log(LogService::debug, kTag, "Skipping wing info : {}", text);
        return;
    }
    addWingEntry(toIndex(match->wing), std::string(match->key), std::string(match->value));
}

void ACFParser::addWingEntry(std::size_t wing, const std::string& key, const std::string& value) {
    // Lengths are stored in metres, while sweep and dihedral stay in degrees until wingToPolygon
    // converts them; unknown keys are ignored.
    Wing& entry = wings[wing];
    if (key == "_Croot")
        entry.rootChord = math::feet2Meters(toDouble(value));
    else if (key == "_Ctip")
        entry.tipChord = math::feet2Meters(toDouble(value));
    else if (key == "_sweep_design")
        entry.sweep = toDouble(value);
    else if (key == "_semilen_SEG")
        entry.semiLength = math::feet2Meters(toDouble(value));
    else if (key == "_dihed_design")
        entry.dihedral = toDouble(value);
    else if (key == "_crib_x_arm/0")
        entry.rootArm.x = math::feet2Meters(toDouble(value));
    else if (key == "_crib_y_arm/0")
        entry.rootArm.y = math::feet2Meters(toDouble(value));
    else if (key == "_crib_z_arm/0")
        entry.rootArm.z = math::feet2Meters(toDouble(value));
}

void ACFParser::parseACFLine(const std::string& text) {
    static constexpr std::string_view properties[] = {"acf/_cgX", "acf/_cgY", "acf/_cgZ"};
    double* const targets[] = {&cg.x, &cg.y, &cg.z};
    // The first CG property named in the text wins, and the loop stops there even when its value
    // does not match.
    for (std::size_t i = 0; i < std::size(properties); ++i) {
        if (!contains(text, properties[i]))
            continue;
        if (const auto value = acf::matchValue(trimBlanks(text), properties[i]))
            *targets[i] = math::feet2Meters(toDouble(*value));
        return;
    }
}

std::vector<glm::dvec2> ACFParser::createFuselageOutline() {
    LogService::getInstance().log(LogService::debug, kTag, "Calculating fuselage outline...");
    // The fuselage is the part numbered kFuselagePart; without it the outline is empty, and
    // measureOutline then skips the length and wingspan.
    const auto found = parts.find(kFuselagePart);
    if (found == parts.end())
        return {};
    return partToPolygon(found->second, cg);
}

// Index parity decides the side in wingToPolygon: odd indices are placed at positive x and even
// ones at negative x.
std::vector<glm::dvec2> ACFParser::createLeftWingOutline() { return wingToPolygon({8, 10, 12, 14}); }
std::vector<glm::dvec2> ACFParser::createRightWingOutline() { return wingToPolygon({9, 11, 13, 15}); }
std::vector<glm::dvec2> ACFParser::createLeftStabWingOutline() { return wingToPolygon({16}); }
std::vector<glm::dvec2> ACFParser::createRightStabWingOutline() { return wingToPolygon({17}); }

std::vector<glm::dvec2> ACFParser::partToPolygon(const Part& part, const glm::dvec3& cg) {
    // Stations are capped by both the grid size and sDim, and points per station by rDim, so data
    // beyond the declared dimensions is ignored.
    const std::size_t stations = std::min(part.geoXyz.size(), part.sDim);
    std::vector<glm::dvec2> maxSide;
    std::vector<glm::dvec2> minSide;
    for (std::size_t s = 0; s < stations; ++s) {
        const auto& points = part.geoXyz[s];
        const std::size_t count = std::min(points.size(), part.rDim);
        // The extremes start at 0, so each side is measured against the centreline: a station
        // whose points all have positive x gives minX 0. Ties go to the later point.
        double maxX = 0.0, zAtMax = 0.0, minX = 0.0, zAtMin = 0.0;
        for (std::size_t i = 0; i < count; ++i) {
            const glm::dvec3& p = points[i];
            if (p.x >= maxX) {
                maxX = p.x;
                zAtMax = p.z;
            }
            if (p.x <= minX) {
                minX = p.x;
                zAtMin = p.z;
            }
        }
        // Each outline point is the station's extreme x with its z, moved to CG-relative
        // coordinates by subtracting the CG and adding the part's offset.
        maxSide.emplace_back(maxX - cg.x + part.partXyz.x, zAtMax - cg.z + part.partXyz.z);
        // The grid's last station adds no min-side point; the loop reaches that station only when
        // sDim covers the whole grid.
        if (s + 1 != part.geoXyz.size())
            minSide.emplace_back(minX - cg.x + part.partXyz.x, zAtMin - cg.z + part.partXyz.z);
    }
    std::vector<glm::dvec2> outline = std::move(maxSide);
    // The max side runs forward and the min side is appended reversed, giving one loop. With three
    // stations, the order is max0, max1, max2, min1, min0.
    outline.insert(outline.end(), minSide.rbegin(), minSide.rend());
    return outline;
}

std::vector<glm::dvec2> ACFParser::wingToPolygon(const std::vector<std::size_t>& wingIndices) {
    LogService::getInstance().log(LogService::debug, kTag, "Calculating wing polygon for {}",
                                  wingIndices.empty() ? 0 : wingIndices.front());
    std::vector<glm::dvec2> front;
    std::vector<glm::dvec2> back;
    double outermost = 0.0;
    for (const std::size_t index : wingIndices) {
        const Wing& wing = wings[index];
        const double side = index % 2 == 1 ? 1.0 : -1.0;
        // Segments are used in the given order until one has no root chord or starts further
        // inboard than the one before; every later segment is then ignored.
        if (wing.rootChord == 0.0)
            break;
        if (outermost > side * wing.rootArm.x)
            break;
        // The root is taken relative to the CG. The tip offset is the semi-length rotated about
        // the vertical axis by the sweep and mirrored by side.
        const double x0 = wing.rootArm.x - cg.x;
        const double z0 = wing.rootArm.z - cg.z;
        const glm::dmat4 rotation =
            math::createRotationAroundAxis(glm::dvec3(0.0, 1.0, 0.0), -wing.sweep * side * kDegToRad);
        const glm::dvec3 t = math::transformPoint(rotation, glm::dvec3(wing.semiLength, 0.0, 0.0));
        double tipX = x0 + side * t.x;
        const double tipZ = z0 + side * t.z;
        // Dihedral shortens the lateral span by its cosine: a 10 m semi-length with no sweep and 6
        // degrees of dihedral puts the tip about 9.95 m out.
        tipX = (tipX - x0) * std::cos(wing.dihedral * kDegToRad) + x0;
        // The leading edge lies a quarter chord ahead of the root and the trailing edge three
        // quarters behind: a 4 m root chord spans z0 - 1 to z0 + 3.
        front.emplace_back(x0, z0 - 0.25 * wing.rootChord);
        front.emplace_back(tipX, tipZ - 0.25 * wing.tipChord);
        back.emplace_back(x0, z0 + 0.75 * wing.rootChord);
        back.emplace_back(tipX, tipZ + 0.75 * wing.tipChord);
        // outermost keeps this root's outward position for the inboard check on the next segment.
        outermost = side * wing.rootArm.x;
    }
    // Leading-edge points run root to tip and trailing-edge points are appended tip to root, so
    // the polygon closes back at the root.
    front.insert(front.end(), back.rbegin(), back.rend());
    return front;
}

}  // namespace yarlo
