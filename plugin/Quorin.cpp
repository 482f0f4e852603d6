/*
 * Runs the plug-in's lifecycle. onStart builds the airport database, the preset, cinema and
 * overlay stores, the scene renderer and the hidden main window. onEnable registers the menu item,
 * flight loop, command handlers and key sniffer, and onDisable undoes those registrations. onStop
 * hides the overlay windows and releases the database, window and renderer. The static main window
 * and the file-level flight loop id are shared with the free onFlightLoop callback, which reaches
 * the airport database through the refcon pointer to this object.
 */
#include "plugin/Quorin.h"

#include "framework/airport/AirportDb.h"
#include "framework/core/logger/LogService.h"
#include "framework/core/services/XpSystemService.h"
#include "framework/core/util/PathComponent.h"
#include "framework/core/util/StringUtils.h"
#include "framework/gfx/Texture.h"
#include "plugin/camera/Camera.h"
#include "plugin/camera/CinemaPresets.h"
#include "plugin/presets/Overlays.h"
#include "plugin/presets/Presets.h"
#include "plugin/render/CameraControlScene.h"
#include "plugin/render/InteriorScene.h"
#include "plugin/render/ModelsRenderer.h"
#include "plugin/update/UpdateCheck.h"
#include "plugin/windows/MainWindow.h"
#include "plugin/windows/OverlayWindow.h"

#include <XPLMDisplay.h>
#include <XPLMPlanes.h>

#include <algorithm>
#include <filesystem>

