#pragma once
// The user's aircraft climbing in a banked turn near Zurich, as the stand-in simulator's datarefs.
#include <simctl/datarefs.h>

namespace quorin::bench {

inline void placeAircraftInBankedTurn() {
    simctl::setDouble("sim/flightmodel/position/local_x", 120.0);
    simctl::setDouble("sim/flightmodel/position/local_y", 410.0);
    simctl::setDouble("sim/flightmodel/position/local_z", -80.0);
    simctl::setDouble("sim/flightmodel/position/latitude", 47.4493);
    simctl::setDouble("sim/flightmodel/position/longitude", 8.5616);
    simctl::setFloat("sim/flightmodel/position/psi", 75.0f);
    simctl::setFloat("sim/flightmodel/position/theta", 4.0f);
    simctl::setFloat("sim/flightmodel/position/phi", -18.0f);
}

}  // namespace quorin::bench
