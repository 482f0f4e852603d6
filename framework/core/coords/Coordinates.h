#pragma once
// Conversions between the world (longitude, latitude in degrees, altitude in metres), the simulator's
// local frame (metres, x east, y up, z south) and the aircraft frame (x right wing, y up, z aft).
// Everything that calls the simulator runs on its main thread.
#include "framework/core/math/MathTypes.h"

#include <glm/glm.hpp>

namespace yarlo::util {

// Local y of the terrain under (x, z). `probe` is a Y terrain probe to reuse, or null for a temporary one.
// When the probe finds no terrain, y comes back unchanged.
double getTerrainHeight(double x, double z, double y, void* probe = nullptr);
// world = (longitude, latitude, altitude) to the local frame; with snapToTerrain, local.y is the terrain under it.
void getLocalCoord(const glm::dvec3& world, glm::dvec3& local, bool snapToTerrain, void* probe = nullptr);
// Local frame to world = (longitude, latitude, altitude).
void getWorldCoord(const glm::dvec3& local, glm::dvec3& world);

// Aircraft frame to local frame for an aircraft at `pose`: roll, then pitch, then heading, then translation.
glm::dvec3 airplaneToWorldCoordinates(const glm::dvec3& p, const yarlo::math::Pose& pose);
// The inverse of airplaneToWorldCoordinates; q is rounded to single precision on the way.
glm::dvec3 worldToAirplaneCoordinates(const glm::dvec3& q, const yarlo::math::Pose& pose);

// a and b hold (longitude, latitude, heading). out.x and out.y: the ground distance from a to b along and
// across b's heading (y positive to the right); out.z: heading of a minus heading of b in [-180, 180].
void getLonLatHdgOffset(const glm::dvec3& a, const glm::dvec3& b, glm::dvec3& out);

}  // namespace yarlo::util
