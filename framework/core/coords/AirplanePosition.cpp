/*
 * Reads the user aircraft's position, attitude and the pilot's eye point from simulator datarefs.
 * Each function keeps its own function-local static DataRef wrappers, so a dataref is looked up
 * once per function, on that function's first call, and its current value is read on every call.
 * getPilotHeadPositionWorld joins the eye point with the pose through airplaneToWorldCoordinates
 * in Coordinates.cpp.
 */
#include "framework/core/coords/AirplanePosition.h"

#include "framework/core/coords/Coordinates.h"
#include "framework/core/ppl/DataRef.h"

namespace yarlo::util {

void getAirplaneLocalPosition(glm::dvec3& out) {
    static PPL::DataRef<double> planeXRef("sim/flightmodel/position/local_x", PPL::ReadOnly);
    static PPL::DataRef<double> planeYRef("sim/flightmodel/position/local_y", PPL::ReadOnly);
    static PPL::DataRef<double> planeZRef("sim/flightmodel/position/local_z", PPL::ReadOnly);
    // Each cast reads the dataref's value at this moment.
    out = glm::dvec3(static_cast<double>(planeXRef), static_cast<double>(planeYRef), static_cast<double>(planeZRef));
}

yarlo::math::Pose getAirplaneLocalPose() {
    static PPL::DataRef<double> planeXRef("sim/flightmodel/position/local_x", PPL::ReadOnly);
    static PPL::DataRef<double> planeYRef("sim/flightmodel/position/local_y", PPL::ReadOnly);
    static PPL::DataRef<double> planeZRef("sim/flightmodel/position/local_z", PPL::ReadOnly);
    static PPL::DataRef<float> planePitchRef("sim/flightmodel/position/theta", PPL::ReadOnly);
    static PPL::DataRef<float> planeRollRef("sim/flightmodel/position/phi", PPL::ReadOnly);
    static PPL::DataRef<float> planeHeadingRef("sim/flightmodel/position/psi", PPL::ReadOnly);
    // theta is pitch, phi is roll and psi is heading, all in degrees as floats; Coordinates.cpp
    // turns them into radians.
    yarlo::math::Pose pose;
    pose.pos =
        glm::dvec3(static_cast<double>(planeXRef), static_cast<double>(planeYRef), static_cast<double>(planeZRef));
    pose.theta = planePitchRef;
    pose.phi = planeRollRef;
    pose.psi = planeHeadingRef;
    return pose;
}

void getAirplaneAttitude(glm::vec3& out) {
    static PPL::DataRef<float> planePitchRef("sim/flightmodel/position/theta", PPL::ReadOnly);
    static PPL::DataRef<float> planeRollRef("sim/flightmodel/position/phi", PPL::ReadOnly);
    static PPL::DataRef<float> planeHeadingRef("sim/flightmodel/position/psi", PPL::ReadOnly);
    out = glm::vec3(static_cast<float>(planePitchRef), static_cast<float>(planeRollRef),
                    static_cast<float>(planeHeadingRef));
}

glm::dvec3 getPilotHeadPositionLocal() {
    static PPL::DataRef<float> viewXRef("sim/aircraft/view/acf_peX", PPL::ReadOnly);
    static PPL::DataRef<float> viewYRef("sim/aircraft/view/acf_peY", PPL::ReadOnly);
    static PPL::DataRef<float> viewZRef("sim/aircraft/view/acf_peZ", PPL::ReadOnly);
    // The eye point datarefs are floats; they are widened to double here.
    return glm::dvec3(static_cast<float>(viewXRef), static_cast<float>(viewYRef), static_cast<float>(viewZRef));
}

glm::dvec3 getPilotHeadPositionWorld() {
    // Pose and eye point are both read at call time, so the result follows the aircraft's current
    // attitude.
    return airplaneToWorldCoordinates(getPilotHeadPositionLocal(), getAirplaneLocalPose());
}

}  // namespace yarlo::util
