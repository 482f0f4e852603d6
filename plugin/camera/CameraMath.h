#pragma once
// Interpolation and geometry shared by the camera, its controllers, the cinema and the renderer.
#include <glm/glm.hpp>

#include <optional>

namespace quorin::utilities {

float lerp(float a, float b, float t);

// The shorter way round between two headings (a tie goes forward); the result is not wrapped.
float lerpAngle(float a, float b, float t);

// The point where a ray meets the plane n . q + d = 0; none for a ray parallel to the plane or one
// that meets it behind (or at) its origin.
std::optional<glm::vec3> rayPlaneIntersection(glm::vec3 normal, float offset, glm::vec3 origin, glm::vec3 direction);

}  // namespace quorin::utilities
