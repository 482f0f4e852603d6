#pragma once
// The user's aircraft: its model file and its place in the world.
#include <filesystem>

namespace simctl {

// The model file that XPLMGetNthAircraftModel answers for the user's aircraft (index 0); none after reset().
void setUserAircraftModel(const std::filesystem::path& acfPath);

// Puts the user's aircraft at a geographic position with a true heading: the latitude, longitude and
// elevation datarefs, and the local position through the current local frame.
void placeUserAircraft(double latitude, double longitude, double elevationMetres, float headingDegrees);

}  // namespace simctl
