#pragma once
// Angles and headings. Degrees unless a name or comment says radians.
// Local frame: x east, y up, z south; heading h points along (sin h, 0, -cos h).
#include <glm/glm.hpp>

namespace yarlo::math {

inline constexpr double kDegToRad = 0.017453292519943295;
inline constexpr double kRadToDeg = 57.29577951308232;

// [0, 360)
double normalizeAngle360Deg(double angle);
// [-180, 180); 180 maps to -180. The float form computes in single precision.
double normalizeAngle180Deg(double angle);
float normalizeAngle180Deg(float angle);
// Whether angle lies in the clockwise window from `from` to `to` (wrapping through north when to <= from).
bool isAngleBetween(float angle, float from, float to);
double reverseHeading(double heading);
// Signed turn from a to b, clockwise positive, in [-180, 180].
double headingDifference(double a, double b);
// a - b wrapped into [-pi, pi] (radians).
double smallestAngleBetween(double a, double b);
// Compass heading of a ground vector (x, z); north 0, east 90. [0, 360) or, signed, [-180, 180).
double calculateHeading(glm::dvec2 v, bool signedRange);
double calculateHeading(glm::dvec3 v, bool signedRange);
// Ground unit vector of a heading in radians: (sin h, 0, -cos h).
glm::dvec3 headingVector(double heading);
void headingVector(double heading, glm::dvec3& out);
// (east, north) components of a heading in radians.
glm::dvec2 headingVectorGeodetic(double heading);
// Great-circle initial bearing from `from` to `to` (each (latitude, longitude) in degrees), in (-180, 180],
// and that bearing reversed.
glm::dvec2 headingsFromCoordinates(glm::dvec2 from, glm::dvec2 to);
// Angle in radians of b - a in the x-z plane: atan2(dz, dx).
double angleOfDifference(const glm::dvec3& a, const glm::dvec3& b);
// Angle in radians between two directions.
double angleBetweenRadian(const glm::dvec3& a, const glm::dvec3& b);

}  // namespace yarlo::math
