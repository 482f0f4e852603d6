#pragma once
// Notices changes that somebody outside the camera made to the head pitch and the eye-point height
// between two frames, and accumulates them so that the camera keeps them.
#include <utility>
#include <vector>

namespace quorin {

class CameraDiffTracker {
public:
    static constexpr int MODE_PITCH = 1;
    static constexpr int MODE_Y = 2;

    struct Values {
        float pitch = 0.0f;   // degrees
        float y = 0.0f;       // eye-point height
    };

    // modes: MODE_PITCH and MODE_Y combined as bits.
    explicit CameraDiffTracker(int modes);

    void update(const Values& values);
    // Pitch difference first, then the height difference.
    std::pair<float, float>& getDifferences() { return differences; }
    void reset();

private:
    std::vector<int> modes;
    bool initialised = false;
    std::pair<float, float> differences{0.0f, 0.0f};
    Values last;
};

}  // namespace quorin
