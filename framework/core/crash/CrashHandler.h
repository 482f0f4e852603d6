#pragma once
// Fatal signals in the plug-in's own code (the main thread while the simulator calls this plug-in, or a
// registered worker thread) leave a backtrace file in the dumps folder and run a clean-up callback once.
// Fatal signals in anyone else's code go to the handler that was installed before.
#include <filesystem>
#include <functional>

namespace yarlo::crash_handler {

// Installs the handlers on the calling thread, which must be the simulator's main thread.
void register_crash_handler(const std::filesystem::path& dumpsFolder, std::function<void()> onCrash);
// Puts back the signal actions and the alternate signal stack that were in force before.
void unregister_crash_handler();

void register_thread_for_crash_handler();
void unregister_thread_from_crash_handler();

// Whether the calling thread is running this plug-in's code now.
bool is_us_executing();

// Writes the trace file and runs the clean-up callback; called from the signal handler.
void handle_crash();

// Counts the calling worker thread as the plug-in's own for its lifetime.
class StThreadCrashCookie {
public:
    StThreadCrashCookie() { register_thread_for_crash_handler(); }
    ~StThreadCrashCookie() { unregister_thread_from_crash_handler(); }
    StThreadCrashCookie(const StThreadCrashCookie&) = delete;
    StThreadCrashCookie& operator=(const StThreadCrashCookie&) = delete;
};

}  // namespace yarlo::crash_handler
