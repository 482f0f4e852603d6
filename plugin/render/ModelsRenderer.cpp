/*
 * Draws the models of the active scene from simulator draw callbacks and answers picks. Scenes are
 * registered by name and stacked, and only the top one is set up; it feeds lists of commands
 * (model files plus a shader) for each render path. start registers the callbacks for the current
 * backend and HDR setting, and stop removes them and frees the GL resources. onDraw prepares the
 * HDR framebuffer in Modern3D on OpenGL, draws the standard pass, through that framebuffer when it
 * can, and renders the pick pass into pickFbo, which pickModel reads back under the mouse.
 */
#include "plugin/render/ModelsRenderer.h"

#include "framework/core/logger/LogService.h"
#include "framework/core/ppl/DataRef.h"
#include "plugin/camera/RenderingQueries.h"
#include "plugin/render/SavedGlState.h"

#include <XPLMGraphics.h>

namespace quorin {

using yarlo::logger::LogService;

ModelsRenderer::~ModelsRenderer() {
    // Destructors must not throw, so a failed stop is only logged.
    try {
        stop();
    } catch (const std::exception& e) {
        LogService::getInstance().log(LogService::error, "renderer", "stopping the renderer failed: {}", e.what());
    }
}

void ModelsRenderer::registerScene(const std::string& name, std::shared_ptr<Scene> scene) {
    // A second scene under the same name replaces the first. The renderer must itself be held by a
    // std::shared_ptr, or shared_from_this throws.
    scenes[name] = scene;
    scene->setRenderer(shared_from_this());
}

void ModelsRenderer::pushScene(const std::string& name, ActivationCallback onActivate) {
    const auto found = scenes.find(name);
    if (found == scenes.end())
        return;
    // The leaving scene releases what it set up before the new one sets up.
    if (!sceneStack.empty())
        sceneStack.back().scene->clean();
    const std::shared_ptr<Scene> scene = found->second;
    // onActivate runs before setup so that it can prepare the scene, and it is kept so it runs
    // again when the scene returns to the top.
    if (onActivate)
        onActivate(scene);
    scene->setup();
    sceneStack.push_back({scene, std::move(onActivate)});
    start();
}

void ModelsRenderer::popScene() {
    if (sceneStack.empty())
        return;
    sceneStack.back().scene->clean();
    sceneStack.pop_back();
    if (sceneStack.empty()) {
        // An empty stack removes the draw callbacks.
        stop();
        return;
    }
    // A copy, so the callback may change the stack without pulling the scene out from under setup.
    const SceneData top = sceneStack.back();
    if (top.onActivate)
        top.onActivate(top.scene);
    top.scene->setup();
}

void ModelsRenderer::clearScenes() {
    if (!sceneStack.empty())
        sceneStack.back().scene->clean();
    sceneStack.clear();
    clearCommands();
    stop();
}

void ModelsRenderer::update() {
    // Switching HDR on OpenGL changes the drawing phase and whether the quad is needed, so the
    // callbacks are registered again.
    if (utilities::getRenderingBackend() == 0 && utilities::isHDR() != hdrAtStart) {
        stop();
        start();
    }
    if (!sceneStack.empty()) {
        const std::shared_ptr<Scene> top = sceneStack.back().scene;
        top->update();
    }
}

void ModelsRenderer::addCommand(std::shared_ptr<Command> command, RenderPath path) {
    commandLists[path].push_back(std::move(command));
}

void ModelsRenderer::clearCommands() { commandLists.clear(); }

const std::vector<std::shared_ptr<ModelsRenderer::Command>>& ModelsRenderer::getCommands(RenderPath path) const {
    // A path with no list gets a static empty one, so the returned reference outlives the call.
    static const std::vector<std::shared_ptr<Command>> none;
    const auto found = commandLists.find(path);
    return found == commandLists.end() ? none : found->second;
}

void ModelsRenderer::start() {
    if (started)
        return;
    // The phase is kept so that stop unregisters exactly what was registered, even after the
    // backend or the HDR setting has changed.
    registeredPhase = getDrawingPhase();
    XPLMRegisterDrawCallback(draw, registeredPhase, 0, this);
    modern3DRegistered = utilities::getRenderingBackend() == 0;
    if (!modern3DRegistered) {
        started = true;
        return;
    }
    // On OpenGL the Modern3D phase is registered as well, to prepare the HDR framebuffer and draw
    // the Modern3D pass; the quad exists only when HDR was on at start.
    XPLMRegisterDrawCallback(draw, xplm_Phase_Modern3D, 0, this);
    hdrAtStart = utilities::isHDR();
    if (hdrAtStart)
        quad = std::make_shared<FullScreenQuad>();
    started = true;
}

void ModelsRenderer::stop() {
    if (!started)
        return;
    XPLMUnregisterDrawCallback(draw, registeredPhase, 0, this);
    if (modern3DRegistered) {
        XPLMUnregisterDrawCallback(draw, xplm_Phase_Modern3D, 0, this);
        quad.reset();
    }
    // Framebuffers, textures and pick pixels go with the callbacks; cached models stay.
    hdrFbo.reset();
    pickFbo.reset();
    textureCache.clear();
    std::vector<std::uint8_t>().swap(pickPixels);
    pickPixelsSize = 0;
    started = false;
}

int ModelsRenderer::draw(XPLMDrawingPhase phase, int, void* reference) {
    // Exceptions must not cross into the simulator, so all of them are logged here; the return is
    // 1 in every case.
    try {
        static_cast<ModelsRenderer*>(reference)->onDraw(phase);
    } catch (const std::exception& e) {
        LogService::getInstance().log(LogService::error, "renderer", "drawing failed: {}", e.what());
    } catch (...) {
        LogService::getInstance().log(LogService::error, "renderer", "drawing failed: unknown error");
    }
    return 1;
}

int ModelsRenderer::getDrawingPhase() {
    // Backend 1 draws in Modern3D only; the others use Window with HDR and LastScene without.
    if (utilities::getRenderingBackend() == 1)
        return xplm_Phase_Modern3D;
    return utilities::isHDR() ? xplm_Phase_Window : xplm_Phase_LastScene;
}

void ModelsRenderer::copyDepth(GLuint from, GLuint to, int width, int height, bool directStateAccess) {
    // Direct state access blits without touching the bindings; otherwise both framebuffer bindings
    // are saved and restored around the blit. A depth blit must use GL_NEAREST.
    if (directStateAccess) {
        glBlitNamedFramebuffer(from, to, 0, 0, width, height, 0, 0, width, height, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        return;
    }
    GLint read = 0, drawTarget = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawTarget);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawTarget));
}

