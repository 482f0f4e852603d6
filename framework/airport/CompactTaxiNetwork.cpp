/*
 * Holds a taxi network as flat arrays of nodes, edges, active zones and runway names, with all
 * text in one string addressed by offset and size. makeNode and makeEdge rebuild TaxiRoutingNode
 * and TaxiRoutingEdge objects from those arrays. The Builder fills a network: start binds it,
 * addNode packs valid nodes, accepts tells whether an edge's two ends were added, addEdge appends
 * the edge with its zones, and finish sorts the nodes by id and releases spare capacity.
 * findNode's binary search depends on that sorting.
 */
#include "framework/airport/CompactTaxiNetwork.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace yarlo {

CompactTaxiNetwork::TextRange CompactTaxiNetwork::addText(std::string_view value) {
    // The bound is compared by subtraction so the sum cannot wrap, keeping offsets and sizes
    // within uint32.
    if (value.size() > std::numeric_limits<std::uint32_t>::max() - text.size())
        throw std::length_error("taxi network text too long");
    const TextRange range{static_cast<std::uint32_t>(text.size()), static_cast<std::uint32_t>(value.size())};
    text.append(value);
    return range;
}

const CompactTaxiNetwork::Node* CompactTaxiNetwork::findNode(TaxiNodeId id) const {
    // lower_bound assumes `nodes` is sorted by id, which finish ensures; before that, a lookup can
    // miss.
    const auto found =
        std::lower_bound(nodes.begin(), nodes.end(), id, [](const Node& node, TaxiNodeId value) { return node.id < value; });
    return found != nodes.end() && found->id == id ? &*found : nullptr;
}

std::unordered_set<TaxiNodeId> CompactTaxiNetwork::followMeSet() const {
    std::unordered_set<TaxiNodeId> ids;
    forEachFollowMeInsertion([&ids](TaxiNodeId id) { ids.insert(id); });
    return ids;
}

std::shared_ptr<TaxiRoutingNode> CompactTaxiNetwork::makeNode(const Node& from) const {
    auto node = std::make_shared<TaxiRoutingNode>();
    node->geoPosition = glm::dvec2(from.longitude, from.latitude);
    node->valid = from.valid;
    node->type = static_cast<TaxiRoutingNodeType>(from.type);
    node->id = from.id;
    node->name = textOf(from.name);
    return node;
}

std::shared_ptr<TaxiRoutingEdge> CompactTaxiNetwork::makeEdge(const Edge& from) const {
    auto edge = std::make_shared<TaxiRoutingEdge>();
    edge->valid = from.valid;
    edge->startNodeId = from.start;
    edge->endNodeId = from.end;
    edge->direction = static_cast<TaxiRoutingEdgeDirection>(from.direction);
    edge->location = static_cast<TaxiRoutingEdgeLocation>(from.location);
    edge->widthCode = static_cast<AircraftWidthCode>(from.widthCode);
    edge->identifier = textOf(from.identifier);
    edge->activeZones.reserve(from.zoneCount);
    // An edge's zones are contiguous in `zones` from zonesBegin, and each zone's runway names are
    // contiguous in `runways` from runwaysBegin, as appendEdge laid them out.
    for (std::uint32_t z = 0; z < from.zoneCount; ++z) {
        const Zone& zone = zones[from.zonesBegin + z];
        TaxiEdgeActiveZone& made = edge->activeZones.emplace_back();
        made.type = static_cast<TaxiRoutingEdgeActiveZoneType>(zone.type);
        made.runways.reserve(zone.runwayCount);
        for (std::uint32_t r = 0; r < zone.runwayCount; ++r)
            made.runways.emplace_back(textOf(runways[zone.runwaysBegin + r]));
    }
    return edge;
}

void CompactTaxiNetwork::Builder::start(CompactTaxiNetwork& network) {
    network_ = &network;
    nodeIndex_.clear();
}

CompactTaxiNetwork::Node CompactTaxiNetwork::packNode(const TaxiRoutingNode& node) {
    Node made;
    made.id = node.getId();
    made.longitude = node.getLongitude();
    made.latitude = node.getLatitude();
    made.name = addText(node.getName());
    made.type = static_cast<std::uint8_t>(node.getType());
    made.valid = node.isValid();
    return made;
}

void CompactTaxiNetwork::appendEdge(const TaxiRoutingEdge& edge, bool followMe) {
    Edge made;
    made.start = edge.getStartNodeId();
    made.end = edge.getEndNodeId();
    made.identifier = addText(edge.getIdentifier());
    // The offset is taken before this edge's zones are pushed. With 4 zones already stored, an
    // edge with 2 zones gets zonesBegin 4 and zoneCount 2, and its zones land at 4 and 5.
    made.zonesBegin = static_cast<std::uint32_t>(zones.size());
    made.zoneCount = static_cast<std::uint32_t>(edge.getActiveZones().size());
    made.direction = static_cast<std::uint8_t>(edge.getDirection());
    made.location = static_cast<std::uint8_t>(edge.getLocation());
    made.widthCode = static_cast<std::uint8_t>(edge.getWidthCode());
    made.valid = edge.isValid();
    made.followMe = followMe;
    for (const TaxiEdgeActiveZone& zone : edge.getActiveZones()) {
        Zone stored;
        stored.type = static_cast<std::uint8_t>(zone.type);
        stored.runwaysBegin = static_cast<std::uint32_t>(runways.size());
        stored.runwayCount = static_cast<std::uint32_t>(zone.runways.size());
        for (const std::string& runway : zone.runways)
            runways.push_back(addText(runway));
        zones.push_back(stored);
    }
    edges.push_back(made);
}

void CompactTaxiNetwork::shrink() {
    nodes.shrink_to_fit();
    edges.shrink_to_fit();
    zones.shrink_to_fit();
    runways.shrink_to_fit();
    text.shrink_to_fit();
    followMeIds.shrink_to_fit();
}

void CompactTaxiNetwork::Builder::addNode(const TaxiRoutingNode& node) {
    if (!node.isValid())
        return;
    const Node made = network_->packNode(node);
    // The index maps ids to positions in `nodes`. A repeated id overwrites the stored node in
    // place, so each id appears once and the later node wins.
    const auto [at, added] = nodeIndex_.try_emplace(made.id, static_cast<std::uint32_t>(network_->nodes.size()));
    if (added)
        network_->nodes.push_back(made);
    else
        network_->nodes[at->second] = made;
}

bool CompactTaxiNetwork::Builder::accepts(const TaxiRoutingEdge& edge) const {
    // This refuses edges whose ends were skipped as invalid or never added; addEdge does not check
    // this itself.
    return edge.isValid() && nodeIndex_.contains(edge.getStartNodeId()) && nodeIndex_.contains(edge.getEndNodeId());
}

void CompactTaxiNetwork::Builder::addEdge(const TaxiRoutingEdge& edge, bool followMe) {
    network_->appendEdge(edge, followMe);
}

void CompactTaxiNetwork::Builder::finish() {
    // A finish without a start, or a second finish, does nothing.
    if (!network_)
        return;
    CompactTaxiNetwork& network = *network_;
    // Sorting moves nodes, so the positions in nodeIndex_ no longer hold and the index is cleared.
    // Ids are unique by this point, so the order is fully determined.
    std::sort(network.nodes.begin(), network.nodes.end(), [](const Node& a, const Node& b) { return a.id < b.id; });
    network.shrink();
    network_ = nullptr;
    nodeIndex_.clear();
}

}  // namespace yarlo
