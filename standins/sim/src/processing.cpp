// Flight loops on the virtual clock, with the SDK's interval rules:
// positive = seconds, negative = frames, zero = not scheduled.
#include "calling_plugin.h"
#include "core.h"

#include <XPLMProcessing.h>
#include <simctl/sim.h>

#include <cmath>
#include <list>
#include <memory>

namespace simctl::detail {
// frame() calls this after moving the clock forward; runFlightLoops runs through it as one of the
// hooks.
void runFrameHooks();
}

namespace simctl {
namespace {

struct FlightLoop {
    XPLMFlightLoop_f function = nullptr;
    void* refcon = nullptr;
    XPLMPluginID owner = XPLM_NO_PLUGIN_ID;
    // Set for loops from XPLMCreateFlightLoop. findLoop skips them, so the calls that identify a
    // loop by function and refcon never reach them.
    bool createdByHandle = false;
    bool alive = true;
    // When false the loop is not called. When true, dueCycle or dueTime applies, chosen by
    // byFrames.
    bool scheduled = false;
    bool byFrames = false;
    double dueTime = 0.0;
    int dueCycle = 0;
    // Starts at the registration time. It is the base for the callback's elapsed time and for
    // scheduling that is not relative to now.
    double lastCallTime = 0.0;
};

struct ClockState {
    double period = 1.0 / 60.0;
    double now = 0.0;
    int cycle = 0;
    // A list of unique_ptr keeps each FlightLoop at a fixed address; that address serves as the
    // XPLMFlightLoopID.
    std::list<std::unique_ptr<FlightLoop>> loops;
};

ClockState& clock() {
    static ClockState s;
    return s;
}

// Zero or a non-finite interval unschedules the loop. A negative interval counts frames: -2 at
// cycle 10 gives dueCycle 12, and -1.4 rounds to one frame. A positive one counts seconds from now
// or from the last call: last call at 1.0 with interval 1 gives 2.0 when not relative.
void schedule(FlightLoop& loop, double interval, bool relativeToNow) {
    auto& c = clock();
    if (interval == 0.0 || !std::isfinite(interval)) {
        loop.scheduled = false;
        return;
    }
    loop.scheduled = true;
    if (interval < 0.0) {
        loop.byFrames = true;
        loop.dueCycle = c.cycle + static_cast<int>(std::lround(-interval));
    } else {
        loop.byFrames = false;
        loop.dueTime = (relativeToNow ? c.now : loop.lastCallTime) + interval;
    }
}

bool due(const FlightLoop& loop) {
    const auto& c = clock();
    if (!loop.alive || !loop.scheduled)
        return false;
    // The 1e-6 margin lets a loop due at 1.0 run when repeated additions of the period leave now a
    // hair below it.
    return loop.byFrames ? c.cycle >= loop.dueCycle : c.now + 1e-6 >= loop.dueTime;
}

// Works on a snapshot, so loops registered during a callback wait for the next frame, and loops
// marked dead during the pass are skipped by due(). Dead loops are freed only after the pass.
void runFlightLoops() {
    auto& c = clock();
    std::vector<FlightLoop*> snapshot;
    for (auto& loop : c.loops)
        snapshot.push_back(loop.get());
    for (FlightLoop* loop : snapshot) {
        if (!due(*loop))
            continue;
        // The first call measures from the time the loop was registered or created.
        const float sinceLastCall = static_cast<float>(c.now - loop->lastCallTime);
        loop->lastCallTime = c.now;
        // Cleared before the call, so if the callback reschedules itself its choice is kept and
        // its return value is ignored.
        loop->scheduled = false;
        detail::CallingPlugin calling(loop->owner);
        const float next = loop->function(sinceLastCall, static_cast<float>(c.period), c.cycle, loop->refcon);
        if (loop->alive && !loop->scheduled)
            schedule(*loop, next, true);
    }
    c.loops.remove_if([](const auto& loop) { return !loop->alive; });
}

void resetClock() {
    auto& c = clock();
    c.now = 0.0;
    c.cycle = 0;
    c.period = 1.0 / 60.0;
    c.loops.clear();
}

// Besides the reset, the clock registers runFlightLoops to run each frame at its kFlightLoopOrder
// position.
detail::AreaHooks hooks(resetClock, detail::kFlightLoopOrder, runFlightLoops);

// Returns the first alive match made by XPLMRegisterFlightLoopCallback. Registering the same pair
// twice makes two loops, and each unregister removes one of them.
FlightLoop* findLoop(XPLMFlightLoop_f function, void* refcon) {
    for (auto& loop : clock().loops)
        if (loop->alive && !loop->createdByHandle && loop->function == function && loop->refcon == refcon)
            return loop.get();
    return nullptr;
}

}  // namespace

void setFramePeriod(double seconds) {
    // A zero or negative period is ignored.
    if (seconds > 0.0)
        clock().period = seconds;
}
double framePeriod() { return clock().period; }
double elapsedTime() { return clock().now; }
int cycleNumber() { return clock().cycle; }

void frame() {
    auto& c = clock();
    c.now += c.period;
    ++c.cycle;
    detail::runFrameHooks();
}

// Always runs at least one frame, even for zero seconds. The end is pulled back by 1e-9 so that,
// for example, advancing 1.0 second at 60 frames per second runs 60 frames and not 61 when the sum
// of periods falls just short.
void advance(double seconds) {
    const double end = clock().now + seconds - 1e-9;
    do
        frame();
    while (clock().now < end);
}

}  // namespace simctl

