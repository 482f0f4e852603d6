/*
 * Holds the process-wide state that every area shares: the thread counted as the simulator's main
 * thread, a fault counter, an optional log of API calls, a one-shot injected failure and the
 * system root. Each API entry goes through enter(), which checks the thread, may throw the
 * injected failure and then records the call. Areas register reset hooks and ordered frame hooks
 * through static AreaHooks objects. reset() clears this state and then runs the reset hooks in
 * registration order, and runFrameHooks() runs the frame hooks by ascending order.
 */
#include "core.h"

#include <simctl/sim.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace simctl::detail {
namespace {

// frameHooks is a multimap, so hooks with the same order run in the order they were added.
struct Registry {
    std::vector<std::function<void()>> resetHooks;
    std::multimap<int, std::function<void()>> frameHooks;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

struct CoreState {
    // Set when the state is first used, and set again by reset() and bindMainThread().
    std::thread::id mainThread = std::this_thread::get_id();
    int faults = 0;
    bool recording = false;
    std::vector<std::string> calls;
    // Empty means no call is set to fail.
    std::string failingCall;   // the API function whose next call throws
    std::filesystem::path root = std::filesystem::temp_directory_path();
};

CoreState& core() {
    static CoreState state;
    return state;
}

// The only lock here, since reportFault and threadFaults may be reached from other threads.
std::mutex& faultMutex() {
    static std::mutex m;
    return m;
}

}  // namespace

void reportFault(const std::string& what) {
    std::lock_guard lock(faultMutex());
    ++core().faults;
    std::fprintf(stderr, "xplm_sim: fault: %s\n", what.c_str());
}

// A call from another thread is counted as a fault and still goes ahead.
void checkThread(const char* function) {
    if (std::this_thread::get_id() != core().mainThread)
        reportFault(fmt::format("{} called from a thread other than the simulator's main thread", function));
}

// One-shot: the name is cleared before the throw, so the next call of that function goes through;
// for example, after throwOnNextCall("XPLMFindDataRef") only the first XPLMFindDataRef throws.
void throwIfInjected(const char* function) {
    auto& state = core();
    if (state.failingCall.empty() || state.failingCall != function)
        return;
    state.failingCall.clear();
    throw std::runtime_error(fmt::format("{} failed (injected)", function));
}

// Records the bare function name with no argument list.
void enter(const char* function) {
    checkThread(function);
    throwIfInjected(function);
    if (recording())
        record(function);
}

bool recording() { return core().recording; }

void record(std::string line) { core().calls.push_back(std::move(line)); }

void addResetHook(std::function<void()> hook) { registry().resetHooks.push_back(std::move(hook)); }

void addFrameHook(int order, std::function<void()> hook) { registry().frameHooks.emplace(order, std::move(hook)); }

AreaHooks::AreaHooks(std::function<void()> onReset, int frameOrder, std::function<void()> onFrame) {
    if (onReset)
        addResetHook(std::move(onReset));
    if (onFrame)
        addFrameHook(frameOrder, std::move(onFrame));
}

void runFrameHooks() {
    for (auto& [order, hook] : registry().frameHooks)
        hook();
}

}  // namespace simctl::detail

namespace simctl {

using namespace detail;

// Runs on the thread that calls it and makes that thread the main thread before the areas' hooks
// run.
void reset() {
    auto& state = core();
    state.mainThread = std::this_thread::get_id();
    state.faults = 0;
    state.recording = false;
    state.calls.clear();
    state.failingCall.clear();
    for (auto& hook : registry().resetHooks)
        hook();
}

void setSystemRoot(const std::filesystem::path& root) { core().root = root; }
std::filesystem::path systemRoot() { return core().root; }

void bindMainThread() { core().mainThread = std::this_thread::get_id(); }
int threadFaults() {
    std::lock_guard lock(faultMutex());
    return core().faults;
}

void throwOnNextCall(const std::string& function) { core().failingCall = function; }

void setRecording(bool on) { core().recording = on; }
const std::vector<std::string>& recordedCalls() { return core().calls; }
void clearRecordedCalls() { core().calls.clear(); }
// A line matches when it is exactly the name or the name followed by "("; so for "XPLMGetData", a
// line "XPLMGetDatai" does not match.
std::size_t countCalls(const std::string& function) {
    return static_cast<std::size_t>(std::count_if(core().calls.begin(), core().calls.end(), [&](const std::string& line) {
        return line.compare(0, function.size(), function) == 0 &&
               (line.size() == function.size() || line[function.size()] == '(');
    }));
}

}  // namespace simctl
