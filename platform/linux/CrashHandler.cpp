// Crash handler on POSIX signals. What runs inside the signal handler up to the clean-up callback uses
// only async-signal-safe calls; the unwinder and the time zone are loaded at registration for that.
#include "framework/core/crash/CrashHandler.h"

#include "framework/core/logger/LogService.h"

#include <XPLMPlugin.h>

#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <thread>

namespace yarlo::crash_handler {
namespace {

constexpr int kMaxFrames = 64;
constexpr std::size_t kAlternateStackSize = 64 * 1024;
constexpr std::size_t kPathCapacity = 4096;
constexpr const char* kTraceSuffix = "_trace.txt";

std::filesystem::path dumps_dir;
std::function<void()> on_crash;
pthread_t s_main_thread{};
XPLMPluginID s_my_plugin_id = XPLM_NO_PLUGIN_ID;
std::set<pthread_t> s_known_threads;
std::atomic<std::uint8_t> s_thread_lock{0};

struct sigaction s_prev_sigsegv {};
struct sigaction s_prev_sigabrt {};
struct sigaction s_prev_sigfpe {};
struct sigaction s_prev_sigint {};
struct sigaction s_prev_sigill {};
struct sigaction s_prev_sigterm {};

alignas(16) char alternate_stack[kAlternateStackSize];
stack_t s_prev_stack{};
std::atomic<bool> has_called_out{false};

// The dumps folder as C strings for the signal handler: the folder itself, and the prefix of the trace
// file's path (the folder with a trailing separator, or nothing when the folder is empty).
char s_dumps_folder[kPathCapacity];
char s_trace_prefix[kPathCapacity];
bool s_trace_path_fits = false;

struct HandledSignal {
    int signal;
    struct sigaction* previous;
};

// Installed and restored in this order.
const HandledSignal kSignals[] = {
    {SIGSEGV, &s_prev_sigsegv}, {SIGABRT, &s_prev_sigabrt}, {SIGFPE, &s_prev_sigfpe},
    {SIGINT, &s_prev_sigint},   {SIGILL, &s_prev_sigill},   {SIGTERM, &s_prev_sigterm},
};

const struct sigaction* previousAction(int signal) {
    for (const auto& handled : kSignals)
        if (handled.signal == signal)
            return handled.previous;
    return nullptr;
}

bool copyInto(char (&target)[kPathCapacity], const std::string& text) {
    target[0] = '\0';
    if (text.size() >= kPathCapacity)
        return false;
    std::memcpy(target, text.c_str(), text.size() + 1);
    return true;
}

bool isDefaultOrIgnore(const struct sigaction& action) {
    return action.sa_handler == SIG_DFL || action.sa_handler == SIG_IGN;
}

void callHandler(const struct sigaction& action, int signal, siginfo_t* info, void* context) {
    if (action.sa_flags & SA_SIGINFO)
        action.sa_sigaction(signal, info, context);
    else
        action.sa_handler(signal);
}

// SIGINT and SIGTERM ask the process to end; they are nobody's crash. The previous disposition decides.
void passOnTermination(int signal, siginfo_t* info, void* context) {
    const struct sigaction* previous = previousAction(signal);
    if (previous->sa_handler == SIG_IGN)
        return;
    if (previous->sa_handler == SIG_DFL) {
        // Delivered with the default action as soon as this handler returns and the signal is unblocked.
        sigaction(signal, previous, nullptr);
        raise(signal);
        return;
    }
    callHandler(*previous, signal, info, context);
}

[[noreturn]] void endProcess() {
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigaction(SIGABRT, &defaultAction, nullptr);
    abort();
}

void handle_posix_sig(int signal, siginfo_t* info, void* context) {
    if (signal == SIGINT || signal == SIGTERM) {
        passOnTermination(signal, info, context);
        return;
    }
    if (!is_us_executing()) {
        const struct sigaction* previous = previousAction(signal);
        if (previous && !isDefaultOrIgnore(*previous))
            callHandler(*previous, signal, info, context);
    } else if (!has_called_out.exchange(true)) {
        handle_crash();
    }
    endProcess();
}

// Creates the folder and its missing parents; true when it exists as a folder afterwards.
bool makeFolders(const char* folder) {
    char path[kPathCapacity];
    const std::size_t length = std::strlen(folder);
    std::memcpy(path, folder, length + 1);
    for (std::size_t i = 1; i < length; ++i) {
        if (path[i] != '/')
            continue;
        path[i] = '\0';
        mkdir(path, 0755);
        path[i] = '/';
    }
    mkdir(path, 0755);
    struct stat info {};
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// <dumps folder>/<local time stamp>_trace.txt; false when it does not fit.
bool traceFilePath(char (&path)[kPathCapacity]) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    struct tm local {};
    if (!localtime_r(&now, &local) || std::strftime(stamp, sizeof stamp, "%Y.%m.%d-%H.%M.%S", &local) == 0)
        return false;
    const std::size_t prefix = std::strlen(s_trace_prefix);
    const std::size_t stampLength = std::strlen(stamp);
    const std::size_t suffix = std::strlen(kTraceSuffix);
    if (prefix + stampLength + suffix >= kPathCapacity)
        return false;
    std::memcpy(path, s_trace_prefix, prefix);
    std::memcpy(path + prefix, stamp, stampLength);
    std::memcpy(path + prefix + stampLength, kTraceSuffix, suffix + 1);
    return true;
}

void writeTrace(void* const* frames, int count) {
    if (!s_trace_path_fits || (s_dumps_folder[0] != '\0' && !makeFolders(s_dumps_folder)))
        return;
    char path[kPathCapacity];
    if (!traceFilePath(path))
        return;
    const int fd = open(path, O_RDWR | O_CREAT | O_TRUNC | O_SYNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    backtrace_symbols_fd(frames, count, fd);
    close(fd);
}

template <typename Change>
void withThreadRegistry(Change change) {
    while (s_thread_lock.exchange(1, std::memory_order_acquire) != 0)
        std::this_thread::yield();
    try {
        change();
    } catch (...) {
        s_thread_lock.store(0, std::memory_order_release);
        throw;
    }
    s_thread_lock.store(0, std::memory_order_release);
}

}  // namespace

void register_crash_handler(const std::filesystem::path& dumpsFolder, std::function<void()> onCrash) {
    dumps_dir = dumpsFolder;
    s_trace_path_fits =
        copyInto(s_dumps_folder, dumps_dir.string()) && copyInto(s_trace_prefix, (dumps_dir / "").string());
    s_main_thread = pthread_self();
    s_my_plugin_id = XPLMGetMyID();
    on_crash = std::move(onCrash);

    // The first backtrace loads the unwinder and the first local time reads the zone; both may allocate.
    void* frame[1];
    backtrace(frame, 1);
    tzset();
    const std::time_t now = std::time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);

