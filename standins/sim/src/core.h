#pragma once
// Shared plumbing of the stand-in's areas: main-thread check, call recording, reset and frame hooks.
#include <fmt/format.h>

#include <functional>
#include <string>

namespace simctl::detail {

// Every API entry calls this first: checks the thread, throws an injected failure, and records the call
// when recording is on.
void checkThread(const char* function);
void enter(const char* function);
void throwIfInjected(const char* function);
template <typename... Args>
void enter(const char* function, fmt::format_string<Args...> format, Args&&... args);
bool recording();
void record(std::string line);

// Areas hook into reset() and into each frame (ordered by `order`, lower first).
void addResetHook(std::function<void()> hook);
void addFrameHook(int order, std::function<void()> hook);

// Frame hook order of the areas.
inline constexpr int kFlightLoopOrder = 0;
inline constexpr int kCameraOrder = 10;
inline constexpr int kDrawOrder = 20;

// Registers hooks from a static object in an area's source file.
struct AreaHooks {
    AreaHooks(std::function<void()> onReset, int frameOrder = -1, std::function<void()> onFrame = {});
};

void reportFault(const std::string& what);

template <typename... Args>
void enter(const char* function, fmt::format_string<Args...> format, Args&&... args) {
    checkThread(function);
    throwIfInjected(function);
    if (recording())
        record(fmt::format("{}({})", function, fmt::format(format, std::forward<Args>(args)...)));
}

}  // namespace simctl::detail
