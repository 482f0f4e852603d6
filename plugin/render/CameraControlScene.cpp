/*
 * Draws a camera model at the controller's pose and can hand the controller to an external view
 * when that model does not show. setup hands the renderer one command of three model files with a
 * shader kept here, arms a countdown for backend 0 in the interior mode, and paints the model in
 * the flat check colour. update then moves the model each frame and, while the countdown runs,
 * reads the window back. clean clears the renderer's commands and drops the shader, which stops
 * update's work until the next setup.
 */
#include "plugin/render/CameraControlScene.h"

#include "framework/core/ppl/DataRef.h"
#include "plugin/camera/RenderingQueries.h"
#include "plugin/render/ModelsRenderer.h"
#include "plugin/render/SceneRotation.h"

#include <epoxy/gl.h>
#include <glm/mat4x4.hpp>

#include <vector>

namespace quorin {

CameraControlScene::CameraControlScene(const std::filesystem::path& pluginRoot, std::shared_ptr<Camera> cam)
    : modelsFolder(pluginRoot / "objects"), camera(std::move(cam)) {}

void CameraControlScene::setup() {
    auto command = std::make_shared<ModelsRenderer::Command>();
    command->modelPaths = {(modelsFolder / "cam_1-1.obj").string(), (modelsFolder / "cam_1-2.obj").string(),
                           (modelsFolder / "mount_1.obj").string()};
    // The scene keeps the shader after handing it to the renderer, so later frames can move and
    // recolour the model through it.
    shader = std::make_shared<ModelShader>();
    command->shader = shader;
    const bool interior = camera->getViewingMode() == Camera::ViewingMode::interior;
    // Without a renderer no command is added, but the check below is still armed.
    if (const auto owner = getRenderer())
        owner->addCommand(command, interior ? ModelsRenderer::RenderPath::Interior : ModelsRenderer::RenderPath::Exterior);
    if (utilities::getRenderingBackend() == 0 && interior) {
        visibilityFramesLeft = kCheckFrames;
        // 25 / 255 ≈ 0.098, which an 8-bit read-back turns into exactly 25 again, so the later
        // comparison can test for equality.
        const float level = static_cast<float>(kCheckLevel) / 255.0f;
        shader->setPickColor(glm::vec3(level));
        shader->setForcePickColor(true);
    } else {
        // A countdown left from an earlier setup would drive a check this setup did not start.
        visibilityFramesLeft = 0;
    }
}

void CameraControlScene::update() {
    XPLMCameraPosition_t pose = camera->getControllerPosition();
    setPosition(pose);
    // The shader test matters after clean, which resets the shader but not the countdown.
    if (visibilityFramesLeft > 0 && shader)
        checkVisibility();
}

// The check reads the simulator's window in pixels: at a UI scale other than 1 the screen's boxels are
// not its pixels, and the model sits at the centre of the pixels.
void CameraControlScene::checkVisibility() {
    static PPL::DataRef<int> windowWidthRef("sim/graphics/view/window_width", PPL::ReadOnly);
    static PPL::DataRef<int> windowHeightRef("sim/graphics/view/window_height", PPL::ReadOnly);
    const int w = windowWidthRef, h = windowHeightRef;
    // A window that reports no size skips the read without using up a frame of the countdown.
    if (w <= 0 || h <= 0)
        return;
    // Three bytes per pixel, for example 1920 × 1080 × 3 = 6,220,800 bytes.
    const std::size_t size = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3;
    if (pixels.size() != size)
        pixels.assign(size, 0);
    // The pack state is saved and restored around the read. Alignment 1 keeps rows tightly packed
    // to match the buffer size. Unbinding any pack buffer makes glReadPixels write into pixels
    // rather than into a buffer offset.
    GLint packAlignment = 4, packBuffer = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer));
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);

    // Rows start at the bottom. For 1920 × 1080 this is (540 × 1920 + 960) × 3 = 3,113,280.
    const std::size_t at = (static_cast<std::size_t>(h / 2) * static_cast<std::size_t>(w) + static_cast<std::size_t>(w / 2)) * 3;
    // All three channels at the check level mean the model is visible. The check ends and the
    // model gets its normal colours back.
    if (pixels[at] == kCheckLevel && pixels[at + 1] == kCheckLevel && pixels[at + 2] == kCheckLevel) {
        visibilityFramesLeft = 0;
        shader->setForcePickColor(false);
        return;
    }
    // Ten frames without a match switch the controller to external and turn off the standard pass.
    // Only clean turns the pass back on.
    if (--visibilityFramesLeft == 0) {
        shader->setForcePickColor(false);
        camera->switchModelControllerToExternal();
        if (const auto owner = getRenderer())
            owner->setStandardPassDisabled(true);
    }
}

// Places the model relative to the aircraft. The pose's offset from the aircraft is turned into
// the aircraft's frame by the inverse attitude and lowered 0.1 along that frame's y axis. The
// model's rotation is the camera's rotation in that same frame.
void CameraControlScene::setPosition(XPLMCameraPosition_t& pose) {
    static PPL::DataRef<double> localXRef("sim/flightmodel/position/local_x", PPL::ReadOnly);
    static PPL::DataRef<double> localYRef("sim/flightmodel/position/local_y", PPL::ReadOnly);
    static PPL::DataRef<double> localZRef("sim/flightmodel/position/local_z", PPL::ReadOnly);
    static PPL::DataRef<float> thetaRef("sim/flightmodel/position/theta", PPL::ReadOnly);
    static PPL::DataRef<float> phiRef("sim/flightmodel/position/phi", PPL::ReadOnly);
    static PPL::DataRef<float> psiRef("sim/flightmodel/position/psi", PPL::ReadOnly);
    if (!shader)
        return;
    // The subtraction happens in double, so that large local coordinates do not lose the small
    // offset before the float cast.
    const glm::vec4 d(static_cast<float>(pose.x - static_cast<double>(localXRef)),
                      static_cast<float>(pose.y - static_cast<double>(localYRef)),
                      static_cast<float>(pose.z - static_cast<double>(localZRef)), 1.0f);
    const glm::mat4 attitude(sceneRotation(-static_cast<float>(psiRef), thetaRef, -static_cast<float>(phiRef)));
    const glm::mat4 inverse = glm::inverse(attitude);
    const glm::mat4 cameraRotation(sceneRotation(-modelHeading(pose.heading), -pose.pitch, pose.roll));
    const glm::vec3 offset = glm::vec3(inverse * d) - glm::vec3(0.0f, 0.1f, 0.0f);
    shader->setPositionOffset(offset.x, offset.y, offset.z);
    shader->setRotationMatrix(glm::mat3(inverse * cameraRotation));
}

void CameraControlScene::clean() {
    if (const auto owner = getRenderer()) {
        // This clears every command of the renderer, not only this scene's, and turns the standard
        // pass back on if the check turned it off.
        owner->clearCommands();
        owner->setStandardPassDisabled(false);
    }
    shader.reset();
}

}  // namespace quorin
