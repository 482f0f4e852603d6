#pragma once
// Reader of X-Plane aircraft (.acf) files: keeps the body-part geometry, the wing segments and the
// centre of gravity, and builds plan-view outlines from them (metres, relative to the centre of gravity).
#include "framework/aircraft/XParser.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace yarlo {

struct Part {
    std::size_t sDim = 0;
    std::size_t rDim = 0;
    std::vector<std::vector<glm::dvec3>> geoXyz;  // [station][point], metres
    glm::dvec3 partXyz{0.0};
};

struct Wing {
    double rootChord = 0.0;   // metres
    double tipChord = 0.0;    // metres
    double sweep = 0.0;       // degrees
    double semiLength = 0.0;  // metres
    double dihedral = 0.0;    // degrees
    glm::dvec3 rootArm{0.0};  // metres
};

class ACFParser {
public:
    // Reads the whole file. The reader's errors and the number conversions' errors leave the constructor.
    explicit ACFParser(const std::string& path);

    std::vector<glm::dvec2> createFuselageOutline();
    std::vector<glm::dvec2> createLeftWingOutline();
    std::vector<glm::dvec2> createRightWingOutline();
    std::vector<glm::dvec2> createLeftStabWingOutline();
    std::vector<glm::dvec2> createRightStabWingOutline();

    std::vector<glm::dvec2> partToPolygon(const Part& part, const glm::dvec3& cg);
    // A chain of wing segments, root first. Indices the file lacked are added as zero wings.
    std::vector<glm::dvec2> wingToPolygon(const std::vector<std::size_t>& wingIndices);

    void parseLine(util::XParser& reader);
    void parsePropertyLine(const std::string& text);
    void parsePartLine(const std::string& text);
    void parseWingLine(const std::string& text);
    void parseACFLine(const std::string& text);
    void addPartGeometry(std::size_t part, std::size_t station, std::size_t point, std::size_t component, double value);
    void addWingEntry(std::size_t wing, const std::string& key, const std::string& value);

    // Largest station or point index a geometry line may carry; lines beyond it are dropped.
    static constexpr std::size_t kMaxGridIndex = 4096;
    // Property texts longer than this are dropped before any pattern is matched.
    static constexpr std::size_t kMaxPropertyLength = 1024;

private:
    bool inProperties = false;
    std::map<std::size_t, Part> parts;
    std::map<std::size_t, Wing> wings;
    glm::dvec3 cg{0.0};
};

}  // namespace yarlo
