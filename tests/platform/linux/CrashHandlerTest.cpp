/*
 * Tests the crash handler by running each scenario in a forked child and checking how that child
 * ended. Each child sets up a simulated simulator with this plug-in and another one, registers the
 * handler with a dumps folder and a clean-up callback, then crashes or raises a signal. Results
 * are read from outside the child in two places: a marks file, where previous handlers and
 * clean-up callbacks append one byte each, and the trace files in the dumps folder. SetUp points
 * the global marks path into the fixture's temporary folder. Looping tests call clear() before
 * each case, so that marks and traces from an earlier child are not counted.
 */
#include "framework/core/crash/CrashHandler.h"

#include "framework/core/logger/LogService.h"
#include "tests/platform/linux/ForkedChild.h"
#include "tests/support/TempDir.h"

#include <simctl/sim.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace ch = yarlo::crash_handler;
using quorin::test::ChildEnd;
using quorin::test::runInChild;
using yarlo::logger::LogService;

namespace {

// Where previous handlers and clean-up callbacks leave one byte each. Signal handlers cannot capture,
// so the path lives in a global.
char g_marks[4096];

// The file is opened anew on every call with O_APPEND, so each call adds exactly one byte after
// the earlier ones and no state is kept between calls from different handlers. If the open fails,
// the byte is silently dropped, and the missing byte shows up as a mismatch in the expected marks.
void mark(char byte) {
    const int fd = open(g_marks, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
        [[maybe_unused]] auto written = write(fd, &byte, 1);
        close(fd);
    }
}

// Writes 'I' only when the handler received a siginfo whose si_signo matches the delivered signal
// and also a context pointer. If chaining passes incomplete SA_SIGINFO arguments, the handler
// leaves 'i' and the expected "I" fails.
void previousWithInfo(int signal, siginfo_t* info, void* context) {
    mark(info && info->si_signo == signal && context ? 'I' : 'i');
}
void previousPlain(int) { mark('P'); }

// These are the four dispositions a signal can have before the crash handler is registered, so
// that chaining can be checked against each of them.
enum class Previous { WithInfo, Plain, Default, Ignore };

// The old action is not saved here, because the crash handler records whatever is installed when
// it registers later. No SA_ONSTACK flag is set, so the later tests can tell this action apart
// from the crash handler's own.
void installPrevious(int signal, Previous previous) {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    switch (previous) {
    case Previous::WithInfo:
        action.sa_sigaction = previousWithInfo;
        action.sa_flags = SA_SIGINFO;
        break;
    case Previous::Plain:
        action.sa_handler = previousPlain;
        break;
    case Previous::Default:
        action.sa_handler = SIG_DFL;
        break;
    case Previous::Ignore:
        action.sa_handler = SIG_IGN;
        break;
    }
    sigaction(signal, &action, nullptr);
}

// A real invalid memory access.
void touchProtectedPage() {
    // An anonymous PROT_NONE page makes any write to it fault with SIGSEGV.
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
}

// Only SIGSEGV comes from a real fault. SIGABRT goes through abort(), and the other signals are
// sent synchronously with raise().
void crashWith(int signal) {
    if (signal == SIGSEGV)
        touchProtectedPage();
    else if (signal == SIGABRT)
        abort();
    else
        raise(signal);
}

// Never reached; it keeps the compiler from seeing the recursion as endless.
volatile int g_depthLimit = -1;

// Each frame holds a 1024-byte volatile array. The array is read after the recursive call returns,
// so each frame must stay alive and the call cannot become a loop. A stack of N KiB is therefore
// exhausted in fewer than N calls. Because depth starts at 0 and only grows, it never equals the
// -1 limit.
int recurseForever(int depth) {
    if (depth == g_depthLimit)
        return 0;
    volatile char frame[1024];
    frame[depth % sizeof frame] = static_cast<char>(depth);
    return recurseForever(depth + 1) + frame[(depth + 1) % sizeof frame];
}

void markCleanUp() { mark('C'); }

class CrashHandlerTest : public ::testing::Test {
protected:
    // The path is copied into the fixed global buffer so that handlers can reach it without a
    // capture. snprintf cuts off anything beyond 4095 characters.
    void SetUp() override { std::snprintf(g_marks, sizeof g_marks, "%s", (temp / "marks").c_str()); }

    // Removes the "a" tree, which holds the default dumps path, and the marks file. It is called
    // before each case of a loop.
    void clear() {
        std::filesystem::remove_all(temp / "a");
        std::filesystem::remove(g_marks);
    }