    stack_t stack{};
    stack.ss_sp = alternate_stack;
    stack.ss_size = sizeof alternate_stack;
    stack.ss_flags = 0;
    sigaltstack(&stack, &s_prev_stack);

    struct sigaction action {};
    action.sa_sigaction = handle_posix_sig;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK | SA_SIGINFO;
    for (const auto& handled : kSignals)
        sigaction(handled.signal, &action, handled.previous);
}

void unregister_crash_handler() {
    for (const auto& handled : kSignals)
        sigaction(handled.signal, handled.previous, nullptr);
    stack_t stack = s_prev_stack;
    if (stack.ss_sp == nullptr || (stack.ss_flags & SS_DISABLE)) {
        stack = stack_t{};
        stack.ss_flags = SS_DISABLE;
    } else {
        stack.ss_flags = 0;
    }
    sigaltstack(&stack, nullptr);
}

void register_thread_for_crash_handler() {
    withThreadRegistry([] { s_known_threads.insert(pthread_self()); });
}

void unregister_thread_from_crash_handler() {
    withThreadRegistry([] { s_known_threads.erase(pthread_self()); });
}

bool is_us_executing() {
    if (pthread_equal(pthread_self(), s_main_thread))
        return XPLMGetMyID() == s_my_plugin_id;
    // A signal handler never waits: a registry held by an interrupted thread means "not ours".
    if (s_thread_lock.exchange(1, std::memory_order_acquire) != 0)
        return false;
    const bool known = s_known_threads.count(pthread_self()) != 0;
    s_thread_lock.store(0, std::memory_order_release);
    return known;
}

void handle_crash() {
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    writeTrace(frames, count);
    // The crashed thread may hold the logger's lock; from here on the logger does not wait for it.
    logger::LogService::getInstance().enterCrashMode();
    if (on_crash) {
        try {
            on_crash();
        } catch (...) {
        }
    }
}

}  // namespace yarlo::crash_handler
