/*
 * Tracks how far the simulator's head pitch and eye-point height drift from the values the camera
 * last passed in. Each update compares the datarefs with the previous values plus the difference
 * gathered so far; the first update after construction or reset only records values.
 */
#include "plugin/camera/CameraDiffTracker.h"

#include "framework/core/ppl/DataRef.h"

#include <cmath>

namespace quorin {
namespace {

float headPitch() {
    static PPL::DataRef<float> pilotsHeadThe("sim/graphics/view/pilots_head_the", PPL::ReadOnly);
    return pilotsHeadThe;
}

float eyePointHeight() {
    static PPL::DataRef<float> acfPeY("sim/aircraft/view/acf_peY", PPL::ReadOnly);
    return acfPeY;
}

// Expected value is last written plus earlier drift; changes of 0.00001 or less count as noise.
// Last 10, difference 2, current 13: change 1, difference 3.
void accumulate(float current, float lastWritten, float& difference) {
    const float change = current - (lastWritten + difference);
    if (std::fabs(change) > 0.00001f)
        difference += change;
}

}  // namespace

// Pitch is always checked before height; other bits are dropped.
CameraDiffTracker::CameraDiffTracker(int modeBits) {
    if (modeBits & MODE_PITCH)
        modes.push_back(MODE_PITCH);
    if (modeBits & MODE_Y)
        modes.push_back(MODE_Y);
}

void CameraDiffTracker::update(const Values& values) {
    if (initialised) {
        for (int mode : modes) {
            if (mode == MODE_PITCH)
                accumulate(headPitch(), last.pitch, differences.first);
            else if (mode == MODE_Y)
                accumulate(eyePointHeight(), last.y, differences.second);
        }
    } else {
        initialised = true;
    }
    // last is replaced on every call, the first included.
    last = values;
}

void CameraDiffTracker::reset() {
    initialised = false;
    differences = {0.0f, 0.0f};
}

}  // namespace quorin