    // Runs in the child: a simulator with this plug-in and another one; the handler is registered by this
    // plug-in, then the simulator calls `current`.
    void startPlugin(bool oursCurrent, void (*cleanUp)() = markCleanUp) {
        // Our plug-in is made current while the handler registers, which is how the handler learns
        // which plug-in is ours. The current plug-in is then switched to decide whether a later
        // crash counts as ours.
        simctl::reset();
        const XPLMPluginID ours = simctl::addPlugin({"Quorin", "", "quorin", ""});
        const XPLMPluginID other = simctl::addPlugin({"Other", "", "other", ""});
        simctl::setCurrentPlugin(ours);
        ch::register_crash_handler(dumps, cleanUp);
        simctl::setCurrentPlugin(oursCurrent ? ours : other);
    }

    // Returns an empty string when the marks file does not exist, which is the expected result
    // when no handler or clean-up ran.
    std::string marks() const {
        std::ifstream in(g_marks);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Returns an empty list when the dumps folder was never created.
    std::vector<std::filesystem::path> traces() const {
        std::vector<std::filesystem::path> found;
        if (std::filesystem::exists(dumps))
            for (const auto& entry : std::filesystem::directory_iterator(dumps))
                found.push_back(entry.path());
        return found;
    }

    // One trace file named by a time stamp between `before` and `after`, one frame per line.
    void expectOneTrace(const std::string& before, const std::string& after) {
        const auto files = traces();
        ASSERT_EQ(files.size(), 1u);
        const std::string name = files[0].filename().string();
        ASSERT_TRUE(std::regex_match(name, std::regex(R"(\d{4}\.\d{2}\.\d{2}-\d{2}\.\d{2}\.\d{2}_trace\.txt)"))) << name;
        const std::string stamp = name.substr(0, name.size() - std::strlen("_trace.txt"));
        EXPECT_LE(before, stamp);
        EXPECT_LE(stamp, after);
        // Only the permission bits are compared, and the file is expected to be rw-r--r--.
        EXPECT_EQ(std::filesystem::status(files[0]).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                      std::filesystem::perms::group_read | std::filesystem::perms::others_read);
        std::ifstream in(files[0]);
        std::string line;
        int lines = 0;
        while (std::getline(in, line)) {
            ++lines;
            // Every line must end with a bracketed lowercase hex address, such as "[0x7f3a]".
            EXPECT_TRUE(std::regex_search(line, std::regex(R"(\[0x[0-9a-f]+\]$)"))) << line;
        }
        // A trace is accepted with between 3 and 64 frames, both inclusive.
        EXPECT_GE(lines, 3);
        EXPECT_LE(lines, 64);
    }

    quorin::test::TempDir temp;
    std::filesystem::path dumps = temp / "a" / "b" / "dumps";
};

// For each signal, the child must end by SIGABRT, the clean-up must run exactly once (one 'C'),
// and exactly one trace must exist. The parent takes the two stamps around the child's run, so the
// trace's stamp must lie between them.
TEST_F(CrashHandlerTest, CrashInOwnCodeWritesOneTraceRunsCleanUpOnceAndAborts) {
    for (int signal : {SIGSEGV, SIGFPE, SIGILL, SIGABRT}) {
        SCOPED_TRACE(strsignal(signal));
        clear();
        const std::string before = yarlo::util::GetLocalTimeStamp();
        const ChildEnd end = runInChild([&] {
            startPlugin(true);
            crashWith(signal);
        });
        const std::string after = yarlo::util::GetLocalTimeStamp();
        EXPECT_TRUE(end.killedBy(SIGABRT)) << end.describe();
        EXPECT_EQ(marks(), "C");
        expectOneTrace(before, after);
    }
}

// Neither folder can be created. The first lies under a regular file. The second has a
// 5000-character name, far above Linux's 255-byte limit on a path component.
TEST_F(CrashHandlerTest, UnusableDumpsFolderSkipsTheTraceButNotTheCleanUp) {
    std::ofstream(temp / "file") << "in the way";
    const std::vector<std::filesystem::path> folders{temp / "file" / "dumps", temp / std::string(5000, 'd')};
    for (const auto& folder : folders) {
        SCOPED_TRACE(folder.string().substr(0, 80));
        clear();
        dumps = folder;
        const ChildEnd end = runInChild([&] {
            std::filesystem::current_path(temp.path());   // a trace that lost its folder would land here
            startPlugin(true);
            touchProtectedPage();
        });
        EXPECT_TRUE(end.killedBy(SIGABRT)) << end.describe();
        EXPECT_EQ(marks(), "C");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), {}), 2) << "only the file and the marks";
    }
}

