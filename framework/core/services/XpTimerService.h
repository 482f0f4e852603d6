#pragma once
// One-shot timers on the simulator's main thread, each run by a flight loop of its own.
#include <XPLMProcessing.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

namespace yarlo {

class XpTimerService {
public:
    struct TimerParams {
        std::uint64_t id = 0;
        std::function<void()> callback;
        XPLMFlightLoopID flightLoop = nullptr;
        XpTimerService* service = nullptr;
    };

    static XpTimerService& getInstance();

    XpTimerService(const XpTimerService&) = delete;
    XpTimerService& operator=(const XpTimerService&) = delete;

    void init() {}
    void teardown() {}

    // Runs `callback` once after `seconds` of simulated time (the delay is divided by the simulator's
    // actual speed factor). Cannot be cancelled.
    void setTimeout(std::function<void()> callback, float seconds);

private:
    XpTimerService() = default;
    ~XpTimerService() = default;

    static float timerCallback(float sinceLastCall, float sinceLastLoop, int counter, void* ref);

    std::uint64_t nextId_ = 0;
    std::unordered_map<std::uint64_t, std::shared_ptr<TimerParams>> timers_;
};

}  // namespace yarlo
