#pragma once
// The rotation about Y by a, then about X by b, then about Z by c (Ry(a) Rx(b) Rz(c)), angles in degrees,
// as the scenes place their camera models.
#include <glm/mat3x3.hpp>

namespace quorin {

glm::mat3 sceneRotation(float aDegrees, float bDegrees, float cDegrees);
// The model faces away from the view: heading + 180, brought below or to 360 by one subtraction.
float modelHeading(float heading);

}  // namespace quorin