// The overflowing thread has no stack left, so the handler can only run and write its trace if it
// uses the alternate stack.
TEST_F(CrashHandlerTest, StackOverflowOnTheMainThreadIsHandledOnTheAlternateStack) {
    const std::string before = yarlo::util::GetLocalTimeStamp();
    const ChildEnd end = runInChild([&] {
        startPlugin(true);
        recurseForever(0);
    });
    EXPECT_TRUE(end.killedBy(SIGABRT)) << end.describe();
    EXPECT_EQ(marks(), "C");
    expectOneTrace(before, yarlo::util::GetLocalTimeStamp());
}

// The clean-up itself crashes after leaving its mark. The test expects the process still to end by
// SIGABRT, with one 'C' and one trace, meaning the nested crash does not start the clean-up again.
TEST_F(CrashHandlerTest, CrashDuringTheCleanUpEndsTheProcessWithoutRunningItAgain) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer blocks every signal while it runs a handler, so the nested crash never reaches it";
#endif
    const ChildEnd end = runInChild([&] {
        startPlugin(true, [] {
            mark('C');
            __builtin_trap();
        });
        touchProtectedPage();
    });
    EXPECT_TRUE(end.killedBy(SIGABRT)) << end.describe();
    EXPECT_EQ(marks(), "C");
    EXPECT_EQ(traces().size(), 1u);
}

// The other plug-in is current, so each crash must go only to the previous disposition: no
// clean-up and no dumps folder. Default and Ignore leave no mark. In every case the child must
// still end by SIGABRT.
TEST_F(CrashHandlerTest, CrashInAnotherPluginGoesToThePreviousHandlerOnly) {
    struct Case {
        int signal;
        Previous previous;
        std::string marks;
    };
    const std::vector<Case> cases{
        {SIGSEGV, Previous::WithInfo, "I"}, {SIGSEGV, Previous::Plain, "P"}, {SIGSEGV, Previous::Default, ""},
        {SIGSEGV, Previous::Ignore, ""},    {SIGFPE, Previous::WithInfo, "I"}, {SIGILL, Previous::Plain, "P"},
        // abort() after the previous handler must not come back to it.
        {SIGABRT, Previous::WithInfo, "I"}, {SIGABRT, Previous::Plain, "P"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + " previous " + std::to_string(static_cast<int>(c.previous)));
        clear();
        const ChildEnd end = runInChild([&] {
            installPrevious(c.signal, c.previous);
            startPlugin(false);
            crashWith(c.signal);
        });
        EXPECT_TRUE(end.killedBy(SIGABRT)) << end.describe();
        EXPECT_EQ(marks(), c.marks);
        EXPECT_FALSE(std::filesystem::exists(dumps));
    }
}

// Our plug-in is current, yet SIGINT and SIGTERM must produce neither a trace nor a clean-up. When
// the previous handler or SIG_IGN lets raise() return, the body finishes and the child exits with
// 0. With SIG_DFL, the child dies by that same signal.
TEST_F(CrashHandlerTest, TerminationSignalsGoToTheirPreviousDispositionWithoutTrace) {
    struct Case {
        int signal;
        Previous previous;
        std::string marks;
        int endSignal;   // 0: the process goes on and exits normally
    };
    const std::vector<Case> cases{
        {SIGINT, Previous::WithInfo, "I", 0},  {SIGINT, Previous::Plain, "P", 0},   {SIGINT, Previous::Ignore, "", 0},
        {SIGINT, Previous::Default, "", SIGINT}, {SIGTERM, Previous::WithInfo, "I", 0}, {SIGTERM, Previous::Ignore, "", 0},
        {SIGTERM, Previous::Default, "", SIGTERM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + " previous " + std::to_string(static_cast<int>(c.previous)));
        clear();
        const ChildEnd end = runInChild([&] {
            installPrevious(c.signal, c.previous);
            startPlugin(true);
            raise(c.signal);
        });
        if (c.endSignal)
            EXPECT_TRUE(end.killedBy(c.endSignal)) << end.describe();
        else
            EXPECT_TRUE(end.exitedWith(0)) << end.describe();
        EXPECT_EQ(marks(), c.marks);
        EXPECT_FALSE(std::filesystem::exists(dumps));
    }
}

