// The pose of the controller being moved as a view point of a viewing mode, the generated tower and
// runway views of the current airport, and points above the terrain.
#include "plugin/camera/Camera.h"

#include "framework/core/ppl/DataRef.h"
#include "plugin/camera/PoseConversions.h"
#include "plugin/camera/PoseRotation.h"

#include <XPLMGraphics.h>
#include <XPLMScenery.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace quorin {
namespace {

using utilities::anglesFromRotation;
using utilities::poseRotation;

// Lets the probe be destroyed on both returns of getLocalPositionAboveTerrain, the early one for a
// missed probe included.
struct ProbeRelease {
    void operator()(void* probe) const { XPLMDestroyProbe(probe); }
};
using ProbeHandle = std::unique_ptr<void, ProbeRelease>;

// A position counts as absent only when all three components are exactly 0, the header's rule for
// an airport that has none.
bool isSet(const Camera::GroundPosition& position) {
    return position.x != 0.0 || position.y != 0.0 || position.z != 0.0;
}

// Seen from the runway end along the runway: metres to its left.
constexpr double kRunwayViewSideOffset = 30.0;
// Metres above the runway end's terrain for generated runway views.
constexpr double kRunwayViewHeight = 2.0;
// Above the airport's reference point when it has no tower, beacon or windsock.
constexpr double kFallbackTowerHeight = 5.0;

}  // namespace

glm::dvec3 Camera::getLocalPositionAboveTerrain(double latitude, double longitude, double height) {
    glm::dvec3 point;
    // The probe starts at the airport's elevation plus height; a terrain hit replaces that height.
    XPLMWorldToLocal(latitude, longitude, static_cast<double>(airportElevation) + height, &point.x, &point.y, &point.z);

    const ProbeHandle probe(XPLMCreateProbe(xplm_ProbeY));
    XPLMProbeInfo_t info{};
    info.structSize = sizeof(XPLMProbeInfo_t);
    // A probe that cannot be created is treated as a probe error, so the unprobed point is
    // returned.
    const XPLMProbeResult result =
        probe ? XPLMProbeTerrainXYZ(probe.get(), static_cast<float>(point.x), static_cast<float>(point.y),
                                    static_cast<float>(point.z), &info)
              : xplm_ProbeError;
    // Without terrain below, the point at the airport's elevation stands in for the ground.
    if (result != xplm_ProbeHitTerrain)
        return point;
    // The hit keeps the probe's horizontal location and adds height to the terrain's Y, so height
    // is measured above the ground there rather than above the airport's elevation.
    return {info.locationX, static_cast<double>(info.locationY) + height, info.locationZ};
}

std::shared_ptr<ViewPoint> Camera::generateWorldViewPoint(const std::string& name) {
    auto vp = std::make_shared<WorldViewPoint>();
    // Generated views follow the aircraft at zoom 1; an unknown name or runway returns this before
    // any offset or angle is set.
    vp->viewType = WorldViewPoint::followAircraft;
    vp->zoom = 1.0f;

    glm::dvec3 airport;
    XPLMWorldToLocal(airportLatitude, airportLongitude, airportElevation, &airport.x, &airport.y, &airport.z);

    glm::dvec3 place;
    // The tower view falls back in order: tower, light beacon, mean of the windsocks, then 5 m
    // above the airport's reference point.
    if (name == "Tower") {
        if (isSet(towerPosition)) {
            place = getLocalPositionAboveTerrain(towerPosition.x, towerPosition.y, towerPosition.z);
        } else if (isSet(lightBeaconPosition)) {
            place = getLocalPositionAboveTerrain(lightBeaconPosition.x, lightBeaconPosition.y, lightBeaconPosition.z);
        } else if (!windsockPositions.empty()) {
            // Latitude, longitude and height are averaged together: windsocks at heights 3 and 5
            // give a point 4 m above the terrain at their mean position.
            glm::dvec3 mean(0.0);
            for (const GroundPosition& windsock : windsockPositions)
                mean += windsock;
            mean /= static_cast<double>(windsockPositions.size());
            place = getLocalPositionAboveTerrain(mean.x, mean.y, mean.z);
        } else {
            // This fallback uses the airport's own local point without a terrain probe.
            place = airport + glm::dvec3(0.0, kFallbackTowerHeight, 0.0);
        }
    } else if (name.rfind("RWY", 0) == 0) {
        // Searched from the back, so with duplicate names the last runway in the list wins; names
        // must match exactly.
        const auto runway = std::find_if(runways.rbegin(), runways.rend(), [&](const Runway& r) { return r.name == name; });
        if (runway == runways.rend())
            return vp;
        // The offset is 30 m against (cos h, sin h) in local x and z: heading 0 moves the point
        // toward negative x, heading 90 toward negative z.
        const double heading = runway->heading * utilities::degreesToRadians<double>();
        place = getLocalPositionAboveTerrain(runway->latitude, runway->longitude, kRunwayViewHeight) +
                glm::dvec3(-kRunwayViewSideOffset * std::cos(heading), 0.0, -kRunwayViewSideOffset * std::sin(heading));
    } else {
        return vp;
    }

    // World view points are stored as offsets from the airport's reference point in the local
    // frame.
    vp->x = static_cast<float>(place.x - airport.x);
    vp->y = static_cast<float>(place.y - airport.y);
    vp->z = static_cast<float>(place.z - airport.z);
    // Looking at the user's aircraft; the world camera keeps turning that way.
    const glm::dvec3 towardsAircraft = utilities::getRotationToAircraft(place);
    vp->heading = static_cast<float>(towardsAircraft.x);
    vp->pitch = static_cast<float>(towardsAircraft.y);
    vp->roll = static_cast<float>(towardsAircraft.z);
    return vp;
}

