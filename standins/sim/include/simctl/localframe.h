#pragma once
// The simulator's local frame: metres, x east, y up, z south, on a plane tangent to the WGS-84 ellipsoid
// at a reference point at altitude 0 (sea level).

namespace simctl {

// After reset() the reference point is latitude 0, longitude 0.
void setLocalReference(double latitude, double longitude);
double referenceLatitude();
double referenceLongitude();

}  // namespace simctl
