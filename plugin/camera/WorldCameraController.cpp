/*
 * Drives the world camera. setFromViewPoint uses a view point and the airport's geographic
 * position to set the starting pose, and each update then moves and turns that pose according to
 * the view type taken from the view point. Placing the camera also clears the drag offsets that
 * the follow mode keeps. The pose lives in position, and the input state (keys, dragging, drag
 * deltas) comes from the base controller.
 */
#include "plugin/camera/WorldCameraController.h"

#include "framework/core/logger/LogService.h"
#include "plugin/camera/PoseConversions.h"
#include "plugin/camera/PoseRotation.h"

#include <XPLMGraphics.h>

#include <algorithm>

namespace quorin {

void WorldCameraController::setFromViewPoint(const std::shared_ptr<ViewPoint>& viewPoint, double latitude,
                                             double longitude, double elevation) {
    if (!viewPoint) {
        yarlo::logger::LogService::getInstance().log(yarlo::logger::LogService::error, "quorin:world_camera_controller",
                                                     "No view point to place the world camera");
        return;
    }
    double lx = 0.0, ly = 0.0, lz = 0.0;
    // The view point's height is added to the elevation before conversion, so ly already contains
    // it; x and z are added afterwards as local offsets.
    XPLMWorldToLocal(latitude, longitude, viewPoint->y + elevation, &lx, &ly, &lz);
    position.x = static_cast<float>(viewPoint->x + lx);
    position.y = static_cast<float>(ly);
    position.z = static_cast<float>(viewPoint->z + lz);
    position.heading = viewPoint->heading;
    position.pitch = viewPoint->pitch;
    position.roll = viewPoint->roll;
    position.zoom = viewPoint->zoom;
    updateViewPointOptions(viewPoint);
    // With both offsets at zero, a follow-mode camera first points straight at the aircraft.
    headingOffset = 0.0f;
    pitchOffset = 0.0f;
}

void WorldCameraController::updateViewPointOptions(const std::shared_ptr<ViewPoint>& viewPoint) {
    if (auto world = viewPointAs<WorldViewPoint>(viewPoint))
        viewType = world->viewType;
}

bool WorldCameraController::onMouseWheel(int, int, int wheel, int clicks) {
    if (wheel == 0)
        position.zoom = std::clamp(position.zoom + static_cast<float>(clicks) * 0.1f, 1.0f, 10.0f);
    return true;
}

void WorldCameraController::update(float dt) {
    if (viewType == WorldViewPoint::fixed)
        return;

    auto held = [](bool pressed) { return pressed ? 1.0f : 0.0f; };
    // Each axis is -1, 0 or 1, so opposite keys held together cancel.
    const float forwardKeys = held(keys[kUp]) - held(keys[kDown]);
    const float sideKeys = held(keys[kRight]) - held(keys[kLeft]);
    const glm::mat3 rotation = utilities::poseRotation<float>(position.heading, position.pitch, position.roll);
    // Moves along the camera's own right and forward (-z) directions by 0.5 × dt per held axis.
    // The rotation includes pitch, so walking forward with a tilted camera also changes its
    // height.
    const glm::vec3 step = 0.5f * dt * (sideKeys * (rotation * glm::vec3(1, 0, 0)) + forwardKeys * (rotation * glm::vec3(0, 0, -1)));
    position.x += step.x;
    position.y += step.y;
    position.z += step.z;

    // The drag only adds to the offsets. Heading and pitch are recomputed from the camera's new
    // position on every update, so the aircraft stays in view, shifted by the offsets.
    if (viewType == WorldViewPoint::followAircraft) {
        if (dragging) {
            headingOffset += dragDeltaX * dt * 0.1f;
            pitchOffset += dragDeltaY * dt * 0.1f;
        }
        const glm::dvec3 towardsAircraft = utilities::getRotationToAircraft({position.x, position.y, position.z});
        position.heading = headingOffset + static_cast<float>(towardsAircraft.x);
        position.pitch = pitchOffset + static_cast<float>(towardsAircraft.y);
    } else if (viewType == WorldViewPoint::free && dragging) {
        position.pitch += dragDeltaY * dt * 0.1f;
        position.heading += dragDeltaX * dt * 0.1f;
    }
}

}  // namespace quorin
