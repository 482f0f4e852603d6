/*
 * Decides what the user sees. It either leaves the simulator's pilot's-head view running, or holds
 * the camera through XPLMControlCamera and fills each frame from the cinema controller, the active
 * model or edit controller, the world controller or an exterior view point, in that priority.
 * setViewPoint, setControlEnabled and setCinemaMode switch between these; the last two save the
 * viewing mode and view-point name so that the earlier view can be restored. cameraControlled
 * records whether control has been requested and not lost, and cameraHandler clears it when the
 * simulator takes the camera back. Key, mouse and slider input goes to the active controller, and
 * in world view also to the world controller.
 */
#include "plugin/camera/Camera.h"

#include "framework/core/logger/LogService.h"
#include "plugin/camera/PilotsHead.h"
#include "plugin/camera/PoseConversions.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace quorin {
namespace {

using yarlo::logger::LogService;

constexpr const char* kTag = "quorin:camera";

// Throwing here makes construction fail at once, instead of keeping a null command for later
// XPLMCommandOnce calls.
XPLMCommandRef findCommand(const char* name) {
    XPLMCommandRef command = XPLMFindCommand(name);
    if (!command)
        throw std::runtime_error(std::string("Missing simulator command ") + name);
    return command;
}

}  // namespace

Camera::Camera(std::shared_ptr<Environment> env)
    : environment(std::move(env)),
      diffTracker(std::make_shared<CameraDiffTracker>(CameraDiffTracker::MODE_PITCH | CameraDiffTracker::MODE_Y)) {
    // The check comes after the member initialisers, which only move the pointer; the body then
    // needs the environment for the cinema paths.
    if (!environment)
        throw std::invalid_argument("The camera needs the environment");
    defaultViewCommand = findCommand("sim/view/default_view");
    chaseViewCommand = findCommand("sim/view/chase");
    towerViewCommand = findCommand("sim/view/tower");

    // Breathing: up smoothly in the first second, down linearly in the second, for ever.
    breathingTrack.addKeyFrame(0.0f, 0.0f, AnimationTrack::smoothstep);
    // The peak value is copied from breathingAmplitude when the camera is built.
    breathingTrack.addKeyFrame(breathingAmplitude, 0.5f, AnimationTrack::linear);
    breathingTrack.addKeyFrame(0.0f, 1.0f, AnimationTrack::linear);
    breathingTrack.setDuration(2.0f);
    breathingTrack.setLoop(true);

    cinemaController.setPath(environment->getPluginRootPath() / "cinema");
    cinemaController.setEditPath(environment->getTempDirPath() / "cinema");
    // When a sequence ends, cinema mode is left first, which restores a view, and only then does
    // the optional end callback run.
    cinemaController.setEndCallback([this] {
        setCinemaMode(false, CinemaCameraController::play);
        if (cinemaEndCallback)
            cinemaEndCallback();
    });
    // Both controllers use the same callback, which switches the simulator to its default view
    // without forgetting the selected view.
    editController.setDefaultViewCallback([this] { selectDefaultViewKeepingView(); });
    modelController.setDefaultViewCallback([this] { selectDefaultViewKeepingView(); });
}

Camera::~Camera() {
    if (cameraControlled)
        XPLMDontControlCamera();
}

// --- Take-over and release -------------------------------------------------------------------

void Camera::setOverridePosition(bool take, bool force, bool forever) {
    // A call matching the current state is skipped unless forced. Forcing re-issues the request,
    // for example to change between forever and until-view-changes control while the camera is
    // already held.
    if (cameraControlled == take && !force)
        return;
    // Until-view-changes control ends when the simulator's view changes, and cameraHandler then
    // sees losingControl.
    if (take)
        XPLMControlCamera(forever ? xplm_ControlCameraForever : xplm_ControlCameraUntilViewChanges,
                          &Camera::cameraHandler, this);
    else
        XPLMDontControlCamera();
    cameraControlled = take;
}

void Camera::onDisable() { setOverridePosition(false, false, false); }

// The simulator calls this every frame while the camera is held; returning 1 keeps control with
// the position that was filled in.
int Camera::cameraHandler(XPLMCameraPosition_t* position, int losingControl, void* refcon) {
    auto* camera = static_cast<Camera*>(refcon);
    if (!camera)
        return 0;
    try {
        if (losingControl) {
            // On loss, loseCamera forgets the view, so no view stays marked as selected.
            camera->loseCamera();
            return 0;
        }
        if (position)
            camera->fillCameraPosition(*position);
        return 1;
    } catch (const std::exception& e) {
        LogService::getInstance().log(LogService::error, kTag, "Exception caught in the camera callback: {}", e.what());
    } catch (...) {
        LogService::getInstance().log(LogService::error, kTag, "Unknown exception caught in the camera callback");
    }
    // Returning 0 gives the camera back to the simulator.
    camera->cameraControlled = false;
    return 0;
}

