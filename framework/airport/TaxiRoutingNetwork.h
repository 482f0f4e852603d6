#pragma once
// The taxi routing network of an airport: the nodes and edges of its apt.dat rows 1201 to 1204, the
// geometric queries over them and the search graph that route searches fill.
#include "framework/airport/TaxiRoutingEdge.h"
#include "framework/airport/TaxiRoutingNode.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <lemon/list_graph.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace yarlo {

namespace gfx {
struct RenderParams;
}

class Airport;
class CompactTaxiNetwork;
class GroundRoute;

class TaxiRoutingNetwork {
public:
    struct DebugPoint {
        glm::dvec3 position{0.0};
        std::string label;
    };
    struct DebugEdge {
        bool oneWay = false;
        glm::dvec3 start{0.0};
        glm::dvec3 end{0.0};
        glm::vec4 color{0.0f};
        std::string label;
    };
    // A heading window, closed at both ends, that may wrap through north.
    struct HeadingRange {
        float heading = 0.0f;
        float range = 0.0f;
        bool headingInRange(float angle) const;
    };
    // A route from a start position to a node where it holds short of a runway.
    struct RunwayEntryRoute {
        std::shared_ptr<TaxiRoutingNode> holdNode;
        std::shared_ptr<TaxiRoutingEdge> zoneEdge;   // the only active-zone edge at the hold node
        std::shared_ptr<GroundRoute> route;
    };

    // Zones that keep an edge's ends from being follow-me start candidates.
    static const std::vector<TaxiRoutingEdgeActiveZoneType> activeZoneFlags;
    static const std::vector<TaxiRoutingEdgeActiveZoneType> runwayZoneFlags;
    static const std::vector<TaxiRoutingEdgeActiveZoneType> ilsZoneFlags;

    // Without an airport link: the cache reader makes networks this way and links them afterwards.
    TaxiRoutingNetwork();
    explicit TaxiRoutingNetwork(const std::shared_ptr<Airport>& airport);
    ~TaxiRoutingNetwork();
    TaxiRoutingNetwork(const TaxiRoutingNetwork&) = delete;
    TaxiRoutingNetwork& operator=(const TaxiRoutingNetwork&) = delete;

    void setAirport(const std::shared_ptr<Airport>& value) { airport = value; }
    const std::weak_ptr<Airport>& getAirport() const { return airport; }

    // A valid node is stored under its id, replacing an earlier one; an invalid one is refused.
    bool addNode(const std::shared_ptr<TaxiRoutingNode>& node);
    // Takes ownership of a valid edge whose two nodes are stored; a refused edge stays the caller's.
    bool addEdge(TaxiRoutingEdge* edge);

    // Takes nodes and edges kept compactly (the network holding none yet); their objects are made when
    // first asked for.
    void adoptCompact(std::unique_ptr<CompactTaxiNetwork> compact);

    // Moves freshly read nodes and edges into the compact form; nothing changes when another owner
    // holds one of them or a node is stored under another id than its own.
    void packContents();

    std::size_t getNodeCount() const;
    std::size_t getEdgeCount() const;
    const std::map<TaxiNodeId, std::shared_ptr<TaxiRoutingNode>>& getNodes() const {
        unpack();
        return nodes;
    }
    const std::vector<std::shared_ptr<TaxiRoutingEdge>>& getEdges() const {
        unpack();
        return edges;
    }
    const std::unordered_set<TaxiNodeId>& getValidFollowMeStartNodes() const {
        unpack();
        return validFollowMeStartNodes;
    }
    // Erases the node entries that hold no node.
    void trimNodes();
    std::string getGraphStatistics() const;

    // Main thread: each node's position in the simulator's local frame, snapped to the terrain, and the
    // debug geometry.
    void updateLocalCoords();

    // 3-D distance between the edge's nodes' local positions; the largest double when it cannot be told.
    double getLocalEdgeDistance(const TaxiRoutingEdge& edge) const;
    // Compass heading from the edge's start node to its end node over the local positions.
    std::optional<float> getEdgeHeading(const TaxiRoutingEdge& edge) const;

