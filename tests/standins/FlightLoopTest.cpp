/*
 * Tests flight-loop scheduling under simctl with a fixed 0.1 s frame period. Each loop gets a
 * Recorder as its refcon. On each call, record logs the elapsed time and the time since its last
 * call, may destroy its own loop, and returns next as the following interval. Negative intervals
 * count frames, positive ones count seconds, and zero stops the loop.
 */
#include <XPLMPlugin.h>
#include <XPLMProcessing.h>
#include <simctl/sim.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// next defaults to -1, which keeps the loop running every frame.
struct Recorder {
    std::vector<double> times;
    std::vector<float> sinceLast;
    float next = -1.0f;
    XPLMFlightLoopID self = nullptr;
    bool destroySelf = false;
};

float record(float sinceLast, float, int, void* refcon) {
    auto* r = static_cast<Recorder*>(refcon);
    r->times.push_back(simctl::elapsedTime());
    r->sinceLast.push_back(sinceLast);
    if (r->destroySelf)
        XPLMDestroyFlightLoop(r->self);
    return r->next;
}

class FlightLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        simctl::reset();
        simctl::setFramePeriod(0.1);
    }
};

}  // namespace

// Twelve frames of 0.1 s reach 1.2 s. Every frame gives 12 calls, every third frame gives 4, half
// a second gives calls at 0.5 and 1.0, and 0.2 gives one call that then returns 0. A loop
// registered with 0 never runs.
TEST_F(FlightLoopTest, IntervalsInFramesSecondsAndZero) {
    Recorder everyFrame, everyThird, halfSecond, once;
    everyFrame.next = -1.0f;
    everyThird.next = -3.0f;
    halfSecond.next = 0.5f;
    once.next = 0.0f;
    XPLMRegisterFlightLoopCallback(record, -1.0f, &everyFrame);
    XPLMRegisterFlightLoopCallback(record, -3.0f, &everyThird);
    XPLMRegisterFlightLoopCallback(record, 0.5f, &halfSecond);
    XPLMRegisterFlightLoopCallback(record, 0.2f, &once);
    Recorder inactive;
    XPLMRegisterFlightLoopCallback(record, 0.0f, &inactive);
    for (int i = 0; i < 12; ++i)
        simctl::frame();
    EXPECT_EQ(everyFrame.times.size(), 12u);
    EXPECT_EQ(everyThird.times.size(), 4u);
    ASSERT_EQ(halfSecond.times.size(), 2u);
    EXPECT_NEAR(halfSecond.times[0], 0.5, 1e-9);
    EXPECT_NEAR(halfSecond.times[1], 1.0, 1e-9);
    EXPECT_NEAR(halfSecond.sinceLast[1], 0.5f, 1e-6);
    ASSERT_EQ(once.times.size(), 1u);
    EXPECT_NEAR(once.times[0], 0.2, 1e-9);
    EXPECT_TRUE(inactive.times.empty());
    // Relative to now (flag 1), so it is due 0.25 s after 1.2 s; the test expects exactly one call
    // within the next 0.3 s.
    XPLMSetFlightLoopCallbackInterval(record, 0.25f, 1, &inactive);
    simctl::advance(0.3);
    EXPECT_EQ(inactive.times.size(), 1u);
    EXPECT_EQ(XPLMGetCycleNumber(), simctl::cycleNumber());
}

TEST_F(FlightLoopTest, CreatedLoopsAreScheduledAndMayDestroyThemselves) {
    Recorder r;
    // Size first, then the phase, the callback and the refcon.
    XPLMCreateFlightLoop_t params{sizeof(XPLMCreateFlightLoop_t), xplm_FlightLoop_Phase_AfterFlightModel, record, &r};
    r.self = XPLMCreateFlightLoop(&params);
    simctl::advance(1.0);
    // A second of frames passes without a call because created loops start unscheduled.
    EXPECT_TRUE(r.times.empty());   // created loops start unscheduled
    XPLMScheduleFlightLoop(r.self, -1.0f, 1);
    simctl::frame();
    simctl::frame();
    EXPECT_EQ(r.times.size(), 2u);
    // The third frame's call destroys the loop from inside its own callback, and the fourth frame
    // calls nothing.
    r.destroySelf = true;
    simctl::frame();
    simctl::frame();
    EXPECT_EQ(r.times.size(), 3u);
}

TEST_F(FlightLoopTest, UnregisteredLoopsStopAtOnce) {
    Recorder r;
    XPLMRegisterFlightLoopCallback(record, -1.0f, &r);
    simctl::frame();
    // Removed between frames, so the second frame makes no call.
    XPLMUnregisterFlightLoopCallback(record, &r);
    simctl::frame();
    EXPECT_EQ(r.times.size(), 1u);
}

TEST_F(FlightLoopTest, LoopsRunWithTheirOwnerAsTheCallingPlugin) {
    const auto owner = simctl::addPlugin({"owner", "/owner.xpl", "o", ""});
    simctl::setCurrentPlugin(owner);
    static XPLMPluginID seen = XPLM_NO_PLUGIN_ID;
    // A capture-free lambda converts to the callback pointer, so its result goes through a static.
    // Returning 0 stops the loop after one call.
    XPLMRegisterFlightLoopCallback([](float, float, int, void*) { seen = XPLMGetMyID(); return 0.0f; }, -1.0f, nullptr);
    // No plug-in is current at frame time, yet the loop runs as the owner that was current when it
    // was registered, and the frame restores no plug-in afterwards.
    simctl::setCurrentPlugin(XPLM_NO_PLUGIN_ID);
    simctl::frame();
    EXPECT_EQ(seen, owner);
    EXPECT_EQ(simctl::currentPlugin(), XPLM_NO_PLUGIN_ID);
}

TEST_F(FlightLoopTest, CallsFromAnotherThreadAreFaults) {
    // Any API call made off the main thread counts as one thread fault.
    std::thread([] { XPLMGetElapsedTime(); }).join();
    EXPECT_EQ(simctl::threadFaults(), 1);
}
