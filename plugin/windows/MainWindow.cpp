/*
 * Wires the main window to its collaborators. The constructor builds the channel, the airport
 * tracker and the engine channel over the shared objects, and hooks both window movers and the
 * camera's cinema end back to this window. update runs once per frame in a fixed order. The other
 * methods split input between the camera and the base window, and they implement the channel's
 * host and the layout's surface with the simulator's window and mouse calls.
 */
#include "plugin/windows/MainWindow.h"

#include "framework/airport/AirportDb.h"
#include "framework/core/logger/LogService.h"
#include "framework/core/util/SystemUtils.h"
#include "plugin/render/InteriorScene.h"
#include "plugin/render/ModelsRenderer.h"
#include "plugin/update/UpdateCheck.h"
#include "plugin/windows/OverlayWindow.h"

#include <XPLMDisplay.h>


namespace quorin {
namespace {

// The simulator's mouse status values for down, drag and up, as onClick receives them.
constexpr int kMouseDown = 1;
constexpr int kMouseDrag = 2;
constexpr int kMouseUp = 3;
// The bit of applyValueFlags that makes update send the left slider's value.
constexpr char kApplySliderValue = 1;

}  // namespace

MainWindow::MainWindow(int width, int height, int decoration, const std::filesystem::path& assetsPath,
                       const std::filesystem::path& icuDataPath, std::shared_ptr<yarlo::gfx::Texture> loadingTexture,
                       std::shared_ptr<MainWindowApplication> application, std::shared_ptr<Camera> camera,
                       std::shared_ptr<Presets> presets, std::shared_ptr<CinemaPresets> cinemaPresets,
                       std::shared_ptr<yarlo::AirportDb> airportDb, std::shared_ptr<Overlays> overlays)
    : TavloRegionWindow(width, height, decoration, assetsPath, icuDataPath, std::move(loadingTexture)),
      application(std::move(application)),
      camera(std::move(camera)),
      presets(std::move(presets)),
      cinemaPresets(std::move(cinemaPresets)),
      airportDb(std::move(airportDb)),
      overlays(std::move(overlays)),
      channel(*this, layout, this->camera, this->presets, this->cinemaPresets, this->overlays),
      tracker(this->airportDb, this->camera, this->presets, this->cinemaPresets,
              this->application->getEnvironment()->getXPlaneRootPath(), [this] { channel.sendMenuStructureMessage(); }) {
    // Made after channel, because the handler it registers forwards to channel. It sits in a
    // unique_ptr so that the destructor can drop it first.
    engineChannel = std::make_unique<EngineChannel>(getTavloBinding(), channel);

    // windowMover moves the simulator window itself. regionMover moves only the region inside it:
    // it reads region and writes through setRegion, so the base window follows.
    auto windowCallback = std::make_shared<WindowMover::Callback>();
    windowCallback->getWindow = [this] { return getXWindow(); };
    windowMover.setCallback(windowCallback);
    auto regionCallback = std::make_shared<WindowMover::Callback>();
    regionCallback->getGeometry = [this](int* left, int* top, int* right, int* bottom) {
        *left = region[0], *top = region[1], *right = region[2], *bottom = region[3];
    };
    regionCallback->setGeometry = [this](int left, int top, int right, int bottom) {
        setRegion({left, top, right, bottom});
    };
    regionMover.setCallback(regionCallback);

    // The callback captures the raw this pointer; the destructor clears it.
    this->camera->cinemaEndCallback = [this] { channel.sendSetCinemaMode(false); };
}

MainWindow::~MainWindow() {
    // The camera outlives this window: its end-of-cinema callback must not reach it any more.
    camera->cinemaEndCallback = nullptr;
    // Messages the engine still delivers while it shuts down are not handled.
    engineChannel.reset();
}

void MainWindow::update(float elapsed) {
    TavloRegionWindow::update(elapsed);

    // Simulator coordinates grow upward, so top is above bottom. The blur message goes out once,
    // on the frame the mouse leaves the window.
    int left = 0, top = 0, right = 0, bottom = 0;
    XPLMGetWindowGeometry(getXWindow(), &left, &top, &right, &bottom);
    int x = 0, y = 0;
    XPLMGetMouseLocationGlobal(&x, &y);
    if (left <= x && x <= right && bottom <= y && y <= top) {
        mouseInside = true;
    } else if (mouseInside) {
        mouseInside = false;
        channel.sendWindowBlurMessage();
    }

    // The tracker runs before the camera, so an airport taken over this frame has already reached
    // the camera when the camera updates.
    tracker.update();
    camera->update(elapsed);
    if (const auto& renderer = application->getModelsRenderer())
        renderer->update();
    // While the bit is set, the slider's value is sent on every frame.
    if (applyValueFlags & kApplySliderValue)
        channel.sendApplyUIValueMessage("sliderControl", "left", camera->getSliderValue("left"));
    // With true, the window is placed again only when the screen size has changed since the last
    // layout.
    layout.updateWindowGeometry(true);
}

void MainWindow::setAircraftId(const std::string& id) {
    aircraftId = id;
    // The aircraft's presets are loaded before the menu structure is sent, so the menu reflects
    // the new aircraft.
    presets->loadAircraft(id);
    channel.sendMenuStructureMessage();
}

void MainWindow::pushInteriorScene(const std::string& viewName, Camera::ViewingMode mode) {
    const auto& renderer = application->getModelsRenderer();
    if (!renderer)
        return;
    // Clearing first leaves the interior scene as the only one, and drops the callbacks of earlier
    // scenes.
    renderer->clearScenes();
    // The renderer keeps the callback until the scenes are cleared; it must not keep this window.
    std::weak_ptr<MainWindow> self = weak_from_this();
    // The callback copies viewName and mode. It does nothing once the window is gone or when the
    // scene is not an InteriorScene.
    renderer->pushScene("interior", [self, viewName, mode](std::shared_ptr<Scene> scene) {
        const auto window = self.lock();
        const auto interior = std::dynamic_pointer_cast<InteriorScene>(scene);
        if (!window || !interior)
            return;
        interior->setupViewPoints(window->presets, viewName, mode, window->aircraftId);
        // A pick reaches pushInteriorScene through onInteriorViewPicked, which rebuilds the scene
        // around the picked view. The weak reference keeps that loop from holding the window.
        interior->setOnPick([self](const std::string& name, const std::shared_ptr<ViewPoint>& viewPoint,
                                   Camera::ViewingMode pickedMode) {
            if (const auto picked = self.lock())
                picked->onInteriorViewPicked(name, viewPoint, pickedMode);
        });
    });
}

void MainWindow::onInteriorViewPicked(const std::string& name, const std::shared_ptr<ViewPoint>& viewPoint,
                                      Camera::ViewingMode mode) {
    camera->setViewPoint(mode, name, viewPoint);
    pushInteriorScene(name, mode);
}

void MainWindow::onCameraTakeOver() {
    layout.setWorldViewSelected(false);
    layout.updateFullScreen();
}

void MainWindow::applyValueToUI(char bits, bool set) {
    // The casts are needed because | and & on char promote to int.
    if (set)
        applyValueFlags = static_cast<char>(applyValueFlags | bits);
    else
        applyValueFlags = static_cast<char>(applyValueFlags & ~bits);
}

// engineChannel is set in the constructor and only reset in the destructor, so these calls never
// see it empty before then.
void MainWindow::processTavloMessage(const TavloPlatformMessage* message) { engineChannel->process(message); }

void MainWindow::sendTavloMessage(const std::string& text) { engineChannel->send(text); }

void MainWindow::replyTavloMessage(const std::string& text, const TavloPlatformMessageResponseHandle* handle) {
    engineChannel->reply(text, handle);
}

// In ScreenRegion mode the layout spreads the window over the whole screen, so a drag moves the
// region; in the other modes it moves the window.
WindowMover& MainWindow::moverFor() { return regionMode == MainWindowLayout::ScreenRegion ? regionMover : windowMover; }

bool MainWindow::onClick(int x, int y, int status) {
    // A press always reaches the mover. A drag moves only after the channel has called armDrag and
    // only when the click is not forwarded from an overlay. A release disarms the drag and tells
    // the UI. The base window gets every click, and its result is returned.
    if (status == kMouseDown) {
        moverFor().onClick(x, y, kMouseDown);
    } else if (status == kMouseDrag) {
        if (dragArmed && !externalClick)
            moverFor().onClick(x, y, kMouseDrag);
    } else if (status == kMouseUp) {
        dragArmed = false;
        channel.sendDisableTapDown();
    }
    return TavloRegionWindow::onClick(x, y, status);
}

bool MainWindow::onRightClick(int x, int y, int status) {
    // The base window keeps a press or drag it handled. A release always goes on to the camera, so
    // the camera sees every button release.
    if (TavloRegionWindow::onRightClick(x, y, status) && status != kMouseUp)
        return true;
    return camera->onRightClick(x, y, status);
}

void MainWindow::onKey(char key, int flags, char virtualKey, bool losingFocus) {
    // The camera sees each key, and each loss of focus, before the UI engine does.
    camera->onKey(flags, virtualKey, losingFocus);
    TavloRegionWindow::onKey(key, flags, virtualKey, losingFocus);
}

bool MainWindow::onMouseWheel(int x, int y, int wheel, int clicks) {
    // The wheel goes to the base window only when the camera did not take it.
    if (camera->onMouseWheel(x, y, wheel, clicks))
        return true;
    return TavloRegionWindow::onMouseWheel(x, y, wheel, clicks);
}

void MainWindow::clearScenes() {
    // The renderer is empty before the start and after the stop; then these calls do nothing.
    if (const auto& renderer = application->getModelsRenderer())
        renderer->clearScenes();
}

void MainWindow::pushCameraControlScene() {
    if (const auto& renderer = application->getModelsRenderer())
        renderer->pushScene("cameraControl", {});
}

void MainWindow::popScene() {
    if (const auto& renderer = application->getModelsRenderer())
        renderer->popScene();
}

bool MainWindow::showsOverlayWindowsOf(const std::string& viewName) {
    return application->showsOverlayWindowsOf(viewName);
}

int MainWindow::openOverlayWindow(const Overlays::Region& area, const std::string& viewName) {
    // The area's coordinates are global boxels and go straight to the new window's geometry. The
    // window's id is returned to the channel.
    const auto window = application->createOverlayWindow();
    XPLMSetWindowGeometry(window->getXWindow(), area.left, area.top, area.right, area.bottom);
    window->setTitle(area.title);
    window->setViewName(viewName);
    return window->getId();
}

void MainWindow::closeOverlayWindows() { application->removeAllOverlayWindows(); }

std::pair<int, int> MainWindow::getMouseLocation() {
    // Overlay regions are stored in global boxels, as the overlay windows' geometry.
    int x = 0, y = 0;
    XPLMGetMouseLocationGlobal(&x, &y);
    return {x, y};
}

std::string MainWindow::getClipboard() { return yarlo::util::GetClipboard(); }

void MainWindow::exitAndUpdate() { utilities::exitAndUpdate(application->getEnvironment()->getPluginRootPath()); }

MainWindowLayout::Rect MainWindow::getScreenBounds() {
    MainWindowLayout::Rect bounds{};
    // Rect holds left, top, right, bottom, the order in which the simulator fills them.
    XPLMGetScreenBoundsGlobal(&bounds[0], &bounds[1], &bounds[2], &bounds[3]);
    return bounds;
}

MainWindowLayout::Rect MainWindow::getWindowGeometry() {
    MainWindowLayout::Rect geometry{};
    XPLMGetWindowGeometry(getXWindow(), &geometry[0], &geometry[1], &geometry[2], &geometry[3]);
    return geometry;
}

void MainWindow::placeWindow(const MainWindowLayout::Rect& geometry) {
    XPLMSetWindowGeometry(getXWindow(), geometry[0], geometry[1], geometry[2], geometry[3]);
    // All-zero gravity ties every edge to the screen's left and bottom, so a screen change neither
    // moves nor stretches the window; updateWindowGeometry docks it again.
    XPLMSetWindowGravity(getXWindow(), 0.0f, 0.0f, 0.0f, 0.0f);
}

void MainWindow::setRegion(const MainWindowLayout::Rect& value) {
    // A copy is kept because getRegion and regionMover read the region back from here.
    region = value;
    TavloRegionWindow::setRegion(value[0], value[1], value[2], value[3]);
}

void MainWindow::setRegionMode(MainWindowLayout::RegionMode mode) {
    regionMode = mode;
    // The cast works only while both enums give their modes the same values.
    TavloRegionWindow::setRegionMode(static_cast<TavloRegionWindow::RegionMode>(mode));
}

}  // namespace quorin
