/*
 * Samples a key-framed float. update advances a time that is clamped to the duration (or wrapped
 * on the next frame when looping), divides it into 0..1, and interpolates between the key frames
 * on either side.
 */
#include "plugin/camera/AnimationTrack.h"

#include <algorithm>

namespace quorin {

void AnimationTrack::addKeyFrame(float frameValue, float frameTime, Interpolation interpolation) {
    keyFrames.push_back(std::make_shared<KeyFrame>(KeyFrame{frameValue, std::clamp(frameTime, 0.0f, 1.0f), interpolation}));
}

void AnimationTrack::setDuration(float seconds) { duration = seconds == 0.0f ? 1.0f : seconds; }

std::shared_ptr<AnimationTrack::KeyFrame> AnimationTrack::getKeyFrame(std::size_t index) const {
    return index < keyFrames.size() ? keyFrames[index] : nullptr;
}

void AnimationTrack::reset() {
    value = 0.0f;
    time = 0.0f;
}

void AnimationTrack::update(float dt) {
    if (restartPending) {
        // The frame after the end of a cycle shows its start; this frame's dt is dropped.
        restartPending = false;
        time = 0.0f;
    } else {
        time += dt;
        if (time > duration) {
            time = duration;
            if (loop)
                restartPending = true;
        }
    }
    const float t = time / duration;

    // The lower_bound search relies on key frames added in ascending time, and finds the first
    // frame at or after t.
    auto next = std::lower_bound(keyFrames.begin(), keyFrames.end(), t,
                                 [](const std::shared_ptr<KeyFrame>& frame, float at) { return frame->time < at; });
    // Past the last frame, or with no frames at all, the value is 0.
    if (next == keyFrames.end()) {
        value = 0.0f;
        return;
    }
    const KeyFrame* prev = nullptr;
    for (auto it = next; it != keyFrames.begin();) {
        --it;
        if ((*it)->time <= t) {
            prev = it->get();
            break;
        }
    }
    // Before the first frame, the value holds at that frame's value.
    if (!prev) {
        value = (*next)->value;
        return;
    }
    const float span = (*next)->time - prev->time;
    float u = span > 0.0f ? (t - prev->time) / span : 0.0f;
    // For example, with frames at 0 (smoothstep) and 0.5 and t = 0.1, u = 0.2 becomes 0.04 × 2.6 =
    // 0.104.
    if (prev->interpolation == smoothstep)
        u = u * u * (3.0f - 2.0f * u);
    value = prev->value + u * ((*next)->value - prev->value);
}

}  // namespace quorin