void Camera::loseCamera() {
    cameraControlled = false;
    viewingMode = ViewingMode::notSet;
    viewPointName.clear();
}

void Camera::fillCameraPosition(XPLMCameraPosition_t& position) {
    if (cinemaMode) {
        if (cinemaController.hasPosition())
            position = cinemaController.getPosition();
        else
            XPLMReadCameraPosition(&position);
    } else if (getController().isEnabled()) {
        // The model controller gives its view position, the action camera; the edit controller
        // gives its own position.
        position = controllerMode == model ? modelController.getViewPosition() : editController.getPosition();
    } else if (viewingMode == ViewingMode::world) {
        position = worldController.getPosition();
    } else if (const auto* exterior = currentExteriorViewPoint()) {
        position = exteriorCameraPosition(*exterior);
    } else {
        // Held with nothing to show: the camera stays where the simulator has it.
        XPLMReadCameraPosition(&position);
    }
}

// --- View selection --------------------------------------------------------------------------

void Camera::setViewPoint(ViewingMode mode, const std::string& name, std::shared_ptr<ViewPoint> vp) {
    // A null view point is accepted only with notSet, which clears the selection. For any other
    // mode the call logs and changes nothing.
    if (!vp && mode != ViewingMode::notSet) {
        LogService::getInstance().log(LogService::error, kTag, "No view point to select for the view {}", name);
        return;
    }
    viewPoint = std::move(vp);
    // World control is always switched off here, and only the world case turns it back on.
    worldController.setEnabled(false);
    switch (mode) {
    case ViewingMode::exterior:
        // The simulator's chase view is selected before control is taken, and the override then
        // supplies the position.
        XPLMCommandOnce(chaseViewCommand);
        setOverridePosition(true, false, false);
        break;
    case ViewingMode::world:
        XPLMCommandOnce(towerViewCommand);
        worldController.setEnabled(true);
        worldController.setFromViewPoint(viewPoint, airportLatitude, airportLongitude, airportElevation);
        setOverridePosition(true, false, false);
        break;
    case ViewingMode::interior:
        // Interior gives the camera back and writes the view point into the pilot's-head datarefs,
        // with the diff tracker starting afresh from that pose.
        setDefaultView();
        setOverridePosition(false, false, false);
        diffTracker->reset();
        writePilotsHeadFromViewPoint();
        break;
    case ViewingMode::notSet:
        break;
    }
    viewingMode = mode;
    viewPointName = name;
    // Every selection, notSet included, restarts head anticipation.
    headAnticipation.reset();
}

void Camera::updateViewPoint(ViewingMode mode, const std::string& name, const nlohmann::json& properties) {
    // Only the view currently shown is updated; changes to any other view are ignored here.
    if (mode != viewingMode || name != viewPointName)
        return;
    if (!viewPoint) {
        LogService::getInstance().log(LogService::error, kTag, "No view point to update for the view {}", name);
        return;
    }
    viewPoint->update(properties);
    if (viewingMode == ViewingMode::world)
        worldController.updateViewPointOptions(viewPoint);
    // The effects may have changed kind; they start afresh from what is written next.
    if (viewingMode == ViewingMode::interior) {
        diffTracker->reset();
        headAnticipation.reset();
    }
}

void Camera::writePilotsHeadFromViewPoint() {
    // This needs a non-null viewPoint: callers check it, or call it right after setViewPoint has
    // stored one.
    const ViewPoint& vp = *viewPoint;
    writePilotsHead(vp.x, vp.y, vp.z, vp.heading, vp.pitch, vp.roll);
}

// This only forgets the selection; it does not release a camera the plug-in holds.
void Camera::onInteriorCameraTakeOver() {
    viewingMode = ViewingMode::notSet;
    viewPointName.clear();
}

void Camera::setDefaultView() {
    useActionCamOnDefaultView = false;
    XPLMCommandOnce(defaultViewCommand);
}

