/*
 * Moves an edited camera pose each frame from keys, thumbsticks, sliders and a drag. setEnabled
 * captures the simulator's current camera, converted to aircraft-relative values in the interior
 * and exterior modes. update then reads the inputs, steps and turns the pose along its own axes,
 * and stores it in aircraftPose (exterior) or position (otherwise), also writing the interior pose
 * to the pilot's head. In exterior mode getPosition rebuilds the local-frame camera on every call,
 * so it follows the aircraft.
 */
#include "plugin/camera/EditCameraController.h"

#include "plugin/camera/PilotsHead.h"
#include "plugin/camera/PoseConversions.h"
#include "plugin/camera/PoseRotation.h"

#include <XPLMCamera.h>

namespace quorin {

// Copies only position and angles; the view point's other fields keep their defaults.
ViewPoint EditCameraController::asViewPoint(const Pose& pose) {
    ViewPoint vp;
    vp.x = pose.x, vp.y = pose.y, vp.z = pose.z;
    vp.heading = pose.heading, vp.pitch = pose.pitch, vp.roll = pose.roll;
    return vp;
}

void EditCameraController::setThumbValues(const std::string& id, double horizontal, double vertical) {
    if (id == "left") {
        leftThumbHorizontal = static_cast<float>(horizontal);
        leftThumbVertical = static_cast<float>(vertical);
    } else if (id == "right") {
        rightThumbHorizontal = static_cast<float>(horizontal);
        rightThumbVertical = static_cast<float>(vertical);
    }
}

// The right slider maps 0..100 to -1..1, so 50 gives no height input and 75 gives 0.5.
void EditCameraController::setSliderValue(const std::string& id, double value) {
    if (id == "left")
        leftSlider = static_cast<float>(value / 100.0);
    else if (id == "right")
        rightSlider = static_cast<float>(2.0 * value / 100.0 - 1.0);
}

// Only the left slider can be read back; any other id, "right" included, gives 0.
double EditCameraController::getSliderValue(const std::string& id) const {
    return id == "left" ? static_cast<double>(leftSlider) * 100.0 : 0.0;
}

void EditCameraController::setEnabled(bool value) {
    if (value) {
        // Exterior keeps the relative pose in aircraftPose, interior overwrites position's
        // position and angles with it, and world keeps the local-frame values as read.
        XPLMReadCameraPosition(&position);
        if (mode == interior || mode == exterior) {
            ViewPoint relative;
            utilities::cameraPositionToAircraftViewPoint(position, relative);
            if (mode == exterior) {
                aircraftPose = {relative.x, relative.y, relative.z, relative.pitch, relative.heading, relative.roll};
            } else {
                position.x = relative.x, position.y = relative.y, position.z = relative.z;
                position.pitch = relative.pitch, position.heading = relative.heading, position.roll = relative.roll;
                if (defaultViewCallback)
                    defaultViewCallback();
            }
        }
    }
    CameraController::setEnabled(value);
}

XPLMCameraPosition_t& EditCameraController::getPosition() {
    if (mode == exterior)
        position = utilities::viewPointToCameraPosition(asViewPoint(aircraftPose));
    return position;
}

EditCameraController::Inputs EditCameraController::readInputs(float dt) {
    auto held = [](bool pressed) { return pressed ? 1.0f : 0.0f; };
    Inputs inputs;
    const float forwardKeys = held(keys[kUp]) - held(keys[kDown]);
    const float sideKeys = held(keys[kRight]) - held(keys[kLeft]);
    inputs.lookPitch = held(lookKeys[kLookUp]) - held(lookKeys[kLookDown]);
    inputs.lookYaw = held(lookKeys[kLookRight]) - held(lookKeys[kLookLeft]);
    const float speedInput = held(lookKeys[kFaster]) - held(lookKeys[kSlower]);

    // 0.16 to 2.5 m/s over the slider, in two linear pieces that meet at 0.5 m/s half way.
    const float slider = leftSlider + speedInput * dt * 0.1f;
    // The speed keys move the slider by 0.1 per second, so the faster key held 2 s lifts 0.5 to
    // 0.7; values outside 0..1 are clamped and stored back. Inside, 0.25 gives 0.68 * 0.25 + 0.16
    // = 0.33 m/s and 0.75 gives 4 * 0.25 + 0.5 = 1.5 m/s.
    if (slider > 1.0f) {
        leftSlider = 1.0f;
        inputs.speed = 2.5f;
    } else if (slider < 0.0f) {
        leftSlider = 0.0f;
        inputs.speed = 0.16f;
    } else {
        leftSlider = slider;
        inputs.speed = slider < 0.5f ? 2.0f * slider * 0.34f + 0.16f : 4.0f * (slider - 0.5f) + 0.5f;
    }

    // The thumbstick's vertical deflection counts against the forward keys, the horizontal one
    // with the side keys; height comes only from the right slider.
    inputs.forward = forwardKeys - leftThumbVertical;
    inputs.side = sideKeys + leftThumbHorizontal;
    inputs.up = rightSlider;
    return inputs;
}

template <typename T>
void EditCameraController::movePose(float dt, const Inputs& inputs, T heading, T pitch, T roll, Pose& pose) const {
    using Vector = glm::vec<3, T>;
    const auto rotation = utilities::poseRotation<T>(heading, pitch, roll);
    const Vector right = rotation * Vector(1, 0, 0);
    const Vector up = rotation * Vector(0, 1, 0);
    const Vector forward = rotation * Vector(0, 0, -1);
    // Example: speed 2.5 m/s, dt 0.1 s and forward 1 make a 0.25 m step ahead along the pose's
    // axes; combined side and forward inputs are not normalised, so a diagonal step is longer.
    const Vector step = T(inputs.speed * dt) * (T(inputs.side) * right + T(inputs.up) * up + T(inputs.forward) * forward);
    pose.x = static_cast<float>(pose.x + step.x);
    pose.y = static_cast<float>(pose.y + step.y);
    pose.z = static_cast<float>(pose.z + step.z);

    // Drag turns at 0.1 degree per unit of delta per second, keys and thumbs at 30 degrees per
    // second per unit of deflection; roll is never changed here.
    if (dragging) {
        pose.pitch += dragDeltaY * dt * 0.1f;
        pose.heading += dragDeltaX * dt * 0.1f;
    }
    pose.pitch += (inputs.lookPitch - rightThumbVertical) * dt * 30.0f;
    pose.heading += (rightThumbHorizontal + inputs.lookYaw) * dt * 30.0f;
}

// Explicit instantiations, because the template is defined only in this file and
// ModelCameraController.cpp uses the double one.
template void EditCameraController::movePose<float>(float, const Inputs&, float, float, float, Pose&) const;
template void EditCameraController::movePose<double>(float, const Inputs&, double, double, double, Pose&) const;

void EditCameraController::update(float dt) {
    const Inputs inputs = readInputs(dt);
    Pose pose = mode == exterior
                    ? aircraftPose
                    : Pose{position.x, position.y, position.z, position.pitch, position.heading, position.roll};
    movePose<float>(dt, inputs, pose.heading, pose.pitch, pose.roll, pose);
    if (mode == exterior) {
        aircraftPose = pose;
        return;
    }
    position.x = pose.x, position.y = pose.y, position.z = pose.z;
    position.pitch = pose.pitch, position.heading = pose.heading, position.roll = pose.roll;

    if (mode == interior) {
        // Alternates by 0.0001 from one frame to the next; shared by all instances.
        static float refreshOffset = 0.0f;
        refreshOffset = refreshOffset > 0.0f ? 0.0f : 0.0001f;
        // The offset makes consecutive writes carry slightly different angles even while the head
        // is still; position itself keeps the angles without it.
        writePilotsHead(pose.x, pose.y, pose.z, pose.heading + refreshOffset, pose.pitch + refreshOffset,
                        pose.roll + refreshOffset);
    }
}

}  // namespace quorin
