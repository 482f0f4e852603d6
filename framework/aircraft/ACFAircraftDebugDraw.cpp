// Debug drawing of the aircraft's outline in the simulator's local frame.
#include "framework/aircraft/ACFAircraft.h"

#include "framework/core/math/Math.h"
#include "framework/gfx/RenderParams.h"

namespace yarlo {

// Each outline is drawn as a closed loop, with the modulo joining the last point back to the
// first; an empty outline draws nothing. 2D points become plane-frame (x, 0, y) before the matrix
// maps them to local coordinates. The centre is drawn as a point with the outline's radius.
void ACFAircraft::onDebugDraw3D(const gfx::RenderParams& params) {
    const glm::vec4 colour(0.0f, 1.0f, 1.0f, 1.0f);
    const glm::dmat4 planeToLocal = createPlaneToLocalMatrix();
    const auto toLocal = [&](const glm::dvec2& point) {
        return glm::vec3(math::transformPoint(planeToLocal, glm::dvec3(point.x, 0.0, point.y)));
    };
    for (const auto* outline : {&fuselageOutline, &leftWingOutline, &rightWingOutline, &leftStabOutline,
                                &rightStabOutline}) {
        for (std::size_t i = 0; i < outline->size(); ++i) {
            const glm::dvec2& next = (*outline)[(i + 1) % outline->size()];
            params.debugDraw.line(toLocal((*outline)[i]), toLocal(next), colour);
        }
    }
    params.debugDraw.point(toLocal(outlineCentre), static_cast<float>(outlineRadius), colour, 6);
}

}  // namespace yarlo