void Camera::selectDefaultViewKeepingView() {
    // The mode and name are put back after the command, so any clearing that the default-view
    // command triggers while it runs does not stick.
    const ViewingMode keptMode = viewingMode;
    std::string keptName = viewPointName;
    setDefaultView();
    viewingMode = keptMode;
    viewPointName = std::move(keptName);
}

void Camera::setAircraftData(const std::string& aircraftId, const std::string& modelPath) {
    cinemaController.setAircraftData(aircraftId, modelPath);
}

// --- Camera control --------------------------------------------------------------------------

void Camera::setControlEnabled(bool enabled, ControllerMode mode, const std::string& selectedMode) {
    // Disabling undoes what enabling saved. Exterior and world keep the camera, now with forced
    // until-view-changes control. Otherwise control goes back to the simulator, the default view
    // is selected and the saved view point is written back to the pilot's head.
    if (!enabled) {
        getController().setEnabled(false);
        if (savedViewingMode == ViewingMode::exterior || savedViewingMode == ViewingMode::world) {
            setOverridePosition(true, true, false);
            return;
        }
        setOverridePosition(false, true, false);
        setDefaultView();
        if (!savedViewPointName.empty() && viewPoint)
            writePilotsHeadFromViewPoint();
        viewPointName = savedViewPointName;
        viewingMode = savedViewingMode;
        return;
    }

    // The action camera starts from the current view point; without one there is nothing to move.
    if (mode == model && !viewPoint) {
        LogService::getInstance().log(LogService::error, kTag, "No current view point for the action camera");
        return;
    }
    // A running controller is disabled first, so its saved view is restored before the current one
    // is saved again.
    if (getController().isEnabled())
        setControlEnabled(false, controllerMode, "");
    controllerMode = mode;

    // An explicit selection wins; otherwise the current viewing mode decides, and world is the
    // fallback. For example, an empty selection in exterior view gives exterior, and in notSet
    // view gives world.
    EditCameraController::Mode editMode = EditCameraController::world;
    if (selectedMode == "Interior")
        editMode = EditCameraController::interior;
    else if (selectedMode == "Exterior")
        editMode = EditCameraController::exterior;
    else if (selectedMode == "World")
        editMode = EditCameraController::world;
    else if (viewingMode == ViewingMode::interior)
        editMode = EditCameraController::interior;
    else if (viewingMode == ViewingMode::exterior)
        editMode = EditCameraController::exterior;

    getEditController().setMode(editMode);
    getEditController().setViewPoint(viewPoint);
    getController().setEnabled(true);
    savedViewingMode = viewingMode;
    savedViewPointName = viewPointName;
    // Non-interior editing holds the camera forever, so a simulator view command cannot take it
    // away during the edit.
    if (editMode != EditCameraController::interior)
        setOverridePosition(true, true, true);
    else
        setOverridePosition(false, true, false);   // the interior moves through the pilot's-head datarefs
}

bool Camera::getControlEnabled(ControllerMode mode) { return mode == controllerMode && getController().isEnabled(); }

CameraController& Camera::getController() {
    if (controllerMode == model)
        return modelController;
    return editController;
}

// In model mode the model controller is returned as an EditCameraController, so thumb and slider
// input reaches whichever controller is selected.
EditCameraController& Camera::getEditController() {
    if (controllerMode != edit)
        return modelController;
    return editController;
}

XPLMCameraPosition_t Camera::getControllerPosition() { return getController().getPosition(); }

// This writes through the reference that getPosition returns.
void Camera::setControllerPosition(const XPLMCameraPosition_t& position) { getController().getPosition() = position; }

void Camera::switchModelControllerToExternal() {
    if (!viewPoint) {
        LogService::getInstance().log(LogService::error, kTag, "No current view point to move the action camera outside");
        return;
    }
    XPLMCommandOnce(chaseViewCommand);
    // The model controller's position becomes the view point's eye, and its view position becomes
    // the action camera computed from that eye.
    const XPLMCameraPosition_t eye = utilities::viewPointToCameraPosition(*viewPoint);
    XPLMCameraPosition_t actionCamera = eye;
    utilities::calculateActionCamPosition(&actionCamera, true);
    modelController.getPosition() = eye;
    modelController.setViewPosition(actionCamera);
}

// --- Input -----------------------------------------------------------------------------------

void Camera::onKey(int flags, char virtualKey, bool losingFocus) { getController().onKey(flags, virtualKey, losingFocus); }

void Camera::onSnifferKey(int flags, char virtualKey) {
    if (viewingMode == ViewingMode::world)
        worldController.onKey(flags, virtualKey, false);
}

