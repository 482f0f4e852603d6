#pragma once
// The models renderer with the shipped camera models, drawn by Mesa in the stand-in simulator: the
// aircraft at the local origin heading north, the simulator's camera at its origin looking ahead, and a
// flight loop that plays the main window by calling the renderer's update each frame.
#include "plugin/presets/Presets.h"
#include "plugin/render/FloatArrayRef.h"
#include "plugin/render/InteriorScene.h"
#include "plugin/render/ModelsRenderer.h"
#include "tests/support/SimGl.h"
#include "tests/support/TempDir.h"

#include <XPLMProcessing.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>
#include <simctl/camera.h>
#include <simctl/datarefs.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace quorin::test {

inline const std::filesystem::path kPackage = std::filesystem::path(QUORIN_SOURCE_DIR) / "package";
inline const std::string kAircraft = "TestJet";

// A shader whose uniforms read a matrix the simulator does not publish: applying it throws, in one pass
// or in every pass, and it notes the framebuffer bound for drawing when it does.
class FailingShader : public Shader {
public:
    static constexpr const char* kMissingMatrix = "sim/graphics/view/unpublished_matrix";

    explicit FailingShader(std::optional<Pass> failingPass = std::nullopt) : failingPass_(failingPass) {}

    int failures = 0;
    GLint drawFramebufferAtFailure = -1;

protected:
    void applyUniforms(Pass pass) override {
        if (failingPass_ && pass != *failingPass_)
            return;
        ++failures;
        drawFramebufferAtFailure = getInteger(GL_DRAW_FRAMEBUFFER_BINDING);
        const FloatArrayRef<16> matrix(kMissingMatrix);
        glUniformMatrix4fv(0, 1, GL_FALSE, matrix.read().data());
    }

private:
    std::optional<Pass> failingPass_;
};

class RenderFixture : public SimGlTest {
protected:
    void SetUp() override {
        SimGlTest::SetUp();
        simctl::setInt("sim/graphics/settings/HDR_on", 0);
        simctl::setInt("sim/graphics/view/using_modern_driver", 0);
        simctl::setSimulatorCamera({0, 0, 0, 0, 0, 0, 1});
        renderer = std::make_shared<ModelsRenderer>();
        interior = std::make_shared<InteriorScene>(kPackage);
        renderer->registerScene("interior", interior);
        presets = std::make_shared<Presets>(dir / "shipped", dir / "user");
        XPLMRegisterFlightLoopCallback(&RenderFixture::flightLoop, -1.0f, this);
    }

    void TearDown() override {
        XPLMUnregisterFlightLoopCallback(&RenderFixture::flightLoop, this);
        renderer->clearScenes();
        renderer.reset();
        SimGlTest::TearDown();
    }

    // A camera-type view point of the aircraft (x right, y up, z aft, metres).
    void addCamView(ViewingMode mode, const std::string& name, float x, float y, float z, float heading = 0.0f,
                    float pitch = 0.0f, float roll = 0.0f) {
        std::shared_ptr<ViewPoint> view;
        if (mode == ViewingMode::interior) {
            auto v = std::make_shared<InteriorViewPoint>();
            v->viewType = InteriorViewPoint::cam;
            view = v;
        } else {
            auto v = std::make_shared<ExteriorViewPoint>();
            v->viewType = ExteriorViewPoint::cam;
            view = v;
        }
        view->x = x;
        view->y = y;
        view->z = z;
        view->heading = heading;
        view->pitch = pitch;
        view->roll = roll;
        ASSERT_TRUE(presets->saveViewPoint(mode, view, name, kAircraft, ""));
    }

    // Pushes the interior scene as the main window does, for the current view (none: notSet).
    void showInterior(const std::string& currentName = "", ViewingMode currentMode = ViewingMode::notSet) {
        presets->loadAircraft(kAircraft);
        renderer->pushScene("interior", [this, currentName, currentMode](std::shared_ptr<Scene> scene) {
            auto shown = std::static_pointer_cast<InteriorScene>(scene);
            shown->setupViewPoints(presets, currentName, currentMode, kAircraft);
            shown->setOnPick([this](const std::string& name, const std::shared_ptr<ViewPoint>&, ViewingMode) {
                picked.push_back(name);
            });
        });
    }

