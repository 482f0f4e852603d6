#pragma once
// The camera in the stand-in simulator, frame by frame: the plug-in is loaded from a temporary
// plug-in folder, the user's aircraft stands at the local origin, and a flight loop plays the main
// window by calling the camera's update every frame. The simulator then draws the camera that the
// camera's callback supplies while it holds the camera.
#include "framework/core/env/XpEnvironment.h"
#include "plugin/camera/Camera.h"
#include "tests/plugin/camera/SimAircraft.h"
#include "tests/support/TempDir.h"

#include <XPLMCamera.h>
#include <XPLMProcessing.h>
#include <simctl/camera.h>
#include <simctl/datarefs.h>
#include <simctl/localframe.h>
#include <simctl/sim.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace quorin::test {

// An exact binary fraction, so that times add up without rounding.
inline constexpr double kFramePeriod = 1.0 / 64.0;
inline constexpr int kFramesPerSecond = 64;

class CameraScenario : public ::testing::Test {
protected:
    void SetUp() override {
        simctl::reset();
        simctl::setFramePeriod(kFramePeriod);
        simctl::setLocalReference(47.45, 8.56);
        std::filesystem::create_directories(pluginRoot() / "lin_x64");
        const auto id = simctl::addPlugin(
            {"Quorin", (pluginRoot() / "lin_x64" / "Quorin.xpl").string(), "tolvane.plugin.quorin", ""});
        simctl::setCurrentPlugin(id);
        placeAircraft({});
        environment = std::make_shared<XpEnvironment>();
        camera = std::make_unique<Camera>(environment);
        XPLMRegisterFlightLoopCallback(&CameraScenario::flightLoop, -1.0f, this);
    }

    void TearDown() override {
        XPLMUnregisterFlightLoopCallback(&CameraScenario::flightLoop, this);
        camera.reset();
        EXPECT_EQ(simctl::threadFaults(), 0);
    }

    std::filesystem::path pluginRoot() const { return dir.path() / "Quorin"; }

    static void frames(int count) {
        for (int i = 0; i < count; ++i)
            simctl::frame();
    }

    static float head(const std::string& which) { return simctl::getFloat("sim/graphics/view/pilots_head_" + which); }
    static int headWrites(const std::string& which) { return simctl::writeCount("sim/graphics/view/pilots_head_" + which); }

    static void writeFile(const std::filesystem::path& file, const std::string& text) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    TempDir dir{"quorin-camera-scenario"};
    std::shared_ptr<XpEnvironment> environment;
    std::unique_ptr<Camera> camera;

private:
    static float flightLoop(float elapsed, float, int, void* refcon) {
        static_cast<CameraScenario*>(refcon)->camera->update(elapsed);
        return -1.0f;
    }
};

// The simulator's camera record: x, y, z, pitch, heading, roll, zoom.
inline XPLMCameraPosition_t cameraRecord(float x, float y, float z, float heading, float pitch = 0.0f,
                                         float roll = 0.0f, float zoom = 1.0f) {
    return {x, y, z, pitch, heading, roll, zoom};
}

template <typename Kind>
std::shared_ptr<Kind> viewPointAt(float x, float y, float z, float heading = 0.0f, float pitch = 0.0f,
                                  float roll = 0.0f) {
    auto vp = std::make_shared<Kind>();
    vp->x = x, vp->y = y, vp->z = z, vp->heading = heading, vp->pitch = pitch, vp->roll = roll;
    return vp;
}

}  // namespace quorin::test