void ModelsRenderer::onDraw(int phase) {
    static PPL::DataRef<int> windowWidthRef("sim/graphics/view/window_width", PPL::ReadOnly);
    static PPL::DataRef<int> windowHeightRef("sim/graphics/view/window_height", PPL::ReadOnly);
    static PPL::DataRef<int> fboRef("sim/graphics/view/current_gl_fbo", PPL::ReadOnly);
    static PPL::DataRef<int> isReverseFloatZRef("sim/graphics/view/is_reverse_float_z", PPL::ReadOnly);
    static PPL::DataRef<int> hdrRef("sim/graphics/settings/HDR_on", PPL::ReadOnly);
    static const bool directStateAccess = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_direct_state_access");

    // Whatever this callback changes on its way, the simulator finds as it left it, also when a draw
    // throws: made before anything is changed.
    const SavedGlState saved;
    // Fog and lighting off, one texture unit, alpha test, blending, depth test and depth writing
    // on.
    XPLMSetGraphicsState(0, 1, 0, 1, 1, 1, 1);

    if (phase == xplm_Phase_Modern3D && utilities::getRenderingBackend() == 0) {
        if (utilities::isHDR()) {
            // The simulator's framebuffer in this phase is the depth source for the copy made in
            // the later phase.
            glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &simReadFramebuffer);
            const GLint depthFormat = isReverseFloatZRef != 0 ? GL_DEPTH_COMPONENT32F : GL_DEPTH_COMPONENT24;
            // The depth copy needs matching formats: a new choice rebuilds the framebuffer.
            if (depthFormat != hdrDepthFormat)
                hdrFbo.reset();
            hdrDepthFormat = depthFormat;
            const SavedFramebuffers keep;
            yarlo::gfx::FBO::SyncFboDimension(hdrFbo, {true, true, true, GL_RGBA, depthFormat, 0}, windowWidthRef,
                                              windowHeightRef);
        }
        // This phase draws only the Modern3D pass; the standard and pick passes come from the
        // other registered phase.
        drawModels(Shader::Pass::Modern3D, RenderPath::Interior);
        drawModels(Shader::Pass::Modern3D, RenderPath::Exterior);
        return;
    }

    int screenWidth = 0, screenHeight = 0;
    XPLMGetScreenSize(&screenWidth, &screenHeight);
    {
        const SavedFramebuffers keep;
        yarlo::gfx::FBO::SyncFboDimension(pickFbo, {true, false, false, GL_RGB8, GL_DEPTH_COMPONENT32F, 0},
                                          screenWidth, screenHeight);
    }

    const bool openGL = utilities::getRenderingBackend() == 0;
    // The simulator's mode comes back with the rest of the saved state.
    if (!openGL && hdrRef > 0)
        glCullFace(GL_BACK);

    // Until phase 31 has prepared the HDR framebuffer and start made the quad, draw straight into the frame.
    const bool throughHdr = openGL && utilities::isHDR() && hdrFbo && quad;
    // The simulator's depth is copied in so that models are hidden behind the scene, and the
    // colour is cleared to transparent so that only the models show when the quad lays the
    // framebuffer over the frame.
    if (throughHdr) {
        copyDepth(static_cast<GLuint>(simReadFramebuffer), hdrFbo->getId(), hdrFbo->getWidth(), hdrFbo->getHeight(),
                  directStateAccess);
        hdrFbo->regenerateMipmaps();
        hdrFbo->bind();
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    if (!standardPassDisabled) {
        drawModels(Shader::Pass::Standard, RenderPath::Interior);
        // The Modern3D phase reaches this point only when the backend is not 0, and only then does
        // the exterior path get a standard pass.
        if (phase == xplm_Phase_Modern3D)
            drawModels(Shader::Pass::Standard, RenderPath::Exterior);
    }

    if (throughHdr) {
        yarlo::gfx::FBO::unbind(static_cast<GLuint>(static_cast<int>(fboRef)), windowWidthRef, windowHeightRef);
        hdrFbo->regenerateMipmaps();
        // Over the frame, not into its depth: what is drawn later in this phase is still depth-tested
        // against the simulator's own depth.
        const DepthUntouched depth;
        quad->draw(static_cast<GLint>(hdrFbo->getColorTextureId()));
    }

    // The pick pass is drawn once a frame, in the phase getDrawingPhase names, into a cleared
    // pickFbo, so a pixel that no model covers reads as id 0.
    if (phase == getDrawingPhase()) {
        pickFbo->bind();
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        drawModels(Shader::Pass::Pick, RenderPath::Interior);
        drawModels(Shader::Pass::Pick, RenderPath::Exterior);
        yarlo::gfx::FBO::unbind(static_cast<GLuint>(static_cast<int>(fboRef)), windowWidthRef, windowHeightRef);
    }
}

