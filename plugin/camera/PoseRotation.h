#pragma once
// The rotation of a pose: heading h, pitch p and roll r (degrees) give R = Ry(-h) * Rx(p) * Rz(-r),
// right-handed rotations about the local axes acting on column vectors. R maps the aircraft's or
// camera's own axes (x right, y up, z to the rear) into the local frame (x east, y up, z south).
//
// Double precision converts with pi/180 = 0.017453292519943295, single precision with 0.017453292.
#include <glm/glm.hpp>

#include <cmath>

namespace quorin::utilities {

template <typename T>
constexpr T degreesToRadians() {
    if constexpr (sizeof(T) == sizeof(float))
        return T(0.017453292f);
    else
        return T(0.017453292519943295);
}

template <typename T>
constexpr T radiansToDegrees() {
    if constexpr (sizeof(T) == sizeof(float))
        return T(57.29578f);
    else
        return T(57.29577951308232);
}

// Element of row `row` and column `column` (glm keeps matrices by column).
template <typename T>
T element(const glm::mat<3, 3, T>& m, int row, int column) {
    return m[column][row];
}

template <typename T>
glm::mat<3, 3, T> poseRotation(T heading, T pitch, T roll) {
    const T h = -heading * degreesToRadians<T>();
    const T p = pitch * degreesToRadians<T>();
    const T r = -roll * degreesToRadians<T>();
    const T ch = std::cos(h), sh = std::sin(h), cp = std::cos(p), sp = std::sin(p), cr = std::cos(r), sr = std::sin(r);
    // Columns of Ry(h) * Rx(p) * Rz(r).
    return glm::mat<3, 3, T>(ch * cr + sh * sp * sr, cp * sr, -sh * cr + ch * sp * sr,
                             -ch * sr + sh * sp * cr, cp * cr, sh * sr + ch * sp * cr,
                             sh * cp, -sp, ch * cp);
}

// The (heading, pitch, roll) in degrees with m = poseRotation(heading, pitch, roll) and the pitch
// between -90 and 90; headings come out between -180 and 180.
template <typename T>
glm::vec<3, T> anglesFromRotation(const glm::mat<3, 3, T>& m) {
    const T t1 = std::atan2(element(m, 0, 2), element(m, 2, 2));
    const T t2 = std::atan2(-element(m, 1, 2), std::sqrt(element(m, 1, 0) * element(m, 1, 0) +
                                                         element(m, 1, 1) * element(m, 1, 1)));
    const T s1 = std::sin(t1), c1 = std::cos(t1);
    const T t3 = std::atan2(s1 * element(m, 2, 1) - c1 * element(m, 0, 1), c1 * element(m, 0, 0) - s1 * element(m, 2, 0));
    return {-t1 * radiansToDegrees<T>(), t2 * radiansToDegrees<T>(), -t3 * radiansToDegrees<T>()};
}

}  // namespace quorin::utilities
