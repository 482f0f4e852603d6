#include "plugin/camera/HeadAnticipation.h"

#include <algorithm>
#include <cmath>

namespace quorin {

void HeadAnticipation::reset() {
    yaw = 0.0f;
    yawLookDifference = 0.0f;
    initialised = false;
}

void HeadAnticipation::update(float dt, float headHeading, float viewHeading) {
    const float startYaw = yaw;
    if (initialised) {
        // The camera wrote view + yaw + look difference last frame; anything else is the user's turn.
        const float outside = headHeading - (viewHeading + startYaw + yawLookDifference);
        if (std::fabs(outside) > 0.00001f)
            yawLookDifference += outside;
    } else {
        initialised = true;
    }

    const float maxYaw = onGround ? 10.0f * maxYawScaleOnGround : 40.0f * maxYawScaleInFlight;
    const float gain = onGround ? 1.0f : 2.0f * maxYawScaleInFlight + 1.0f;
    yaw = startYaw + gain * headingSpeed * dt;

    // Back towards the front, faster the further the head is turned, slowing to a stop near it.
    if (yaw != 0.0f && maxYaw > 0.0f) {
        const float away = std::fabs(yaw);
        const float t = std::min(maxYaw, away) / maxYaw;
        float rate = 5.0f + 5.0f * t * t * (3.0f - 2.0f * t);
        if (away < 1.0f)
            rate = std::max(0.0f, rate - 8.0f * (1.0f - away));
        const float step = rate * dt;
        yaw = yaw > 0.0f ? std::max(0.0f, yaw - step) : std::min(0.0f, yaw + step);
    }
    // At most max, then at least -max (also defined for a negative scale read from a preset).
    yaw = std::max(std::min(yaw, maxYaw), -maxYaw);
}

}  // namespace quorin
