#pragma once
// Crashes in the plug-in's own code (the main thread while the simulator calls this plug-in, or a
// registered worker thread) leave a report in the dumps folder and run a clean-up callback: on Linux a
// backtrace file from the fatal signals' handler (once per process), on Windows a minidump from the
// unhandled-exception filter. Crashes in anyone else's code go to the handler that was installed before.
#include <filesystem>
#include <functional>

#ifdef _WIN32
struct _EXCEPTION_POINTERS;
#endif

namespace yarlo::crash_handler {

// Installs the handlers on the calling thread, which must be the simulator's main thread.
void register_crash_handler(const std::filesystem::path& dumpsFolder, std::function<void()> onCrash);
// Puts back the signal actions and the alternate signal stack (Windows: the exception filter) in force before.
void unregister_crash_handler();

void register_thread_for_crash_handler();
void unregister_thread_from_crash_handler();

// Whether the calling thread is running this plug-in's code now.
bool is_us_executing();

#ifdef _WIN32
// Writes the minidump "<local time stamp>_dump.dmp"; called from the exception filter.
void handle_crash(_EXCEPTION_POINTERS* exception);
// The unhandled-exception filter: our own crash is dumped and cleaned up, then the system's handling
// goes on; any other crash goes untouched to the filter installed before.
long __stdcall handle_unhandled_exception(_EXCEPTION_POINTERS* exception);
#else
// Writes the trace file and runs the clean-up callback; called from the signal handler.
void handle_crash();
#endif

// Counts the calling worker thread as the plug-in's own for its lifetime.
class StThreadCrashCookie {
public:
    StThreadCrashCookie() { register_thread_for_crash_handler(); }
    ~StThreadCrashCookie() { unregister_thread_from_crash_handler(); }
    StThreadCrashCookie(const StThreadCrashCookie&) = delete;
    StThreadCrashCookie& operator=(const StThreadCrashCookie&) = delete;
};

}  // namespace yarlo::crash_handler
