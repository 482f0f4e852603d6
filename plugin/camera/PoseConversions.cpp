/*
 * Converts camera poses between the simulator's local frame and frames tied to the aircraft or an
 * airport. Each aircraft conversion reads the aircraft's current position and angles, so a result
 * holds only for the frame it was computed in. Positions go through the aircraft's rotation
 * matrix, and angles through composed rotations read back with anglesFromRotation.
 */
#include "plugin/camera/PoseConversions.h"

#include "framework/core/math/Angles.h"
#include "framework/core/ppl/DataRef.h"
#include "plugin/camera/PoseRotation.h"

#include <XPLMGraphics.h>

#include <cmath>

namespace quorin::utilities {
namespace {

struct AircraftPose {
    glm::dvec3 position;
    glm::dmat3 rotation;
};

// Dataref handles are found on the first call; the float angles are widened to double for the
// rotation.
AircraftPose readAircraftPose() {
    static PPL::DataRef<double> localX("sim/flightmodel/position/local_x", PPL::ReadOnly);
    static PPL::DataRef<double> localY("sim/flightmodel/position/local_y", PPL::ReadOnly);
    static PPL::DataRef<double> localZ("sim/flightmodel/position/local_z", PPL::ReadOnly);
    static PPL::DataRef<float> psi("sim/flightmodel/position/psi", PPL::ReadOnly);
    static PPL::DataRef<float> theta("sim/flightmodel/position/theta", PPL::ReadOnly);
    static PPL::DataRef<float> phi("sim/flightmodel/position/phi", PPL::ReadOnly);
    return {glm::dvec3(static_cast<double>(localX), static_cast<double>(localY), static_cast<double>(localZ)),
            poseRotation<double>(static_cast<float>(psi), static_cast<float>(theta), static_cast<float>(phi))};
}

}  // namespace

XPLMCameraPosition_t viewPointToCameraPosition(const ViewPoint& viewPoint) {
    const AircraftPose aircraft = readAircraftPose();
    // Example: a view point 10 m ahead (z = -10) of a level aircraft heading 90 lands 10 m along
    // +x, east of the aircraft.
    const glm::dvec3 offset = aircraft.rotation * glm::dvec3(viewPoint.x, viewPoint.y, viewPoint.z);
    // Composing the rotations rather than adding angles keeps pitch and roll correct when the
    // aircraft itself is pitched or banked.
    const glm::dvec3 angles = anglesFromRotation(
        aircraft.rotation * poseRotation<double>(viewPoint.heading, viewPoint.pitch, viewPoint.roll));

    XPLMCameraPosition_t camera{};
    camera.x = static_cast<float>(aircraft.position.x + static_cast<double>(static_cast<float>(offset.x)));
    camera.y = static_cast<float>(aircraft.position.y + static_cast<double>(static_cast<float>(offset.y)));
    camera.z = static_cast<float>(aircraft.position.z + static_cast<double>(static_cast<float>(offset.z)));
    camera.heading = static_cast<float>(angles.x);
    camera.pitch = static_cast<float>(angles.y);
    camera.roll = static_cast<float>(angles.z);
    camera.zoom = viewPoint.zoom;
    return camera;
}

void cameraPositionToAircraftViewPoint(const XPLMCameraPosition_t& camera, ViewPoint& viewPoint) {
    const AircraftPose aircraft = readAircraftPose();
    // The rotation is orthonormal, so its transpose is its inverse and undoes
    // viewPointToCameraPosition.
    const glm::dmat3 inverse = glm::transpose(aircraft.rotation);
    const glm::dvec3 offset = inverse * (glm::dvec3(camera.x, camera.y, camera.z) - aircraft.position);
    const glm::dvec3 angles = anglesFromRotation(inverse * poseRotation<double>(camera.heading, camera.pitch, camera.roll));
    viewPoint.x = static_cast<float>(offset.x);
    viewPoint.y = static_cast<float>(offset.y);
    viewPoint.z = static_cast<float>(offset.z);
    viewPoint.heading = static_cast<float>(angles.x);
    viewPoint.pitch = static_cast<float>(angles.y);
    viewPoint.roll = static_cast<float>(angles.z);
}

void cameraPositionToAirportViewPoint(const XPLMCameraPosition_t& camera, ViewPoint& viewPoint, float latitude,
                                      float longitude, float elevation) {
    glm::dvec3 airport;
    // Only positions are offset; the angles are copied because the offsets stay on the local
    // frame's axes, unrotated.
    XPLMWorldToLocal(latitude, longitude, elevation, &airport.x, &airport.y, &airport.z);
    viewPoint.x = static_cast<float>(camera.x - airport.x);
    viewPoint.y = static_cast<float>(camera.y - airport.y);
    viewPoint.z = static_cast<float>(camera.z - airport.z);
    viewPoint.heading = camera.heading;
    viewPoint.pitch = camera.pitch;
    viewPoint.roll = camera.roll;
}

void calculateActionCamPosition(XPLMCameraPosition_t* camera, bool external) {
    // Internal cameras move along the heading only, so a pitched or rolled eye point does not push
    // the action camera up or sideways.
    const glm::dmat3 rotation = external ? poseRotation<double>(camera->heading, camera->pitch, camera->roll)
                                         : poseRotation<double>(camera->heading, 0.0, 0.0);
    const double behind = external ? 1.2 : 0.4;
    // 4 cm up and `behind` to the rear along the camera's axes, then 10 cm down in the local frame.
    const glm::dvec3 moved = glm::dvec3(camera->x, camera->y, camera->z) + rotation * glm::dvec3(0.0, 0.04, behind) +
                             glm::dvec3(0.0, -0.1, 0.0);
    // Example: internal, heading 0 at the origin: (0, 0.04, 0.4) plus (0, -0.1, 0) gives (0,
    // -0.06, 0.4), 6 cm lower and 40 cm to the rear.
    camera->x = static_cast<float>(moved.x);
    camera->y = static_cast<float>(moved.y);
    camera->z = static_cast<float>(moved.z);
    if (external)
        camera->zoom = 3.0f;
}

glm::dvec3 getRotationToAircraft(const glm::dvec3& point) {
    static PPL::DataRef<double> localX("sim/flightmodel/position/local_x", PPL::ReadOnly);
    static PPL::DataRef<double> localY("sim/flightmodel/position/local_y", PPL::ReadOnly);
    static PPL::DataRef<double> localZ("sim/flightmodel/position/local_z", PPL::ReadOnly);
    static PPL::DataRef<double> latitude("sim/flightmodel/position/latitude", PPL::ReadOnly);
    static PPL::DataRef<double> longitude("sim/flightmodel/position/longitude", PPL::ReadOnly);

    glm::dvec3 world;
    // The heading comes from the geographic coordinates of the point and the aircraft; only the
    // pitch uses local-frame distances.
    XPLMLocalToWorld(point.x, point.y, point.z, &world.x, &world.y, &world.z);
    const double heading =
        yarlo::math::headingsFromCoordinates(glm::dvec2(world.x, world.y), glm::dvec2(static_cast<double>(latitude), static_cast<double>(longitude))).x;
    const glm::dvec3 aircraft(static_cast<double>(localX), static_cast<double>(localY), static_cast<double>(localZ));
    const double dx = aircraft.x - point.x;
    const double dz = aircraft.z - point.z;
    const double horizontal = std::sqrt(dx * dx + dz * dz);
    // Positive when the aircraft is above the point: 10 m higher at 10 m horizontal distance gives
    // 45, straight above gives 90.
    const double pitch = std::atan2(aircraft.y - point.y, horizontal) * radiansToDegrees<double>();
    return {heading, pitch, 0.0};
}

}  // namespace quorin::utilities
