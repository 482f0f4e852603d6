/*
 * Holds an airport's taxi network as a node map keyed by id, an edge list and the set of nodes a
 * follow-me route may start from, and can swap them for a CompactTaxiNetwork. packContents builds
 * the compact form and clears the loose containers; each mutator and lookup here calls unpack
 * first, and unpackCompact rebuilds the containers and drops the compact form. compactMutex guards
 * the compact pointer, while the atomic packed flag lets the count getters skip the lock when
 * nothing is packed.
 */
#include "framework/airport/TaxiRoutingNetwork.h"

#include "framework/airport/CompactTaxiNetwork.h"
#include "framework/core/math/Angles.h"

#include <algorithm>

namespace yarlo {

// Edges in an arrival or departure zone never mark their nodes as follow-me starts.
const std::vector<TaxiRoutingEdgeActiveZoneType> TaxiRoutingNetwork::activeZoneFlags{
    TaxiRoutingEdgeActiveZoneType::arrival, TaxiRoutingEdgeActiveZoneType::departure};
const std::vector<TaxiRoutingEdgeActiveZoneType> TaxiRoutingNetwork::runwayZoneFlags{
    TaxiRoutingEdgeActiveZoneType::arrival, TaxiRoutingEdgeActiveZoneType::departure};
const std::vector<TaxiRoutingEdgeActiveZoneType> TaxiRoutingNetwork::ilsZoneFlags{TaxiRoutingEdgeActiveZoneType::ils};

TaxiRoutingNetwork::TaxiRoutingNetwork() = default;
TaxiRoutingNetwork::TaxiRoutingNetwork(const std::shared_ptr<Airport>& airport) : airport(airport) {}
TaxiRoutingNetwork::~TaxiRoutingNetwork() = default;

bool TaxiRoutingNetwork::HeadingRange::headingInRange(float angle) const {
    // range applies on each side: heading 90 with range 15 accepts angles from 75 to 105.
    return math::isAngleBetween(angle, heading - range, heading + range);
}

void TaxiRoutingNetwork::adoptCompact(std::unique_ptr<CompactTaxiNetwork> value) {
    std::lock_guard lock(compactMutex);
    compact = std::move(value);
    // Stored under the lock, and true only when a compact form was actually given.
    packed.store(compact != nullptr, std::memory_order_release);
}

void TaxiRoutingNetwork::unpackCompact() const {
    std::lock_guard lock(compactMutex);
    if (!compact)
        return;
    for (const CompactTaxiNetwork::Node& node : compact->nodes)
        nodes.emplace_hint(nodes.end(), node.id, compact->makeNode(node));
    edges.reserve(compact->edges.size());
    for (const CompactTaxiNetwork::Edge& edge : compact->edges)
        edges.push_back(compact->makeEdge(edge));
    compact->forEachFollowMeInsertion([this](TaxiNodeId id) { validFollowMeStartNodes.insert(id); });
    compact.reset();
    packed.store(false, std::memory_order_release);
}

void TaxiRoutingNetwork::packContents() {
    if (packed.load(std::memory_order_acquire))
        return;
    auto arrays = std::make_unique<CompactTaxiNetwork>();
    arrays->nodes.reserve(nodes.size());
    for (const auto& [id, node] : nodes) {
        // Packing gives up, changing nothing, if any node is null, shared elsewhere or stored
        // under another id, or any edge is null or shared; nothing is cleared until all have
        // passed.
        if (!node || node.use_count() != 1 || node->getId() != id)
            return;
        arrays->nodes.push_back(arrays->packNode(*node));
    }
    arrays->edges.reserve(edges.size());
    for (const auto& edge : edges) {
        if (!edge || edge.use_count() != 1)
            return;
        arrays->appendEdge(*edge, false);
    }
    // Follow-me starts are stored as an explicit id list rather than derived from the edges.
    arrays->followMeFromEdges = false;
    arrays->followMeIds.assign(validFollowMeStartNodes.begin(), validFollowMeStartNodes.end());
    arrays->shrink();
    nodes.clear();
    edges = {};
    validFollowMeStartNodes = {};
    adoptCompact(std::move(arrays));
}

std::size_t TaxiRoutingNetwork::getNodeCount() const {
    if (packed.load(std::memory_order_acquire)) {
        std::lock_guard lock(compactMutex);
        // compact can be gone while the flag still reads set, and the count then falls back to the
        // loose containers; counting never unpacks.
        if (compact)
            return compact->nodes.size();
    }
    return nodes.size();
}

std::size_t TaxiRoutingNetwork::getEdgeCount() const {
    if (packed.load(std::memory_order_acquire)) {
        std::lock_guard lock(compactMutex);
        if (compact)
            return compact->edges.size();
    }
    return edges.size();
}

bool TaxiRoutingNetwork::addNode(const std::shared_ptr<TaxiRoutingNode>& node) {
    unpack();
    // A null or invalid node is rejected; a node whose id is already present replaces the old
    // entry.
    if (!node || !node->isValid())
        return false;
    nodes[node->getId()] = node;
    return true;
}

bool TaxiRoutingNetwork::addEdge(TaxiRoutingEdge* edge) {
    unpack();
    // Both end nodes must be present; when false is returned the caller still owns the raw
    // pointer.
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

void TaxiRoutingNetwork::trimNodes() {
    unpack();
    std::erase_if(nodes, [](const auto& entry) { return !entry.second; });
}

std::string TaxiRoutingNetwork::getGraphStatistics() const {
    // Counts come from the lemon graph, not from the node and edge containers.
    return "Graph has " + std::to_string(lemon::countNodes(graph)) + " nodes and " +
           std::to_string(lemon::countArcs(graph)) + " arcs.";
}

std::shared_ptr<TaxiRoutingNode> TaxiRoutingNetwork::findNode(TaxiNodeId id) const {
    unpack();
    const auto found = nodes.find(id);
    return found == nodes.end() ? nullptr : found->second;
}

std::vector<std::string> TaxiRoutingNetwork::getRunwayIds() const {
    unpack();
    std::vector<std::string> ids;
    // Distinct runway identifiers in first-seen order: runway edges named "09/27", "09/27" and
    // "18/36" give two ids.
    for (const auto& edge : edges)
        if (edge->getLocation() == TaxiRoutingEdgeLocation::runway &&
            std::find(ids.begin(), ids.end(), edge->getIdentifier()) == ids.end())
            ids.push_back(edge->getIdentifier());
    return ids;
}

}  // namespace yarlo
