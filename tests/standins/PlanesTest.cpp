// The user's aircraft in the stand-in: its model file and its placement in the local frame.
#include <XPLMPlanes.h>
#include <simctl/datarefs.h>
#include <simctl/localframe.h>
#include <simctl/planes.h>
#include <simctl/sim.h>

#include <gtest/gtest.h>

#include <string>

// Index 0 answers the model's file name and its full path, while index 1, and index 0 after a
// reset, answer empty strings. Both buffers start as "x", so a call that left them untouched would
// fail the empty checks.
TEST(Planes, TheUserAircraftModelIsAnsweredForIndexZeroOnly) {
    simctl::reset();
    simctl::setUserAircraftModel("/sim/Aircraft/A321/A321.acf");
    char name[2048] = "x", path[2048] = "x";
    XPLMGetNthAircraftModel(0, name, path);
    EXPECT_STREQ(name, "A321.acf");
    EXPECT_STREQ(path, "/sim/Aircraft/A321/A321.acf");
    XPLMGetNthAircraftModel(1, name, path);
    EXPECT_STREQ(name, "");
    EXPECT_STREQ(path, "");
    simctl::reset();
    XPLMGetNthAircraftModel(0, name, path);
    EXPECT_STREQ(path, "");
}

TEST(Planes, PlacingTheAircraftSetsItsGeographicAndLocalPosition) {
    simctl::reset();
    simctl::setLocalReference(51.15, -0.19);
    simctl::placeUserAircraft(51.15, -0.19, 60.0, 257.0f);
    // At the local reference point x and z are zero and local y takes the 60 m elevation, so y is
    // the height axis of the local frame.
    EXPECT_NEAR(simctl::getDouble("sim/flightmodel/position/local_x"), 0.0, 1e-6);
    EXPECT_NEAR(simctl::getDouble("sim/flightmodel/position/local_y"), 60.0, 1e-6);
    EXPECT_NEAR(simctl::getDouble("sim/flightmodel/position/local_z"), 0.0, 1e-6);
    EXPECT_FLOAT_EQ(simctl::getFloat("sim/flightmodel/position/psi"), 257.0f);

    // 0.01 degrees north and east: about 1112 m north (negative z) and 698 m east.
    simctl::placeUserAircraft(51.16, -0.18, 60.0, 0.0f);
    // The geographic position reads back exactly as placed, while the local offsets are held only
    // to within 3 m.
    EXPECT_DOUBLE_EQ(simctl::getDouble("sim/flightmodel/position/latitude"), 51.16);
    EXPECT_DOUBLE_EQ(simctl::getDouble("sim/flightmodel/position/longitude"), -0.18);
    EXPECT_NEAR(simctl::getDouble("sim/flightmodel/position/local_z"), -1113.0, 3.0);
    EXPECT_NEAR(simctl::getDouble("sim/flightmodel/position/local_x"), 699.0, 3.0);
}
