#pragma once
// The stand-in simulator's navigation database: a list of nav aids that the test programs.
#include <XPLMNavigation.h>

#include <string>

namespace simctl {

struct NavAid {
    XPLMNavType type = xplm_Nav_Airport;
    float latitude = 0.0f;
    float longitude = 0.0f;
    float height = 0.0f;       // metres
    int frequency = 0;         // nav.dat convention
    float heading = 0.0f;
    std::string id;
    std::string name;
    bool inLocalRegion = false;
};

// Appends a nav aid and returns its reference. After reset() the database is empty.
XPLMNavRef addNavAid(const NavAid& navAid);
void clearNavAids();

}  // namespace simctl
