#pragma once
// The controller of camera control: moves a view with the UI's two thumbsticks and two sliders, the
// arrow keys, the look keys and a right-button drag, as the pilot's head inside the aircraft, as a
// camera fixed to the aircraft or as a free camera in the world.
#include "plugin/camera/CameraController.h"
#include "plugin/camera/ViewPoint.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quorin {

class EditCameraController : public CameraController {
public:
    enum Mode : std::int32_t {
        interior = 0,   // the pilot's head relative to the aircraft, written to the pilot's-head datarefs
        exterior = 1,   // relative to the aircraft, turned into a camera position on demand
        world = 2,      // a camera position in the local frame
    };

    void update(float dt) override;
    void setEnabled(bool value) override;
    XPLMCameraPosition_t& getPosition() override;

    // id "left" or "right"; deflections as the UI sends them. Other ids are ignored.
    void setThumbValues(const std::string& id, double horizontal, double vertical);
    // value 0 to 100: "left" is the speed, "right" the height input (50 is none).
    void setSliderValue(const std::string& id, double value);
    double getSliderValue(const std::string& id) const;

    void setMode(Mode value) { mode = value; }
    void setViewPoint(std::shared_ptr<ViewPoint> value) { viewPoint = std::move(value); }
    // Selects the simulator's default view; the camera installs one that keeps its current view.
    void setDefaultViewCallback(std::function<void()> callback) { defaultViewCallback = std::move(callback); }

protected:
    // x, y, z in metres, angles in degrees, relative to the aircraft.
    struct Pose {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        float pitch = 0.0f;
        float heading = 0.0f;
        float roll = 0.0f;
    };

    struct Inputs {
        float forward = 0.0f;
        float side = 0.0f;
        float up = 0.0f;
        float lookPitch = 0.0f;
        float lookYaw = 0.0f;
        float speed = 0.0f;   // metres per second
    };

    // The pose as an aircraft-relative view point with zoom 1.
    static ViewPoint asViewPoint(const Pose& pose);

    // Keys, thumbsticks and sliders of this frame; moves the speed slider by the speed keys.
    Inputs readInputs(float dt);

    // Moves and turns a pose by the inputs, along the right, up and forward directions of the pose
    // (heading, pitch, roll) given, in the precision T.
    template <typename T>
    void movePose(float dt, const Inputs& inputs, T heading, T pitch, T roll, Pose& pose) const;

    std::function<void()> defaultViewCallback;
    float leftThumbHorizontal = 0.0f;
    float leftThumbVertical = 0.0f;
    float rightThumbHorizontal = 0.0f;
    float rightThumbVertical = 0.0f;
    float leftSlider = 1.0f;
    float rightSlider = 0.0f;
    Mode mode = interior;
    Pose aircraftPose;
    std::shared_ptr<ViewPoint> viewPoint;
};

}  // namespace quorin