using simctl::detail::enter;

XPLM_API float XPLMGetElapsedTime(void) {
    enter("XPLMGetElapsedTime");
    return static_cast<float>(simctl::clock().now);
}

XPLM_API int XPLMGetCycleNumber(void) {
    enter("XPLMGetCycleNumber");
    return simctl::clock().cycle;
}

XPLM_API void XPLMRegisterFlightLoopCallback(XPLMFlightLoop_f inFlightLoop, float inInterval, void* inRefcon) {
    enter("XPLMRegisterFlightLoopCallback", "{}", inInterval);
    auto loop = std::make_unique<simctl::FlightLoop>();
    loop->function = inFlightLoop;
    loop->refcon = inRefcon;
    loop->owner = simctl::currentPlugin();
    loop->lastCallTime = simctl::clock().now;
    simctl::schedule(*loop, inInterval, true);
    simctl::clock().loops.push_back(std::move(loop));
}

XPLM_API void XPLMUnregisterFlightLoopCallback(XPLMFlightLoop_f inFlightLoop, void* inRefcon) {
    enter("XPLMUnregisterFlightLoopCallback");
    if (auto* loop = simctl::findLoop(inFlightLoop, inRefcon))
        loop->alive = false;
}

XPLM_API void XPLMSetFlightLoopCallbackInterval(XPLMFlightLoop_f inFlightLoop, float inInterval, int inRelativeToNow,
                                                void* inRefcon) {
    enter("XPLMSetFlightLoopCallbackInterval", "{}, {}", inInterval, inRelativeToNow);
    if (auto* loop = simctl::findLoop(inFlightLoop, inRefcon))
        simctl::schedule(*loop, inInterval, inRelativeToNow != 0);
}

// The new loop starts unscheduled and is not called until XPLMScheduleFlightLoop gives it an
// interval. Null parameters or a null callback return null.
XPLM_API XPLMFlightLoopID XPLMCreateFlightLoop(XPLMCreateFlightLoop_t* inParams) {
    enter("XPLMCreateFlightLoop");
    if (!inParams || !inParams->callbackFunc)
        return nullptr;
    auto loop = std::make_unique<simctl::FlightLoop>();
    loop->function = inParams->callbackFunc;
    loop->refcon = inParams->refcon;
    loop->owner = simctl::currentPlugin();
    loop->createdByHandle = true;
    loop->lastCallTime = simctl::clock().now;
    XPLMFlightLoopID id = loop.get();
    simctl::clock().loops.push_back(std::move(loop));
    return id;
}

XPLM_API void XPLMDestroyFlightLoop(XPLMFlightLoopID inFlightLoopID) {
    enter("XPLMDestroyFlightLoop");
    // Freed at the end of the next frame, so a loop may destroy itself from its own callback.
    if (inFlightLoopID)
        static_cast<simctl::FlightLoop*>(inFlightLoopID)->alive = false;
}

XPLM_API void XPLMScheduleFlightLoop(XPLMFlightLoopID inFlightLoopID, float inInterval, int inRelativeToNow) {
    enter("XPLMScheduleFlightLoop", "{}, {}", inInterval, inRelativeToNow);
    // A null id is ignored.
    if (inFlightLoopID)
        simctl::schedule(*static_cast<simctl::FlightLoop*>(inFlightLoopID), inInterval, inRelativeToNow != 0);
}
