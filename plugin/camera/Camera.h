#pragma once
// The plug-in's one camera: the current view (viewing mode, name and view point), the four camera
// controllers, the current airport's data for world views and the pilot's-head effects. It drives
// the simulator's view through its view commands, the pilot's-head datarefs and a camera-control
// callback that supplies the camera position each frame while the camera is held.
//
// Main thread only. The camera hands itself to the simulator as the callback's reference, so it
// stays where it was made (no copies, no moves).
#include "framework/core/env/Environment.h"
#include "plugin/camera/AnimationTrack.h"
#include "plugin/camera/CameraDiffTracker.h"
#include "plugin/camera/CinemaCameraController.h"
#include "plugin/camera/EditCameraController.h"
#include "plugin/camera/HeadAnticipation.h"
#include "plugin/camera/ModelCameraController.h"
#include "plugin/camera/ViewPoint.h"
#include "plugin/camera/ViewingMode.h"
#include "plugin/camera/WorldCameraController.h"

#include <XPLMCamera.h>
#include <XPLMUtilities.h>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorin {

class Camera {
public:
    using ViewingMode = quorin::ViewingMode;

    enum ControllerMode : std::int32_t {
        edit = 0,    // the edit controller moves the view itself
        model = 1,   // the model controller moves the action-camera model
    };

    // One runway end offered as a world view.
    struct Runway {
        std::string name;        // "RWY" and the end's designator
        double heading = 0.0;    // degrees
        double latitude = 0.0;   // degrees
        double longitude = 0.0;  // degrees
    };

    // Latitude and longitude in degrees, height in metres above the ground there; all three 0 means
    // that the airport has none.
    using GroundPosition = glm::dvec3;

    // Throws std::runtime_error when one of the simulator's view commands is missing.
    explicit Camera(std::shared_ptr<Environment> environment);
    // Gives up the simulator's camera if it is still held.
    ~Camera();
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    // Runs after a previewed recording has played through.
    std::function<void()> cinemaEndCallback;

    // View selection.
    void setViewPoint(ViewingMode mode, const std::string& name, std::shared_ptr<ViewPoint> viewPoint);
    std::shared_ptr<ViewPoint> getViewPoint() const { return viewPoint; }
    const std::string& getViewPointName() const { return viewPointName; }
    ViewingMode getViewingMode() const { return viewingMode; }
    // Hands new properties to the current view point when mode and name are the current ones.
    void updateViewPoint(ViewingMode mode, const std::string& name, const nlohmann::json& properties);
    std::shared_ptr<ViewPoint> generateWorldViewPoint(const std::string& name);
    // The simulator's default view took the view back.
    void onInteriorCameraTakeOver();
    void setDefaultView();
    bool getUseActionCamOnDefaultView() const { return useActionCamOnDefaultView; }
    void setUseActionCamOnDefaultViewEnabled() { useActionCamOnDefaultView = true; }
    void setAircraftData(const std::string& aircraftId, const std::string& modelPath);

    // Camera control. selectedMode "Interior", "Exterior" or "World" chooses what is edited; any
    // other text takes it from the current viewing mode.
    void setControlEnabled(bool enabled, ControllerMode mode, const std::string& selectedMode);
    bool getControlEnabled(ControllerMode mode);
    CameraController& getController();
    EditCameraController& getEditController();
    XPLMCameraPosition_t getControllerPosition();
    void setControllerPosition(const XPLMCameraPosition_t& position);
    ViewPoint getControllerViewPoint(ViewingMode mode);
    void switchModelControllerToExternal();

    // Input, forwarded to the controllers.
    void onKey(int flags, char virtualKey, bool losingFocus);
    void onSnifferKey(int flags, char virtualKey);
    void setLookKey(bool pressed, char code);
    bool onRightClick(int x, int y, int status);
    bool onMouseWheel(int x, int y, int wheel, int clicks);
    void setThumbValues(const std::string& id, double horizontal, double vertical);
    void setSliderValue(const std::string& id, double value);
    double getSliderValue(const std::string& id);

