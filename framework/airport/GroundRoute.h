#pragma once
// A polyline of waypoints in the simulator's local frame (metres, y up), such as a taxi route: distance
// along it, its nearest point, and a smoothed version through a Catmull-Rom spline. Made, snapped and
// destroyed on the main thread: it owns a terrain probe.
#include "framework/airport/CatmullRomSpline.h"

#include <XPLMScenery.h>
#include <glm/vec3.hpp>

#include <cstddef>
#include <memory>
#include <vector>

namespace yarlo {

class GroundRoute {
public:
    using Point = std::shared_ptr<glm::dvec3>;

    struct NearestPoint {
        glm::dvec3 point{0.0};
        std::size_t segment = 0;
    };
    struct DistanceAlongRoute {
        double distance = 0.0;
        std::size_t segment = 0;
    };

    // The reference height is the probe height used when snapping waypoints to the terrain.
    explicit GroundRoute(double referenceHeight);
    virtual ~GroundRoute();
    GroundRoute(const GroundRoute&) = delete;
    GroundRoute& operator=(const GroundRoute&) = delete;

    // Appends a copy of the point, unless it lies within 0.1 m of the last waypoint. With snapping, its
    // height becomes the terrain's.
    void addWaypoint(const glm::dvec3& point, bool snapToTerrain);
    // The waypoint, or a shared (0, 0, 0) past the end.
    const Point& getWaypoint(std::size_t index) const;
    std::size_t getWaypointCount() const { return waypoints.size(); }
    std::size_t getSegmentCount() const { return waypoints.empty() ? 0 : waypoints.size() - 1; }

    // The waypoints, or the samples of the cached spline (spacing 0.1 m when this call makes it).
    std::vector<Point> getWaypoints(bool smoothed);
    // New points raised by `offset`; the smoothed form samples a spline of its own at 0.1 m.
    std::vector<Point> getWaypointsWithOffset(float offset, bool smoothed) const;
    // The cached spline; made with 100 m spacing when nothing made it before.
    std::shared_ptr<CatmullRomSpline> getSpline();

    // The point of the route nearest to p, from segment `firstSegment` on.
    NearestPoint getNearestPoint(const glm::dvec3& p, std::size_t firstSegment) const;
    // The distance along the route to the point of the route nearest to p.
    DistanceAlongRoute getDistanceAlongRoute(const glm::dvec3& p, std::size_t firstSegment) const;

private:
    std::shared_ptr<CatmullRomSpline> cachedSpline(double spacing);

    double referenceHeight;
    XPLMProbeRef probe;
    std::vector<Point> waypoints;
    std::shared_ptr<CatmullRomSpline> spline;
    std::vector<double> waypointDistances;
};

}  // namespace yarlo