TEST_F(CrashHandlerTest, WorkerThreadCountsAsOwnOnlyWhileItHoldsACookie) {
    enum class Worker { HoldsCookie, ReleasedCookie, NeverRegistered };
    struct Case {
        Worker worker;
        std::string marks;
        bool trace;
    };
    const std::vector<Case> cases{
        {Worker::HoldsCookie, "C", true}, {Worker::ReleasedCookie, "I", false}, {Worker::NeverRegistered, "I", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.worker));
        clear();
        const ChildEnd end = runInChild([&] {
            installPrevious(SIGSEGV, Previous::WithInfo);
            // The main thread is in this plug-in's code; only the worker's registration decides.
            startPlugin(true);
            std::thread worker([&] {
                if (c.worker == Worker::HoldsCookie) {
                    ch::StThreadCrashCookie cookie;
                    touchProtectedPage();
                }
                if (c.worker == Worker::ReleasedCookie) {
                    { ch::StThreadCrashCookie cookie; }
                }
                touchProtectedPage();
            });
            worker.join();
        });
        // Even when the chained previous handler returns, the child is expected to end by SIGABRT.
        EXPECT_TRUE(end.killedBy(SIGABRT)) << end.describe();
        EXPECT_EQ(marks(), c.marks);
        EXPECT_EQ(traces().size(), c.trace ? 1u : 0u);
    }
}

// This test runs in the test process itself rather than a fork, so it unregisters the handler
// before checking the results. It passes an empty clean-up callback. When XPLM_PLUGIN_XPLANE is
// current, that does not count as ours either.
TEST_F(CrashHandlerTest, IsUsExecutingFollowsTheCalledPluginAndTheRegisteredThreads) {
    simctl::reset();
    const XPLMPluginID ours = simctl::addPlugin({"Quorin", "", "quorin", ""});
    const XPLMPluginID other = simctl::addPlugin({"Other", "", "other", ""});
    simctl::setCurrentPlugin(ours);
    ch::register_crash_handler(dumps, {});
    EXPECT_TRUE(ch::is_us_executing());
    simctl::setCurrentPlugin(other);
    EXPECT_FALSE(ch::is_us_executing());
    simctl::setCurrentPlugin(XPLM_PLUGIN_XPLANE);
    EXPECT_FALSE(ch::is_us_executing());

    // Worker threads make no simulator calls here; their answers come from the registry alone.
    bool unregistered = true, registered = false, afterwards = true;
    std::thread([&] {
        unregistered = ch::is_us_executing();
        {
            ch::StThreadCrashCookie cookie;
            registered = ch::is_us_executing();
        }
        afterwards = ch::is_us_executing();
    }).join();
    ch::unregister_crash_handler();
    EXPECT_FALSE(unregistered);
    EXPECT_TRUE(registered);
    EXPECT_FALSE(afterwards);
    // Expects simctl to report zero thread faults after the worker thread's calls.
    EXPECT_EQ(simctl::threadFaults(), 0);
}

// Runs twice: once with no alternate stack beforehand, and once with the test's own 128 KiB stack.
// The child counts failures and returns the count as its exit code, so 0 means every check passed.
TEST_F(CrashHandlerTest, UnregisterPutsBackTheSignalActionsAndTheAlternateStack) {
    // The stack is static, so it lives outside any thread's stack frame and stays valid for the
    // whole child.
    alignas(16) static char ownStack[128 * 1024];
    for (bool hadStack : {false, true}) {
        SCOPED_TRACE(hadStack);
        const ChildEnd end = runInChild([&] {
            stack_t before{};
            if (hadStack) {
                before.ss_sp = ownStack;
                before.ss_size = sizeof ownStack;
            } else {
                before.ss_flags = SS_DISABLE;
            }
            sigaltstack(&before, nullptr);
            installPrevious(SIGSEGV, Previous::WithInfo);
            installPrevious(SIGTERM, Previous::Plain);
            const int handled[] = {SIGSEGV, SIGABRT, SIGFPE, SIGINT, SIGILL, SIGTERM};
            struct sigaction previous[6] {};
            for (int i = 0; i < 6; ++i)
                sigaction(handled[i], nullptr, &previous[i]);
            startPlugin(true);

            int failures = 0;
            struct sigaction installed {};
            stack_t stack{};
            for (int signal : handled) {
                sigaction(signal, nullptr, &installed);
                // After registering, every handled signal must have both SA_ONSTACK and SA_SIGINFO
                // set and must no longer point at previousWithInfo.
                failures += (installed.sa_flags & (SA_ONSTACK | SA_SIGINFO)) != (SA_ONSTACK | SA_SIGINFO);
                failures += installed.sa_sigaction == previousWithInfo;
            }
            sigaltstack(nullptr, &stack);
            // The handler must have installed its own alternate stack of at least 64 KiB, even
            // when one already existed.
            failures += (stack.ss_flags & SS_DISABLE) || stack.ss_size < 64 * 1024 || stack.ss_sp == ownStack;

            ch::unregister_crash_handler();
            // Only these five flags are compared against the saved actions. Other flag bits are
            // ignored.
            constexpr int kFlags = SA_SIGINFO | SA_ONSTACK | SA_RESTART | SA_NODEFER | SA_RESETHAND;
            for (int i = 0; i < 6; ++i) {
                sigaction(handled[i], nullptr, &installed);
                failures += installed.sa_sigaction != previous[i].sa_sigaction ||
                            (installed.sa_flags & kFlags) != (previous[i].sa_flags & kFlags);
            }
            sigaltstack(nullptr, &stack);
            if (hadStack)
                failures += stack.ss_sp != ownStack || stack.ss_size != sizeof ownStack || (stack.ss_flags & SS_DISABLE);
            else
                failures += !(stack.ss_flags & SS_DISABLE);
            // _exit hands back the failure count directly, skipping gtest and any exit handlers in
            // the child. The count is at most 20, so it fits in an exit status.
            _exit(failures);
        });
        EXPECT_TRUE(end.exitedWith(0)) << end.describe();
    }
}

