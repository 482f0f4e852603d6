/*
 * Builds the user's aircraft from simulator data in a fixed order. The constructor first finds the
 * datarefs and throws if any required one is missing, then reads the author and description and
 * picks a special case from them. It then reads the three weights once, and after that the
 * reference door z, the door locations and the forward gear. The coordinate helpers do not read
 * datarefs. They turn aircraft-frame points into local coordinates from the cached localPosition
 * and attitude fields, so their results are only as current as those fields.
 */
#include "framework/aircraft/ACFAircraft.h"

#include "framework/core/logger/LogService.h"
#include "framework/core/ppl/DataRef.h"
#include "framework/core/math/Math.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace yarlo {

namespace {

using logger::LogService;

// Tag passed with every log line from this file.
constexpr const char* kTag = "acf_aircraft";
// The factor is a float, so each angle is converted with float precision before the double
// trigonometry.
constexpr float kDegToRadF = static_cast<float>(3.14159265358979323846 / 180.0);

// Text of a byte dataref up to its first zero byte.
std::string readText(XPLMDataRef ref, std::size_t capacity) {
    std::vector<char> buffer(capacity, '\0');
    const int read = XPLMGetDatab(ref, buffer.data(), 0, static_cast<int>(capacity));
    const auto end = buffer.begin() + std::clamp(read, 0, static_cast<int>(capacity));
    return {buffer.begin(), std::find(buffer.begin(), end, '\0')};
}

}  // namespace

// lookUpDatarefs must run first: it fills author and description, which the log line and
// detectSpecialCase read. A throw there ends construction before anything else is read.
ACFAircraft::ACFAircraft(std::string aircraftName, std::string acfPath)
    : aircraftName(std::move(aircraftName)), acfPath(std::move(acfPath)) {
    lookUpDatarefs();
    LogService::getInstance().log(LogService::info, kTag, "Loading aircraft {}:{}:{}", this->aircraftName, author,
                                  description);
    detectSpecialCase();
    LogService::getInstance().log(LogService::info, kTag, "Special case aircraft: {}", specialCaseName(specialCase));

    // Read once here; the weight getters return these cached values and do not read the datarefs
    // again.
    emptyWeightKgs = XPLMGetDataf(emptyWeightRef);
    maxFuelWeightKgs = XPLMGetDataf(maxFuelWeightRef);
    maxWeightKgs = XPLMGetDataf(maxWeightRef);

    // The returned value is not used here; the call runs before loadLocations.
    getReferenceLF1_z_coord();
    loadLocations();
    loadGearLocation();
}

ACFAircraft::~ACFAircraft() = default;

// Finds every dataref the aircraft reads and reads its author and description, whose handles are not kept.
void ACFAircraft::lookUpDatarefs() {
    const XPLMDataRef authorRef = XPLMFindDataRef("sim/aircraft/view/acf_author");
    const XPLMDataRef descriptionRef = XPLMFindDataRef("sim/aircraft/view/acf_descrip");
    localXRef = XPLMFindDataRef("sim/flightmodel/position/local_x");
    localYRef = XPLMFindDataRef("sim/flightmodel/position/local_y");
    localZRef = XPLMFindDataRef("sim/flightmodel/position/local_z");
    psiRef = XPLMFindDataRef("sim/flightmodel/position/psi");
    phiRef = XPLMFindDataRef("sim/flightmodel/position/phi");
    thetaRef = XPLMFindDataRef("sim/flightmodel/position/theta");
    beaconRef = XPLMFindDataRef("sim/cockpit/electrical/beacon_lights_on");
    fuelFlowRef = XPLMFindDataRef("sim/cockpit2/engine/indicators/fuel_flow_kg_sec");
    latitudeRef = XPLMFindDataRef("sim/flightmodel/position/latitude");
    longitudeRef = XPLMFindDataRef("sim/flightmodel/position/longitude");
    elevationRef = XPLMFindDataRef("sim/flightmodel/position/elevation");
    heightAboveGroundRef = XPLMFindDataRef("sim/flightmodel/position/y_agl");
    liveryPathRef = XPLMFindDataRef("sim/aircraft/view/acf_livery_path");
    emptyWeightRef = XPLMFindDataRef("sim/aircraft/weight/acf_m_empty");
    maxFuelWeightRef = XPLMFindDataRef("sim/aircraft/weight/acf_m_fuel_tot");
    maxWeightRef = XPLMFindDataRef("sim/aircraft/weight/acf_m_max");
    payloadWeightRef = XPLMFindDataRef("sim/flightmodel/weight/m_fixed");
    fuelWeightRef = XPLMFindDataRef("sim/flightmodel/weight/m_fuel_total");
    groundSpeedRef = XPLMFindDataRef("sim/flightmodel/position/groundspeed");
    landingLightsRef = XPLMFindDataRef("sim/cockpit/electrical/landing_lights_on");
    throttleRatioRef = XPLMFindDataRef("sim/cockpit2/engine/actuators/throttle_ratio");
    strobeLightsRef = XPLMFindDataRef("sim/cockpit/electrical/strobe_lights_on");
    onGroundRef = XPLMFindDataRef("sim/flightmodel/failures/onground_any");

    // Attitude, elevation and livery path are not required.
    const std::array required = {authorRef,          descriptionRef,   localXRef,        localYRef,
                                 localZRef,          psiRef,           beaconRef,        fuelFlowRef,
                                 latitudeRef,        longitudeRef,     heightAboveGroundRef, emptyWeightRef,
                                 maxFuelWeightRef,   maxWeightRef,     payloadWeightRef, fuelWeightRef,
                                 groundSpeedRef,     landingLightsRef, throttleRatioRef, strobeLightsRef,
                                 onGroundRef};
    // Any one of the 21 handles being null throws before any text is read, so the object is never
    // built with a missing required handle.
    if (std::find(required.begin(), required.end(), nullptr) != required.end())
        throw std::runtime_error("Couldn't find aircraft datarefs");

    // Capacities are in bytes; longer texts are cut at 500 and 260 characters.
    author = readText(authorRef, 500);
    description = readText(descriptionRef, 260);
}

