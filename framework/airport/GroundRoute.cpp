/*
 * Keeps a growing polyline together with each waypoint's distance along it, so distance queries
 * cost one nearest-segment search plus one lookup. Waypoint i's distance is stored at
 * waypointDistances[i], so both arrays grow together in addWaypoint. The smoothed points and
 * getSpline share one spline, made on its first use with the spacing of that call and then kept.
 * Nearest-point searches project the query onto each segment from a given one on.
 */
#include "framework/airport/GroundRoute.h"

#include "framework/core/coords/Coordinates.h"

#include <glm/geometric.hpp>

#include <limits>

namespace yarlo {

namespace {

// Closer than this to the last waypoint, a new one is dropped (0.1 m in single precision).
constexpr double kMinWaypointGap = static_cast<double>(0.1f);
constexpr float kSplineAlpha = 0.5f;
constexpr float kSplineTension = 0.95f;
constexpr double kSmoothSpacing = 0.1;
constexpr double kCoarseSpacing = 100.0;

}  // namespace

GroundRoute::GroundRoute(double referenceHeight)
    : referenceHeight(referenceHeight), probe(XPLMCreateProbe(xplm_ProbeY)) {}

GroundRoute::~GroundRoute() { XPLMDestroyProbe(probe); }

void GroundRoute::addWaypoint(const glm::dvec3& point, bool snapToTerrain) {
    // The gap is measured before snapping, so a point 0.05 m from the last one is dropped whatever
    // the terrain height.
    if (!waypoints.empty() && glm::distance(point, *waypoints.back()) <= kMinWaypointGap)
        return;
    glm::dvec3 added = point;
    if (snapToTerrain)
        added.y = util::getTerrainHeight(point.x, point.z, referenceHeight, probe);
    // The running distance uses the snapped point: waypoints (0,0,0) then (3,0,4) give distances 0
    // and 5.
    waypointDistances.push_back(waypoints.empty() ? 0.0
                                                  : waypointDistances.back() + glm::distance(*waypoints.back(), added));
    waypoints.push_back(std::make_shared<glm::dvec3>(added));
}

const GroundRoute::Point& GroundRoute::getWaypoint(std::size_t index) const {
    // One static point serves every out-of-range index, so a change made through it is seen by all
    // later such calls.
    static const Point zero = std::make_shared<glm::dvec3>(0.0);
    return index < waypoints.size() ? waypoints[index] : zero;
}

std::shared_ptr<CatmullRomSpline> GroundRoute::cachedSpline(double spacing) {
    // Only the first caller's spacing counts: 0.1 m if getWaypoints(true) came first, 100 m if
    // getSpline did.
    if (!spline)
        spline = std::make_shared<CatmullRomSpline>(waypoints, spacing, kSplineAlpha, kSplineTension);
    return spline;
}

std::vector<GroundRoute::Point> GroundRoute::getWaypoints(bool smoothed) {
    return smoothed ? cachedSpline(kSmoothSpacing)->getApproximatePoints() : waypoints;
}

std::shared_ptr<CatmullRomSpline> GroundRoute::getSpline() { return cachedSpline(kCoarseSpacing); }

std::vector<GroundRoute::Point> GroundRoute::getWaypointsWithOffset(float offset, bool smoothed) const {
    std::vector<Point> source = waypoints;
    // Being const, this cannot fill the cache, so it builds and samples a spline of its own on
    // each call.
    if (smoothed)
        source = CatmullRomSpline(waypoints, kSmoothSpacing, kSplineAlpha, kSplineTension).getApproximatePoints();
    std::vector<Point> raised;
    raised.reserve(source.size());
    for (const auto& point : source)
        raised.push_back(std::make_shared<glm::dvec3>(point->x, point->y + static_cast<double>(offset), point->z));
    return raised;
}

GroundRoute::NearestPoint GroundRoute::getNearestPoint(const glm::dvec3& p, std::size_t firstSegment) const {
    const std::size_t count = waypoints.size();
    if (count == 0)
        return {};
    if (count == 1)
        return {*waypoints.front(), 0};   // a route of one point is that point
    // A start past the last segment clamps to it: with 3 waypoints and firstSegment 5, the answer
    // is the last waypoint on segment 1.
    if (firstSegment > count - 2)
        return {*waypoints.back(), count - 2};

    NearestPoint nearest;
    double best = std::numeric_limits<double>::max();
    for (std::size_t i = firstSegment; i + 1 < count; ++i) {
        const glm::dvec3& a = *waypoints[i];
        const glm::dvec3& b = *waypoints[i + 1];
        const double length = glm::distance(a, b);
        // Zero-length segments, and a NaN length, are skipped; if every segment is skipped the
        // default (origin, segment 0) is returned.
        if (!(length > 0.0))
            continue;
        const glm::dvec3 u = (b - a) / length;
        const double t = glm::dot(p - a, u);
        // The projection is clamped to the segment: from a=(0,0,0) and b=(10,0,0), p=(4,0,3) gives
        // t=4, candidate (4,0,0) and d=3.
        const glm::dvec3 candidate = t <= 0.0 ? a : (t >= length ? b : a + t * u);
        const double d = glm::distance(candidate, p);
        if (d <= best) {   // a later segment wins a tie
            best = d;
            nearest = {candidate, i};
        }
    }
    return nearest;
}

GroundRoute::DistanceAlongRoute GroundRoute::getDistanceAlongRoute(const glm::dvec3& p,
                                                                   std::size_t firstSegment) const {
    if (waypoints.empty())
        return {};
    const NearestPoint nearest = getNearestPoint(p, firstSegment);
    // The cumulative distance of the segment's start plus the way along it: start at 5 and the
    // projection 2 m on gives 7.
    return {waypointDistances[nearest.segment] + glm::distance(*waypoints[nearest.segment], nearest.point),
            nearest.segment};
}

}  // namespace yarlo
