#include "framework/airport/TaxiRoutingNetwork.h"

#include "framework/core/math/Angles.h"

#include <algorithm>

namespace yarlo {

const std::vector<TaxiRoutingEdgeActiveZoneType> TaxiRoutingNetwork::activeZoneFlags{
    TaxiRoutingEdgeActiveZoneType::arrival, TaxiRoutingEdgeActiveZoneType::departure};
const std::vector<TaxiRoutingEdgeActiveZoneType> TaxiRoutingNetwork::runwayZoneFlags{
    TaxiRoutingEdgeActiveZoneType::arrival, TaxiRoutingEdgeActiveZoneType::departure};
const std::vector<TaxiRoutingEdgeActiveZoneType> TaxiRoutingNetwork::ilsZoneFlags{TaxiRoutingEdgeActiveZoneType::ils};

TaxiRoutingNetwork::~TaxiRoutingNetwork() = default;

bool TaxiRoutingNetwork::HeadingRange::headingInRange(float angle) const {
    return math::isAngleBetween(angle, heading - range, heading + range);
}

bool TaxiRoutingNetwork::addNode(const std::shared_ptr<TaxiRoutingNode>& node) {
    if (!node || !node->isValid())
        return false;
    nodes[node->getId()] = node;
    return true;
}

bool TaxiRoutingNetwork::addEdge(TaxiRoutingEdge* edge) {
    if (!edge || !edge->isValid() || !nodes.contains(edge->getStartNodeId()) || !nodes.contains(edge->getEndNodeId()))
        return false;
    // From here the network owns the edge: should anything below throw, the edge is deleted.
    std::shared_ptr<TaxiRoutingEdge> owned(edge);
    if (edge->getLocation() != TaxiRoutingEdgeLocation::runway && !edge->isOnActiveZone(activeZoneFlags)) {
        validFollowMeStartNodes.insert(edge->getStartNodeId());
        validFollowMeStartNodes.insert(edge->getEndNodeId());
    }
    edges.push_back(std::move(owned));
    return true;
}

void TaxiRoutingNetwork::trimNodes() { std::erase_if(nodes, [](const auto& entry) { return !entry.second; }); }

std::string TaxiRoutingNetwork::getGraphStatistics() const {
    return "Graph has " + std::to_string(lemon::countNodes(graph)) + " nodes and " +
           std::to_string(lemon::countArcs(graph)) + " arcs.";
}

std::shared_ptr<TaxiRoutingNode> TaxiRoutingNetwork::findNode(TaxiNodeId id) const {
    const auto found = nodes.find(id);
    return found == nodes.end() ? nullptr : found->second;
}

std::vector<std::string> TaxiRoutingNetwork::getRunwayIds() const {
    std::vector<std::string> ids;
    for (const auto& edge : edges)
        if (edge->getLocation() == TaxiRoutingEdgeLocation::runway &&
            std::find(ids.begin(), ids.end(), edge->getIdentifier()) == ids.end())
            ids.push_back(edge->getIdentifier());
    return ids;
}

}  // namespace yarlo
