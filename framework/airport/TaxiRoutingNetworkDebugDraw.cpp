// Debug drawing of the taxi network's nodes and edges through the render parameters' debug-draw facility.
#include "framework/airport/TaxiRoutingNetwork.h"
#include "framework/core/math/Angles.h"
#include "framework/core/math/Geometry.h"
#include "framework/gfx/RenderParams.h"

#include <XPLMGraphics.h>

namespace yarlo {

namespace {

// Degrees-to-radians factor, used to turn the barb headings into the angle that headingVector
// takes.
constexpr double kDegreesToRadians = 0.017453292519943295;
// Each one-way arrowhead barb is drawn this far from the edge's midpoint, in local-frame units.
constexpr double kArrowLength = 5.0;

glm::vec3 toFloat(const glm::dvec3& p) { return glm::vec3(p); }

}  // namespace

void TaxiRoutingNetwork::onRenderPhasePostModern3D(const gfx::RenderParams& params) {
    if (!debugDrawingGeometries)
        return;
    // Turns on depth testing and depth writing with no fog, textures, lighting or blending, so
    // terrain or objects in front can hide the debug lines.
    XPLMSetGraphicsState(0, 0, 0, 0, 0, 1, 1);
    for (const auto& point : debugPoints)
        params.debugDraw.point(toFloat(point.position), 3.0f, glm::vec4(1.0f), 6);
    for (const auto& edge : debugEdges) {
        params.debugDraw.line(toFloat(edge.start), toFloat(edge.end), edge.color);
        if (!edge.oneWay)
            continue;
        // A one-way edge also gets an arrowhead at its midpoint, from the heading of its
        // start-to-end direction on the x/z plane.
        const glm::dvec3 middle = (edge.start + edge.end) / 2.0;
        const double heading = math::calculateHeading(
            math::normalize(glm::dvec2(edge.end.x - edge.start.x, edge.end.z - edge.start.z)), true);
        // The barbs sit 135 degrees to either side of the travel heading, so they point back from
        // it. For heading 90 they point at 225 and at -45, which is normalized to 315.
        for (const double side : {heading + 135.0, heading - 135.0}) {
            const glm::dvec3 tip =
                middle + kArrowLength * math::headingVector(math::normalizeAngle360Deg(side) * kDegreesToRadians);
            params.debugDraw.line(toFloat(middle), toFloat(tip), edge.color);
        }
    }
}

// Labels are drawn in the window phase, after the 3-D geometry, and only while label drawing is
// on.
void TaxiRoutingNetwork::onRenderPhasePostWindow(const gfx::RenderParams& params) {
    if (!debugDrawingLabels)
        return;
    for (const auto& point : debugPoints)
        params.debugDraw.text(toFloat(point.position), point.label, glm::vec3(1.0f));
    for (const auto& edge : debugEdges)
        params.debugDraw.text(toFloat((edge.start + edge.end) / 2.0), edge.label, glm::vec3(edge.color));
}

}  // namespace yarlo
