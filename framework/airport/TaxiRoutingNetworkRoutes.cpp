// Route searches over the taxi network: Dijkstra's algorithm on a search graph rebuilt for each call.
#include "framework/airport/Airport.h"
#include "framework/airport/GroundRoute.h"
#include "framework/airport/TaxiRoutingNetwork.h"
#include "framework/core/coords/Coordinates.h"
#include "framework/core/logger/LogService.h"
#include "framework/core/math/Angles.h"
#include "framework/core/math/Geometry.h"

#include <lemon/dijkstra.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace yarlo {

using logger::LogService;

namespace {

using Graph = lemon::ListDigraph;
using Costs = Graph::ArcMap<double>;
using NodeIds = Graph::NodeMap<TaxiNodeId>;

// Dijkstra's predecessor arcs, in a vector indexed by graph node id: LEMON's own node map of arcs does
// not build as C++20 (it calls allocator members that C++20 removed).
class PredecessorArcs {
public:
    using Key = Graph::Node;
    using Value = Graph::Arc;
    // One slot per possible graph node id, each INVALID until Dijkstra sets it. Unreached nodes
    // and the source keep INVALID, which is where pathTo stops.
    explicit PredecessorArcs(const Graph& graph)
        : graph_(graph), arcs_(static_cast<std::size_t>(graph.maxNodeId() + 1), lemon::INVALID) {}
    void set(const Key& node, const Value& arc) { arcs_[static_cast<std::size_t>(graph_.id(node))] = arc; }
    Value operator[](const Key& node) const { return arcs_[static_cast<std::size_t>(graph_.id(node))]; }

private:
    const Graph& graph_;
    std::vector<Value> arcs_;
};

using Dijkstra = lemon::Dijkstra<Graph, Costs>::SetPredMap<PredecessorArcs>::Create;

// One shortest-path search from a source over the graph's current arcs.
class ShortestPaths {
public:
    // The search runs in the constructor. predecessors_ is declared before dijkstra_, so it exists
    // when predMap hands it over, and predMap has to come before run for the arcs to be recorded
    // there.
    ShortestPaths(const Graph& graph, const Costs& costs, Graph::Node source)
        : predecessors_(graph), dijkstra_(graph, costs) {
        dijkstra_.predMap(predecessors_);
        dijkstra_.run(source);
    }
    bool reached(Graph::Node node) const { return dijkstra_.reached(node); }
    double dist(Graph::Node node) const { return dijkstra_.dist(node); }
    Graph::Node predNode(Graph::Node node) const { return dijkstra_.predNode(node); }

private:
    PredecessorArcs predecessors_;
    Dijkstra dijkstra_;
};

constexpr const char* kTag = "taxi_routing_network";
constexpr float kStartWindow = 10.0f;           // half-width around an edge's heading at the start node
constexpr double kSideProbeAngle = 45.0;        // approach angle below which the approach looks sideways
constexpr double kSideProbeOffset = 90.0;
constexpr double kStartHeadingWeight = 1.0;
// Flat cost for an edge with either end on the requested runway, in both directions, whatever its
// length.
constexpr double kRunwayNodeCost = 1000000.0;   // any edge touching a node of the requested runway
// Reaching a runway node takes at least one runway-node edge (1,000,000). A distance below
// 2,000,000 therefore means only one such edge, plus ordinary lengths, lies on the path. For
// example, 1,000,350 passes and 2,000,100 does not.
constexpr double kUnreachable = 2000000.0;      // a runway node this dear is reached only across the runway
constexpr double kPricedOut = std::numeric_limits<double>::max();

// Converts at the airport's elevation with no terrain probe handed to getLocalCoord.
glm::dvec3 toLocal(const glm::dvec2& lonLat, double elevation) {
    glm::dvec3 local(0.0);
    util::getLocalCoord(glm::dvec3(lonLat.x, lonLat.y, elevation), local, true, nullptr);
    return local;
}

// Needs a width code at least the aircraft's in enum order and a location other than runway, so
// runway edges never enter the search graph.
bool isEligible(const TaxiRoutingEdge& edge, AircraftWidthCode widthCode) {
    return static_cast<int>(edge.getWidthCode()) >= static_cast<int>(widthCode) &&
           edge.getLocation() != TaxiRoutingEdgeLocation::runway;
}

// Empties the graph and adds one node per taxi node in ascending id order; `ids` maps each graph node
// back to its taxi node id, so that ids with gaps read back right.
void rebuildSearchGraph(Graph& graph, std::map<TaxiNodeId, Graph::Node>& graphNodeById,
                        const std::map<TaxiNodeId, std::shared_ptr<TaxiRoutingNode>>& nodes, NodeIds& ids) {
    // Clearing removes the previous search's arcs as well as its nodes, so graphNodeById has to be
    // rebuilt with it.
    graph.clear();
    graphNodeById.clear();
    for (const auto& [id, node] : nodes) {
        const Graph::Node graphNode = graph.addNode();
        ids[graphNode] = id;
        graphNodeById.emplace(id, graphNode);
    }
}

void addArc(Graph& graph, Costs& costs, Graph::Node from, Graph::Node to, double cost) {
    costs.set(graph.addArc(from, to), cost);
}

// The graph nodes from the search's source to `target`.
std::vector<Graph::Node> pathTo(const ShortestPaths& paths, Graph::Node target) {
    // Follows predecessors from the target back to the source, then reverses the list so the path
    // begins at the source. A target equal to the source gives one node.
    std::vector<Graph::Node> path;
    for (Graph::Node at = target; at != lemon::INVALID; at = paths.predNode(at))
        path.push_back(at);
    std::reverse(path.begin(), path.end());
    return path;
}

}  // namespace

