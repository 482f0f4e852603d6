/*
 * Builds a scene's rotation matrix from three angles in degrees, and turns a heading around by
 * half a turn.
 */
#include "plugin/render/SceneRotation.h"

#include <cmath>

namespace quorin {

glm::mat3 sceneRotation(float aDegrees, float bDegrees, float cDegrees) {
    constexpr float kDegToRad = 0.017453292f;
    const float a = aDegrees * kDegToRad, b = bDegrees * kDegToRad, c = cDegrees * kDegToRad;
    const float ch = std::cos(a), sh = std::sin(a), cp = std::cos(b), sp = std::sin(b), cb = std::cos(c),
                sb = std::sin(c);
    // Each glm::vec3 is one column, since glm matrices are column-major.
    return glm::mat3(glm::vec3(ch * cb + sh * sp * sb, sb * cp, -sh * cb + ch * sp * sb),
                     glm::vec3(-ch * sb + sh * sp * cb, cb * cp, sb * sh + ch * sp * cb),
                     glm::vec3(sh * cp, -sp, ch * cp));
}

// 270 gives 90, 100 gives 280, -10 gives 170; exactly 180 gives 360.
float modelHeading(float heading) {
    float h = heading + 180.0f;
    if (h > 360.0f)
        h -= 360.0f;
    return h;
}

}  // namespace quorin
