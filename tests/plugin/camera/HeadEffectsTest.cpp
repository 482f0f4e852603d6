#include "plugin/camera/AnimationTrack.h"
#include "plugin/camera/CameraDiffTracker.h"
#include "plugin/camera/HeadAnticipation.h"

#include <simctl/datarefs.h>
#include <simctl/sim.h>

#include <gtest/gtest.h>

using quorin::AnimationTrack;
using quorin::CameraDiffTracker;
using quorin::HeadAnticipation;

namespace {

// The breathing track of the camera: up smoothly in the first second, down linearly in the second.
AnimationTrack breathingTrack(float amplitude) {
    AnimationTrack track;
    track.addKeyFrame(0.0f, 0.0f, AnimationTrack::smoothstep);
    track.addKeyFrame(amplitude, 0.5f, AnimationTrack::linear);
    track.addKeyFrame(0.0f, 1.0f, AnimationTrack::linear);
    track.setDuration(2.0f);
    track.setLoop(true);
    return track;
}

}  // namespace

TEST(AnimationTrack, PlaysTheBreathingCurve) {
    AnimationTrack track = breathingTrack(1.0f);
    const std::vector<std::pair<float, float>> steps{
        // (dt, value after the step)
        {0.25f, 0.15625f},   // smoothstep of u = 0.25
        {0.25f, 0.5f},  {0.5f, 1.0f}, {0.5f, 0.5f}, {0.4f, 0.1f},
        {0.5f, 0.0f},   // reaches the end: the value at t = 1
        {0.3f, 0.0f},   // the next frame shows t = 0 and drops its dt
        {0.5f, 0.5f},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        track.update(steps[i].first);
        EXPECT_NEAR(track.get(), steps[i].second, 1e-6) << "step " << i;
    }
}

TEST(AnimationTrack, EdgeCases) {
    AnimationTrack empty;
    empty.update(0.3f);
    EXPECT_EQ(empty.get(), 0.0f);
    EXPECT_EQ(empty.getKeyFrame(0), nullptr);

    // Duration 0 means one second; without loop the track stays at its end.
    AnimationTrack once;
    once.addKeyFrame(2.0f, -0.5f, AnimationTrack::linear);   // clamped to time 0
    once.addKeyFrame(4.0f, 3.0f, AnimationTrack::linear);    // clamped to time 1
    once.setDuration(0.0f);
    EXPECT_EQ(once.getKeyFrame(0)->time, 0.0f);
    EXPECT_EQ(once.getKeyFrame(1)->time, 1.0f);
    EXPECT_EQ(once.getKeyFrame(2), nullptr);
    once.update(0.5f);
    EXPECT_FLOAT_EQ(once.get(), 3.0f);
    once.update(5.0f);
    EXPECT_FLOAT_EQ(once.get(), 4.0f);
    once.update(0.1f);
    EXPECT_FLOAT_EQ(once.get(), 4.0f);

    // A key frame's value can be changed through the pointer handed out.
    AnimationTrack track = breathingTrack(1.0f);
    track.getKeyFrame(1)->value = 0.006f;
    track.update(1.0f);
    EXPECT_FLOAT_EQ(track.get(), 0.006f);

    // Before the first key frame's time the first value holds.
    AnimationTrack late;
    late.addKeyFrame(7.0f, 0.5f, AnimationTrack::linear);
    late.addKeyFrame(9.0f, 1.0f, AnimationTrack::linear);
    late.update(0.25f);
    EXPECT_FLOAT_EQ(late.get(), 7.0f);
}

TEST(HeadAnticipation, OnTheGroundGrowsIsPulledBackAndClampsAt5) {
    HeadAnticipation head;
    head.setOnGround(true);
    head.setHeadingSpeed(20.0f);
    const float dt = 0.1f;
    head.update(dt, 0.0f, 0.0f);
    // 2 degrees in, pulled back at 5 + 5 * 0.4^2 * (3 - 0.8) = 6.76 deg/s.
    EXPECT_NEAR(head.getYaw(), 1.324f, 1e-5);
    head.update(dt, head.getYaw(), 0.0f);
    EXPECT_NEAR(head.getYaw(), 2.4548739f, 1e-5);
    for (int i = 0; i < 30; ++i)
        head.update(dt, head.getYaw(), 0.0f);
    EXPECT_FLOAT_EQ(head.getYaw(), 5.0f);
    EXPECT_EQ(head.getYawLookDifference(), 0.0f);

    // Out of the turn in one long step: the return stops at the front and never swings past it.
    HeadAnticipation back;
    back.setOnGround(true);
    back.setHeadingSpeed(20.0f);
    back.update(dt, 0.0f, 0.0f);
    ASSERT_NEAR(back.getYaw(), 1.324f, 1e-5);
    back.setHeadingSpeed(0.0f);
    back.update(1.0f, back.getYaw(), 0.0f);
    EXPECT_EQ(back.getYaw(), 0.0f);
}

TEST(HeadAnticipation, InFlightTheLimitIs20AndTheGain2) {
    HeadAnticipation head;
    head.setHeadingSpeed(-3.0f);
    head.update(0.5f, 0.0f, 0.0f);
    // -3 in, pulled back at 5 + 5 * 0.15^2 * 2.7 = 5.30375 deg/s.
    EXPECT_NEAR(head.getYaw(), -3.0f + 0.5f * 5.30375f, 1e-5);
    head.setHeadingSpeed(-100.0f);
    for (int i = 0; i < 20; ++i)
        head.update(0.5f, head.getYaw(), 0.0f);
    EXPECT_FLOAT_EQ(head.getYaw(), -20.0f);

    // With no turn the head comes back to the front and stops there.
    head.setHeadingSpeed(0.0f);
    for (int i = 0; i < 100; ++i)
        head.update(0.5f, head.getYaw(), 0.0f);
    EXPECT_GE(head.getYaw(), -0.38f);
    EXPECT_LE(head.getYaw(), 0.0f);
}