ViewPoint Camera::getControllerViewPoint(ViewingMode mode) {
    // The pose comes from whichever controller getController returns at the time of the call.
    const XPLMCameraPosition_t pos = getController().getPosition();
    ViewPoint result;
    switch (mode) {
    case ViewingMode::interior:
        if (controllerMode == edit) {
            // The edit controller's interior pose is the pilot's head relative to the aircraft.
            result.x = pos.x, result.y = pos.y, result.z = pos.z;
            result.heading = pos.heading, result.pitch = pos.pitch, result.roll = pos.roll;
        } else {
            // Other controller modes go through cameraPositionToAircraftViewPoint instead of being
            // copied.
            utilities::cameraPositionToAircraftViewPoint(pos, result);
        }
        break;
    case ViewingMode::exterior: {
        static PPL::DataRef<double> localX("sim/flightmodel/position/local_x", PPL::ReadOnly);
        static PPL::DataRef<double> localY("sim/flightmodel/position/local_y", PPL::ReadOnly);
        static PPL::DataRef<double> localZ("sim/flightmodel/position/local_z", PPL::ReadOnly);
        static PPL::DataRef<float> aircraftHeading("sim/flightmodel/position/psi", PPL::ReadOnly);
        static PPL::DataRef<float> aircraftPitch("sim/flightmodel/position/theta", PPL::ReadOnly);
        static PPL::DataRef<float> aircraftRoll("sim/flightmodel/position/phi", PPL::ReadOnly);
        // The aircraft's local position is subtracted first so the offset starts at the aircraft.
        const glm::dvec3 offset(pos.x - static_cast<double>(localX), pos.y - static_cast<double>(localY),
                                pos.z - static_cast<double>(localZ));
        // The transpose of a pure rotation is its inverse, so the offset and the camera's rotation
        // are both turned into the aircraft's axes.
        const glm::mat3 toAircraft =
            glm::transpose(poseRotation<float>(aircraftHeading, aircraftPitch, aircraftRoll));
        const glm::dvec3 relative = glm::dmat3(toAircraft) * offset;
        const glm::vec3 angles = anglesFromRotation(toAircraft * poseRotation<float>(pos.heading, pos.pitch, pos.roll));
        result.x = static_cast<float>(relative.x);
        result.y = static_cast<float>(relative.y);
        result.z = static_cast<float>(relative.z);
        result.heading = angles.x, result.pitch = angles.y, result.roll = angles.z;
        break;
    }
    case ViewingMode::world: {
        // The inverse of generateWorldViewPoint's storage: the pose becomes an offset from the
        // airport's reference point.
        glm::dvec3 airport;
        XPLMWorldToLocal(airportLatitude, airportLongitude, airportElevation, &airport.x, &airport.y, &airport.z);
        result.x = static_cast<float>(pos.x - airport.x);
        result.y = static_cast<float>(pos.y - airport.y);
        result.z = static_cast<float>(pos.z - airport.z);
        result.heading = pos.heading, result.pitch = pos.pitch, result.roll = pos.roll;
        break;
    }
    case ViewingMode::notSet:
        // notSet leaves the default pose; only the zoom below is set.
        break;
    }
    // A controller that never read a camera has no zoom; a view point always has one.
    result.zoom = pos.zoom > 0.0f ? pos.zoom : 1.0f;
    return result;
}

}  // namespace quorin
