#pragma once
// Draws small 3-D camera models into the simulator's scene. What it draws is decided by a stack of
// registered scenes: the top scene adds draw commands (model files and one shader) when it becomes the
// top and removes them when it stops being the top. Drawing happens in the simulator's draw callbacks:
//   modern driver:    phase 31: standard pass (both lists) and pick pass
//   OpenGL, HDR off:  phase 31: Modern3D pass (both lists); phase 30: standard pass (Interior), pick pass
//   OpenGL, HDR on:   phase 31: keeps the simulator's framebuffer, sizes the HDR framebuffer, Modern3D pass;
//                     phase 50: depth copy into the HDR framebuffer, standard pass (Interior) into it,
//                     composite over the frame, pick pass
// Each callback hands the simulator its GL state back as it found it (draw and read framebuffers each on
// its own, clear colour, viewport, cull face, program, vertex array, texture units), also when a draw
// throws, and the HDR composite leaves the frame's depth alone.
// `pickModel` answers the pick id under the mouse from the pick framebuffer (0: no model).
// Everything runs on the simulator's main thread.
#include "framework/gfx/FBO.h"
#include "framework/gfx/Texture.h"
#include "plugin/render/FullScreenQuad.h"
#include "plugin/render/Model.h"
#include "plugin/render/Scene.h"
#include "plugin/render/Shader.h"

#include <XPLMDisplay.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quorin {

class ModelsRenderer : public std::enable_shared_from_this<ModelsRenderer> {
public:
    enum class RenderPath : int { Interior = 0, Exterior = 1 };

    struct Command {
        std::vector<std::string> modelPaths;
        std::shared_ptr<Shader> shader;
    };

    using ActivationCallback = std::function<void(std::shared_ptr<Scene>)>;

    struct SceneData {
        std::shared_ptr<Scene> scene;
        ActivationCallback onActivate;   // destroyed before the scene is released
    };

    ModelsRenderer() = default;
    // Stops drawing (unregisters its draw callbacks) before its scenes, models and GL objects go.
    ~ModelsRenderer();
    ModelsRenderer(const ModelsRenderer&) = delete;
    ModelsRenderer& operator=(const ModelsRenderer&) = delete;

    // The renderer must be owned by a std::shared_ptr (std::bad_weak_ptr otherwise).
    void registerScene(const std::string& name, std::shared_ptr<Scene> scene);
    void pushScene(const std::string& name, ActivationCallback onActivate);
    void popScene();
    void clearScenes();
    void update();

    void addCommand(std::shared_ptr<Command> command, RenderPath path);
    void clearCommands();
    void setStandardPassDisabled(bool disabled) { standardPassDisabled = disabled; }

    void start();
    void stop();

    // The draw callback handed to the simulator; the reference is the renderer.
    static int draw(XPLMDrawingPhase phase, int isBefore, void* reference);
    // 31 with the modern driver; with OpenGL 50 when HDR is on, else 30.
    static int getDrawingPhase();
    void onDraw(int phase);
    void drawModels(Shader::Pass pass, RenderPath path);
    // The pick id of the pick-framebuffer pixel under the mouse; 0 for none, when stopped, and outside
    // the window.
    std::uint32_t pickModel();

    // Copies the depth of one framebuffer into another of the same size, with the direct-state-access
    // blit when `directStateAccess`, otherwise by binding both; restores the bindings.
    static void copyDepth(GLuint from, GLuint to, int width, int height, bool directStateAccess);

    bool isStarted() const { return started; }
    bool isStandardPassDisabled() const { return standardPassDisabled; }
    std::size_t stackSize() const { return sceneStack.size(); }
    std::shared_ptr<Scene> topScene() const { return sceneStack.empty() ? nullptr : sceneStack.back().scene; }
    // The commands of a render path (empty when the path has none).
    const std::vector<std::shared_ptr<Command>>& getCommands(RenderPath path) const;
    std::size_t commandListCount() const { return commandLists.size(); }
    const std::shared_ptr<yarlo::gfx::FBO>& getPickFbo() const { return pickFbo; }
    const std::shared_ptr<yarlo::gfx::FBO>& getHdrFbo() const { return hdrFbo; }
    bool hasQuad() const { return quad != nullptr; }
    std::size_t cachedTextureCount() const { return textureCache.size(); }
    std::size_t cachedModelCount() const { return modelCache.size(); }

private:
    void bindModelTexture(GLenum unit, const std::string& path);

    std::map<RenderPath, std::vector<std::shared_ptr<Command>>> commandLists;
    std::map<std::string, std::shared_ptr<Scene>> scenes;
    std::deque<SceneData> sceneStack;
    std::map<std::string, std::shared_ptr<yarlo::gfx::Texture>> textureCache;
    std::map<std::string, std::shared_ptr<Model>> modelCache;
    std::shared_ptr<yarlo::gfx::FBO> pickFbo;
    std::shared_ptr<yarlo::gfx::FBO> hdrFbo;
    bool started = false;
    std::vector<std::uint8_t> pickPixels;
    std::size_t pickPixelsSize = 0;
    bool modern3DRegistered = false;
    GLint simReadFramebuffer = 0;
    std::shared_ptr<FullScreenQuad> quad;
    bool hdrAtStart = true;
    bool standardPassDisabled = false;
    int registeredPhase = 0;        // the main phase the last start registered
    GLint hdrDepthFormat = 0;       // depth format the HDR framebuffer was built with
};

}  // namespace quorin
