/*
 * Tests the one-shot timers of XpTimerService, which run on simulator flight loops driven by
 * simctl's frame clock. Each setTimeout gets its own flight loop and divides its delay by the sim
 * speed dataref. It fires once, after which its loop is destroyed and its callback released.
 * framesUntil counts frames to measure when a callback runs.
 */
#include "framework/core/services/XpTimerService.h"

#include <simctl/datarefs.h>
#include <simctl/sim.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using yarlo::XpTimerService;

namespace {

// Frames of 1/8 s: every delay below lands exactly on a frame.
constexpr double kFrame = 0.125;
// Upper bound for framesUntil: 100 frames are 12.5 s of simulated time, far past any delay tested
// here.
constexpr int kGiveUpAfterFrames = 100;

class XpTimerServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        simctl::reset();
        simctl::setFramePeriod(kFrame);
    }
    void TearDown() override { EXPECT_EQ(simctl::threadFaults(), 0); }

    // Runs frames until `fired` changes; the number of the frame it changed in, or 0 when it never did.
    static int framesUntil(const int& fired) {
        // fired is read through a reference each frame, so a change made by a callback is seen in
        // the same frame.
        const int start = fired;
        for (int frame = 1; frame <= kGiveUpAfterFrames; ++frame) {
            simctl::frame();
            if (fired != start)
                return frame;
        }
        return 0;
    }

    XpTimerService& timers = XpTimerService::getInstance();
};

TEST_F(XpTimerServiceTest, DelayIsDividedByTheSimulatorsSpeedFactor) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float speed;
        float seconds;
        int frame;
    };
    // The frame is the delay divided by the speed, counted in 0.125 s frames. For example, 1 s at
    // speed 2 is 0.5 s, which is frame 4, and 0.125 s at speed 4 is 1/32 s, which still fires on
    // frame 1.
    const std::vector<Case> cases{
        {1.0f, 1.0f, 8},   {2.0f, 1.0f, 4}, {0.5f, 0.5f, 8},  {4.0f, 0.125f, 1},
        // A factor that is not a positive number leaves the delay undivided.
        {0.0f, 0.25f, 2},  {-2.0f, 0.25f, 2}, {nan, 0.25f, 2}, {inf, 0.25f, 2},
        // A delay that comes out at zero or less fires on the next flight loop.
        {1.0f, 0.0f, 1},   {1.0f, -3.0f, 1}, {2.0f, -1.0f, 1}, {1.0f, nan, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "speed " << c.speed << ", delay " << c.seconds);
        // The speed factor is read from this dataref, so it is set before each timer.
        simctl::setFloat("sim/time/sim_speed_actual_ogl", c.speed);
        int fired = 0;
        timers.setTimeout([&fired] { ++fired; }, c.seconds);
        EXPECT_EQ(framesUntil(fired), c.frame);
        // A second run of up to 100 frames must see no further change.
        EXPECT_EQ(framesUntil(fired), 0) << "fires once";
    }
}

TEST_F(XpTimerServiceTest, EachTimerHasItsOwnFlightLoopAndFiresOnce) {
    simctl::setRecording(true);
    std::vector<int> fired;
    timers.setTimeout([&fired] { fired.push_back(1); }, 0.25f);
    timers.setTimeout([&fired] { fired.push_back(2); }, 0.25f);
    // Two timers with the same delay still make two flight loops.
    EXPECT_EQ(simctl::countCalls("XPLMCreateFlightLoop"), 2u);
    // One simulated second is eight frames here, well past both 0.25 s delays.
    simctl::advance(1.0);
    // The timers fire in the order they were set.
    EXPECT_EQ(fired, (std::vector<int>{1, 2}));
    EXPECT_EQ(simctl::countCalls("XPLMDestroyFlightLoop"), 2u);
}

TEST_F(XpTimerServiceTest, CallbackThatSetsAnotherTimerGetsANewOneAndIsReleased) {
    // The sentinel's use count shows whether the service still keeps the lambda that captured it.
    auto sentinel = std::make_shared<int>(0);
    int first = 0, second = 0;
    timers.setTimeout(
        [&, sentinel] {
            ++first;
            // Set from inside a firing callback, this timer must get a new flight loop of its own.
            timers.setTimeout([&second] { ++second; }, 0.25f);
        },
        0.125f);
    EXPECT_EQ(framesUntil(first), 1);
    EXPECT_EQ(sentinel.use_count(), 1) << "the fired timer's entry and callback are gone";
    // 0.25 s is two frames, counted from the frame after the first timer fired.
    EXPECT_EQ(framesUntil(second), 2);
    EXPECT_EQ(first + second, 2);
}

TEST_F(XpTimerServiceTest, ThrowingCallbackIsContainedAndItsTimerEnds) {
    auto sentinel = std::make_shared<int>(0);
    int attempts = 0;
    timers.setTimeout(
        [&attempts, sentinel] {
            ++attempts;
            // The exception must not leave the flight loop, and attempts stays at 1, so the timer
            // is not retried.
            throw std::runtime_error("door stuck");
        },
        0.125f);
    EXPECT_NO_THROW(simctl::advance(1.0));
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(sentinel.use_count(), 1);
}

}  // namespace
