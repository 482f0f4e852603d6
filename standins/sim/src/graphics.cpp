// Conversion between world coordinates and the local frame: a plane tangent to the WGS-84 ellipsoid at the
// reference point, x east, y up, z south, origin at altitude 0.
#include "core.h"

#include <XPLMGraphics.h>
#include <simctl/localframe.h>

#include <cmath>

namespace simctl {
namespace {

// WGS-84: e² = f(2−f) ≈ 0.00669438.
constexpr double kSemiMajorAxis = 6378137.0;
constexpr double kFlattening = 1.0 / 298.257223563;
constexpr double kEccentricitySquared = kFlattening * (2.0 - kFlattening);
constexpr double kDegToRad = 0.017453292519943295;

struct Vec {
    double x, y, z;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(double s, Vec v) { return {s * v.x, s * v.y, s * v.z}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// N = a / sqrt(1 − e²·sin²φ). It equals a at the equator and grows toward the poles.
double primeVerticalRadius(double sinLat) {
    return kSemiMajorAxis / std::sqrt(1.0 - kEccentricitySquared * sinLat * sinLat);
}

// Takes degrees and metres and returns Earth-centred coordinates in metres. Latitude 0, longitude
// 0, altitude 0 gives (6378137, 0, 0).
Vec geodeticToEcef(double latitude, double longitude, double altitude) {
    const double lat = latitude * kDegToRad, lon = longitude * kDegToRad;
    const double n = primeVerticalRadius(std::sin(lat));
    return {(n + altitude) * std::cos(lat) * std::cos(lon), (n + altitude) * std::cos(lat) * std::sin(lon),
            (n * (1.0 - kEccentricitySquared) + altitude) * std::sin(lat)};
}

// Fixed-point iteration on the latitude; each step shrinks the error by about e^2, and the height formula
// holds at the poles too.
void ecefToGeodetic(Vec p, double& latitude, double& longitude, double& altitude) {
    const double horizontal = std::hypot(p.x, p.y);
    // The starting guess is the latitude of the surface point with this geocentric direction. The
    // loop stops after 30 steps or once a step changes the latitude by less than 1e-15 rad.
    double lat = std::atan2(p.z, horizontal * (1.0 - kEccentricitySquared));
    for (int i = 0; i < 30; ++i) {
        const double next =
            std::atan2(p.z + kEccentricitySquared * primeVerticalRadius(std::sin(lat)) * std::sin(lat), horizontal);
        const bool settled = std::abs(next - lat) < 1e-15;
        lat = next;
        if (settled)
            break;
    }
    const double sinLat = std::sin(lat);
    latitude = lat / kDegToRad;
    // atan2 gives longitudes in (−180, 180].
    longitude = std::atan2(p.y, p.x) / kDegToRad;
    altitude = horizontal * std::cos(lat) + p.z * sinLat -
               kSemiMajorAxis * std::sqrt(1.0 - kEccentricitySquared * sinLat * sinLat);
}

// The tangent frame's origin, on the ellipsoid at altitude 0, and its unit axes, all in
// Earth-centred coordinates.
struct Frame {
    double latitude = 0.0, longitude = 0.0;
    Vec origin{}, east{}, north{}, up{};
};

Frame makeFrame(double latitude, double longitude) {
    Frame f;
    f.latitude = latitude;
    f.longitude = longitude;
    const double lat = latitude * kDegToRad, lon = longitude * kDegToRad;
    f.origin = geodeticToEcef(latitude, longitude, 0.0);
    f.east = {-std::sin(lon), std::cos(lon), 0.0};
    f.north = {-std::sin(lat) * std::cos(lon), -std::sin(lat) * std::sin(lon), std::cos(lat)};
    // The geodetic normal, which is not the direction from the Earth's centre except at the
    // equator and the poles.
    f.up = {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
    return f;
}

Frame& frame() {
    static Frame f = makeFrame(0.0, 0.0);
    return f;
}

// A reset returns the reference point to latitude 0, longitude 0.
detail::AreaHooks hooks([] { frame() = makeFrame(0.0, 0.0); });

}  // namespace

void setLocalReference(double latitude, double longitude) { frame() = makeFrame(latitude, longitude); }
double referenceLatitude() { return frame().latitude; }
double referenceLongitude() { return frame().longitude; }

}  // namespace simctl

// Projects the offset from the origin onto the axes. Local z points south, so the north component
// is negated: a point slightly north of the reference gets a negative z. Null outputs are skipped.
XPLM_API void XPLMWorldToLocal(double inLatitude, double inLongitude, double inAltitude, double* outX, double* outY,
                               double* outZ) {
    simctl::detail::enter("XPLMWorldToLocal", "{}, {}, {}", inLatitude, inLongitude, inAltitude);
    const auto& f = simctl::frame();
    const auto d = simctl::geodeticToEcef(inLatitude, inLongitude, inAltitude) - f.origin;
    if (outX)
        *outX = simctl::dot(d, f.east);
    if (outY)
        *outY = simctl::dot(d, f.up);
    if (outZ)
        *outZ = -simctl::dot(d, f.north);
}

XPLM_API void XPLMLocalToWorld(double inX, double inY, double inZ, double* outLatitude, double* outLongitude,
                               double* outAltitude) {
    simctl::detail::enter("XPLMLocalToWorld", "{}, {}, {}", inX, inY, inZ);
    const auto& f = simctl::frame();
    // −inZ turns the southward z back into a north component.
    const auto p = f.origin + inX * f.east + inY * f.up + (-inZ) * f.north;
    double latitude, longitude, altitude;
    simctl::ecefToGeodetic(p, latitude, longitude, altitude);
    if (outLatitude)
        *outLatitude = latitude;
    if (outLongitude)
        *outLongitude = longitude;
    if (outAltitude)
        *outAltitude = altitude;
}
