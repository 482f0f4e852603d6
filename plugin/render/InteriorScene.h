#pragma once
// The scene "interior": a camera model at every camera-type view point of the aircraft's interior and
// exterior presets, except the one selected, each with its own pick id (entry i has id i + 1).
#include "plugin/camera/Camera.h"
#include "plugin/camera/ViewPoint.h"
#include "plugin/presets/Presets.h"
#include "plugin/render/ModelShader.h"
#include "plugin/render/Scene.h"
#ifdef _WIN32
#include "platform/windows/InteriorSceneMouseHook.h"
#endif

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorin {

class InteriorScene : public Scene {
public:
    struct NamedViewPoint {
        std::string name;
        Camera::ViewingMode mode;
        std::shared_ptr<ViewPoint> viewPoint;
    };
    using PickHandler = std::function<void(const std::string& name, const std::shared_ptr<ViewPoint>& viewPoint,
                                           Camera::ViewingMode mode)>;

    explicit InteriorScene(const std::filesystem::path& pluginRoot);

    void setupViewPoints(const std::shared_ptr<Presets>& presets, const std::string& currentName,
                         Camera::ViewingMode currentMode, const std::string& aircraftId);
    void setOnPick(PickHandler handler) { onPick = std::move(handler); }
    void setPosition(const std::shared_ptr<ViewPoint>& viewPoint, const std::shared_ptr<ModelShader>& shader);

    void update() override;
    void setup() override;
    void clean() override;

    // The model of this pick id was clicked: runs the pick handler (from a copy, so it may replace or
    // clear the handler and rebuild the list) with copies of entry id - 1. False for id 0, an id beyond
    // the list, or no handler. The platform's mouse hook calls it with the renderer's pickModel().
    bool pick(std::uint32_t id);

    const std::vector<NamedViewPoint>& getViewPoints() const { return viewPoints; }
    const std::vector<std::shared_ptr<ModelShader>>& getShaders() const { return shaders; }
    const std::filesystem::path& getModelsFolder() const { return modelsFolder; }

private:
    std::filesystem::path modelsFolder;
    std::vector<NamedViewPoint> viewPoints;
    std::vector<std::shared_ptr<ModelShader>> shaders;
    PickHandler onPick;
#ifdef _WIN32
    // Picks models with a click while the scene is set up with at least one of them.
    std::unique_ptr<InteriorSceneMouseHook> mouseHook;
#endif
};

}  // namespace quorin
