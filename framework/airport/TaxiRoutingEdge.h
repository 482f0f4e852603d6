#pragma once
// An edge of an airport's taxi routing network, read from an apt.dat row 1202 and the rows 1204
// (active zones) that follow it.
#include "framework/airport/TaxiRoutingNode.h"

#include <string>
#include <string_view>
#include <vector>

namespace yarlo {

struct TaxiEdgeActiveZone {
    TaxiRoutingEdgeActiveZoneType type = TaxiRoutingEdgeActiveZoneType::invalid;
    std::vector<std::string> runways;

    template <class Archive>
    void serialize(Archive& archive);
};

class TaxiRoutingEdge {
public:
    TaxiRoutingEdge() = default;
    ~TaxiRoutingEdge() = default;

    // Reads a row 1202 (trimmed); another row changes nothing. Number conversion failures throw.
    void init(std::string_view row);
    // Reads a row 1204 and appends its zone.
    void parseActiveZone(std::string_view row);
    // Reads a "taxi_routing_edge" element with its "active_zone" children.
    void init(const pugi::xml_node& element);
    // Appends a "taxi_routing_edge" element to `parent` and returns it.
    pugi::xml_node appendXMLChild(pugi::xml_node& parent) const;

    bool isValid() const { return valid; }
    TaxiNodeId getStartNodeId() const { return startNodeId; }
    TaxiNodeId getEndNodeId() const { return endNodeId; }
    const TaxiRoutingEdgeDirection& getDirection() const { return direction; }
    const TaxiRoutingEdgeLocation& getLocation() const { return location; }
    const AircraftWidthCode& getWidthCode() const { return widthCode; }
    const std::string& getIdentifier() const { return identifier; }
    const std::vector<TaxiEdgeActiveZone>& getActiveZones() const { return activeZones; }
    // Whether one of the edge's zones has a type in the list.
    bool isOnActiveZone(const std::vector<TaxiRoutingEdgeActiveZoneType>& types) const;

    template <class Archive>
    void serialize(Archive& archive);

private:
    friend class CompactTaxiNetwork;

    void readLocation(std::string_view field);

    bool valid = false;
    TaxiNodeId startNodeId = 0;
    TaxiNodeId endNodeId = 0;
    TaxiRoutingEdgeDirection direction = TaxiRoutingEdgeDirection::invalid;
    TaxiRoutingEdgeLocation location = TaxiRoutingEdgeLocation::invalid;
    AircraftWidthCode widthCode = AircraftWidthCode::invalid;
    std::string identifier;
    std::vector<TaxiEdgeActiveZone> activeZones;
};

}  // namespace yarlo
