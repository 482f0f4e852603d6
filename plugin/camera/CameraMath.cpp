/*
 * Scalar and heading interpolation plus a ray-plane test, as free functions with no shared state.
 */
#include "plugin/camera/CameraMath.h"

#include <cmath>

namespace quorin::utilities {

float lerp(float a, float b, float t) { return a + (b - a) * t; }

// Both arcs are brought into 0..360: a=350, b=10 gives forward 20, backward 340, so the result
// runs from 350 to 370.
float lerpAngle(float a, float b, float t) {
    float forward = b - a;
    float backward = a - b;
    if (forward < 0.0f)
        forward += 360.0f;
    if (backward < 0.0f)
        backward += 360.0f;
    return forward > backward ? a - backward * t : a + forward * t;
}

std::optional<glm::vec3> rayPlaneIntersection(glm::vec3 normal, float offset, glm::vec3 origin, glm::vec3 direction) {
    const float denominator = glm::dot(normal, direction);
    if (std::fabs(denominator) < 0.0001f)
        return std::nullopt;
    const float t = -(glm::dot(normal, origin) + offset) / denominator;
    // Hits within 0.0001 of the origin are rejected like those behind it.
    if (t <= 0.0001f)
        return std::nullopt;
    return origin + direction * t;
}

}  // namespace quorin::utilities