namespace quorin {

// Static so the free onFlightLoop can reach it without an object; after onStop resets it, the
// loop's null check skips the window update.
std::shared_ptr<MainWindow> Quorin::mainWindow;
// Null means no loop is registered, so unregisterFlightLoop does nothing on a second call.
XPLMFlightLoopID flightLoopId = nullptr;
std::string tavloBundlePath;
std::string tavloIcuDtlPath;

namespace {

using yarlo::logger::LogService;
constexpr const char* kTag = "plugin";

// Main window geometry: docked at the top of the screen, following its right edge.
constexpr int kMainWindowHeight = 100;
// The top edge sits 50 px below the screen top and the bottom edge 150 px below it, which gives
// the 100 px of kMainWindowHeight.
constexpr int kMainWindowTopOffset = 50;
constexpr int kMainWindowBottomOffset = 150;

}  // namespace

Quorin::Quorin(std::shared_ptr<XpEnvironment> environment)
    : yarlo::XpPluginBase(std::move(environment)), camera(std::make_shared<Camera>(this->environment)) {}

Quorin::~Quorin() = default;

void Quorin::onStart() {
    const std::filesystem::path root = environment->getPluginRootPath();
    tavloBundlePath = (root / "resources/tavlo_assets").string();
    tavloIcuDtlPath = (environment->getPluginBinaryPath() / "icudtl.dat").string();

    const std::filesystem::path cacheFolder = root / "db/apt";
    // This creates missing parents and does nothing if the folder exists. On failure it throws and
    // leaves onStart before any store is made.
    std::filesystem::create_directories(cacheFolder);
    // The three hooks do nothing or return false; the last argument is the global airports folder.
    airportDb = std::make_shared<yarlo::AirportDb>(
        cacheFolder.string(), environment, [](lmdb::dbi&, lmdb::txn&) {}, [](lmdb::dbi&, lmdb::txn&) { return false; },
        [](const std::string&) { return false; }, "Custom Scenery/Global Airports/");
    airportDb->init();
    airportDb->finishedLoading.connect_member(this, &Quorin::onAirportDbFinishedLoading);

    const std::filesystem::path prefs = environment->getXPlanePrefsPath();
    presets = std::make_shared<Presets>(root / "presets", prefs / "Quorin" / "presets");
    cinemaPresets = std::make_shared<CinemaPresets>(environment->getTempDirPath() / "cinema");
    overlays = std::make_shared<Overlays>(prefs / "Quorin");
    overlays->load();

    modelsRenderer = std::make_shared<ModelsRenderer>();
    modelsRenderer->registerScene("cameraControl", std::make_shared<CameraControlScene>(root, camera));
    modelsRenderer->registerScene("interior", std::make_shared<InteriorScene>(root));

    int left = 0, top = 0, right = 0, bottom = 0;
    // These are global desktop bounds, and left need not be 0. For example, left -1920 and right
    // 1920 give a window 3840 px wide.
    XPLMGetScreenBoundsGlobal(&left, &top, &right, &bottom);

    auto loadingImage = std::make_shared<yarlo::gfx::Texture>((root / "resources/loading.png").c_str(), 0, false,
                                                              yarlo::gfx::Texture::Clamp);
    // shared_from_this needs this object to be owned by a shared_ptr already; otherwise it throws
    // std::bad_weak_ptr.
    mainWindow = std::make_shared<MainWindow>(right - left, kMainWindowHeight, 0, tavloBundlePath, tavloIcuDtlPath,
                                              loadingImage, shared_from_this(), camera, presets, cinemaPresets,
                                              airportDb, overlays);
    // Docked at the top of the screen, from its left edge (which need not be the desktop's origin).
    XPLMSetWindowGeometry(mainWindow->getXWindow(), left, top - kMainWindowTopOffset, right,
                          top - kMainWindowBottomOffset);
    // Gravity (0,1,1,1) keeps the left edge on the left, makes the top and right edges follow the
    // screen's top and right, and ties the bottom to the top. The window keeps its height and
    // stretches with the screen width.
    XPLMSetWindowGravity(mainWindow->getXWindow(), 0, 1, 1, 1);
    mainWindow->setVisible(false);
}

void Quorin::onEnable() {
    if (utilities::checkForUpdates(environment->getPluginRootPath(), updateAddresses))
        mainWindow->setUpdateAvailable();
    // The menu callback holds only a weak pointer, so it does not keep the plug-in alive, and
    // after release lock() yields null and the click does nothing.
    std::weak_ptr<Quorin> self = weak_from_this();
    yarlo::XpSystemService::getInstance().createMenuItem(
        "Show/Hide Main Menu", std::make_shared<yarlo::XpSystemService::MenuCallback>([self] {
            if (auto app = self.lock())
                app->toggleWindowVisibility();
        }));
    registerFlightLoop();
    registerCommandHandlers();
    // The sniffer is registered before windows; snifferHandler returns 1, so every key still
    // passes on.
    XPLMRegisterKeySniffer(&Quorin::snifferHandler, 1, this);
    snifferRegistered = true;
}

void Quorin::onDisable() {
    unregisterFlightLoop();
    mainWindow->setVisible(false);
    camera->onDisable();
    unregisterCommandHandlers();
    if (snifferRegistered) {
        XPLMUnregisterKeySniffer(&Quorin::snifferHandler, 1, this);
        snifferRegistered = false;
    }
}

void Quorin::onStop() {
    removeAllOverlayWindows();
    airportDb.reset();
    // The main window is static, so this reset also ends the flight loop's updates through it.
    mainWindow.reset();
    if (modelsRenderer) {
        // The scenes are cleared before this reference is dropped, so they go even if another
        // holder still keeps the renderer.
        modelsRenderer->clearScenes();
        modelsRenderer.reset();
    }
    // A start refused early has made no store yet.
    try {
        if (cinemaPresets)
            cinemaPresets->removeTempFiles();
    } catch (const std::exception& e) {
        LogService::getInstance().log(LogService::error, kTag, "Cannot remove the cinema recordings: {}", e.what());
    }
}

// Both buffers are zeroed and larger than the 256 and 512 bytes the call writes for the file name
// and path.
void Quorin::onAircraftLoaded() {
    char fileName[2048] = {};
    char path[2048] = {};
    XPLMGetNthAircraftModel(XPLM_USER_AIRCRAFT, fileName, path);
    std::string aircraftId = fileName;
    // For example, "Glider.acf" becomes "Glider".
    yarlo::util::eraseAllSubString(aircraftId, ".acf");
    if (!yarlo::util::isPlainPathComponent(aircraftId)) {
        LogService::getInstance().log(LogService::error, kTag, "The aircraft id \"{}\" cannot name a folder; no presets are used for it",
                                      aircraftId);
        aircraftId.clear();
    }
    mainWindow->setAircraftId(aircraftId);
    mainWindow->pushInteriorScene("", Camera::ViewingMode::notSet);
    mainWindow->onCameraTakeOver();
    camera->setAircraftData(aircraftId, path);
}

void Quorin::onSceneryLoaded() {
    if (airportDb)
        airportDb->onSceneryLoaded();
}

void Quorin::onCameraTakeOver() {
    camera->onInteriorCameraTakeOver();
    mainWindow->onCameraTakeOver();
}

void Quorin::onAirportDbFinishedLoading() {}

void Quorin::toggleWindowVisibility() { mainWindow->setVisible(!mainWindow->isVisible()); }

std::shared_ptr<OverlayWindow> Quorin::createOverlayWindow() {
    auto window = std::make_shared<OverlayWindow>(environment->getPluginRootPath() / "resources", mainWindow, overlays);
    window->setVisible(true);
    overlayWindows.push_back(window);
    return window;
}

// An empty list gives false. Otherwise the result is true only if every window shows viewName: two
// windows of "A" asked for "A" give true, while "A" and "B" give false.
bool Quorin::showsOverlayWindowsOf(const std::string& viewName) const {
    return !overlayWindows.empty() && std::all_of(overlayWindows.begin(), overlayWindows.end(), [&](const auto& window) {
               return window->getViewName() == viewName;
           });
}

void Quorin::removeAllOverlayWindows() {
    for (const auto& window : overlayWindows)
        window->setVisible(false);
    overlayWindows.clear();
}

void Quorin::registerFlightLoop() {
    XPLMCreateFlightLoop_t loop{sizeof(XPLMCreateFlightLoop_t), xplm_FlightLoop_Phase_BeforeFlightModel, &onFlightLoop,
                                this};
    flightLoopId = XPLMCreateFlightLoop(&loop);
    // A negative interval counts flight loops, so -1 asks for the next cycle.
    XPLMScheduleFlightLoop(flightLoopId, -1.0f, 0);
}

void Quorin::unregisterFlightLoop() {
    if (flightLoopId) {
        XPLMDestroyFlightLoop(flightLoopId);
        flightLoopId = nullptr;
    }
}

// The handler catches every exception so that none escapes into the simulator's C callback.
// Returning -1 reschedules it for the next cycle, so it runs every frame until destroyed.
float onFlightLoop(float elapsedSinceLastCall, float, int, void* refcon) {
    try {
        if (Quorin::mainWindow)
            Quorin::mainWindow->update(elapsedSinceLastCall);
        if (refcon) {
            if (std::shared_ptr<yarlo::AirportDb> db = static_cast<Quorin*>(refcon)->getAirportDb())
                db->update();
        }
    } catch (const std::exception& e) {
        LogService::getInstance().log(LogService::error, kTag, "Exception caught in the flight loop: {}", e.what());
    } catch (...) {
        LogService::getInstance().log(LogService::error, kTag, "Unknown exception caught in the flight loop");
    }
    return -1.0f;
}

}  // namespace quorin