std::shared_ptr<GroundRoute> TaxiRoutingNetwork::calculateParkingRoute(const glm::dvec2& startPosition,
                                                                       double startHeading,
                                                                       const glm::dvec2& destination,
                                                                       double destinationHeading,
                                                                       AircraftWidthCode widthCode,
                                                                       double approachDistance) {
    unpack();
    const auto owner = airport.lock();
    if (!owner) {
        LogService::getInstance().log(LogService::error, kTag, "can't calculate parking route, invalid airport");
        return nullptr;
    }
    const double elevation = owner->getElevation();
    // Every route starts at the cheapest follow-me start node; with no such node there is no
    // route.
    const auto startNode = getNearestFollowMeStartNode(toLocal(startPosition, elevation), startHeading,
                                                       kStartHeadingWeight);
    if (!startNode)
        return nullptr;

    // The approach point lies `approachDistance` behind a vehicle parked at the destination.
    const glm::dvec3 parked = toLocal(destination, elevation);
    // For destinationHeading 90 and approachDistance 30, the approach point lies 30 units from the
    // parked position toward heading 270.
    const glm::dvec3 approach =
        parked + approachDistance * math::headingVector(math::reverseHeading(destinationHeading) * math::kDegToRad);
    glm::dvec3 entry(0.0);
    std::shared_ptr<TaxiRoutingEdge> entryEdge;
    double entryDistance = 0.0;
    // The route joins the taxi network at the point of the nearest edge to the approach point.
    getNearestEdge(approach, entry, entryEdge, entryDistance);
    if (!entryEdge)
        return nullptr;

    // When the way from the approach point to the taxiway leads on in the parking heading (the taxiway lies
    // ahead of the parked vehicle), the taxiway is joined from one side instead. The two headings are
    // compared on the circle, so that 350 and -10 agree.
    std::optional<glm::dvec3> sidePoint;
    // For example, destination heading 0 with the way to the taxiway at heading 10 gives turn 10,
    // below 45, so the sides are probed. A way at heading 180 gives turn 180 and keeps the direct
    // entry.
    const glm::dvec3 toEntry = math::normalize(entry - approach);
    const double entryHeading = math::calculateHeading(glm::dvec2(toEntry.x, toEntry.z), true);
    const double turn = math::headingDifference(math::normalizeAngle360Deg(entryHeading),
                                                math::normalizeAngle360Deg(destinationHeading));
    if (std::abs(turn) < kSideProbeAngle) {
        // Side points lie approachDistance from the approach point, square to the way toward the
        // taxiway on either side.
        const auto side = [&](double offset) {
            return approach + approachDistance * math::headingVector(
                                                     math::normalizeAngle360Deg(entryHeading + offset) * math::kDegToRad);
        };
        const glm::dvec3 left = side(-kSideProbeOffset);
        const glm::dvec3 right = side(kSideProbeOffset);
        glm::dvec3 leftPoint(0.0), rightPoint(0.0);
        std::shared_ptr<TaxiRoutingEdge> leftEdge, rightEdge;
        double leftDistance = 0.0, rightDistance = 0.0;
        getNearestEdge(left, leftPoint, leftEdge, leftDistance);
        getNearestEdge(right, rightPoint, rightEdge, rightDistance);
        // The side whose point lies nearer to its own nearest edge is used; a tie goes to the
        // left.
        if (rightDistance < leftDistance) {
            sidePoint = right;
            entry = rightPoint;
            entryEdge = rightEdge;
        } else {
            sidePoint = left;
            entry = leftPoint;
            entryEdge = leftEdge;
        }
    }

    // After trimming, every id in nodes holds a node, and each one gets a graph node.
    trimNodes();
    NodeIds ids(graph);
    const TaxiNodeId startId = startNode->getId();

    // Strict arcs price out leaving (or entering) the start node against the vehicle's heading; the
    // relaxed arcs of the second try do not.
    const auto search = [&](bool strict) -> std::shared_ptr<GroundRoute> {
        // The graph is rebuilt for each try because the strict and relaxed arcs differ.
        rebuildSearchGraph(graph, graphNodeById, nodes, ids);
        Costs costs(graph);
        for (const auto& edge : edges) {
            if (!isEligible(*edge, widthCode))
                continue;
            // at() throws when an edge names an id with no node entry; addEdge admits only edges
            // whose nodes are stored.
            const Graph::Node from = graphNodeById.at(edge->getStartNodeId());
            const Graph::Node to = graphNodeById.at(edge->getEndNodeId());
            const double length = getLocalEdgeDistance(*edge);
            double forward = length;
            double backward = length;
            // For an edge of heading 90 touching the start node with the vehicle facing 270, the
            // reverse heading 90 lies in the window, so the forward arc is priced out.
            if (strict && (edge->getStartNodeId() == startId || edge->getEndNodeId() == startId)) {
                const auto heading = getEdgeHeading(*edge);
                // In the strict try, an edge at the start node whose heading cannot be told is
                // left out altogether.
                if (!heading)
                    continue;
                const HeadingRange window{*heading, kStartWindow};
                if (window.headingInRange(static_cast<float>(math::reverseHeading(startHeading))))
                    forward = kPricedOut;
                if (window.headingInRange(static_cast<float>(startHeading)))
                    backward = kPricedOut;
            }
            // A one-way edge gives only its start-to-end arc.
            addArc(graph, costs, from, to, forward);
            if (edge->getDirection() == TaxiRoutingEdgeDirection::twoway)
                addArc(graph, costs, to, from, backward);
        }

        const ShortestPaths paths(graph, costs, graphNodeById.at(startId));
        const Graph::Node a = graphNodeById.at(entryEdge->getStartNodeId());
        const Graph::Node b = graphNodeById.at(entryEdge->getEndNodeId());
        Graph::Node target = lemon::INVALID;
        // For a two-way entry edge, the reached end with the smaller distance becomes the target,
        // with ties going to b. dist(a)=120 and dist(b)=80 give b.
        if (entryEdge->getDirection() == TaxiRoutingEdgeDirection::twoway) {
            if (paths.reached(a) && paths.reached(b))
                target = paths.dist(b) <= paths.dist(a) ? b : a;
            else if (paths.reached(a))
                target = a;
            else if (paths.reached(b))
                target = b;
        } else if (paths.reached(a)) {
            target = a;   // a one-way edge is entered at its start
        }
        // The entry edge cannot be reached from the start node in this try.
        if (target == lemon::INVALID)
            return nullptr;

        auto route = std::make_shared<GroundRoute>(elevation);
        // The waypoints are the path's nodes, then the entry point, the side point if any, the
        // approach point and the parked position. A path node with no object is left out.
        for (const Graph::Node step : pathTo(paths, target))
            if (const auto node = findNode(ids[step]))
                route->addWaypoint(node->getCachedLocalPosition(), false);
        route->addWaypoint(entry, false);
        if (sidePoint)
            route->addWaypoint(*sidePoint, false);
        route->addWaypoint(approach, false);
        route->addWaypoint(parked, false);
        return route;
    };

    // The relaxed search runs only when the strict one finds no route.
    if (auto route = search(true))
        return route;
    return search(false);
}

