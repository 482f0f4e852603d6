#pragma once
// A float played through key frames with linear or smoothstep segments, once or in a loop.
#include <cstdint>
#include <memory>
#include <vector>

namespace quorin {

class AnimationTrack {
public:
    enum Interpolation : std::int32_t { linear = 0, smoothstep = 1 };

    struct KeyFrame {
        float value = 0.0f;
        float time = 0.0f;   // fraction of the duration, 0 to 1
        Interpolation interpolation = linear;   // applies to the segment that starts here
    };

    // Key frames go in ascending time; the list is not sorted. The time is clamped to 0..1.
    void addKeyFrame(float value, float time, Interpolation interpolation);
    // Exactly 0 gives 1 second.
    void setDuration(float seconds);
    void setLoop(bool value) { loop = value; }
    void update(float dt);
    float get() const { return value; }
    // The key frame at that index (its value may be changed), or none past the end.
    std::shared_ptr<KeyFrame> getKeyFrame(std::size_t index) const;
    void reset();

private:
    float value = 0.0f;
    float time = 0.0f;
    std::vector<std::shared_ptr<KeyFrame>> keyFrames;
    float duration = 1.0f;
    bool loop = false;
    bool restartPending = false;
};

}  // namespace quorin