void ModelsRenderer::bindModelTexture(GLenum unit, const std::string& path) {
    // An empty path binds nothing and leaves the unit as it was.
    if (path.empty())
        return;
    glActiveTexture(unit);
    // Each file is read once and kept until stop.
    auto& texture = textureCache[path];
    if (!texture)
        texture = std::make_shared<yarlo::gfx::Texture>(path.c_str(), 0, true, yarlo::gfx::Texture::Clamp);
    glBindTexture(GL_TEXTURE_2D, texture->getId());
}

void ModelsRenderer::drawModels(Shader::Pass pass, RenderPath path) {
    GLint savedProgram = 0;
    // The program in use before is restored at the end.
    glGetIntegerv(GL_CURRENT_PROGRAM, &savedProgram);
    for (const auto& command : commandLists[path]) {
        if (!command || !command->shader)
            continue;
        command->shader->apply(pass);
        for (const auto& modelPath : command->modelPaths) {
            // Commands share models by file path, so the three files of InteriorScene are loaded
            // once however many view points there are.
            auto& model = modelCache[modelPath];
            if (!model)
                model = std::make_shared<Model>(modelPath);
            const Model::State state = model->getState();
            // Texture paths are valid only once the loader has published; the first draw after
            // that uploads the model and shows nothing.
            if (state == Model::State::Loaded || state == Model::State::Uploaded) {
                bindModelTexture(GL_TEXTURE0, model->getDiffuseTexturePath());
                bindModelTexture(GL_TEXTURE1, model->getNormalTexturePath());
            }
            model->draw();
        }
        command->shader->unapply();
    }
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(static_cast<GLuint>(savedProgram));
}

