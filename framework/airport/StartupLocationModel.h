#pragma once
// One start-up location of an airport (gate, hangar, tie-down, ...), read from the apt.dat rows
// 15 (legacy), 1300 and its metadata row 1301.
#include "framework/airport/StartupLocationTypes.h"

#include <glm/vec3.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
class xml_node;
}

namespace yarlo {

class Airport;

class StartupLocationModel {
public:
    // Without an airport link: the cache reader makes locations this way and links them afterwards.
    StartupLocationModel() = default;
    explicit StartupLocationModel(const std::shared_ptr<Airport>& airport) : airport(airport) {}

    // A row 1300 or 15 (trimmed); any other row is ignored.
    void init(std::string_view line);
    void parseStartupLocLine(std::string_view line);
    void parseLegacyStartupLocLine(std::string_view line);
    // A row 1301: the metadata of the 1300 row before it.
    void parseMeta(std::string_view line);
    // Reads a "startup_location" element.
    void init(const pugi::xml_node& element);
    // Appends a "startup_location" element to `parent` and returns it.
    pugi::xml_node appendXMLChild(pugi::xml_node& parent) const;

    bool isValid() const { return dataValid; }
    std::string getName() const { return name; }
    void setName(const std::string& value) { name = value; }
    const StartupLocType& getType() const { return type; }
    const double& getHeading() const { return heading; }
    // (longitude, latitude, heading): the third component is the heading, not a height.
    glm::dvec3 getLocation() const { return {longitude, latitude, heading}; }
    AircraftWidthCode getWidthCode() const { return widthCode; }
    StartupLocOpType getOperationType() const { return operationType; }
    const std::vector<StartupLocAirpType>& getAirplaneTypes() const { return airplaneTypes; }
    const std::string& getAirlineCode() const { return airlineCode; }
    bool isLegacyLocation() const { return isLegacy; }
    bool isMetaValid() const { return metaValid; }

    // Main thread only: these ask the simulator.
    const glm::dvec3& getHeadingVector();
    const glm::dvec3& getLocalPosition(bool snapToTerrain);

    const std::weak_ptr<Airport>& getAirport() const { return airport; }
    void setAirport(const std::shared_ptr<Airport>& value) { airport = value; }

    // True when one of the location's airplane types is in `types`; "all" has no special meaning.
    bool isAnyOfAircraftTypesAllowed(const std::vector<StartupLocAirpType>& types);

    // "StartupLocationModel(name, type, latitude, longitude, heading, types, width, operation, airlines)".
    operator std::string() const;

    template <class Archive>
    void serialize(Archive& archive);

private:
    friend class CompactStartupLocations;

    std::weak_ptr<Airport> airport;
    bool isLegacy = false;
    bool dataValid = false;
    std::string name;
    StartupLocType type = StartupLocType::invalid;
    double longitude = 0.0;
    double latitude = 0.0;
    double heading = 0.0;
    glm::dvec3 localPosition{0.0};
    glm::dvec3 headingVector{0.0};
    std::vector<StartupLocAirpType> airplaneTypes;
    bool metaValid = false;
    std::string airlineCode;
    AircraftWidthCode widthCode = AircraftWidthCode::invalid;
    StartupLocOpType operationType = StartupLocOpType::invalid;
};

}  // namespace yarlo