    void setCinemaMode(bool enabled, CinemaCameraController::EditMode editMode);
    bool getCinemaMode() const { return cinemaMode; }

    // The current airport, from the main window's airport tracking.
    void setAirportPos(float latitude, float longitude, float elevation);
    void setCustomAirportPresetsPath(const std::filesystem::path& folder);
    // setCustomAirportPresetsPath in two steps: the reading, which may raise, then the hand-over.
    static CinemaCameraController::Sequences readAirportSequences(const std::filesystem::path& folder);
    void setAirportSequences(CinemaCameraController::Sequences sequences) noexcept;
    void setLightBeaconPosition(double latitude, double longitude, double height);
    void setTowerPosition(double latitude, double longitude, double height);
    void setWindsockPositions(std::vector<GroundPosition> positions);
    void setRunways(std::vector<Runway> list);

    // The camera-control callback; the reference is the camera.
    static int cameraHandler(XPLMCameraPosition_t* position, int losingControl, void* refcon);
    // Registers (take) or removes the callback; a registration that would change nothing is skipped
    // unless forced. forever keeps the camera across view changes.
    void setOverridePosition(bool take, bool force, bool forever);
    void onDisable();
    // The per-frame work: cinema, the active controller, the world camera or the interior effects.
    void update(float elapsed);
    // The point `height` metres above the terrain below a geographic position, in the local frame.
    glm::dvec3 getLocalPositionAboveTerrain(double latitude, double longitude, double height);

    // "interior", "exterior" and "world" in any letter case; anything else is notSet.
    static ViewingMode convertStringToViewingMode(const std::string& text);
    static std::string convertViewingModeToString(ViewingMode mode);

private:
    // The simulator ended the camera control: the view is forgotten.
    void loseCamera();
    void fillCameraPosition(XPLMCameraPosition_t& position);
    // The current view point as the kind of the current viewing mode; none when it is of another kind.
    const ExteriorViewPoint* currentExteriorViewPoint() const;
    const InteriorViewPoint* currentInteriorViewPoint() const;
    void updateHumanHead(float elapsed, const InteriorViewPoint& vp);
    void updateCamHead(const InteriorViewPoint& vp);
    // The camera fixed to the aircraft of an exterior view, with gimbal levelling.
    XPLMCameraPosition_t exteriorCameraPosition(const ExteriorViewPoint& vp);
    void writePilotsHeadFromViewPoint();
    void toggleRefreshAdd();
    // A default-view command that keeps the current view.
    void selectDefaultViewKeepingView();

    float breathingAmplitude = 0.006f;
    std::shared_ptr<Environment> environment;
    EditCameraController editController;
    WorldCameraController worldController;
    ModelCameraController modelController;
    CinemaCameraController cinemaController;
    XPLMCommandRef defaultViewCommand = nullptr;
    XPLMCommandRef chaseViewCommand = nullptr;
    XPLMCommandRef towerViewCommand = nullptr;
    ViewingMode viewingMode = ViewingMode::notSet;
    ViewingMode savedViewingMode = ViewingMode::notSet;
    std::shared_ptr<ViewPoint> viewPoint;
    std::string viewPointName;
    std::string savedViewPointName;
    bool cameraControlled = false;
    float airportLatitude = 0.0f;
    float airportLongitude = 0.0f;
    float airportElevation = 0.0f;
    float refreshAdd = 0.0f;
    AnimationTrack breathingTrack;
    HeadAnticipation headAnticipation;
    GroundPosition lightBeaconPosition{0.0};
    GroundPosition towerPosition{0.0};
    std::vector<GroundPosition> windsockPositions;
    std::vector<Runway> runways;
    ControllerMode controllerMode = edit;
    bool useActionCamOnDefaultView = true;
    std::shared_ptr<CameraDiffTracker> diffTracker;
    bool cinemaMode = false;
};

}  // namespace quorin