// Comparisons are exact and case-sensitive, and the first branch that matches wins. When none
// match, specialCase keeps its default of none. The third case also requires an exact description.
void ACFAircraft::detectSpecialCase() {
    const bool toliss = (aircraftName == "a321_StdDef.acf" || aircraftName == "a321.acf") && author == "Soaring Wren";
    if (toliss)
        specialCase = SpecialCaseAircraft::a321Toliss;
    else if (aircraftName == "A320.acf" && author == "FlightFactor")
        specialCase = SpecialCaseAircraft::a320FlightFactor;
    else if (aircraftName == "b738.acf" && author == "Pell Marrow" && description == "Boeing 737-800")
        specialCase = SpecialCaseAircraft::b738PellMarrow;
}

// Any missing gear handle throws. The arrays start at zero, so entries the simulator does not fill
// count as z = 0 in the search below.
void ACFAircraft::loadGearLocation() {
    const XPLMDataRef xRef = XPLMFindDataRef("sim/aircraft/parts/acf_gear_xnodef");
    const XPLMDataRef yRef = XPLMFindDataRef("sim/aircraft/parts/acf_gear_ynodef");
    const XPLMDataRef zRef = XPLMFindDataRef("sim/aircraft/parts/acf_gear_znodef");
    if (!xRef || !yRef || !zRef)
        throw std::runtime_error("Couldn't find gear datarefs");

    constexpr int kGears = 10;
    std::array<float, kGears> x{}, y{}, z{};
    XPLMGetDatavf(xRef, x.data(), 0, kGears);
    XPLMGetDatavf(yRef, y.data(), 0, kGears);
    XPLMGetDatavf(zRef, z.data(), 0, kGears);

    // The gear furthest forward (smallest z); ties keep the earlier gear.
    std::size_t chosen = 0;
    // The first candidate is capped at 1000. Trace with z = {5, -3, 0, ...}: smallest starts at 5,
    // index 1 gives -3, index 2's 0 is not smaller, so gear 1 is chosen. If z[0] is above 1000 and
    // no later z is below 1000, index 0 is still kept.
    float smallestZ = std::min(z[0], 1000.0f);
    for (std::size_t i = 1; i < kGears; ++i) {
        if (z[i] < smallestZ) {
            smallestZ = z[i];
            chosen = i;
        }
    }
    gearLocation.x = x[chosen];
    gearLocation.y = y[chosen];
    gearLocation.z = z[chosen];
}

