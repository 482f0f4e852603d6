#pragma once
// Vectors and plane geometry. 2-D ground positions hold (x, z) of the local frame.
#include "framework/core/math/MathTypes.h"

#include <glm/glm.hpp>

#include <utility>
#include <vector>

namespace yarlo::math {

double length(const glm::dvec3& v);
double distance(const glm::dvec2& a, const glm::dvec2& b);
double distance(const glm::dvec3& a, const glm::dvec3& b);
// v / |v|; a zero vector gives non-finite components.
glm::dvec2 normalize(const glm::dvec2& v);
glm::dvec3 normalize(const glm::dvec3& v);
glm::dvec2 pointOnRay(const glm::dvec2& origin, const glm::dvec2& direction, double t);
glm::dvec3 pointOnRay(const glm::dvec3& origin, const glm::dvec3& direction, double t);
// Where value lies between from (0) and to (1).
double interpolate(double value, double from, double to);
glm::dvec3 asPoint(const glm::vec3& p);
glm::vec3 asPointf(const glm::dvec3& p);
// 2-D cross product of a->b and a->p: its sign tells the side of the line a-b that p is on.
double directionOfPointFromLine(const glm::dvec2& a, const glm::dvec2& b, const glm::dvec2& p);
// Infinite lines p1-p2 and p3-p4 meet at p1 + ua (p2 - p1) = p3 + ub (p4 - p3); false when parallel
// (outputs untouched).
bool lineToLineIntersection2D(const glm::dvec2& p1, const glm::dvec2& p2, const glm::dvec2& p3, const glm::dvec2& p4,
                              double& ua, double& ub);
// Ray parameter t >= 0 at which the ray meets the segment a-b, or -1.
double intersectRayLineSegment(const glm::dvec2& origin, const glm::dvec2& direction, const glm::dvec2& a,
                               const glm::dvec2& b);
// Points where the segment p1-p2 crosses the circle, nearer p1 first.
std::vector<glm::dvec2> intersectLineCircle(const glm::dvec2& p1, const glm::dvec2& p2, const Circle2D& circle);
// The two points of the circle whose tangents pass through p.
std::pair<glm::dvec2, glm::dvec2> calculateTangentPoints(const glm::dvec2& p, const Circle2D& circle);

}  // namespace yarlo::math
