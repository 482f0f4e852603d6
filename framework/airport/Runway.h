#pragma once
// One land or water runway of an airport, read from an apt.dat row 100 or 101.
#include "framework/airport/EnumNames.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace pugi {
class xml_node;
}

namespace yarlo {

enum class RunwayType : int { invalid = 0, land = 1, water = 2 };

template <>
struct EnumNames<RunwayType> {
    static constexpr std::array<std::string_view, 3> names{"invalid", "land", "water"};
};

class Runway {
public:
    // An end's position: latitude, then longitude, in degrees.
    using EndCoord = std::pair<double, double>;

    Runway() = default;
    explicit Runway(std::string_view row);
    // Reads a "runway" element.
    explicit Runway(const pugi::xml_node& element);

    // Reads a row 100 or 101 (trimmed); any other row leaves the runway as it is.
    void init(std::string_view row);
    void initLandRunway(std::string_view row);
    void initWaterRunway(std::string_view row);
    void init(const pugi::xml_node& element);
    // Appends a "runway" element to `parent` and returns it.
    pugi::xml_node appendXMLChild(pugi::xml_node& parent) const;

    bool isValid() const { return valid; }
    RunwayType getType() const { return type; }
    const std::array<std::string, 2>& getCode() const { return code; }
    const std::array<double, 2>& getBearings() const { return bearings; }
    const std::array<EndCoord, 2>& getRunwayEndCoord() const { return runwayEndCoord; }

    template <class Archive>
    void serialize(Archive& archive);

private:
    // Reads the designator of end `end` with its bearing; false (after a warning) when it is not 2 or 3 long.
    bool readEnd(std::size_t end, std::string_view designator, std::string_view latitude, std::string_view longitude,
                 std::string_view row);

    bool valid = false;
    RunwayType type = RunwayType::land;
    std::array<std::string, 2> code;
    std::array<double, 2> bearings{0.0, 0.0};
    std::array<EndCoord, 2> runwayEndCoord{EndCoord{0.0, 0.0}, EndCoord{0.0, 0.0}};
};

}  // namespace yarlo
