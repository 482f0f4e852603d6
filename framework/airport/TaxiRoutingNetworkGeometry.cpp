// The taxi network's local coordinates and geometric queries.
#include "framework/airport/Airport.h"
#include "framework/airport/TaxiRoutingNetwork.h"
#include "framework/core/coords/Coordinates.h"
#include "framework/core/logger/LogService.h"
#include "framework/core/math/Angles.h"
#include "framework/core/math/Geometry.h"

#include <XPLMScenery.h>

#include <cctype>
#include <limits>

namespace yarlo {

using logger::LogService;

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
// Debug points and lines are raised this much above the node positions so they stay clear of the
// surface they lie on.
constexpr double kDebugLift = 0.3;
// Sentinel for "no distance": nearest-edge searches start from it, and getLocalEdgeDistance
// returns it for edges it cannot measure.
constexpr double kLargest = std::numeric_limits<double>::max();

// A Y terrain probe for the length of a scope.
class ScopedProbe {
public:
    // The probe is created with the scope and destroyed in the destructor. Copying is deleted so
    // that each probe is destroyed exactly once.
    ScopedProbe() : probe_(XPLMCreateProbe(xplm_ProbeY)) {}
    ~ScopedProbe() { XPLMDestroyProbe(probe_); }
    ScopedProbe(const ScopedProbe&) = delete;
    ScopedProbe& operator=(const ScopedProbe&) = delete;
    XPLMProbeRef get() const { return probe_; }

private:
    XPLMProbeRef probe_;
};

// Runway edges get one colour. Every other edge is coloured by which of the runway and ILS zone
// lists it lies on, giving four cases: neither, ILS only, runway only, or both.
glm::vec4 debugEdgeColor(const TaxiRoutingEdge& edge) {
    if (edge.getLocation() == TaxiRoutingEdgeLocation::runway)
        return {1.0f, 0.52f, 0.869f, 1.0f};
    const bool runwayZone = edge.isOnActiveZone(TaxiRoutingNetwork::runwayZoneFlags);
    const bool ilsZone = edge.isOnActiveZone(TaxiRoutingNetwork::ilsZoneFlags);
    if (!runwayZone && !ilsZone)
        return {1.0f, 1.0f, 0.0f, 1.0f};
    if (!runwayZone)
        return {0.8f, 0.6f, 0.0f, 1.0f};
    if (!ilsZone)
        return {1.0f, 0.369f, 0.357f, 1.0f};
    return {0.224f, 0.333f, 0.545f, 1.0f};
}

// The label is the identifier followed by the upper-cased first letter of the width code's name in
// brackets. A name starting with "e" gives "A[E]" for identifier "A", and an empty name gives
// "A[]".
std::string debugEdgeLabel(const TaxiRoutingEdge& edge) {
    const std::string_view width = enumName(edge.getWidthCode());
    std::string label = edge.getIdentifier() + "[";
    if (!width.empty())
        label += static_cast<char>(std::toupper(static_cast<unsigned char>(width.front())));
    return label + "]";
}

}  // namespace

// Unpacks first so that nodes and edges hold objects. The airport is needed for its elevation;
// without it nothing is changed, not even the old debug geometry.
void TaxiRoutingNetwork::updateLocalCoords() {
    unpack();
    const auto owner = airport.lock();
    if (!owner) {
        LogService::getInstance().log(LogService::error, "taxi_routing_nework", "can't update local coords, airport is invalid");
        return;
    }
    // Cleared so that a repeat call rebuilds the debug geometry instead of appending to it.
    debugPoints.clear();
    debugEdges.clear();
    // A single terrain probe serves every node of this pass.
    const ScopedProbe probe;
    const double elevation = owner->getElevation();
    for (const auto& [id, node] : nodes) {
        if (!node)
            continue;
        glm::dvec3 local(0.0);
        // Each node starts at the airport's elevation and is converted with the probe, which gives
        // the terrain-snapped local position.
        util::getLocalCoord(glm::dvec3(node->getLongitude(), node->getLatitude(), elevation), local, true, probe.get());
        node->setLocalPosition(local.x, local.y, local.z);
        debugPoints.push_back({local + glm::dvec3(0.0, kDebugLift, 0.0), std::to_string(id)});
    }
    for (const auto& edge : edges) {
        // operator[] inserts an empty entry for an id that has no node. The null check below skips
        // such edges, and trimNodes erases those entries later.
        const auto& start = nodes[edge->getStartNodeId()];
        const auto& end = nodes[edge->getEndNodeId()];
        if (!start || !end)
            continue;
        DebugEdge debug;
        debug.oneWay = edge->getDirection() == TaxiRoutingEdgeDirection::oneway;
        debug.start = start->getCachedLocalPosition() + glm::dvec3(0.0, kDebugLift, 0.0);
        debug.end = end->getCachedLocalPosition() + glm::dvec3(0.0, kDebugLift, 0.0);
        debug.label = debugEdgeLabel(*edge);
        debug.color = debugEdgeColor(*edge);
        debugEdges.push_back(std::move(debug));
    }
}

