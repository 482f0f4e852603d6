#include "framework/aircraft/ACFParser.h"

#include "framework/core/logger/LogService.h"
#include "framework/core/util/StringUtils.h"
#include "framework/core/math/Math.h"

#include <algorithm>
#include <regex>

namespace yarlo {

namespace {

using logger::LogService;

constexpr const char* kTag = "acf_parser";
constexpr const char* kBlanks = " \t\r\n";
constexpr std::size_t kFuselagePart = 56;
constexpr double kDegToRad = 0.017453292519943295;

bool contains(const std::string& text, const char* piece) { return text.find(piece) != std::string::npos; }

}  // namespace

ACFParser::ACFParser(const std::string& path) {
    LogService::getInstance().log(LogService::info, kTag, "Loading ACF {}", path);
    util::XParser reader(path);
    reader.parseHeader();
    reader.eachLine([this, &reader] { parseLine(reader); });
    LogService::getInstance().log(LogService::info, kTag, "ACF loaded");
}

void ACFParser::parseLine(util::XParser& reader) {
    const std::string word = reader.parseWord();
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
    const bool known = util::startsWith(text, "_part") || util::startsWith(text, "_wing/") || util::startsWith(text, "acf");
    if (!known)
        return;
    if (text.size() > kMaxPropertyLength) {
        LogService::getInstance().log(LogService::debug, kTag, "Skipping over-long property line ({} characters)",
                                      text.size());
        return;
    }
    if (util::startsWith(text, "_part"))
        parsePartLine(text);
    else if (util::startsWith(text, "_wing/"))
        parseWingLine(text);
    else
        parseACFLine(text);
}

void ACFParser::parsePartLine(const std::string& text) {
    static const std::regex geoReg("_part/([0-9]+)/_geo_xyz/([0-9]+),([0-9]+),([0-9]+).([-0-9.]+)");
    static const std::regex rDimReg("_part/([0-9]+)/_r_dim.([0-9]+)");
    static const std::regex sDimReg("_part/([0-9]+)/_s_dim.([0-9]+)");
    static const std::regex partXReg("_part/([0-9]+)/_part_x.([-0-9.]+)");
    static const std::regex partYReg("_part/([0-9]+)/_part_y.([-0-9.]+)");
    static const std::regex partZReg("_part/([0-9]+)/_part_z.([-0-9.]+)");

    enum class Kind { geometry, rDim, sDim, partX, partY, partZ };
    const std::regex* expression = nullptr;
    Kind kind{};
    if (contains(text, "/_geo_xyz/")) {
        expression = &geoReg;
        kind = Kind::geometry;
    } else if (contains(text, "_r_dim")) {
        expression = &rDimReg;
        kind = Kind::rDim;
    } else if (contains(text, "_s_dim")) {
        expression = &sDimReg;
        kind = Kind::sDim;
    } else if (contains(text, "_part_x")) {
        expression = &partXReg;
        kind = Kind::partX;
    } else if (contains(text, "_part_y")) {
        expression = &partYReg;
        kind = Kind::partY;
    } else if (contains(text, "_part_z")) {
        expression = &partZReg;
        kind = Kind::partZ;
    } else {
        return;
    }

    const std::string trimmed = util::trim(text, kBlanks);
    std::smatch match;
    if (!std::regex_match(trimmed, match, *expression))
        return;

    const std::size_t index = std::stoul(match[1].str());
    switch (kind) {
    case Kind::geometry:
        addPartGeometry(index, std::stoul(match[2].str()), std::stoul(match[3].str()), std::stoul(match[4].str()),
                        math::feet2Meters(std::stod(match[5].str())));
        break;
    case Kind::rDim:
        parts[index].rDim = std::stoul(match[2].str());
        break;
    case Kind::sDim:
        parts[index].sDim = std::stoul(match[2].str());
        break;
    case Kind::partX:
        parts[index].partXyz.x = math::feet2Meters(std::stod(match[2].str()));
        break;
    case Kind::partY:
        parts[index].partXyz.y = math::feet2Meters(std::stod(match[2].str()));
        break;
    case Kind::partZ:
        parts[index].partXyz.z = math::feet2Meters(std::stod(match[2].str()));
        break;
    }
}

void ACFParser::addPartGeometry(std::size_t part, std::size_t station, std::size_t point, std::size_t component,
                                double value) {
    // A damaged file must not make the grid grow to an absurd size.
    if (station > kMaxGridIndex || point > kMaxGridIndex)
        return;
    auto& grid = parts[part].geoXyz;
    if (station >= grid.size())
        grid.resize(station + 1);
    auto& points = grid[station];
    if (point >= points.size())
        points.resize(point + 1, glm::dvec3(0.0));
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
    static const std::regex wingReg("_wing/([0-9]+)/([^ \t]+)[ \t](.*)");
    const std::string trimmed = util::trim(text, kBlanks);
    std::smatch match;
    if (!std::regex_match(trimmed, match, wingReg)) {
        LogService::getInstance().log(LogService::debug, kTag, "Skipping wing info : {}", text);
        return;
    }
    addWingEntry(std::stoul(match[1].str()), match[2].str(), match[3].str());
}

void ACFParser::addWingEntry(std::size_t wing, const std::string& key, const std::string& value) {
    Wing& entry = wings[wing];
    if (key == "_Croot")
        entry.rootChord = math::feet2Meters(std::stod(value));
    else if (key == "_Ctip")
        entry.tipChord = math::feet2Meters(std::stod(value));
    else if (key == "_sweep_design")
        entry.sweep = std::stod(value);
    else if (key == "_semilen_SEG")
        entry.semiLength = math::feet2Meters(std::stod(value));
    else if (key == "_dihed_design")
        entry.dihedral = std::stod(value);
    else if (key == "_crib_x_arm/0")
        entry.rootArm.x = math::feet2Meters(std::stod(value));
    else if (key == "_crib_y_arm/0")
        entry.rootArm.y = math::feet2Meters(std::stod(value));
    else if (key == "_crib_z_arm/0")
        entry.rootArm.z = math::feet2Meters(std::stod(value));
}

void ACFParser::parseACFLine(const std::string& text) {
    static const std::regex cgRegX("acf/_cgX.([-0-9.]+)");
    static const std::regex cgRegY("acf/_cgY.([-0-9.]+)");
    static const std::regex cgRegZ("acf/_cgZ.([-0-9.]+)");

    const std::regex* expression = nullptr;
    double* target = nullptr;
    if (contains(text, "acf/_cgX")) {
        expression = &cgRegX;
        target = &cg.x;
    } else if (contains(text, "acf/_cgY")) {
        expression = &cgRegY;
        target = &cg.y;
    } else if (contains(text, "acf/_cgZ")) {
        expression = &cgRegZ;
        target = &cg.z;
    } else {
        return;
    }
    const std::string trimmed = util::trim(text, kBlanks);
    std::smatch match;
    if (!std::regex_match(trimmed, match, *expression))
        return;
    *target = math::feet2Meters(std::stod(match[1].str()));
}

std::vector<glm::dvec2> ACFParser::createFuselageOutline() {
    LogService::getInstance().log(LogService::debug, kTag, "Calculating fuselage outline...");
    const auto found = parts.find(kFuselagePart);
    if (found == parts.end())
        return {};
    return partToPolygon(found->second, cg);
}

std::vector<glm::dvec2> ACFParser::createLeftWingOutline() { return wingToPolygon({8, 10, 12, 14}); }
std::vector<glm::dvec2> ACFParser::createRightWingOutline() { return wingToPolygon({9, 11, 13, 15}); }
std::vector<glm::dvec2> ACFParser::createLeftStabWingOutline() { return wingToPolygon({16}); }
std::vector<glm::dvec2> ACFParser::createRightStabWingOutline() { return wingToPolygon({17}); }

std::vector<glm::dvec2> ACFParser::partToPolygon(const Part& part, const glm::dvec3& cg) {
    const std::size_t stations = std::min(part.geoXyz.size(), part.sDim);
    std::vector<glm::dvec2> maxSide;
    std::vector<glm::dvec2> minSide;
    for (std::size_t s = 0; s < stations; ++s) {
        const auto& points = part.geoXyz[s];
        const std::size_t count = std::min(points.size(), part.rDim);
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
        maxSide.emplace_back(maxX - cg.x + part.partXyz.x, zAtMax - cg.z + part.partXyz.z);
        if (s + 1 != part.geoXyz.size())
            minSide.emplace_back(minX - cg.x + part.partXyz.x, zAtMin - cg.z + part.partXyz.z);
    }
    std::vector<glm::dvec2> outline = std::move(maxSide);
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
        if (wing.rootChord == 0.0)
            break;
        if (outermost > side * wing.rootArm.x)
            break;
        const double x0 = wing.rootArm.x - cg.x;
        const double z0 = wing.rootArm.z - cg.z;
        const glm::dmat4 rotation =
            math::createRotationAroundAxis(glm::dvec3(0.0, 1.0, 0.0), -wing.sweep * side * kDegToRad);
        const glm::dvec3 t = math::transformPoint(rotation, glm::dvec3(wing.semiLength, 0.0, 0.0));
        double tipX = x0 + side * t.x;
        const double tipZ = z0 + side * t.z;
        tipX = (tipX - x0) * std::cos(wing.dihedral * kDegToRad) + x0;
        front.emplace_back(x0, z0 - 0.25 * wing.rootChord);
        front.emplace_back(tipX, tipZ - 0.25 * wing.tipChord);
        back.emplace_back(x0, z0 + 0.75 * wing.rootChord);
        back.emplace_back(tipX, tipZ + 0.75 * wing.tipChord);
        outermost = side * wing.rootArm.x;
    }
    front.insert(front.end(), back.rbegin(), back.rend());
    return front;
}

}  // namespace yarlo
