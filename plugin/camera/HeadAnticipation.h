#pragma once
// Turns the aircraft's yaw rate into a head yaw that looks into a turn and returns to the front,
// and keeps turns of the head that somebody made outside the camera.

namespace quorin {

class HeadAnticipation {
public:
    void reset();

    void setHeadingSpeed(float degreesPerSecond) { headingSpeed = degreesPerSecond; }
    void setMaxYawScaleOnGround(float scale) { maxYawScaleOnGround = scale; }
    void setMaxYawScaleInFlight(float scale) { maxYawScaleInFlight = scale; }
    void setOnGround(bool value) { onGround = value; }

    // dt in seconds; the head heading the simulator shows now and the heading of the view, degrees.
    void update(float dt, float headHeading, float viewHeading);

    float getYaw() const { return yaw; }
    float getYawLookDifference() const { return yawLookDifference; }

private:
    bool onGround = false;
    float yaw = 0.0f;
    float yawLookDifference = 0.0f;
    bool initialised = false;
    float headingSpeed = 0.0f;
    float maxYawScaleOnGround = 0.5f;
    float maxYawScaleInFlight = 0.5f;
};

}  // namespace quorin
