/*
 * Wraps the simulator's graphics and scenery calls. World to local conversions swap the vector
 * order, because the SDK takes latitude first while these vectors hold longitude first. Terrain
 * heights come from a Y probe, either one passed in or a temporary owned one. The
 * aircraft-to-local transform applies explicit rotations, and the reverse builds the same chain as
 * a matrix and inverts it.
 */
#include "framework/core/coords/Coordinates.h"

#include "framework/core/math/Angles.h"
#include "framework/core/math/Transforms.h"

#include <XPLMGraphics.h>
#include <XPLMScenery.h>

#include <cmath>
#include <memory>

namespace yarlo::util {
namespace {

// Lets a temporary probe be destroyed on every way out of getTerrainHeight.
struct ProbeDeleter {
    void operator()(void* probe) const { XPLMDestroyProbe(probe); }
};
using OwnedProbe = std::unique_ptr<void, ProbeDeleter>;

// Degrees to radians the way the aircraft transforms do it: in single precision, then widened.
double toRadiansSingle(float degrees) { return static_cast<double>(degrees * 0.017453292f); }

}  // namespace

// Passing a probe avoids creating and destroying one on every call.
double getTerrainHeight(double x, double z, double y, void* probe) {
    XPLMProbeInfo_t info{};
    info.structSize = sizeof(XPLMProbeInfo_t);
    OwnedProbe temporary;
    if (!probe) {
        temporary.reset(XPLMCreateProbe(xplm_ProbeY));
        probe = temporary.get();
    }
    // Coordinates are narrowed to float for the SDK; info.locationY is used only on a terrain hit,
    // otherwise the caller's y comes back.
    const XPLMProbeResult result =
        XPLMProbeTerrainXYZ(probe, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), &info);
    return result == xplm_ProbeHitTerrain ? static_cast<double>(info.locationY) : y;
}

void getLocalCoord(const glm::dvec3& world, glm::dvec3& local, bool snapToTerrain, void* probe) {
    // world.y (latitude) goes first and world.x (longitude) second, as the SDK expects.
    XPLMWorldToLocal(world.y, world.x, world.z, &local.x, &local.y, &local.z);
    if (snapToTerrain)
        local.y = getTerrainHeight(local.x, local.z, local.y, probe);
}

void getWorldCoord(const glm::dvec3& local, glm::dvec3& world) {
    XPLMLocalToWorld(local.x, local.y, local.z, &world.y, &world.x, &world.z);
}

glm::dvec3 airplaneToWorldCoordinates(const glm::dvec3& p, const yarlo::math::Pose& pose) {
    // Angles use the same single-precision conversion as worldToAirplaneCoordinates, so the two
    // transforms stay inverses of each other.
    const double roll = toRadiansSingle(pose.phi);
    const double pitch = toRadiansSingle(pose.theta);
    const double heading = toRadiansSingle(pose.psi);

    // The roll turns the point in the x-y plane, the pitch in the y-z plane and the heading in the
    // x-z plane; for example, heading 90 with p = (0, 0, -1) (ahead of the aircraft) gives x3 = 1
    // and z3 = 0, that is east.
    const double x1 = p.x * std::cos(roll) + p.y * std::sin(roll);
    const double y1 = p.y * std::cos(roll) - p.x * std::sin(roll);
    const double z1 = p.z;

    const double y2 = y1 * std::cos(pitch) - z1 * std::sin(pitch);
    const double z2 = z1 * std::cos(pitch) + y1 * std::sin(pitch);
    const double x2 = x1;

    const double x3 = x2 * std::cos(heading) - z2 * std::sin(heading);
    const double z3 = z2 * std::cos(heading) + x2 * std::sin(heading);
    const double y3 = y2;

    return {x3 + pose.pos.x, y3 + pose.pos.y, z3 + pose.pos.z};
}

glm::dvec3 worldToAirplaneCoordinates(const glm::dvec3& q, const yarlo::math::Pose& pose) {
    using namespace yarlo::math;
    // The translation times yaw, pitch and roll maps the aircraft frame to the local frame; its
    // inverse maps a local point back.
    const glm::dmat4 toLocal = createTranslation(pose.pos) *
                               createRotationAroundAxis(glm::dvec3(0.0, 1.0, 0.0), -toRadiansSingle(pose.psi)) *
                               createRotationAroundAxis(glm::dvec3(1.0, 0.0, 0.0), toRadiansSingle(pose.theta)) *
                               createRotationAroundAxis(glm::dvec3(0.0, 0.0, -1.0), toRadiansSingle(pose.phi));
    return transformPoint(invertTransformation(toLocal, true), q);
}

void getLonLatHdgOffset(const glm::dvec3& a, const glm::dvec3& b, glm::dvec3& out) {
    // The third components are headings, not altitudes: both points are taken at altitude 0.
    glm::dvec3 localA, localB;
    getLocalCoord(glm::dvec3(a.x, a.y, 0.0), localA, false);
    getLocalCoord(glm::dvec3(b.x, b.y, 0.0), localB, false);
    const double dx = localB.x - localA.x;
    const double dz = localB.z - localA.z;
    const double dist = std::sqrt(dx * dx + dz * dz);
    // This turns the local-frame angle into a compass bearing: b due east gives dx > 0, dz = 0 and
    // a bearing of 90; b due north gives dz < 0, so atan2 gives -90 and the bearing is 0.
    const double bearing = std::atan2(dz, dx) * (180.0 / 3.141592653589793) + 90.0;
    // The bearing measured from b's heading; its cosine and sine split the distance into along and
    // across components.
    const double relative = (bearing - b.z) * yarlo::math::kDegToRad;
    out.x = dist * std::cos(relative);
    out.y = dist * std::sin(relative);
    const double turn = (a.z - b.z) * yarlo::math::kDegToRad;
    // atan2 of sin and cos wraps the turn into [-180, 180]; for a = 350 and b = 10 the raw 340
    // becomes -20.
    out.z = std::atan2(std::sin(turn), std::cos(turn)) * yarlo::math::kRadToDeg;
}

}  // namespace yarlo::util