// Look keys always reach the active controller, and in world view they also reach the world
// controller.
void Camera::setLookKey(bool pressed, char code) {
    getController().setLookKey(pressed, code);
    if (viewingMode == ViewingMode::world)
        worldController.setLookKey(pressed, code);
}

bool Camera::onRightClick(int x, int y, int status) {
    bool consumed = getController().onRightClick(x, y, status);
    if (viewingMode == ViewingMode::world) {
        // The world controller is called before the result is combined, so it gets the click even
        // when the first controller consumed it; the result is true if either did.
        const bool world = worldController.onRightClick(x, y, status);
        consumed = consumed || world;
    }
    return consumed;
}

bool Camera::onMouseWheel(int x, int y, int wheel, int clicks) {
    if (viewingMode != ViewingMode::world)
        return false;
    return worldController.onMouseWheel(x, y, wheel, clicks);
}

void Camera::setThumbValues(const std::string& id, double horizontal, double vertical) {
    getEditController().setThumbValues(id, horizontal, vertical);
}

void Camera::setSliderValue(const std::string& id, double value) { getEditController().setSliderValue(id, value); }

double Camera::getSliderValue(const std::string& id) { return getEditController().getSliderValue(id); }

// --- Cinema ----------------------------------------------------------------------------------

void Camera::setCinemaMode(bool enabled, CinemaCameraController::EditMode editMode) {
    // A repeated call with the same state does nothing, so a second enable does not overwrite the
    // saved view.
    if (enabled == cinemaMode)
        return;
    if (enabled) {
        savedViewingMode = viewingMode;
        savedViewPointName = viewPointName;
        const int playback = cinemaController.start(editMode);
        cinemaMode = true;
        // Airport sequences and world recordings hold the camera.
        if (playback == CinemaCameraController::kAirportSequences || playback == CinemaCameraController::kWorldRecording) {
            setOverridePosition(true, false, false);
        } else {
            // Aircraft sequences play through the pilot's-head datarefs.
            setDefaultView();
            setOverridePosition(false, false, false);
        }
        return;
    }
    cinemaMode = false;
    const int playback = cinemaController.getMode();
    // After a recording the selection is cleared to notSet; after playback the saved view comes
    // back with the same view point object.
    if (playback == CinemaCameraController::kWorldRecording || playback == CinemaCameraController::kAircraftRecording)
        setViewPoint(ViewingMode::notSet, "", viewPoint);
    else
        setViewPoint(savedViewingMode, savedViewPointName, viewPoint);
}

// --- Airport data ----------------------------------------------------------------------------

void Camera::setAirportPos(float latitude, float longitude, float elevation) {
    // The stored airport position places world views in setViewPoint and is also passed to the
    // cinema controller.
    airportLatitude = latitude;
    airportLongitude = longitude;
    airportElevation = elevation;
    cinemaController.setCustomAirportPosition(latitude, longitude, elevation);
}

void Camera::setCustomAirportPresetsPath(const std::filesystem::path& folder) {
    cinemaController.setCustomAirportPresetsPath(folder);
}

CinemaCameraController::Sequences Camera::readAirportSequences(const std::filesystem::path& folder) {
    return CinemaCameraController::readAirportSequences(folder);
}

void Camera::setAirportSequences(CinemaCameraController::Sequences sequences) noexcept {
    cinemaController.setAirportSequences(std::move(sequences));
}

void Camera::setLightBeaconPosition(double latitude, double longitude, double height) {
    lightBeaconPosition = {latitude, longitude, height};
}

void Camera::setTowerPosition(double latitude, double longitude, double height) {
    towerPosition = {latitude, longitude, height};
}

void Camera::setWindsockPositions(std::vector<GroundPosition> positions) { windsockPositions = std::move(positions); }

void Camera::setRunways(std::vector<Runway> list) { runways = std::move(list); }

// --- Text forms ------------------------------------------------------------------------------

Camera::ViewingMode Camera::convertStringToViewingMode(const std::string& text) {
    // The match ignores case, so "World" and "WORLD" both give world; any other text, the empty
    // text included, gives notSet.
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "interior")
        return ViewingMode::interior;
    if (lower == "exterior")
        return ViewingMode::exterior;
    if (lower == "world")
        return ViewingMode::world;
    return ViewingMode::notSet;
}

std::string Camera::convertViewingModeToString(ViewingMode mode) { return viewingModeToString(mode); }

}  // namespace quorin
