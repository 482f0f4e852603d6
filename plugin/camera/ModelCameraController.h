#pragma once
// The action camera of camera control: the user moves a small camera model fixed to the aircraft
// while the simulator's view is shown from the action camera's position.
#include "plugin/camera/EditCameraController.h"

namespace quorin {

class ModelCameraController : public EditCameraController {
public:
    void update(float dt) override;
    void setEnabled(bool value) override;
    // The camera model's pose in the local frame, in every mode.
    XPLMCameraPosition_t& getPosition() override;

    // Where the simulator's view is shown from; in the exterior mode it follows the aircraft.
    XPLMCameraPosition_t& getViewPosition();
    void setViewPosition(const XPLMCameraPosition_t& value) { viewPosition = value; }

private:
    XPLMCameraPosition_t viewPosition{};
    ViewPoint actionCamViewPoint;
};

}  // namespace quorin
