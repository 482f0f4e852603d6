#pragma once
// The nodes and edges of a taxi routing network in a few flat arrays. A global index holds millions of
// nodes and edges: the apt.dat reader and the cache reader keep them so, and the network makes its node
// and edge objects from them when they are first asked for.
#include "framework/airport/TaxiRoutingEdge.h"
#include "framework/airport/TaxiRoutingNode.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace yarlo {

class CompactTaxiNetwork {
public:
    // A piece of `text`.
    struct TextRange {
        std::uint32_t begin = 0;
        std::uint32_t size = 0;
    };
    struct Node {
        TaxiNodeId id = 0;
        double longitude = 0.0;
        double latitude = 0.0;
        TextRange name;
        std::uint8_t type = 0;   // TaxiRoutingNodeType
        bool valid = false;
    };
    struct Zone {
        std::uint32_t runwaysBegin = 0;   // into `runways`
        std::uint32_t runwayCount = 0;
        std::uint8_t type = 0;   // TaxiRoutingEdgeActiveZoneType
    };
    struct Edge {
        TaxiNodeId start = 0;
        TaxiNodeId end = 0;
        TextRange identifier;
        std::uint32_t zonesBegin = 0;   // into `zones`
        std::uint32_t zoneCount = 0;
        std::uint8_t direction = 0;   // TaxiRoutingEdgeDirection
        std::uint8_t location = 0;    // TaxiRoutingEdgeLocation
        std::uint8_t widthCode = 0;   // AircraftWidthCode
        bool valid = false;
        // Its two nodes were entered as follow-me start candidates when the edge was added.
        bool followMe = false;
    };

    std::vector<Node> nodes;   // in ascending id order, each id once
    std::vector<Edge> edges;   // in the order they were added
    std::vector<Zone> zones;
    std::vector<TextRange> runways;
    std::string text;
    // Read from a cache record: the follow-me start ids in the record's order. Otherwise they follow
    // from the edges' flags, in the order the edges were added.
    bool followMeFromEdges = true;
    std::vector<TaxiNodeId> followMeIds;

    std::string_view textOf(TextRange range) const { return std::string_view(text).substr(range.begin, range.size); }
    TextRange addText(std::string_view value);
    // The node with the id; null when there is none.
    const Node* findNode(TaxiNodeId id) const;
    // The follow-me start set as the network's objects hold it, filled in the same order.
    std::unordered_set<TaxiNodeId> followMeSet() const;
    // The ids in the order they enter the follow-me start set.
    template <typename Visit>
    void forEachFollowMeInsertion(Visit&& visit) const {
        if (!followMeFromEdges) {
            for (const TaxiNodeId id : followMeIds)
                visit(id);
            return;
        }
        for (const Edge& edge : edges)
            if (edge.followMe) {
                visit(edge.start);
                visit(edge.end);
            }
    }

    // The node's values, its name added to `text`.
    Node packNode(const TaxiRoutingNode& node);
    // Appends the edge with its zones.
    void appendEdge(const TaxiRoutingEdge& edge, bool followMe);
    void shrink();

    std::shared_ptr<TaxiRoutingNode> makeNode(const Node& node) const;
    std::shared_ptr<TaxiRoutingEdge> makeEdge(const Edge& edge) const;

    // Fills the arrays from rows as the apt.dat reader hands them over, with the rules of the network's
    // addNode and addEdge.
    class Builder {
    public:
        void start(CompactTaxiNetwork& network);
        // A valid node replaces one of the same id; an invalid one is refused.
        void addNode(const TaxiRoutingNode& node);
        // Whether a valid edge whose nodes are both stored would be taken.
        bool accepts(const TaxiRoutingEdge& edge) const;
        // Appends an accepted edge with its zones; `followMe` as the network's addEdge decided it when
        // the edge came.
        void addEdge(const TaxiRoutingEdge& edge, bool followMe);
        // Puts the nodes in id order and gives back spare capacity; the builder is free for the next network.
        void finish();

    private:
        CompactTaxiNetwork* network_ = nullptr;
        std::unordered_map<TaxiNodeId, std::uint32_t> nodeIndex_;
    };
};

}  // namespace yarlo