std::uint32_t ModelsRenderer::pickModel() {
    static PPL::DataRef<int> hdrRef("sim/graphics/settings/HDR_on", PPL::ReadOnly);
    if (!started || !pickFbo)
        return 0;
    const int width = pickFbo->getWidth(), height = pickFbo->getHeight();
    if (width <= 0 || height <= 0)
        return 0;
    pickFbo->regenerateMipmaps();
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    if (pickPixels.size() != size) {
        pickPixels.assign(size, 0);
        pickPixelsSize = size;
    }
    GLint packAlignment = 4, packBuffer = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    // Rows of three-byte pixels need not be 4-byte aligned, and a bound pack buffer would receive
    // the read instead of client memory; both settings are restored afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, pickFbo->getColorTextureId());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pickPixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer));
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);

    int mouseX = 0, mouseY = 0, left = 0, top = 0, right = 0, bottom = 0;
    XPLMGetMouseLocationGlobal(&mouseX, &mouseY);
    XPLMGetScreenBoundsGlobal(&left, &top, &right, &bottom);
    const long long screenWidth = static_cast<long long>(right) - left;
    const long long screenHeight = static_cast<long long>(top) - bottom;
    // The mouse from the screen's corner: the desktop need not start at (0, 0).
    long long x = static_cast<long long>(mouseX) - left, y = static_cast<long long>(mouseY) - bottom;
    // When the global bounds differ in size from the framebuffer, which follows XPLMGetScreenSize,
    // the position is scaled: with bounds 3840 wide and a framebuffer 1920 wide, x 1000 becomes
    // 500.
    if (screenWidth != width || screenHeight != height) {
        if (screenWidth == 0 || screenHeight == 0)
            return 0;
        x = width * x / screenWidth;
        y = height * y / screenHeight;
    }
    if (utilities::getRenderingBackend() == 1 && hdrRef > 0)
        y = height - y - 1;
    // A position outside the framebuffer picks nothing (it must not wrap into another row).
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    // Row-major RGB: pixel (10, 2) of a 1920-wide buffer starts at (2 * 1920 + 10) * 3 = 11550.
    const std::size_t index = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    if (index + 2 >= pickPixelsSize)
        return 0;
    // The three bytes rebuild the id that InteriorScene encodes in the pick colour, 0 meaning no
    // model.
    return static_cast<std::uint32_t>(pickPixels[index]) << 16 | static_cast<std::uint32_t>(pickPixels[index + 1]) << 8 |
           pickPixels[index + 2];
}

}  // namespace quorin