// The clean-up that the plug-in registers: one log line, then the logger is closed.
void logAndCloseLogger() {
    LogService::getInstance().log(LogService::critical, "plugin", "Crash detected, cleaning up...");
    yarlo::logger::teardown();
    mark('C');
}

TEST_F(CrashHandlerTest, CleanUpLogsAndClosesTheLog) {
    const auto logs = temp / "logs";
    const ChildEnd end = runInChild([&] {
        yarlo::logger::init(logs, LogService::trace);
        startPlugin(true, logAndCloseLogger);
        touchProtectedPage();
    });
    EXPECT_TRUE(end.killedBy(SIGABRT)) << end.describe();
    EXPECT_EQ(marks(), "C");
    // The log folder must contain exactly one file.
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(logs), {}), 1);
    std::ifstream in(std::filesystem::directory_iterator(logs)->path());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(line.find(']') + 2));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "[plugin:critical] Crash detected, cleaning up...");
    EXPECT_EQ(lines[2], "[logger:info] End of log");
}

// The crash arrives while the main thread is blocked in a logger write. Because the clean-up logs,
// a clean-up that waited for the same lock would hang. The 20-second deadline then turns that hang
// into finished=false, which makes killedBy fail.
TEST_F(CrashHandlerTest, CrashWhileTheCrashedThreadHoldsTheLoggerLockDoesNotDeadlock) {
    const auto logs = temp / "logs";
    std::filesystem::create_directories(logs);
    // A FIFO is created in place of the persistent log file.
    ASSERT_EQ(mkfifo((logs / "last-log.txt").c_str(), 0644), 0);
    const ChildEnd end = runInChild(
        [&] {
            // The second log file is a pipe nobody reads: a long line fills it and its write blocks under the lock.
            const int reader = open((logs / "last-log.txt").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            yarlo::logger::setPersistentLog(true);
            yarlo::logger::init(logs, LogService::trace);
            startPlugin(true, logAndCloseLogger);
            const pthread_t mainThread = pthread_self();
            std::thread killer([&] {
                // Once the long line's first bytes are in the pipe its writer is inside the logger, under the lock,
                // and stays there: the pipe holds far less than the line.
                int queued = 0;
                // If ioctl fails, the loop stops and the signal is sent at once.
                while (ioctl(reader, FIONREAD, &queued) == 0 && queued < 4096)
                    std::this_thread::yield();
                pthread_kill(mainThread, SIGABRT);
            });
            killer.detach();
            // A 4 MiB message cannot fit in the pipe, so the write blocks for good under the
            // logger lock until SIGABRT arrives.
            LogService::getInstance().log(LogService::info, "test", "{}", std::string(4 * 1024 * 1024, 'x'));
        },
        std::chrono::seconds(20));
    EXPECT_TRUE(end.killedBy(SIGABRT)) << end.describe();
    EXPECT_EQ(marks(), "C");
    EXPECT_EQ(traces().size(), 1u);
}

}  // namespace
