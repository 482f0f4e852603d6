/*
 * Turns the camera view points of the presets into clickable models drawn by the renderer.
 * setupViewPoints fills the list, setup makes one ModelShader and one draw command per entry,
 * update places each shader and sets its pick colour, and pick maps a clicked id back to its
 * entry. Entry i, shader i and id i + 1 match only while setup has run after the last
 * setupViewPoints.
 */
#include "plugin/render/InteriorScene.h"

#include "plugin/render/ModelsRenderer.h"
#include "plugin/render/SceneRotation.h"

namespace quorin {

InteriorScene::InteriorScene(const std::filesystem::path& pluginRoot) : modelsFolder(pluginRoot / "objects") {}

void InteriorScene::setupViewPoints(const std::shared_ptr<Presets>& presets, const std::string& currentName,
                                    Camera::ViewingMode currentMode, const std::string& aircraftId) {
    // Interior entries come before exterior ones, and this order fixes the pick ids. The selected
    // view point is left out only in its own mode, so an exterior point with the same name as a
    // selected interior one still appears.
    viewPoints.clear();
    for (const auto& [name, viewPoint] : presets->getInteriorViewPoints(aircraftId)) {
        if (currentMode == Camera::ViewingMode::interior && name == currentName)
            continue;
        if (viewPoint && viewPoint->viewType == InteriorViewPoint::cam)
            viewPoints.push_back({name, Camera::ViewingMode::interior, viewPoint});
    }
    for (const auto& [name, viewPoint] : presets->getExteriorViewPoints(aircraftId)) {
        if (currentMode == Camera::ViewingMode::exterior && name == currentName)
            continue;
        if (viewPoint && viewPoint->viewType == ExteriorViewPoint::cam)
            viewPoints.push_back({name, Camera::ViewingMode::exterior, viewPoint});
    }
}

void InteriorScene::setup() {
    // With no entries nothing is drawn and no mouse hook is made.
    if (viewPoints.empty())
        return;
    const std::vector<std::string> paths{(modelsFolder / "cam_1-1.obj").string(), (modelsFolder / "cam_1-2.obj").string(),
                                         (modelsFolder / "mount_1.obj").string()};
    shaders.clear();
    const auto owner = getRenderer();
    // Every entry draws the same three files; each gets its own shader so that it can carry its
    // own position and pick colour.
    for (const auto& entry : viewPoints) {
        auto shader = std::make_shared<ModelShader>();
        auto command = std::make_shared<ModelsRenderer::Command>(ModelsRenderer::Command{paths, shader});
        shaders.push_back(shader);
        if (owner)
            owner->addCommand(command, entry.mode == Camera::ViewingMode::interior ? ModelsRenderer::RenderPath::Interior
                                                                                    : ModelsRenderer::RenderPath::Exterior);
    }
#ifdef _WIN32
    mouseHook = std::make_unique<InteriorSceneMouseHook>(
        [this]() -> std::uint32_t {
            const auto owner = getRenderer();
            return owner ? owner->pickModel() : 0;
        },
        [this](std::uint32_t id) { pick(id); });
#endif
}

void InteriorScene::update() {
    // A list rebuilt since setup leaves the shaders out of step with it, so nothing is placed
    // until setup runs again.
    if (shaders.size() != viewPoints.size() || shaders.empty())
        return;
    for (std::size_t i = 0; i < viewPoints.size(); ++i) {
        setPosition(viewPoints[i].viewPoint, shaders[i]);
        // The id is split into 8-bit channels: entry 0 gets id 1 and colour (0, 0, 1/255); entry
        // 256 gets id 257 and colour (0, 1/255, 1/255).
        const std::uint32_t id = static_cast<std::uint32_t>(i + 1);
        shaders[i]->setPickColor(glm::vec3(static_cast<float>((id >> 16) & 255) / 255.0f,
                                           static_cast<float>((id >> 8) & 255) / 255.0f,
                                           static_cast<float>(id & 255) / 255.0f));
    }
}

void InteriorScene::setPosition(const std::shared_ptr<ViewPoint>& p, const std::shared_ptr<ModelShader>& s) {
    if (!p || !s)
        return;
    s->setPositionOffset(p->x, p->y - 0.1f, p->z);
    s->setRotationMatrix(sceneRotation(-modelHeading(p->heading), -p->pitch, p->roll));
}

void InteriorScene::clean() {
    // Clears every command of the renderer, not only this scene's.
    if (const auto owner = getRenderer())
        owner->clearCommands();
    shaders.clear();
    onPick = nullptr;
#ifdef _WIN32
    mouseHook.reset();
#endif
}

bool InteriorScene::pick(std::uint32_t id) {
    if (!onPick || id == 0 || id > viewPoints.size())
        return false;
    const NamedViewPoint entry = viewPoints[id - 1];
    const PickHandler handler = onPick;
    handler(entry.name, entry.viewPoint, entry.mode);
    return true;
}

}  // namespace quorin
