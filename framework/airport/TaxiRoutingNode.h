#pragma once
// A node of an airport's taxi routing network, read from an apt.dat row 1201.
#include "framework/airport/TaxiRoutingTypes.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <string>
#include <string_view>

namespace pugi {
class xml_node;
}

namespace yarlo {

// Node ids keep the platform's unsigned long width; the cache record stores them so.
using TaxiNodeId = unsigned long;

class TaxiRoutingNode {
public:
    // Reads a row 1201 (trimmed); another row changes nothing. Number conversion failures throw.
    void init(std::string_view row);
    // Reads a "taxi_routing_node" element.
    void init(const pugi::xml_node& element);
    // Appends a "taxi_routing_node" element to `parent` and returns it.
    pugi::xml_node appendXMLChild(pugi::xml_node& parent) const;

    bool isValid() const { return valid; }
    TaxiNodeId getId() const { return id; }
    const std::string& getName() const { return name; }
    double getLatitude() const { return geoPosition.y; }
    double getLongitude() const { return geoPosition.x; }
    // (longitude, latitude)
    const glm::dvec2& getGeoPosition() const { return geoPosition; }
    void setLatitude(double value) { geoPosition.y = value; }
    void setLongitude(double value) { geoPosition.x = value; }
    const TaxiRoutingNodeType& getType() const { return type; }
    const glm::dvec3& getCachedLocalPosition() const { return cachedLocalPosition; }
    void setLocalPosition(double x, double y, double z) { cachedLocalPosition = glm::dvec3(x, y, z); }

    template <class Archive>
    void serialize(Archive& archive);

private:
    friend class CompactTaxiNetwork;

    glm::dvec2 geoPosition{0.0};
    glm::dvec3 cachedLocalPosition{0.0};
    bool valid = false;
    TaxiRoutingNodeType type = TaxiRoutingNodeType::invalid;
    TaxiNodeId id = 0;
    std::string name;
};

}  // namespace yarlo
