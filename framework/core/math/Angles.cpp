/*
 * Implements the angle helpers: wrapping to [0, 360) and [-180, 180), window tests, heading
 * differences, conversions between compass headings and ground vectors, great-circle bearings and
 * angles between vectors.
 */
#include "framework/core/math/Angles.h"

#include <algorithm>
#include <cmath>

namespace yarlo::math {

double normalizeAngle360Deg(double angle) {
    // Subtracting the floor multiple also handles negative input: -30 gives -30 - 360 * (-1) =
    // 330.
    double r = angle - 360.0 * std::floor(angle / 360.0);
    if (r < 0.0)
        r += 360.0;
    // A tiny negative angle rounds up to 360 above; keep the result inside [0, 360).
    return r >= 360.0 ? 0.0 : r;
}

// Shifts by 180, wraps, then shifts back: 190 gives 370, then 10, then -170; 180 gives 360, then
// 0, then -180.
double normalizeAngle180Deg(double angle) { return normalizeAngle360Deg(angle + 180.0) - 180.0; }

// Repeats the same steps in float instead of calling the double form, so every step is rounded to
// single precision.
float normalizeAngle180Deg(float angle) {
    const float shifted = angle + 180.0f;
    float r = shifted - 360.0f * std::floor(shifted / 360.0f);
    if (r < 0.0f)
        r += 360.0f;
    if (r >= 360.0f)
        r = 0.0f;
    return r - 180.0f;
}

bool isAngleBetween(float angle, float from, float to) {
    const double a = normalizeAngle360Deg(angle);
    const double f = normalizeAngle360Deg(from);
    const double t = normalizeAngle360Deg(to);
    // When to equals from, the wrapping branch is taken and every angle passes. Example: from 350
    // to 10 with angle 5 gives 5 <= 10, so true.
    if (t > f)
        return f <= a && a <= t;
    return a >= f || a <= t;
}

double reverseHeading(double heading) { return normalizeAngle360Deg(heading - 180.0); }

double headingDifference(double a, double b) {
    double d1 = a - b;
    double d2 = b - a;
    // Each difference is wrapped once into [0, 360), which holds only while |a - b| < 360.
    // Example: a 10 and b 350 give d1 20 and d2 340, so the result is -20.
    if (d1 < 0.0)
        d1 += 360.0;
    if (d2 < 0.0)
        d2 += 360.0;
    return d2 > d1 ? -d1 : d2;
}

// atan2 of sin and cos wraps any difference: 3π/2 gives -π/2.
double smallestAngleBetween(double a, double b) { return std::atan2(std::sin(a - b), std::cos(a - b)); }

double calculateHeading(glm::dvec2 v, bool signedRange) {
    // The +90 turns the x-axis angle into a compass heading with north at -z: (0, -1) gives -90 +
    // 90 = 0, and (1, 0) gives 90.
    const double deg = std::atan2(v.y, v.x) * kRadToDeg + 90.0;
    return signedRange ? normalizeAngle180Deg(deg) : normalizeAngle360Deg(deg);
}

double calculateHeading(glm::dvec3 v, bool signedRange) { return calculateHeading(glm::dvec2(v.x, v.z), signedRange); }

glm::dvec3 headingVector(double heading) { return {std::sin(heading), 0.0, -std::cos(heading)}; }

void headingVector(double heading, glm::dvec3& out) { out = headingVector(heading); }

glm::dvec2 headingVectorGeodetic(double heading) { return {std::sin(heading), std::cos(heading)}; }

glm::dvec2 headingsFromCoordinates(glm::dvec2 from, glm::dvec2 to) {
    const double lat1 = from.x * kDegToRad;
    const double lat2 = to.x * kDegToRad;
    const double dLon = (to.y - from.y) * kDegToRad;
    const double y = std::sin(dLon) * std::cos(lat2);
    const double x = std::cos(lat1) * std::sin(lat2) - std::sin(lat1) * std::cos(lat2) * std::cos(dLon);
    // atan2 puts the bearing in (-180, 180], so adding 180 puts the reverse in (0, 360]; a bearing
    // of -90 gives a reverse of 90.
    const double bearing = std::atan2(y, x) * kRadToDeg;
    double reverse = bearing + 180.0;
    if (reverse > 360.0)
        reverse -= 360.0;
    return {bearing, reverse};
}

double angleOfDifference(const glm::dvec3& a, const glm::dvec3& b) { return std::atan2(b.z - a.z, b.x - a.x); }

double angleBetweenRadian(const glm::dvec3& a, const glm::dvec3& b) {
    const double dot = glm::dot(glm::normalize(a), glm::normalize(b));
    // Rounding can push the dot product of unit vectors slightly past ±1, and acos would then
    // return NaN.
    return std::acos(std::clamp(dot, -1.0, 1.0));
}

}  // namespace yarlo::math
