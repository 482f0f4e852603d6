/*
 * Builds translation and axis-angle rotation matrices from shared templates in both float and
 * double, composes them into a rotation about a vertical axis through a point, and applies or
 * inverts transforms.
 */
#include "framework/core/math/Transforms.h"

#include <cmath>

namespace yarlo::math {
namespace {

template <typename T>
glm::mat<4, 4, T> translation(const glm::vec<3, T>& t) {
    glm::mat<4, 4, T> m(T(1));
    // With glm's column-major layout, m[3] is the fourth column, which holds the translation.
    m[3] = glm::vec<4, T>(t, T(1));
    return m;
}

template <typename T>
glm::mat<4, 4, T> rotation(const glm::vec<3, T>& axis, T angle) {
    // The axis is normalised here, so any non-zero length works; a zero axis gives non-finite
    // entries.
    const glm::vec<3, T> u = axis * (T(1) / std::sqrt(glm::dot(axis, axis)));
    const T c = std::cos(angle);
    const T s = std::sin(angle);
    const T k = T(1) - c;
    glm::mat<4, 4, T> m(T(1));
    // Rodrigues' rotation matrix, filled one column at a time.
    m[0] = {c + k * u.x * u.x, k * u.x * u.y + s * u.z, k * u.x * u.z - s * u.y, T(0)};
    m[1] = {k * u.x * u.y - s * u.z, c + k * u.y * u.y, k * u.y * u.z + s * u.x, T(0)};
    m[2] = {k * u.x * u.z + s * u.y, k * u.y * u.z - s * u.x, c + k * u.z * u.z, T(0)};
    return m;
}

}  // namespace

glm::dmat4 createTranslation(const glm::dvec3& t) { return translation(t); }
glm::mat4 createTranslation(const glm::vec3& t) { return translation(t); }

glm::dmat4 createRotationAroundAxis(const glm::dvec3& axis, double angle) { return rotation(axis, angle); }
glm::mat4 createRotationAroundAxis(const glm::vec3& axis, float angle) { return rotation(axis, angle); }

glm::dmat4 createRotationAroundY(const glm::dvec3& center, double angle) {
    // Applied right to left: move center to the origin, rotate, then move back.
    return createTranslation(center) * createRotationAroundAxis(glm::dvec3(0.0, 1.0, 0.0), angle) *
           createTranslation(-center);
}

glm::dvec3 transformPoint(const glm::dmat4& m, const glm::dvec3& p) {
    const glm::dvec3 narrowed(glm::vec3{p});
    return glm::dvec3(m * glm::dvec4(narrowed, 1.0));
}

glm::vec3 transformPoint(const glm::mat4& m, const glm::vec3& p) { return glm::vec3(m * glm::vec4(p, 1.0f)); }

glm::dmat4 invertTransformation(const glm::dmat4& m, bool affine) {
    if (!affine)
        return glm::inverse(m);
    // Assumes a bottom row of (0, 0, 0, 1). The inverse of [L | t] is [L⁻¹ | -L⁻¹ t], so a pure
    // translation by (1, 2, 3) inverts to one by (-1, -2, -3).
    const glm::dmat3 linear = glm::inverse(glm::dmat3(m));
    glm::dmat4 inverse(linear);
    inverse[3] = glm::dvec4(-(linear * glm::dvec3(m[3])), 1.0);
    return inverse;
}

}  // namespace yarlo::math
