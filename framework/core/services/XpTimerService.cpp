#include "framework/core/services/XpTimerService.h"

#include "framework/core/logger/LogService.h"

#include <XPLMDataAccess.h>

#include <cmath>

namespace yarlo {

using logger::LogService;

namespace {

// A negative interval counts flight-loop calls: -1 is the next one.
constexpr float kNextLoop = -1.0f;

// The delay in real seconds for the simulator's speed factor; a factor that is not a positive number
// leaves the delay as it is.
float realDelay(float seconds, float speed) {
    const float delay = std::isfinite(speed) && speed > 0.0f ? seconds / speed : seconds;
    return delay > 0.0f ? delay : kNextLoop;
}

}  // namespace

XpTimerService& XpTimerService::getInstance() {
    static XpTimerService instance;
    return instance;
}

void XpTimerService::setTimeout(std::function<void()> callback, float seconds) {
    const std::uint64_t id = nextId_++;
    static XPLMDataRef simSpeedRef = XPLMFindDataRef("sim/time/sim_speed_actual_ogl");
    const float speed = simSpeedRef ? XPLMGetDataf(simSpeedRef) : 1.0f;

    auto params = std::make_shared<TimerParams>();
    params->id = id;
    params->callback = std::move(callback);
    params->service = this;
    timers_[id] = params;

    XPLMCreateFlightLoop_t loop{};
    loop.structSize = sizeof(XPLMCreateFlightLoop_t);
    loop.phase = xplm_FlightLoop_Phase_BeforeFlightModel;
    loop.callbackFunc = &XpTimerService::timerCallback;
    loop.refcon = params.get();
    params->flightLoop = XPLMCreateFlightLoop(&loop);
    XPLMScheduleFlightLoop(params->flightLoop, realDelay(seconds, speed), 1);
}

float XpTimerService::timerCallback(float, float, int, void* ref) {
    // Taken before the callback runs: the map entry, and with it `ref`, goes away below.
    const auto& params = *static_cast<const TimerParams*>(ref);
    const std::uint64_t id = params.id;
    XPLMFlightLoopID flightLoop = params.flightLoop;
    XpTimerService* service = params.service;
    try {
        const std::function<void()> callback = params.callback;
        if (callback)
            callback();
    } catch (const std::exception& e) {
        LogService::getInstance().log(LogService::error, "timer_service", "Exception in timer callback: {}", e.what());
    } catch (...) {
        LogService::getInstance().log(LogService::error, "timer_service", "Unknown exception in timer callback");
    }
    XPLMDestroyFlightLoop(flightLoop);
    service->timers_.erase(id);
    return 0.0f;
}

}  // namespace yarlo