std::vector<std::shared_ptr<TaxiRoutingNetwork::RunwayEntryRoute>> TaxiRoutingNetwork::calculateRunwayEntryRoutes(
    const glm::dvec2& position, double heading, const std::string& runwayId, AircraftWidthCode widthCode) {
    unpack();
    std::vector<std::shared_ptr<RunwayEntryRoute>> result;
    const auto owner = airport.lock();
    if (!owner) {
        LogService::getInstance().log(LogService::error, kTag, "can't calculate runway entry route, invalid airport");
        return result;
    }
    const double elevation = owner->getElevation();
    const auto startNode = getNearestFollowMeStartNode(toLocal(position, elevation), heading, kStartHeadingWeight);
    if (!startNode)
        return result;

    // Each node of the runway is listed once, in order of first appearance; the routes come out in
    // this order.
    std::vector<TaxiNodeId> runwayNodes;
    const auto addRunwayNode = [&](TaxiNodeId id) {
        if (std::find(runwayNodes.begin(), runwayNodes.end(), id) == runwayNodes.end())
            runwayNodes.push_back(id);
    };
    // Only edges that are both marked runway and carry the requested identifier count.
    for (const auto& edge : edges)
        if (edge->getLocation() == TaxiRoutingEdgeLocation::runway && edge->getIdentifier() == runwayId) {
            addRunwayNode(edge->getStartNodeId());
            addRunwayNode(edge->getEndNodeId());
        }
    const auto isRunwayNode = [&](TaxiNodeId id) {
        return std::find(runwayNodes.begin(), runwayNodes.end(), id) != runwayNodes.end();
    };

    trimNodes();
    NodeIds ids(graph);
    rebuildSearchGraph(graph, graphNodeById, nodes, ids);
    Costs costs(graph);
    for (const auto& edge : edges) {
        if (!isEligible(*edge, widthCode))
            continue;
        // Edges touching a runway node take the flat cost, which is what lets kUnreachable tell
        // how many of them a path crosses.
        const double cost = isRunwayNode(edge->getStartNodeId()) || isRunwayNode(edge->getEndNodeId())
                                ? kRunwayNodeCost
                                : getLocalEdgeDistance(*edge);
        const Graph::Node from = graphNodeById.at(edge->getStartNodeId());
        const Graph::Node to = graphNodeById.at(edge->getEndNodeId());
        addArc(graph, costs, from, to, cost);
        if (edge->getDirection() == TaxiRoutingEdgeDirection::twoway)
            addArc(graph, costs, to, from, cost);
    }

    // Built once; a node's edges are counted as zone edges when they lie on any of these three
    // zones.
    static const std::vector<TaxiRoutingEdgeActiveZoneType> anyZone{
        TaxiRoutingEdgeActiveZoneType::arrival, TaxiRoutingEdgeActiveZoneType::departure,
        TaxiRoutingEdgeActiveZoneType::ils};
    const Graph::Node source = graphNodeById.at(startNode->getId());
    for (const TaxiNodeId runwayNode : runwayNodes) {
        const ShortestPaths paths(graph, costs, source);
        const auto found = graphNodeById.find(runwayNode);
        // Runway nodes that are missing, unreached, or reachable only across a second runway-node
        // edge get no route.
        if (found == graphNodeById.end() || !paths.reached(found->second) || !(paths.dist(found->second) < kUnreachable))
            continue;

        // Walking back towards the start, the hold node is the first where exactly one active-zone edge
        // meets at least one other edge.
        std::shared_ptr<TaxiRoutingNode> holdNode;
        std::shared_ptr<TaxiRoutingEdge> zoneEdge;
        std::vector<TaxiNodeId> path;   // from the hold node back to the start
        // Walks from the runway node back toward the source, which is never examined itself. Once
        // the hold node is found, the remaining nodes are only collected.
        for (Graph::Node at = found->second; at != source; at = paths.predNode(at)) {
            const TaxiNodeId id = ids[at];
            if (holdNode) {
                path.push_back(id);
                continue;
            }
            int zoneEdges = 0;
            int otherEdges = 0;
            // Every edge touching the node is counted, including edges left out of the search
            // graph. When the count is one, zoneEdge holds that single zone edge.
            for (const auto& edge : edges) {
                if (edge->getStartNodeId() != id && edge->getEndNodeId() != id)
                    continue;
                if (edge->isOnActiveZone(anyZone)) {
                    ++zoneEdges;
                    zoneEdge = edge;
                } else {
                    ++otherEdges;
                }
            }
            // A node with one zone edge and two taxiway edges holds short. A node with two zone
            // edges does not.
            if (zoneEdges == 1 && otherEdges >= 1) {
                holdNode = findNode(id);
                // If the id has no node object, holdNode stays null and the search goes on toward
                // the start.
                if (holdNode)
                    path.push_back(id);
            }
        }
        if (!holdNode || !zoneEdge)
            continue;
        // The start is appended by hand because the loop stops before the source.
        path.push_back(startNode->getId());

        auto route = std::make_shared<GroundRoute>(elevation);
        // The path is read in reverse so that the waypoints run from the start to the hold node.
        for (auto id = path.rbegin(); id != path.rend(); ++id) {
            const auto node = findNode(*id);
            if (!node) {
                LogService::getInstance().log(LogService::error, "TaxiRoutingNetwork.calculateRunwayEntryRoutes",
                                              "invalid node with id {} detected and skipped. Routing may not be correct.",
                                              *id);
                continue;
            }
            route->addWaypoint(node->getCachedLocalPosition(), false);
        }
        // Several runway nodes can yield routes to the same hold node.
        auto entry = std::make_shared<RunwayEntryRoute>();
        entry->holdNode = holdNode;
        entry->zoneEdge = zoneEdge;
        entry->route = route;
        result.push_back(std::move(entry));
    }
    return result;
}

}  // namespace yarlo
