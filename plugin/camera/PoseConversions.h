#pragma once
// Conversions between the simulator's camera position (a pose in the local frame) and view points
// relative to the user's aircraft or to an airport's reference point.
#include "plugin/camera/ViewPoint.h"

#include <XPLMCamera.h>
#include <glm/glm.hpp>

namespace quorin::utilities {

// An aircraft-relative view point as a camera position in the local frame.
XPLMCameraPosition_t viewPointToCameraPosition(const ViewPoint& viewPoint);

// The inverse: fills the view point's position and angles relative to the aircraft; zoom stays.
void cameraPositionToAircraftViewPoint(const XPLMCameraPosition_t& camera, ViewPoint& viewPoint);

// Offsets from the airport's reference point in the local frame, angles copied; zoom stays.
void cameraPositionToAirportViewPoint(const XPLMCameraPosition_t& camera, ViewPoint& viewPoint, float latitude,
                                      float longitude, float elevation);

// Moves a camera from the eye point to the action camera behind it; the orientation stays.
// External: 1.2 m back along the camera's axes and zoom 3; otherwise 0.4 m back, heading only.
void calculateActionCamPosition(XPLMCameraPosition_t* camera, bool external);

// (heading, pitch, 0): the direction in which the aircraft is seen from a point in the local frame.
glm::dvec3 getRotationToAircraft(const glm::dvec3& point);

}  // namespace quorin::utilities
