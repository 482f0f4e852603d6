// Terrain probes over a terrain that the test programs.
#include "core.h"

#include <XPLMScenery.h>
#include <simctl/terrain.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>

namespace simctl {
namespace {

// Shared by the probe calls. The terrain function answers a height for an (x, z) point, or none
// where there is no terrain.
struct TerrainState {
    TerrainFunction terrain;
    // Handles of live probes. A handle is the counter's value cast to a pointer, so the first
    // probe after a reset gets 1 and null is never issued.
    std::set<std::uintptr_t> probes;
    std::uintptr_t nextProbe = 1;   // handles are never reused, so a destroyed probe stays recognisable
};

// A function-local static exists on first use, whatever order the files' statics are initialised
// in.
TerrainState& state() {
    static TerrainState s;
    return s;
}

void resetTerrain() {
    // Drops every probe and restarts handles at 1, then installs flat terrain. Every point then
    // hits at height 0 until setTerrain replaces it.
    state() = TerrainState{};
    state().terrain = [](double, double) { return std::optional<double>(0.0); };
}

// resetTerrain is handed to detail::AreaHooks here, as the other files hand over their own resets.
detail::AreaHooks hooks(resetTerrain);

// Only handles still in the set pass. Destroyed handles, never-issued handles and null fail.
bool liveProbe(XPLMProbeRef probe) { return state().probes.count(reinterpret_cast<std::uintptr_t>(probe)) != 0; }

// Record sizes the simulator accepts: without and with the is_wet field.
constexpr int kInfoSizeWithoutWet = static_cast<int>(offsetof(XPLMProbeInfo_t, is_wet));
constexpr int kInfoSizeWithWet = static_cast<int>(sizeof(XPLMProbeInfo_t));

// Surface normal from the slope around (x, z); straight up where a neighbour has no terrain.
void surfaceNormal(double x, double z, float& nx, float& ny, float& nz) {
    const auto& terrain = state().terrain;
    const auto east = terrain(x + 1.0, z), west = terrain(x - 1.0, z);
    const auto south = terrain(x, z + 1.0), north = terrain(x, z - 1.0);
    double gx = 0.0, gz = 0.0;
    if (east && west && south && north) {
        // Central differences over a two-unit span. East 3 and west 1 give gx = 1.
        gx = (*east - *west) / 2.0;
        gz = (*south - *north) / 2.0;
    }
    // Normalises (-gx, 1, -gz). With gx = 1 and gz = 0 the length is √2 and the normal is about
    // (-0.707, 0.707, 0). Flat ground, or a missing neighbour, gives (0, 1, 0).
    const double length = std::sqrt(gx * gx + 1.0 + gz * gz);
    nx = static_cast<float>(-gx / length);
    ny = static_cast<float>(1.0 / length);
    nz = static_cast<float>(-gz / length);
}

}  // namespace

// Live probes keep their handles and see the new terrain on their next query.
void setTerrain(TerrainFunction terrain) { state().terrain = std::move(terrain); }
// Probes created minus probes destroyed since the last reset.
int liveProbes() { return static_cast<int>(state().probes.size()); }

}  // namespace simctl

using simctl::detail::enter;

XPLM_API XPLMProbeRef XPLMCreateProbe(XPLMProbeType inProbeType) {
    enter("XPLMCreateProbe", "{}", inProbeType);
    // Only Y probes are made. Any other type reports a fault and returns null without using up a
    // handle number.
    if (inProbeType != xplm_ProbeY) {
        simctl::detail::reportFault(fmt::format("XPLMCreateProbe with unknown probe type {}", inProbeType));
        return nullptr;
    }
    auto& s = simctl::state();
    const std::uintptr_t handle = s.nextProbe++;
    s.probes.insert(handle);
    return reinterpret_cast<XPLMProbeRef>(handle);
}

XPLM_API void XPLMDestroyProbe(XPLMProbeRef inProbe) {
    enter("XPLMDestroyProbe", "{}", fmt::ptr(inProbe));
    // A second destroy of the same probe faults, because its handle already left the set.
    if (!simctl::liveProbe(inProbe)) {
        simctl::detail::reportFault("XPLMDestroyProbe with a probe that does not exist");
        return;
    }
    simctl::state().probes.erase(reinterpret_cast<std::uintptr_t>(inProbe));
}

XPLM_API XPLMProbeResult XPLMProbeTerrainXYZ(XPLMProbeRef inProbe, float inX, float inY, float inZ,
                                             XPLMProbeInfo_t* outInfo) {
    enter("XPLMProbeTerrainXYZ", "{}, {}, {}, {}", fmt::ptr(inProbe), inX, inY, inZ);
    if (!simctl::liveProbe(inProbe)) {
        simctl::detail::reportFault("XPLMProbeTerrainXYZ with a probe that does not exist");
        return xplm_ProbeError;
    }
    if (!outInfo) {
        simctl::detail::reportFault("XPLMProbeTerrainXYZ without a result record");
        return xplm_ProbeError;
    }
    // A record of any other size returns an error without reporting a fault, unlike the checks
    // above.
    if (outInfo->structSize != simctl::kInfoSizeWithWet && outInfo->structSize != simctl::kInfoSizeWithoutWet)
        return xplm_ProbeError;
    // A Y probe finds the terrain on the vertical through the point, whatever the point's height.
    const double x = inX, z = inZ;
    // inY is only logged. The height comes from x and z alone.
    const auto height = simctl::state().terrain(x, z);
    // On a miss the record is left untouched.
    if (!height)
        return xplm_ProbeMissed;
    outInfo->locationX = inX;
    outInfo->locationY = static_cast<float>(*height);
    outInfo->locationZ = inZ;
    simctl::surfaceNormal(x, z, outInfo->normalX, outInfo->normalY, outInfo->normalZ);
    // The terrain never moves, so the reported velocity is zero.
    outInfo->velocityX = outInfo->velocityY = outInfo->velocityZ = 0.0f;
    // is_wet is written only when the caller's record is long enough to hold it.
    if (outInfo->structSize == simctl::kInfoSizeWithWet)
        outInfo->is_wet = 0;
    return xplm_ProbeHitTerrain;
}
