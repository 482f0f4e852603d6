// Following the aircraft through a flight: states derived from the simulator and their events.
#include "framework/aircraft/ACFAircraft.h"

#include "framework/core/ppl/DataRef.h"
#include "framework/core/coords/AirplanePosition.h"

#include <array>
#include <cmath>

namespace yarlo {

namespace {
constexpr float kStateCheckInterval = 0.3f;          // seconds between state checks
constexpr double kMovedThresholdDeg = 5e-5;          // latitude or longitude
constexpr float kStandstillSpeed = 0.514444f;        // 1 knot, m/s
constexpr float kTakeoffSpeed = 20.57776f;           // 40 knots, m/s
constexpr float kClimbFpm = 200.0f;
constexpr float kTouchDownSeconds = 5.0f;
constexpr float kAirborneHeight = 15.24f;            // 50 ft
constexpr float kFuelFlowingKgSec = 0.001f;
constexpr int kEngines = 8;
}  // namespace

void ACFAircraft::update(float elapsedSeconds) {
    // Shared by every aircraft object, like the simulator's own data.
    static PPL::DataRef<std::vector<float>> vSpeedRef("sim/cockpit2/tcas/targets/position/vertical_speed",
                                                      PPL::ReadOnly);
    // These statics are shared by every ACFAircraft object and keep their values across calls and
    // flight reloads.
    static float totalElapsed = 0.0f;
    static float touchDownTimer = 0.0f;

    if (startPositionPending) {
        const double latitude = XPLMGetDatad(latitudeRef);
        const double longitude = XPLMGetDatad(longitudeRef);
        // While the start is pending, a position with a latitude or longitude of exactly 0 is not
        // taken as the start.
        if (std::abs(latitude) > 0.0 && std::abs(longitude) > 0.0) {
            startLatitude = latitude;
            startLongitude = longitude;
        }
    }

    flightModelPos = glm::dvec3(XPLMGetDatad(latitudeRef), XPLMGetDatad(longitudeRef), XPLMGetDatad(elevationRef));
    heightAboveGround = XPLMGetDataf(heightAboveGroundRef);
    verticalSpeedFpm = vSpeedRef[0];
    util::getAirplaneLocalPosition(localPosition);
    util::getAirplaneAttitude(attitude);

    const float elapsedTotal = totalElapsed + elapsedSeconds;
    // Movement is judged only after the start is fixed. A change of more than 5e-5 degrees in
    // latitude or longitude from the start sets hasMoved, which only onFlightReload clears.
    if (!hasMoved && !startPositionPending) {
        if (std::abs(flightModelPos.x - startLatitude) > kMovedThresholdDeg ||
            std::abs(flightModelPos.y - startLongitude) > kMovedThresholdDeg)
            hasMoved = true;
    }

    totalElapsed = elapsedTotal;
    // Time accumulates across frames, and a check runs on the first frame that takes the total
    // past 0.3 s, receiving that total. For example, frames of 0.12 s give a check at 0.36 s.
    if (totalElapsed > kStateCheckInterval) {
        runStateCheck(totalElapsed, touchDownTimer);
        totalElapsed = 0.0f;
    }

    // onFlightReload sets the start to -360, which is outside these ranges, so the start stays
    // pending until a non-zero position has been captured.
    if (startPositionPending && startLatitude >= -90.0 && startLatitude <= 90.0 && startLongitude >= -180.0 &&
        startLongitude <= 180.0)
        startPositionPending = false;
}

void ACFAircraft::runStateCheck(float sinceLastCheck, float& touchDownTimer) {
    // These three updates run first so that the checks below use this interval's fuel, parking and
    // weight values.
    updateFuelFlowState();
    updateParkingState();
    updateWeights();

    // After firing, underway blocks this event until the stop check below clears it.
    if (!underway && hasMoved && fuelFlowing) {
        onMovedWithFuelFlow.emit();
        underway = true;
    }
    // This check has no underway guard, so it fires on every check while fuel is off and ground
    // speed is under 1 knot.
    if (!fuelFlowing && getGroundSpeed() < kStandstillSpeed) {
        onStoppedWithoutFuelFlow.emit();
        underway = false;
    }
    // Takeoff needs more than 40 knots and a climb of at least 200 fpm; it also arms landing
    // detection.
    if (!takeoffActive && getGroundSpeed() > kTakeoffSpeed && verticalSpeedFpm >= kClimbFpm) {
        onTakeoff.emit();
        takeoffActive = true;
        landingPending = true;
    }
    // Both conditions must hold: slowing below 40 knots while still climbing at 200 fpm or more
    // keeps takeoffActive set.
    if (takeoffActive && getGroundSpeed() < kTakeoffSpeed && verticalSpeedFpm < kClimbFpm) {
        onBelowTakeoffSpeed.emit();
        takeoffActive = false;
    }
    // Landing needs more than 5 s of checks on the ground without a break. At 0.32 s per check,
    // the 16th check reaches 5.12 s and fires. Any check off the ground, or with no landing
    // pending, resets the timer.
    if (landingPending && isOnGround()) {
        touchDownTimer += sinceLastCheck;
        if (touchDownTimer > kTouchDownSeconds) {
            onLanding.emit();
            landingPending = false;
        }
    } else {
        touchDownTimer = 0.0f;
    }
}

void ACFAircraft::onFlightReload() {
    startPositionPending = true;
    hasMoved = false;
    underway = false;
    takeoffActive = false;
    // -360 lies outside both valid ranges, which keeps update from clearing startPositionPending
    // before a real position arrives.
    startLatitude = -360.0;
    startLongitude = -360.0;
}

void ACFAircraft::emitAllEvents() {
    // The current values are emitted without checking for a change.
    onParkingStateChanged.emit(parked);
    onFuelFlowStateChanged.emit(fuelFlowing);
    onWeightsChanged.emit();
}

void ACFAircraft::updateFuelFlowState() {
    std::array<float, kEngines> flows{};
    // This reads eight engine flows; the flag is set if any flow exceeds 0.001 kg/s, and the event
    // fires only when the flag changes.
    XPLMGetDatavf(fuelFlowRef, flows.data(), 0, kEngines);
    bool flowing = false;
    for (const float flow : flows)
        flowing = flowing || flow > kFuelFlowingKgSec;
    if (flowing != fuelFlowing) {
        onFuelFlowStateChanged.emit(flowing);
        fuelFlowing = flowing;
    }
}

void ACFAircraft::updateParkingState() {
    bool beaconOn = false;
    // The special case reads a float beacon dataref found on demand. While that lookup fails, it
    // is retried at each check and the beacon counts as off.
    if (specialCase == SpecialCaseAircraft::a320FlightFactor) {
        if (!ffBeaconRef)
            ffBeaconRef = XPLMFindDataRef(ffA320BeaconRefName);
        beaconOn = ffBeaconRef && XPLMGetDataf(ffBeaconRef) > 0.0f;
    } else {
        beaconOn = XPLMGetDatai(beaconRef) != 0;
    }
    // Parked means the start position is known, the beacon is off and no fuel is flowing.
    const bool nowParked = !startPositionPending && !beaconOn && !fuelFlowing;
    if (nowParked != parked) {
        onParkingStateChanged.emit(nowParked);
        parked = nowParked;
    }
}

void ACFAircraft::updateWeights() {
    const float payload = payloadWeightRef ? XPLMGetDataf(payloadWeightRef) : 0.0f;
    const float fuel = fuelWeightRef ? XPLMGetDataf(fuelWeightRef) : 0.0f;
    // Changes of 0.5 kg or less in both weights are ignored. Once either weight passes that, both
    // stored weights update and one event fires. A missing dataref reads as 0.
    if (std::abs(payload - payloadWeightKgs) > 0.5f || std::abs(fuel - totalFuelWeightKgs) > 0.5f) {
        payloadWeightKgs = payload;
        totalFuelWeightKgs = fuel;
        onWeightsChanged.emit();
    }
}

bool ACFAircraft::isParked() const { return parked; }
bool ACFAircraft::isFuelFlowing() const { return fuelFlowing; }
// Airborne means more than 15.24 m above ground, which is independent of the on-ground flag used
// for landing.
bool ACFAircraft::isAirborne() const { return heightAboveGround > kAirborneHeight; }
float ACFAircraft::getVerticalSpeedFpm() const { return verticalSpeedFpm; }
const glm::dvec3& ACFAircraft::getFlightModelPos() const { return flightModelPos; }

float ACFAircraft::getGroundSpeed() const { return groundSpeedRef ? XPLMGetDataf(groundSpeedRef) : 0.0f; }

int ACFAircraft::getStrobeLightsStatus() const { return strobeLightsRef ? XPLMGetDatai(strobeLightsRef) : 0; }

int ACFAircraft::getLandingLightsStatus() const { return landingLightsRef ? XPLMGetDatai(landingLightsRef) : 0; }

bool ACFAircraft::isAnyThrottleAboveRatio(float ratio) const {
    if (!throttleRatioRef)
        return false;
    // Engines are read one at a time, and a value equal to ratio counts as above it.
    for (int i = 0; i < kEngines; ++i) {
        float value = 0.0f;
        XPLMGetDatavf(throttleRatioRef, &value, i, 1);
        if (value >= ratio)
            return true;
    }
    return false;
}

bool ACFAircraft::isOnGround() const { return onGroundRef && XPLMGetDatai(onGroundRef) != 0; }

}  // namespace yarlo
