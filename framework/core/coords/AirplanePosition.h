#pragma once
// The user aircraft's position, attitude and pilot's eye point, read from the simulator (main thread only).
// A missing dataref makes the first call throw the dataref wrapper's not-found exception.
#include "framework/core/math/MathTypes.h"

#include <glm/glm.hpp>

namespace yarlo::util {

// Local frame, metres.
void getAirplaneLocalPosition(glm::dvec3& out);
yarlo::math::Pose getAirplaneLocalPose();
// (pitch, roll, heading) in degrees.
void getAirplaneAttitude(glm::vec3& out);
// The pilot's eye point in the aircraft frame.
glm::dvec3 getPilotHeadPositionLocal();
// The pilot's eye point in the local frame.
glm::dvec3 getPilotHeadPositionWorld();

}  // namespace yarlo::util