    static bool isSky(const simctl::gl::Rgba& p) {
        const auto sky = simctl::gl::Rgba{115, 158, 217, 255};
        return std::abs(p.r - sky.r) <= 1 && std::abs(p.g - sky.g) <= 1 && std::abs(p.b - sky.b) <= 1;
    }

    // Runs frames until the pixel, inside the window, shows something other than the sky: the models load
    // on their own threads, so the first frames draw nothing. Gives up after a minute of real time,
    // however busy the machine is.
    static bool framesUntilDrawn(int x, int y) {
        const auto inside = [&] {
            return x >= 0 && y >= 0 && x < simctl::getInt("sim/graphics/view/window_width") &&
                   y < simctl::getInt("sim/graphics/view/window_height");
        };
        return framesUntil([&] { return inside() && !isSky(simctl::gl::windowPixel(x, y)); });
    }

    // Runs frames until `done` holds, for at most a minute of real time.
    template <typename Done>
    static bool framesUntil(Done&& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (std::chrono::steady_clock::now() < deadline) {
            simctl::frame();
            if (done())
                return true;
            std::this_thread::yield();
        }
        return false;
    }

    // Pixel position of a point of the aircraft's frame, from the drawing datarefs of the last frame.
    static std::pair<int, int> screenOf(float x, float y, float z);
    // Rotation about y by a, then about x by b, then about z by c (degrees).
    static glm::mat4 rotationYXZ(float a, float b, float c) {
        glm::mat4 m = glm::rotate(glm::mat4(1.0f), glm::radians(a), glm::vec3(0, 1, 0));
        m = glm::rotate(m, glm::radians(b), glm::vec3(1, 0, 0));
        return glm::rotate(m, glm::radians(c), glm::vec3(0, 0, 1));
    }
    // The aircraft's frame in the local frame, from its position and attitude datarefs.
    static glm::mat4 aircraftPlacement() {
        const glm::vec3 position(static_cast<float>(simctl::getDouble("sim/flightmodel/position/local_x")),
                                 static_cast<float>(simctl::getDouble("sim/flightmodel/position/local_y")),
                                 static_cast<float>(simctl::getDouble("sim/flightmodel/position/local_z")));
        return glm::translate(glm::mat4(1.0f), position) *
               rotationYXZ(-simctl::getFloat("sim/flightmodel/position/psi"), simctl::getFloat("sim/flightmodel/position/theta"),
                           -simctl::getFloat("sim/flightmodel/position/phi"));
    }

    TempDir dir{"quorin-render"};
    std::shared_ptr<ModelsRenderer> renderer;
    std::shared_ptr<InteriorScene> interior;
    std::shared_ptr<Presets> presets;
    std::vector<std::string> picked;

private:
    static float flightLoop(float, float, int, void* refcon) {
        static_cast<RenderFixture*>(refcon)->renderer->update();
        return -1.0f;
    }
};

inline std::pair<int, int> RenderFixture::screenOf(float x, float y, float z) {
    const glm::mat4 acf = glm::make_mat4(simctl::getFloatArray("sim/graphics/view/acf_matrix").data());
    const glm::mat4 projection = glm::make_mat4(simctl::getFloatArray("sim/graphics/view/projection_matrix_3d").data());
    const glm::vec4 clip = projection * acf * glm::vec4(x, y, z, 1.0f);
    const int w = simctl::getInt("sim/graphics/view/window_width"), h = simctl::getInt("sim/graphics/view/window_height");
    return {static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(w)),
            static_cast<int>((clip.y / clip.w * 0.5f + 0.5f) * static_cast<float>(h))};
}

}  // namespace quorin::test
