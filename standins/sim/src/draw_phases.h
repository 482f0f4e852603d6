#pragma once
// Draw callbacks by phase, run by the GL area's frame.
#include <functional>

namespace simctl::detail {

// Runs the before-callbacks of the phase, then its after-callbacks, in registration order, each with
// its plug-in current. `prepare` runs before each callback (it restores the simulator's bindings).
// A callback unregistered while the phase runs is not called afterwards; one registered meanwhile
// waits for the next frame.
void runDrawPhase(int phase, const std::function<void()>& prepare);

}  // namespace simctl::detail
