#pragma once
// 4x4 transforms (glm, column-major; a point is transformed as M * (x, y, z, 1)).
#include <glm/glm.hpp>

namespace yarlo::math {

glm::dmat4 createTranslation(const glm::dvec3& t);
glm::mat4 createTranslation(const glm::vec3& t);
// Right-handed rotation by angle (radians) about the normalised axis.
glm::dmat4 createRotationAroundAxis(const glm::dvec3& axis, double angle);
glm::mat4 createRotationAroundAxis(const glm::vec3& axis, float angle);
// Rotation by angle (radians) about the vertical axis through center.
glm::dmat4 createRotationAroundY(const glm::dvec3& center, double angle);
// x, y, z of m * (p, 1), no division by w. The double form rounds p to single precision first.
glm::dvec3 transformPoint(const glm::dmat4& m, const glm::dvec3& p);
glm::vec3 transformPoint(const glm::mat4& m, const glm::vec3& p);
// Affine inverse (linear part inverted, translation taken through it) or the general 4x4 inverse.
glm::dmat4 invertTransformation(const glm::dmat4& m, bool affine);

}  // namespace yarlo::math
