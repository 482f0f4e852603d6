// The camera's per-frame work and the head effects: breathing, anticipation of turns and
// counter-roll for a "human" interior view, gimbal levelling for a "cam" interior view, and the
// camera fixed to the aircraft of an exterior view.
#include "plugin/camera/Camera.h"

#include "framework/core/ppl/DataRef.h"
#include "plugin/camera/CameraMath.h"
#include "plugin/camera/PoseRotation.h"

#include <algorithm>
#include <cmath>

namespace quorin {

using utilities::anglesFromRotation;
using utilities::lerp;
using utilities::poseRotation;

const InteriorViewPoint* Camera::currentInteriorViewPoint() const {
    if (viewingMode != ViewingMode::interior)
        return nullptr;
    return dynamic_cast<const InteriorViewPoint*>(viewPoint.get());
}

const ExteriorViewPoint* Camera::currentExteriorViewPoint() const {
    if (viewingMode != ViewingMode::exterior)
        return nullptr;
    return dynamic_cast<const ExteriorViewPoint*>(viewPoint.get());
}

void Camera::update(float elapsed) {
    cinemaController.checkReload();
    if (cinemaMode) {
        cinemaController.update(elapsed);
        return;
    }
    CameraController& controller = getController();
    if (controller.isEnabled()) {
        controller.update(elapsed);
        return;
    }
    if (viewingMode == ViewingMode::world) {
        worldController.update(elapsed);
        return;
    }
    const InteriorViewPoint* vp = currentInteriorViewPoint();
    if (!vp)
        return;
    if (vp->viewType == InteriorViewPoint::human)
        updateHumanHead(elapsed, *vp);
    else if (vp->viewType == InteriorViewPoint::cam)
        updateCamHead(*vp);
}

// The head angles alternate by 0.0001 from one frame to the next.
void Camera::toggleRefreshAdd() { refreshAdd = refreshAdd > 0.0f ? 0.0f : 0.0001f; }

void Camera::updateHumanHead(float elapsed, const InteriorViewPoint& vp) {
    static PPL::DataRef<float> aircraftRoll("sim/flightmodel/position/phi", PPL::ReadOnly);
    static PPL::DataRef<float> yawRate("sim/flightmodel/position/R", PPL::ReadOnly);
    static PPL::DataRef<int> onGroundAny("sim/flightmodel/failures/onground_any", PPL::ReadOnly);
    static PPL::DataRef<float> eyePointHeight("sim/aircraft/view/acf_peY", PPL::ReadWrite);
    static PPL::DataRef<float> headHeading("sim/graphics/view/pilots_head_psi", PPL::ReadWrite);
    static PPL::DataRef<float> headRoll("sim/graphics/view/pilots_head_phi", PPL::ReadWrite);

    toggleRefreshAdd();

    // Breathing, scaled by the view's intensity in percent.
    if (const auto peak = breathingTrack.getKeyFrame(1))
        peak->value = vp.breathingIntensity / 100.0f * breathingAmplitude;
    breathingTrack.update(elapsed);
    const float height = vp.y + breathingTrack.get();
    diffTracker->update({0.0f, height});
    // A change of the eye point made outside the camera is carried on.
    eyePointHeight = height + diffTracker->getDifferences().second;

    // The head rolls against the bank, by at most 45 degrees times the view's share.
    const float bank = aircraftRoll;
    const float side = bank > 0.0f ? 1.0f : -1.0f;
    const float counterRoll = side * std::min(std::fabs(bank), 45.0f) * (vp.anticipationRoll / 100.0f);
    headRoll = vp.roll - counterRoll + refreshAdd;

    headAnticipation.setMaxYawScaleOnGround(vp.yawOnGround / 100.0f);
    headAnticipation.setMaxYawScaleInFlight(vp.yawInFlight / 100.0f);
    headAnticipation.setOnGround(onGroundAny != 0);
    headAnticipation.setHeadingSpeed(yawRate);
    headAnticipation.update(elapsed, headHeading, vp.heading);
    headHeading = vp.heading + headAnticipation.getYaw() + headAnticipation.getYawLookDifference();
}

void Camera::updateCamHead(const InteriorViewPoint& vp) {
    static PPL::DataRef<float> aircraftPitch("sim/flightmodel/position/theta", PPL::ReadOnly);
    static PPL::DataRef<float> aircraftRoll("sim/flightmodel/position/phi", PPL::ReadOnly);
    static PPL::DataRef<float> headPitch("sim/graphics/view/pilots_head_the", PPL::ReadWrite);
    static PPL::DataRef<float> headRoll("sim/graphics/view/pilots_head_phi", PPL::ReadWrite);

    toggleRefreshAdd();

    // The view's heading seen from an aircraft frame without heading: the pitch and roll that keep
    // the horizon level.
    const glm::mat3 attitude = poseRotation<float>(0.0f, aircraftPitch, aircraftRoll);
    const glm::mat3 view = poseRotation<float>(vp.heading, 0.0f, 0.0f);
    const glm::vec3 level = anglesFromRotation(glm::transpose(attitude) * view);

    // The tracker is handed what is written, the alternating offset included, so that the offset
    // never counts as somebody else's change.
    const float pitch = lerp(vp.pitch, level.y, vp.levelHorizon / 100.0f) + refreshAdd;
    diffTracker->update({pitch, 0.0f});
    headPitch = pitch + diffTracker->getDifferences().first;
    headRoll = lerp(vp.roll, level.z, vp.levelRoll / 100.0f) + refreshAdd;
}

XPLMCameraPosition_t Camera::exteriorCameraPosition(const ExteriorViewPoint& vp) {
    static PPL::DataRef<float> aircraftHeading("sim/flightmodel/position/psi", PPL::ReadOnly);
    static PPL::DataRef<float> aircraftPitch("sim/flightmodel/position/theta", PPL::ReadOnly);
    static PPL::DataRef<float> aircraftRoll("sim/flightmodel/position/phi", PPL::ReadOnly);
    static PPL::DataRef<double> localX("sim/flightmodel/position/local_x", PPL::ReadOnly);
    static PPL::DataRef<double> localY("sim/flightmodel/position/local_y", PPL::ReadOnly);
    static PPL::DataRef<double> localZ("sim/flightmodel/position/local_z", PPL::ReadOnly);

    const glm::mat3 attitude = poseRotation<float>(aircraftHeading, aircraftPitch, aircraftRoll);
    const glm::vec3 offset = attitude * glm::vec3(vp.x, vp.y, vp.z);
    const glm::vec3 angles = anglesFromRotation(attitude * poseRotation<float>(vp.heading, vp.pitch, vp.roll));
    const bool gimbal = vp.viewType == ExteriorViewPoint::cam;
    const float levelHorizon = gimbal ? vp.levelHorizon / 100.0f : 0.0f;
    const float levelRoll = gimbal ? vp.levelRoll / 100.0f : 0.0f;

    XPLMCameraPosition_t position{};
    position.x = static_cast<float>(static_cast<double>(localX) + offset.x);
    position.y = static_cast<float>(static_cast<double>(localY) + offset.y);
    position.z = static_cast<float>(static_cast<double>(localZ) + offset.z);
    position.heading = angles.x;
    position.pitch = lerp(angles.y, 0.0f, levelHorizon);
    position.roll = lerp(angles.z, 0.0f, levelRoll);
    position.zoom = vp.zoom;
    return position;
}

}  // namespace quorin
