/*
 * Moves a camera model fixed to the aircraft while the view stays at an action camera set up in
 * setEnabled. That step places the model at the handed-in view point and derives the action camera
 * from it, level and about 0.4 m behind it. update then moves only the model, along the action
 * camera's axes.
 */
#include "plugin/camera/ModelCameraController.h"

#include "framework/core/logger/LogService.h"
#include "plugin/camera/PilotsHead.h"
#include "plugin/camera/PoseConversions.h"

namespace quorin {

void ModelCameraController::setEnabled(bool value) {
    if (value) {
        if (viewPoint) {
            const ViewPoint& vp = *viewPoint;
            aircraftPose = {vp.x, vp.y, vp.z, vp.pitch, vp.heading, vp.roll};
            viewPosition = utilities::viewPointToCameraPosition(vp);
            // Pitch and roll are zeroed after the move, so the action camera stays level whatever
            // the view point's angles.
            utilities::calculateActionCamPosition(&viewPosition, false);
            viewPosition.pitch = 0.0f;
            viewPosition.roll = 0.0f;
            utilities::cameraPositionToAircraftViewPoint(viewPosition, actionCamViewPoint);
        } else {
            yarlo::logger::LogService::getInstance().log(yarlo::logger::LogService::warn,
                                                         "quorin:model_camera_controller",
                                                         "No view point handed in; keeping the previous pose");
        }
        // Without a view point, interior mode still writes the previous action camera to the
        // pilot's head.
        if (mode == interior) {
            if (defaultViewCallback)
                defaultViewCallback();
            const ViewPoint& action = actionCamViewPoint;
            writePilotsHead(action.x, action.y, action.z, action.heading, action.pitch, action.roll);
        }
    }
    CameraController::setEnabled(value);
}

// Always from aircraftPose, regardless of mode, unlike the base class.
XPLMCameraPosition_t& ModelCameraController::getPosition() {
    position = utilities::viewPointToCameraPosition(asViewPoint(aircraftPose));
    return position;
}

XPLMCameraPosition_t& ModelCameraController::getViewPosition() {
    if (mode == exterior)
        viewPosition = utilities::viewPointToCameraPosition(actionCamViewPoint);
    return viewPosition;
}

void ModelCameraController::update(float dt) {
    const Inputs inputs = readInputs(dt);
    // The model moves in the frame of the action camera's view, not along its own axes.
    movePose<double>(dt, inputs, actionCamViewPoint.heading, actionCamViewPoint.pitch, actionCamViewPoint.roll,
                     aircraftPose);
}

}  // namespace quorin
