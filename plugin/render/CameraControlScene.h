#pragma once
// The scene "cameraControl": one camera model at the pose of the camera's controller while the user
// steers the action camera. With OpenGL in the interior mode it first checks, for up to 10 frames,
// whether the model shows at the screen centre (drawn in the flat colour 25/255); when it never does,
// the controller goes to an external view and the standard pass stays off until the scene is cleaned.
#include "plugin/camera/Camera.h"
#include "plugin/render/ModelShader.h"
#include "plugin/render/Scene.h"

#include <XPLMCamera.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace quorin {

class CameraControlScene : public Scene {
public:
    // The flat colour of the visibility check: 25/255 is exact in 8 bits.
    static constexpr std::uint8_t kCheckLevel = 25;
    static constexpr int kCheckFrames = 10;

    CameraControlScene(const std::filesystem::path& pluginRoot, std::shared_ptr<Camera> camera);

    void setup() override;
    void update() override;
    void clean() override;
    void setPosition(XPLMCameraPosition_t& pose);

    int getVisibilityFramesLeft() const { return visibilityFramesLeft; }
    const std::shared_ptr<ModelShader>& getShader() const { return shader; }

private:
    void checkVisibility();

    std::filesystem::path modelsFolder;
    std::shared_ptr<ModelShader> shader;
    std::shared_ptr<Camera> camera;
    std::int32_t visibilityFramesLeft = 0;
    std::vector<std::uint8_t> pixels;   // the window read back, kept while its size stays
};

}  // namespace quorin
