#pragma once
// Terrain of the stand-in simulator, as its terrain probes see it.
#include <functional>
#include <optional>

namespace simctl {

// Local y (metres) of the terrain under local (x, z); nullopt where no scenery is loaded, so that a probe misses.
using TerrainFunction = std::function<std::optional<double>(double x, double z)>;

// After reset() the terrain is flat ground at local y 0.
void setTerrain(TerrainFunction terrain);

// Terrain probes created and not yet destroyed.
int liveProbes();

}  // namespace simctl
