// XML form of the taxi routing network, its nodes and its edges.
#include "framework/airport/AirportXmlValues.h"
#include "framework/airport/TaxiRoutingNetwork.h"
#include "framework/core/logger/LogService.h"
#include "framework/core/util/StringUtils.h"

#include <memory>

namespace yarlo {

using logger::LogService;
using namespace airportxml;

namespace {

// Edge messages go out at warn level, while node messages go out at info level with a "WARN:" text
// prefix.
void warn(const char* tag, const std::string& message) {
    LogService::getInstance().log(LogService::warn, tag, "{}", message);
}

}  // namespace

// Position, name and id are assigned before the type is checked, so a node with an unknown type
// still carries them but stays invalid.
void TaxiRoutingNode::init(const pugi::xml_node& element) {
    geoPosition.y = readDouble(element, "latitude");
    geoPosition.x = readDouble(element, "longitude");
    name = readText(element, "name");
    id = readId(element, "id");
    const std::string typeText = readText(element, "type");
    // The same lookup and log message as the apt.dat row reader, so both sources accept the same
    // type texts.
    if (const auto known = enumFromName<TaxiRoutingNodeType>(typeText)) {
        type = *known;
        valid = true;
    } else {
        LogService::getInstance().log(LogService::info, "TaxiRoutingNode", "{}",
                                      "WARN: TaxiRoutingNode: unknown type found: " + typeText);
    }
}

pugi::xml_node TaxiRoutingNode::appendXMLChild(pugi::xml_node& parent) const {
    pugi::xml_node element = parent.append_child("taxi_routing_node");
    appendDouble(element, "latitude", geoPosition.y);
    appendDouble(element, "longitude", geoPosition.x);
    appendEnum(element, "type", type);
    appendId(element, "id", id);
    appendText(element, "name", name);
    return element;
}

// An unknown direction, location or width code returns early, leaving the edge invalid with no
// active zones read; the fields already assigned keep their values.
void TaxiRoutingEdge::init(const pugi::xml_node& element) {
    startNodeId = readId(element, "start_node_id");
    endNodeId = readId(element, "end_node_id");
    identifier = readText(element, "identifier");

    const std::string directionText = readText(element, "direction");
    const auto knownDirection = enumFromName<TaxiRoutingEdgeDirection>(directionText);
    if (!knownDirection) {
        warn("TaxiRoutingEdge", "unknown direction found: " + directionText);
        return;
    }
    direction = *knownDirection;

    const std::string locationText = readText(element, "location");
    const auto knownLocation = enumFromName<TaxiRoutingEdgeLocation>(locationText);
    if (!knownLocation) {
        warn("TaxiRoutingEdge", "unknown location found: " + locationText);
        return;
    }
    location = *knownLocation;

    const std::string width = readText(element, "width_code");
    // The width text is lowercased before the lookup, so "E" and "e" find the same name; the
    // warning shows the text as written.
    const auto knownWidth = enumFromName<AircraftWidthCode>(util::lowercase(width));
    if (!knownWidth) {
        warn("TaxiRoutingEdge", "unknown width code found: " + width);
        return;
    }
    widthCode = *knownWidth;

    // Every active_zone element becomes a zone, even one whose type is unknown; such a zone keeps
    // the type TaxiEdgeActiveZone is constructed with.
    for (const pugi::xml_node zoneElement : element.children("active_zone")) {
        TaxiEdgeActiveZone zone;
        const std::string zoneType = readText(zoneElement, "type");
        if (const auto known = enumFromName<TaxiRoutingEdgeActiveZoneType>(zoneType))
            zone.type = *known;
        else
            warn("TaxiRoutingEdgeActiveZone", "unknown type found: " + zoneType);
        // Runway references are kept in document order.
        for (const pugi::xml_node runway : zoneElement.children("runway_ref"))
            zone.runways.push_back(readText(runway, "runway"));
        activeZones.push_back(std::move(zone));
    }
    // Reached only when direction, location and width code were all recognised.
    valid = true;
}

pugi::xml_node TaxiRoutingEdge::appendXMLChild(pugi::xml_node& parent) const {
    pugi::xml_node element = parent.append_child("taxi_routing_edge");
    appendId(element, "start_node_id", startNodeId);
    appendId(element, "end_node_id", endNodeId);
    appendEnum(element, "direction", direction);
    appendEnum(element, "location", location);
    appendEnum(element, "width_code", widthCode);
    appendText(element, "identifier", identifier);
    // Each zone and its runway_ref children are written in the same nesting that init reads back.
    for (const TaxiEdgeActiveZone& zone : activeZones) {
        pugi::xml_node zoneElement = element.append_child("active_zone");
        appendEnum(zoneElement, "type", zone.type);
        for (const std::string& runway : zone.runways) {
            pugi::xml_node reference = zoneElement.append_child("runway_ref");
            appendText(reference, "runway", runway);
        }
    }
    return element;
}

void TaxiRoutingNetwork::init(const pugi::xml_node& element) {
    unpack();
    // Nodes first, wherever they stand in the document, so that the edges find them.
    for (const pugi::xml_node nodeElement : element.children("taxi_routing_node")) {
        // Each node is added whether or not its type was recognised.
        auto node = std::make_shared<TaxiRoutingNode>();
        node->init(nodeElement);
        addNode(node);
    }
    for (const pugi::xml_node edgeElement : element.children("taxi_routing_edge")) {
        auto edge = std::make_unique<TaxiRoutingEdge>();
        edge->init(edgeElement);
        // The network takes the raw pointer only when addEdge returns true; on false the
        // unique_ptr still owns the edge and deletes it at the end of the iteration.
        if (addEdge(edge.get()))
            edge.release();
    }
}

pugi::xml_node TaxiRoutingNetwork::appendXMLChild(pugi::xml_node& parent) const {
    unpack();
    pugi::xml_node element = parent.append_child("taxi_routing_network");
    // The entries are read as (id, node) pairs; null nodes are skipped, and all nodes are written
    // before any edge, matching the order init needs.
    for (const auto& [id, node] : nodes)
        if (node)
            node->appendXMLChild(element);
    for (const auto& edge : edges)
        edge->appendXMLChild(element);
    return element;
}

}  // namespace yarlo
