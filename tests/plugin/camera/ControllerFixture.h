#pragma once
// The stand-in simulator with the user's aircraft at the local origin, for the controller tests.
#include "tests/plugin/camera/SimAircraft.h"

#include <XPLMCamera.h>
#include <simctl/camera.h>
#include <simctl/localframe.h>
#include <simctl/sim.h>

#include <gtest/gtest.h>

namespace quorin::test {

inline constexpr float kFrame = 1.0f / 60.0f;

// x, y, z, pitch, heading, roll, zoom, as the simulator's record orders them.
inline XPLMCameraPosition_t cameraAt(float x, float y, float z, float pitch = 0.0f, float heading = 0.0f,
                                     float roll = 0.0f, float zoom = 1.0f) {
    return {x, y, z, pitch, heading, roll, zoom};
}

class ControllerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        simctl::reset();
        simctl::setLocalReference(47.45, 8.56);
        placeAircraft({});
    }

    // `frames` frames of the controller's per-frame work.
    template <typename Controller>
    static void run(Controller& controller, int frames, float dt = kFrame) {
        for (int i = 0; i < frames; ++i)
            controller.update(dt);
    }
};

}  // namespace quorin::test

#include <XPLMProcessing.h>

#include <functional>

namespace quorin::test {

// Plays one frame of the simulator: the flight loop runs `perFrame`, then the simulator draws the camera
// that `camera` supplies through camera control.
class SimulatorFrames {
public:
    SimulatorFrames(std::function<void(float)> perFrame, std::function<XPLMCameraPosition_t()> camera)
        : perFrame_(std::move(perFrame)), camera_(std::move(camera)) {
        XPLMRegisterFlightLoopCallback(&SimulatorFrames::flightLoop, -1.0f, this);
        XPLMControlCamera(xplm_ControlCameraForever, &SimulatorFrames::control, this);
    }
    ~SimulatorFrames() {
        XPLMUnregisterFlightLoopCallback(&SimulatorFrames::flightLoop, this);
        XPLMDontControlCamera();
    }
    SimulatorFrames(const SimulatorFrames&) = delete;
    SimulatorFrames& operator=(const SimulatorFrames&) = delete;

private:
    static float flightLoop(float elapsed, float, int, void* refcon) {
        static_cast<SimulatorFrames*>(refcon)->perFrame_(elapsed);
        return -1.0f;
    }
    static int control(XPLMCameraPosition_t* out, int losing, void* refcon) {
        if (losing)
            return 0;
        *out = static_cast<SimulatorFrames*>(refcon)->camera_();
        return 1;
    }
    std::function<void(float)> perFrame_;
    std::function<XPLMCameraPosition_t()> camera_;
};

}  // namespace quorin::test
