/*
 * Owning the aircraft through shared_ptr lets the door timers reach it by weak pointer and skip
 * their work once it is gone. Construction reads identity, weights, doors and gear once. update
 * and the state methods then track parking, fuel flow, takeoff and landing and report changes
 * through the Signal members. Door locations and door controls are two maps keyed by DoorPosition,
 * and the open and close calls move each control through its states. Copying is deleted because
 * callers get references into the object's own members.
 */
#pragma once
// The user's aircraft: identity, weights and gear from the simulator's datarefs, a plan-view outline
// measured from its .acf file, doors from the plug-in's door table, and state events over a flight.
//
// Everything except loadOutline calls the simulator and runs on its main thread. loadOutline only reads
// and measures the .acf file, so it may run on a worker thread while no other operation of the object runs.
#include "framework/aircraft/AircraftTypes.h"
#include "framework/aircraft/AircraftWidthCode.h"
#include "framework/core/signal/Signal.h"

#include <XPLMDataAccess.h>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace yarlo::gfx {
// Declared only, since onDebugDraw3D takes the parameters by reference.
struct RenderParams;
}

namespace yarlo {

// openDoor and closeDoor use weak_from_this. On an object not owned by a shared_ptr it is empty,
// so their timer callbacks return without acting.
class ACFAircraft : public std::enable_shared_from_this<ACFAircraft> {
public:
    // Local position (metres) and attitude (degrees) of the aircraft.
    struct LocalLocation {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        float roll = 0.0f;
        float heading = 0.0f;
        float pitch = 0.0f;
    };

    // Main thread. Throws std::runtime_error when aircraft, door or gear datarefs are missing.
    ACFAircraft(std::string aircraftName, std::string acfPath);
    ~ACFAircraft();
    // Copies would alias the member references handed out by the getters, and the door timers
    // locate the object only through its own weak pointer.
    ACFAircraft(const ACFAircraft&) = delete;
    ACFAircraft& operator=(const ACFAircraft&) = delete;

    // Reads the .acf file and measures the outline; makes no simulator call.
    void loadOutline();

    bool isLoaded() const;
    std::string getDescription() const;
    double getWingspan() const;
    double getLength() const;
    AircraftWidthCode getWidthCode() const;
    double getEmptyWeightKgs() const;
    double getMaxFuelWeightKgs() const;
    double getMaxWeightKgs() const;
    float getPayloadWeightKgs() const;
    float getTotalFuelWeightKgs() const;

    // These getters return references to members that later calls overwrite in place.
    RelativeLocation& getRelativeGearLocation();
    glm::dvec3& getGearPosition();
    glm::dvec3& getPilotHeadLocalPos(bool update);
    void acfToLocalCoord(const RelativeLocation& point, glm::dvec3& out) const;
    LocalLocation& getLocalLocation();
    glm::dmat4 createPlaneToLocalMatrix();
    // Draws the outlines and the outline's circle through the render parameters' debug-draw callbacks.
    void onDebugDraw3D(const gfx::RenderParams& params);

    // Doors.
    std::string getConfigPath() const;
    void loadLocations();
    void loadLocationsFromFile();
    RelativeLocation loadDoorLocationFromDatarefs();
    float getReferenceLF1_z_coord();
    void toLissA321DoorLocationsMod();
    std::optional<RelativeLocation> getDoorPosition(DoorPosition position);
    bool hasDoor(DoorPosition position);
    bool canDoorBeControlled(DoorPosition position);
    std::map<DoorPosition, RelativeLocation> getDoorLocations();
    void resetDoorLocation(DoorPosition position);
    DoorControl* getDoorControl(DoorPosition position);
    bool isDoorMoving(DoorPosition position);
    void resetDoorControls();
    // Static: parses a dataref text without needing an aircraft.
    static void extractDataRefIndex(const std::string& text, std::string* name, int* index);
    void openDoor(DoorPosition position);
    void closeDoor(DoorPosition position, const std::function<void()>& onClosed);

    // State tracking.
    void update(float elapsedSeconds);
    void onFlightReload();
    void emitAllEvents();
    void updateFuelFlowState();
    void updateParkingState();
    void updateWeights();
    bool isParked() const;
    bool isFuelFlowing() const;
    bool isAirborne() const;
    float getVerticalSpeedFpm() const;
    const glm::dvec3& getFlightModelPos() const;
    float getGroundSpeed() const;
    int getStrobeLightsStatus() const;
    int getLandingLightsStatus() const;
    bool isAnyThrottleAboveRatio(float ratio) const;
    bool isOnGround() const;

    // Name of an aircraft-specific beacon dataref; ffBeaconRef below holds a handle.
    static constexpr const char* ffA320BeaconRefName = "model/controls/light_beacon";