// Any non-empty name counts as loaded.
bool ACFAircraft::isLoaded() const { return !aircraftName.empty(); }
std::string ACFAircraft::getDescription() const { return description; }
double ACFAircraft::getEmptyWeightKgs() const { return emptyWeightKgs; }
double ACFAircraft::getMaxFuelWeightKgs() const { return maxFuelWeightKgs; }
double ACFAircraft::getMaxWeightKgs() const { return maxWeightKgs; }
float ACFAircraft::getPayloadWeightKgs() const { return payloadWeightKgs; }
float ACFAircraft::getTotalFuelWeightKgs() const { return totalFuelWeightKgs; }

RelativeLocation& ACFAircraft::getRelativeGearLocation() { return gearLocation; }

// Recomputed from the current cached attitude and position on each call. The returned reference is
// to a member that the next call overwrites.
glm::dvec3& ACFAircraft::getGearPosition() {
    acfToLocalCoord(gearLocation, gearLocalPosition);
    return gearLocalPosition;
}

// The three datarefs and the aircraft-frame head point are function statics, shared by every
// instance and set up on the first call. With update false, the last computed position is returned
// unchanged; before any call with true, that position is the zero-initialised member.
glm::dvec3& ACFAircraft::getPilotHeadLocalPos(bool update) {
    static PPL::DataRef<float> viewXRef("sim/aircraft/view/acf_peX", PPL::ReadOnly);
    static PPL::DataRef<float> viewYRef("sim/aircraft/view/acf_peY", PPL::ReadOnly);
    static PPL::DataRef<float> viewZRef("sim/aircraft/view/acf_peZ", PPL::ReadOnly);
    static RelativeLocation headAcfCoord;
    if (update) {
        headAcfCoord.x = viewXRef;
        headAcfCoord.y = viewYRef;
        headAcfCoord.z = viewZRef;
        acfToLocalCoord(headAcfCoord, pilotHeadLocalPos);
    }
    return pilotHeadLocalPos;
}

// attitude holds x = pitch, y = roll and z = heading in degrees. The point is rotated by roll
// about z, then pitch about x, then heading about y, and is then offset by localPosition. Example
// with only a heading of 90° and point (0, 0, -10): x1 = 0, z1 = -10, worldX = 10, worldZ = 0, so
// the point lands 10 m along +x from the aircraft.
void ACFAircraft::acfToLocalCoord(const RelativeLocation& point, glm::dvec3& out) const {
    const double pitch = attitude.x * kDegToRadF;
    const double roll = attitude.y * kDegToRadF;
    const double heading = attitude.z * kDegToRadF;
    const double x = point.x, y = point.y, z = point.z;

    const double x1 = x * std::cos(roll) + y * std::sin(roll);
    const double y1 = y * std::cos(roll) - x * std::sin(roll);
    const double y2 = y1 * std::cos(pitch) - z * std::sin(pitch);
    const double z1 = z * std::cos(pitch) + y1 * std::sin(pitch);
    const double worldX = x1 * std::cos(heading) - z1 * std::sin(heading);
    const double worldZ = z1 * std::cos(heading) + x1 * std::sin(heading);
    out = glm::dvec3(localPosition.x + worldX, localPosition.y + y2, localPosition.z + worldZ);
}

// Narrows the double position to float and refreshes the member on each call; attitude indices 0,
// 1 and 2 are pitch, roll and heading.
ACFAircraft::LocalLocation& ACFAircraft::getLocalLocation() {
    localLocation.x = static_cast<float>(localPosition.x);
    localLocation.y = static_cast<float>(localPosition.y);
    localLocation.z = static_cast<float>(localPosition.z);
    localLocation.roll = attitude[1];
    localLocation.heading = attitude[2];
    localLocation.pitch = attitude[0];
    return localLocation;
}

// Points are multiplied right to left: roll about z (negated) first, then pitch about x, then
// heading about y (negated), then the translation. The position comes through getLocalLocation, so
// it has float precision.
glm::dmat4 ACFAircraft::createPlaneToLocalMatrix() {
    const LocalLocation& location = getLocalLocation();
    const double heading = location.heading * kDegToRadF;
    const double pitch = location.pitch * kDegToRadF;
    const double roll = location.roll * kDegToRadF;
    return math::createTranslation(glm::dvec3(location.x, location.y, location.z)) *
           math::createRotationAroundAxis(glm::dvec3(0.0, 1.0, 0.0), -heading) *
           math::createRotationAroundAxis(glm::dvec3(1.0, 0.0, 0.0), pitch) *
           math::createRotationAroundAxis(glm::dvec3(0.0, 0.0, 1.0), -roll);
}

}  // namespace yarlo