    // The follow-me start node that is cheapest to reach from a local position facing `heading`.
    std::shared_ptr<TaxiRoutingNode> getNearestFollowMeStartNode(const glm::dvec3& position, double heading,
                                                                 double headingWeight);
    // The edge nearest to a local position and its nearest point.
    void getNearestEdge(const glm::dvec3& position, glm::dvec3& nearestPoint, std::shared_ptr<TaxiRoutingEdge>& edge,
                        double& distance) const;
    // Main thread: the first edge met along the heading (with searchAhead) or against it, on the ground
    // plane; the point's height is the terrain's.
    void getNearestEdgeDirected(const glm::dvec3& position, double heading, glm::dvec3& point,
                                std::shared_ptr<TaxiRoutingEdge>& edge, bool searchAhead) const;

    // Identifiers of the runway edges, each once, in order of first appearance.
    std::vector<std::string> getRunwayIds() const;

    // Main thread, after updateLocalCoords. Positions are (longitude, latitude), headings degrees.
    // The shortest route from the start position to a parking position, approached from `approachDistance`
    // metres behind it; empty when there is none.
    std::shared_ptr<GroundRoute> calculateParkingRoute(const glm::dvec2& startPosition, double startHeading,
                                                       const glm::dvec2& destination, double destinationHeading,
                                                       AircraftWidthCode widthCode, double approachDistance);
    // One route per node of the runway `runwayId` that can be reached, each ending at its hold-short node.
    std::vector<std::shared_ptr<RunwayEntryRoute>> calculateRunwayEntryRoutes(const glm::dvec2& position,
                                                                              double heading,
                                                                              const std::string& runwayId,
                                                                              AircraftWidthCode widthCode);

    // Reads a "taxi_routing_network" element: its nodes first, then its edges.
    void init(const pugi::xml_node& element);
    // Appends a "taxi_routing_network" element to `parent` and returns it.
    pugi::xml_node appendXMLChild(pugi::xml_node& parent) const;

    bool isDebugDrawingGeometries() const { return debugDrawingGeometries; }
    void setDebugDrawingGeometries(bool value) { debugDrawingGeometries = value; }
    bool isDebugDrawingLabels() const { return debugDrawingLabels; }
    void setDebugDrawingLabels(bool value) { debugDrawingLabels = value; }
    const std::vector<DebugPoint>& getDebugPoints() const { return debugPoints; }
    const std::vector<DebugEdge>& getDebugEdges() const { return debugEdges; }
    void onRenderPhasePostModern3D(const gfx::RenderParams& params);
    void onRenderPhasePostWindow(const gfx::RenderParams& params);

    template <class Archive>
    void serialize(Archive& archive);

private:
    // The node stored under `id`, without inserting an entry.
    std::shared_ptr<TaxiRoutingNode> findNode(TaxiNodeId id) const;
    // Makes the node and edge objects from the compact form, once; from any thread.
    void unpack() const {
        if (packed.load(std::memory_order_acquire))
            unpackCompact();
    }
    void unpackCompact() const;
    template <class Archive>
    void saveCompact(Archive& archive) const;
    template <class Archive>
    void loadCompact(Archive& archive);

    std::weak_ptr<Airport> airport;
    lemon::ListDigraph graph;
    std::map<TaxiNodeId, lemon::ListDigraph::Node> graphNodeById;
    // Filled from `compact` on first use by const members too.
    mutable std::unordered_set<TaxiNodeId> validFollowMeStartNodes;
    mutable std::map<TaxiNodeId, std::shared_ptr<TaxiRoutingNode>> nodes;
    mutable std::vector<std::shared_ptr<TaxiRoutingEdge>> edges;
    // The contents while no object was asked for; guarded by compactMutex, `packed` says whether it holds them.
    mutable std::mutex compactMutex;
    mutable std::unique_ptr<CompactTaxiNetwork> compact;
    mutable std::atomic<bool> packed{false};
    bool debugDrawingGeometries = true;
    bool debugDrawingLabels = true;
    std::vector<DebugPoint> debugPoints;
    std::vector<DebugEdge> debugEdges;
};

}  // namespace yarlo