// Reads the cached local positions, so the result reflects the last updateLocalCoords call.
double TaxiRoutingNetwork::getLocalEdgeDistance(const TaxiRoutingEdge& edge) const {
    unpack();
    const auto start = findNode(edge.getStartNodeId());
    const auto end = findNode(edge.getEndNodeId());
    if (!edge.isValid() || !start || !end)
        return kLargest;
    return math::distance(start->getCachedLocalPosition(), end->getCachedLocalPosition());
}

// Same preconditions as getLocalEdgeDistance: a valid edge whose two nodes are both stored.
// Otherwise it returns nullopt.
std::optional<float> TaxiRoutingNetwork::getEdgeHeading(const TaxiRoutingEdge& edge) const {
    unpack();
    const auto start = findNode(edge.getStartNodeId());
    const auto end = findNode(edge.getEndNodeId());
    if (!edge.isValid() || !start || !end)
        return std::nullopt;
    return static_cast<float>(
        math::calculateHeading(end->getCachedLocalPosition() - start->getCachedLocalPosition(), false));
}

std::shared_ptr<TaxiRoutingNode> TaxiRoutingNetwork::getNearestFollowMeStartNode(const glm::dvec3& position,
                                                                                 double heading, double headingWeight) {
    unpack();
    // Erasing the empty entries first means every node the loop below dereferences is non-null.
    trimNodes();
    // A negative weight is clamped to zero, which makes the cost the plain distance.
    const double weight = headingWeight > 0.0 ? headingWeight : 0.0;
    double best = kLargest;
    std::shared_ptr<TaxiRoutingNode> result;
    for (const auto& [id, node] : nodes) {
        if (!validFollowMeStartNodes.contains(id))
            continue;
        if (node->getType() != TaxiRoutingNodeType::init && node->getType() != TaxiRoutingNodeType::both)
            continue;
        const glm::dvec3& at = node->getCachedLocalPosition();
        const double distance = math::distance(position, at);
        const double bearing = math::calculateHeading(at - position, false);
        // The distance grows by up to (weight + 1) times when the node lies behind the vehicle.
        // With weight 1, a node 100 away at 90 degrees off the heading costs (90/180 + 1) * 100 =
        // 150, while one straight ahead costs 100.
        const double cost = (std::abs(math::headingDifference(bearing, heading)) / 180.0 * weight + 1.0) * distance;
        // The comparison is strict, so among equal costs the node with the lowest id wins. The
        // result is null when no node qualifies.
        if (cost < best) {
            best = cost;
            result = node;
        }
    }
    return result;
}