    // Signals raised by the state-tracking methods; the two bool signals carry a flag with each
    // emission.
    Signal<bool> onParkingStateChanged;
    Signal<bool> onFuelFlowStateChanged;
    Signal<> onWeightsChanged;
    Signal<> onMovedWithFuelFlow;
    Signal<> onStoppedWithoutFuelFlow;
    Signal<> onTakeoff;
    Signal<> onBelowTakeoffSpeed;
    Signal<> onLanding;

private:
    void lookUpDatarefs();
    void detectSpecialCase();
    void loadGearLocation();
    void measureOutline();
    void setFallbackGeometry();
    void fillInDoorDelays();
    void runStateCheck(float sinceLastCheck, float& touchDownTimer);
    float readDoorValue(XPLMDataRef ref, int index) const;
    void writeDoorValue(XPLMDataRef ref, int index, float value) const;

    // Stays none unless detectSpecialCase matches one of its cases.
    SpecialCaseAircraft specialCase = SpecialCaseAircraft::none;
    std::string aircraftName;
    std::string author;
    std::string description;
    std::string acfPath;

    // Both maps are keyed by door position. getDoorControl's operator[] inserts a default control
    // for a missing position once the map is not empty.
    std::map<DoorPosition, RelativeLocation> doorLocations;
    std::map<DoorPosition, DoorControl> doorControls;
    RelativeLocation gearLocation;
    // Overwritten by each getGearPosition call.
    glm::dvec3 gearLocalPosition{0.0};
    glm::dvec3 flightModelPos{0.0};
    float heightAboveGround = 0.0f;
    float verticalSpeedFpm = 0.0f;
    // Read by acfToLocalCoord, getLocalLocation and createPlaneToLocalMatrix; attitude is pitch,
    // roll, heading in degrees.
    glm::dvec3 localPosition{0.0};
    glm::vec3 attitude{0.0f};
    LocalLocation localLocation;

    // -360 lies outside any latitude or longitude.
    double startLatitude = -360.0;
    double startLongitude = -360.0;
    bool startPositionPending = true;
    bool hasMoved = false;
    bool parked = false;
    bool fuelFlowing = false;
    bool underway = false;
    bool takeoffActive = false;
    bool landingPending = false;

    // Null until lookUpDatarefs. The required handles are non-null in any object whose
    // construction succeeded, while phi, theta, elevation and livery path may remain null.
    XPLMDataRef localXRef = nullptr;
    XPLMDataRef localYRef = nullptr;
    XPLMDataRef localZRef = nullptr;
    XPLMDataRef psiRef = nullptr;
    XPLMDataRef phiRef = nullptr;
    XPLMDataRef thetaRef = nullptr;
    XPLMDataRef latitudeRef = nullptr;
    XPLMDataRef longitudeRef = nullptr;
    XPLMDataRef elevationRef = nullptr;
    XPLMDataRef heightAboveGroundRef = nullptr;
    XPLMDataRef beaconRef = nullptr;
    XPLMDataRef fuelFlowRef = nullptr;
    XPLMDataRef strobeLightsRef = nullptr;
    XPLMDataRef liveryPathRef = nullptr;
    XPLMDataRef emptyWeightRef = nullptr;
    XPLMDataRef maxFuelWeightRef = nullptr;
    XPLMDataRef maxWeightRef = nullptr;
    XPLMDataRef payloadWeightRef = nullptr;
    XPLMDataRef fuelWeightRef = nullptr;
    XPLMDataRef groundSpeedRef = nullptr;
    XPLMDataRef landingLightsRef = nullptr;
    XPLMDataRef throttleRatioRef = nullptr;
    XPLMDataRef onGroundRef = nullptr;

    float referenceLF1Z = 0.0f;
    XPLMDataRef ffBeaconRef = nullptr;
    bool a321DoorModDone = false;
    bool referenceLF1ZLoaded = false;

    // Plan-view polygons in the plane frame; debug drawing closes each one and uses the second
    // coordinate as z.
    std::vector<glm::dvec2> fuselageOutline;
    std::vector<glm::dvec2> leftWingOutline;
    std::vector<glm::dvec2> rightWingOutline;
    std::vector<glm::dvec2> leftStabOutline;
    std::vector<glm::dvec2> rightStabOutline;
    glm::dvec2 noseTip{0.0};
    glm::dvec2 tailTip{0.0};
    glm::dvec2 rightWingTip{0.0};
    glm::dvec2 outlineCentre{0.0};
    double outlineRadius = 0.0;
    glm::dvec3 pilotHeadLocalPos{0.0};
    // Both start negative, at -1.0.
    double wingspan = -1.0;
    double length = -1.0;
    double emptyWeightKgs = 0.0;
    double maxFuelWeightKgs = 0.0;
    double maxWeightKgs = 0.0;
    float payloadWeightKgs = 0.0f;
    float totalFuelWeightKgs = 0.0f;
};

}  // namespace yarlo
