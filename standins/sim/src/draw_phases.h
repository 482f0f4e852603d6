#pragma once
// Draw callbacks by phase, run by the GL area's frame.
namespace simctl::detail {

// Runs the before-callbacks of the phase, then its after-callbacks, in registration order, each with
// its plug-in current. Nothing is set between two callbacks: each finds the GL state the one before
// left. A callback unregistered while the phase runs is not called afterwards; one registered meanwhile
// waits for the next frame.
void runDrawPhase(int phase);

}  // namespace simctl::detail
