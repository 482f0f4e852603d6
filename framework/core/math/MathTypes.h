#pragma once
// Value types of the maths helpers.
#include <glm/glm.hpp>

namespace yarlo::math {

struct Circle2D {
    glm::dvec2 center{0.0};
    double radius = 0.0;
};

// A position in the simulator's local frame (metres) and an attitude in degrees:
// theta pitch (nose up positive), phi roll (right wing down positive), psi true heading.
struct Pose {
    glm::dvec3 pos{0.0};
    float theta = 0.0f;
    float phi = 0.0f;
    float psi = 0.0f;
};

}  // namespace yarlo::math
