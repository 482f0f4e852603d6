#pragma once
// Places the user's aircraft in the stand-in simulator for the camera tests.
#include <XPLMGraphics.h>
#include <simctl/datarefs.h>

namespace quorin::test {

struct AircraftPlacement {
    double x = 0.0, y = 0.0, z = 0.0;        // local frame, metres
    float heading = 0.0f, pitch = 0.0f, roll = 0.0f;   // degrees
};

// Position, attitude and the matching latitude and longitude, as the simulator keeps them together.
inline void placeAircraft(const AircraftPlacement& a) {
    simctl::setDouble("sim/flightmodel/position/local_x", a.x);
    simctl::setDouble("sim/flightmodel/position/local_y", a.y);
    simctl::setDouble("sim/flightmodel/position/local_z", a.z);
    simctl::setFloat("sim/flightmodel/position/psi", a.heading);
    simctl::setFloat("sim/flightmodel/position/theta", a.pitch);
    simctl::setFloat("sim/flightmodel/position/phi", a.roll);
    double latitude = 0.0, longitude = 0.0, altitude = 0.0;
    XPLMLocalToWorld(a.x, a.y, a.z, &latitude, &longitude, &altitude);
    simctl::setDouble("sim/flightmodel/position/latitude", latitude);
    simctl::setDouble("sim/flightmodel/position/longitude", longitude);
}

}  // namespace quorin::test