// Projects the position onto each edge's segment and clamps the projection to the segment's ends.
// With a=(0,0,0), b=(10,0,0) and position (4,0,3): t=4, closest=(4,0,0), d=3. Position (-2,0,0)
// gives t=-2, so the closest point is a.
void TaxiRoutingNetwork::getNearestEdge(const glm::dvec3& position, glm::dvec3& nearestPoint,
                                        std::shared_ptr<TaxiRoutingEdge>& edge, double& distance) const {
    unpack();
    nearestPoint = glm::dvec3(0.0);
    edge.reset();
    // Outputs are reset first, so when no edge qualifies the edge is null, the point is the origin
    // and the distance is the largest double.
    distance = kLargest;
    for (const auto& candidate : edges) {
        const auto start = findNode(candidate->getStartNodeId());
        const auto end = findNode(candidate->getEndNodeId());
        if (!candidate->isValid() || !start || !end)
            continue;
        const glm::dvec3 a = start->getCachedLocalPosition();
        const glm::dvec3 b = end->getCachedLocalPosition();
        const double length = math::distance(a, b);
        // The negated test also skips a NaN length.
        if (!(length > 0.0))
            continue;   // both ends at one point: no direction to project on
        const glm::dvec3 u = (b - a) / length;
        const double t = glm::dot(position - a, u);
        const glm::dvec3 closest = t <= 0.0 ? a : (t >= length ? b : a + t * u);
        const double d = math::distance(position, closest);
        // The comparison is strict, so the first edge in the edge list wins a tie.
        if (d >= 0.0 && d < distance) {
            distance = d;
            nearestPoint = closest;
            edge = candidate;
        }
    }
}

void TaxiRoutingNetwork::getNearestEdgeDirected(const glm::dvec3& position, double heading, glm::dvec3& point,
                                                std::shared_ptr<TaxiRoutingEdge>& edge, bool searchAhead) const {
    unpack();
    // The ahead and behind directions are built from the heading and from its reverse; only their
    // x and z parts are used for the ray casts.
    const glm::dvec3 ahead = math::headingVector(heading * kDegreesToRadians);
    const glm::dvec3 behind = math::headingVector(math::reverseHeading(heading) * kDegreesToRadians);
    const glm::dvec2 origin(position.x, position.z);

    const auto search = [&](const glm::dvec3& direction, double& best, std::shared_ptr<TaxiRoutingEdge>& hit) {
        for (const auto& candidate : edges) {
            const auto start = findNode(candidate->getStartNodeId());
            const auto end = findNode(candidate->getEndNodeId());
            if (!candidate->isValid() || !start || !end)
                continue;
            const glm::dvec3& a = start->getCachedLocalPosition();
            const glm::dvec3& b = end->getCachedLocalPosition();
            const double t = math::intersectRayLineSegment(origin, glm::dvec2(direction.x, direction.z),
                                                           glm::dvec2(a.x, a.z), glm::dvec2(b.x, b.z));
            // Only non-negative ray parameters count as hits; the smallest one is the first edge
            // met along that ray.
            if (t >= 0.0 && t < best) {
                best = t;
                hit = candidate;
            }
        }
    };

    double aheadDistance = kLargest;
    std::shared_ptr<TaxiRoutingEdge> aheadEdge;
    // Without searchAhead, aheadDistance stays at the largest double, so any behind hit wins
    // below.
    if (searchAhead)
        search(ahead, aheadDistance, aheadEdge);
    double behindDistance = kLargest;
    std::shared_ptr<TaxiRoutingEdge> behindEdge;
    search(behind, behindDistance, behindEdge);

    // When neither ray meets an edge, the point is the origin and the edge is null, and no terrain
    // probe is made.
    if (!aheadEdge && !behindEdge) {
        point = glm::dvec3(0.0);
        edge.reset();
        return;
    }
    // The comparison is strict, so an equal distance on both rays picks the behind hit.
    if (behindDistance > aheadDistance) {
        point = math::pointOnRay(position, ahead, aheadDistance);
        edge = aheadEdge;
    } else {
        point = math::pointOnRay(position, behind, behindDistance);
        edge = behindEdge;
    }
    const ScopedProbe probe;
    // structSize has to be set before the probe call, as the XPLM probe API requires.
    XPLMProbeInfo_t info{};
    info.structSize = sizeof(XPLMProbeInfo_t);
    // Probes at the hit's x and z and replaces the point's height with the terrain's.
    XPLMProbeTerrainXYZ(probe.get(), static_cast<float>(point.x), 0.0f, static_cast<float>(point.z), &info);
    point.y = info.locationY;
}

}  // namespace yarlo
