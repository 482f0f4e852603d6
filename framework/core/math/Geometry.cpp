/*
 * Implements vector lengths, normalisation and plane intersection tests on glm vectors. Each
 * function stands alone, computes its result in closed form, and reports a miss with false, -1 or
 * an empty vector.
 */
#include "framework/core/math/Geometry.h"

#include <cmath>

namespace yarlo::math {

double length(const glm::dvec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// std::hypot avoids overflow and underflow in the intermediate squares.
double distance(const glm::dvec2& a, const glm::dvec2& b) { return std::hypot(b.x - a.x, b.y - a.y); }

double distance(const glm::dvec3& a, const glm::dvec3& b) { return length(b - a); }

glm::dvec2 normalize(const glm::dvec2& v) { return v * (1.0 / std::sqrt(v.x * v.x + v.y * v.y)); }

glm::dvec3 normalize(const glm::dvec3& v) { return v * (1.0 / length(v)); }

glm::dvec2 pointOnRay(const glm::dvec2& origin, const glm::dvec2& direction, double t) {
    return origin + direction * t;
}

glm::dvec3 pointOnRay(const glm::dvec3& origin, const glm::dvec3& direction, double t) {
    return origin + direction * t;
}

// from == to divides by zero; values outside the range give results outside [0, 1], for example 15
// between 10 and 20 gives 0.5 and 25 gives 1.5.
double interpolate(double value, double from, double to) { return (value - from) / (to - from); }

glm::dvec3 asPoint(const glm::vec3& p) { return glm::dvec3(p); }

glm::vec3 asPointf(const glm::dvec3& p) { return glm::vec3(p); }

double directionOfPointFromLine(const glm::dvec2& a, const glm::dvec2& b, const glm::dvec2& p) {
    // Example: a (0, 0), b (1, 0) and p (0, 1) give 1 * 1 - 0 * 0 = 1; p on the line gives 0.
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

bool lineToLineIntersection2D(const glm::dvec2& p1, const glm::dvec2& p2, const glm::dvec2& p3, const glm::dvec2& p4,
                              double& ua, double& ub) {
    const glm::dvec2 dA = p2 - p1;
    const glm::dvec2 dB = p4 - p3;
    if (dA.y / dA.x == dB.y / dB.x)
        return false;
    // den is the cross product of the two directions. Example: p1 (0, 0), p2 (2, 0), p3 (1, -1)
    // and p4 (1, 1) give den 4, ua 0.5 and ub 0.5, which both mean the point (1, 0).
    const double den = dB.y * dA.x - dB.x * dA.y;
    if (den == 0.0)
        return false;
    ua = (dB.x * (p1.y - p3.y) - dB.y * (p1.x - p3.x)) / den;
    ub = (dA.x * (p1.y - p3.y) - dA.y * (p1.x - p3.x)) / den;
    return true;
}

double intersectRayLineSegment(const glm::dvec2& origin, const glm::dvec2& direction, const glm::dvec2& a,
                               const glm::dvec2& b) {
    const glm::dvec2 e = b - a;
    const double den = direction.x * e.y - direction.y * e.x;
    // Near-parallel rays are treated as misses instead of dividing by a tiny cross product.
    if (std::abs(den) < 1e-8)
        return -1.0;
    // t is measured in units of direction, so a non-unit direction scales it. Example: origin (0,
    // 0), direction (1, 0) and segment (2, -1) to (2, 1) give t 2 and u 0.5.
    const double t = (e.x * (origin.y - a.y) - e.y * (origin.x - a.x)) / den;
    if (t < 0.0)
        return -1.0;
    const double u = (direction.x * (origin.y - a.y) - direction.y * (origin.x - a.x)) / den;
    // u is the position along a-b, and only 0 to 1 lies on the segment.
    return u >= 0.0 && u <= 1.0 ? t : -1.0;
}

std::vector<glm::dvec2> intersectLineCircle(const glm::dvec2& p1, const glm::dvec2& p2, const Circle2D& circle) {
    const glm::dvec2 d = p2 - p1;
    const glm::dvec2 f = p1 - circle.center;
    const double a = glm::dot(d, d);
    const double b = 2.0 * glm::dot(f, d);
    const double c = glm::dot(f, f) - circle.radius * circle.radius;
    // The segment is p1 + t d; the points of the circle solve a t² + b t + c = 0, so a negative
    // discriminant means the line misses it.
    const double disc = b * b - 4.0 * a * c;
    std::vector<glm::dvec2> points;
    if (disc < 0.0)
        return points;
    const double root = std::sqrt(disc);
    const double t1 = (-b - root) / (2.0 * a);
    // The root is never negative, so t1 <= t2 and the point nearer p1 comes first; a tangent
    // segment gives the same point twice.
    const double t2 = (root - b) / (2.0 * a);
    if (t1 >= 0.0 && t1 <= 1.0)
        points.push_back(p1 + t1 * d);
    if (t2 >= 0.0 && t2 <= 1.0)
        points.push_back(p1 + t2 * d);
    return points;
}

std::pair<glm::dvec2, glm::dvec2> calculateTangentPoints(const glm::dvec2& p, const Circle2D& circle) {
    const glm::dvec2& c = circle.center;
    const double r = circle.radius;
    // alpha is the angle at p between the line to the centre and each tangent; a point inside the
    // circle makes r / d exceed 1 and asin yields NaN.
    const double alpha = std::asin(r / distance(p, c));
    const double beta = std::atan2(c.y - p.y, c.x - p.x);
    // Each point is the centre offset by r perpendicular to one tangent direction, beta + alpha or
    // beta - alpha.
    return {{c.x - r * std::sin(beta + alpha), c.y + r * std::cos(beta + alpha)},
            {c.x + r * std::sin(beta - alpha), c.y - r * std::cos(beta - alpha)}};
}

}  // namespace yarlo::math