TEST(HeadAnticipation, SmallYawStaysAndScaleZeroHoldsTheFront) {
    HeadAnticipation head;
    head.setOnGround(true);
    head.setHeadingSpeed(3.0f);
    head.update(0.1f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(head.getYaw(), 0.3f);   // the return rate is 0 this close to the front
    head.setHeadingSpeed(0.0f);
    head.update(1.0f, 0.3f, 0.0f);
    EXPECT_FLOAT_EQ(head.getYaw(), 0.3f);

    HeadAnticipation held;
    held.setMaxYawScaleInFlight(0.0f);
    held.setHeadingSpeed(50.0f);
    held.update(0.1f, 0.0f, 0.0f);
    EXPECT_EQ(held.getYaw(), 0.0f);
}

TEST(HeadAnticipation, KeepsTurnsMadeOutsideTheCamera) {
    HeadAnticipation head;
    const float view = 30.0f;
    auto written = [&] { return view + head.getYaw() + head.getYawLookDifference(); };
    head.setHeadingSpeed(2.0f);
    head.update(0.1f, 123.0f, view);   // the first update only arms the look tracking
    EXPECT_EQ(head.getYawLookDifference(), 0.0f);
    head.update(0.1f, written(), view);
    EXPECT_EQ(head.getYawLookDifference(), 0.0f);

    const float user = written() + 15.0f;
    head.update(0.1f, user, view);
    EXPECT_FLOAT_EQ(head.getYawLookDifference(), 15.0f);

    head.update(0.1f, written() + 0.000005f, view);   // below the noise floor
    EXPECT_FLOAT_EQ(head.getYawLookDifference(), 15.0f);

    head.reset();
    EXPECT_EQ(head.getYaw(), 0.0f);
    EXPECT_EQ(head.getYawLookDifference(), 0.0f);
    head.update(0.1f, 500.0f, view);   // armed again, nothing taken
    EXPECT_EQ(head.getYawLookDifference(), 0.0f);
}

class DiffTrackerTest : public ::testing::Test {
protected:
    void SetUp() override { simctl::reset(); }
    static void outside(float pitch, float y) {
        simctl::setFloat("sim/graphics/view/pilots_head_the", pitch);
        simctl::setFloat("sim/aircraft/view/acf_peY", y);
    }
};

TEST_F(DiffTrackerTest, AccumulatesOutsideChangesOfTheTrackedValues) {
    struct Case {
        int modes;
        float pitchDifference;
        float heightDifference;
    };
    const std::vector<Case> cases{{3, 2.0f, -0.25f}, {1, 2.0f, 0.0f}, {2, 0.0f, -0.25f}, {0, 0.0f, 0.0f}};
    for (const auto& c : cases) {
        CameraDiffTracker tracker(c.modes);
        // Frame 1: the camera hands in pitch 5, height 1.2 and writes them.
        outside(5.0f, 1.2f);
        tracker.update({5.0f, 1.2f});
        // Somebody turns the head up by 2 and lowers the eye point by 0.25.
        outside(7.0f, 0.95f);
        tracker.update({5.0f, 1.2f});
        EXPECT_FLOAT_EQ(tracker.getDifferences().first, c.pitchDifference) << c.modes;
        EXPECT_FLOAT_EQ(tracker.getDifferences().second, c.heightDifference) << c.modes;
        // From now on the camera writes what it hands in plus the difference: nothing more is taken.
        auto written = [&](float pitch, float y) {
            outside(pitch + tracker.getDifferences().first, y + tracker.getDifferences().second);
        };
        written(5.0f, 1.2f);
        tracker.update({6.0f, 1.0f});
        written(6.0f, 1.0f);
        tracker.update({6.5f, 1.1f});
        EXPECT_FLOAT_EQ(tracker.getDifferences().first, c.pitchDifference) << c.modes;
        EXPECT_FLOAT_EQ(tracker.getDifferences().second, c.heightDifference) << c.modes;
    }
}

TEST_F(DiffTrackerTest, IgnoresNoiseAndRearmsOnReset) {
    CameraDiffTracker tracker(CameraDiffTracker::MODE_PITCH | CameraDiffTracker::MODE_Y);
    outside(1.0f, 1.0f);
    tracker.update({1.0f, 1.0f});
    outside(1.000005f, 1.000005f);
    tracker.update({1.0f, 1.0f});
    EXPECT_EQ(tracker.getDifferences().first, 0.0f);
    EXPECT_EQ(tracker.getDifferences().second, 0.0f);

    outside(4.0f, 1.0f);
    tracker.update({1.0f, 1.0f});
    EXPECT_FLOAT_EQ(tracker.getDifferences().first, 3.0f);
    tracker.reset();
    EXPECT_EQ(tracker.getDifferences().first, 0.0f);
    outside(-20.0f, 3.0f);
    tracker.update({0.0f, 0.0f});   // only records after a reset
    EXPECT_EQ(tracker.getDifferences().first, 0.0f);
    EXPECT_EQ(tracker.getDifferences().second, 0.0f);
}
