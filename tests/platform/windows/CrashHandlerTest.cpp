/*
 * The executable plays two roles. main runs the gtest suite unless QUORIN_CRASH_SCENARIO is set,
 * in which case it becomes the crashing child. crashInChild starts the same executable with the
 * scenario and folder in its environment, and the child registers the crash handler with two
 * simctl plug-ins and crashes on the chosen thread. The parent then checks the dumps folder, the
 * marks file and thread.txt. In-process tests instead call handle_unhandled_exception directly
 * with a FakeException, with recordingPreviousFilter installed as the filter from before.
 */
#include "framework/core/crash/CrashHandler.h"

#include "framework/core/logger/LogService.h"
#include "tests/platform/windows/WinTestSupport.h"
#include "tests/support/TempDir.h"

#include <simctl/sim.h>

#include <windows.h>
// dbghelp.h needs windows.h first.
#include <dbghelp.h>

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <thread>

namespace ch = yarlo::crash_handler;
namespace fs = std::filesystem;
using quorin::test::filesIn;
using quorin::test::readWholeFile;
using quorin::test::TempDir;

namespace {

// crashInChild sets these around the child's start, and main reads them.
constexpr const wchar_t* kScenarioVariable = L"QUORIN_CRASH_SCENARIO";
constexpr const wchar_t* kFolderVariable = L"QUORIN_CRASH_FOLDER";

// Bytes appended to <folder>/marks: 'C' and the number of dump files at that moment from the clean-up
// callback, 'P' from the previous filter.
fs::path g_marks;

// The file is opened, written and closed for each byte, so nothing waits in a buffer when the
// crashing process ends. OPEN_ALWAYS creates the file on the first mark.
void mark(char byte) {
    HANDLE file = CreateFileW(g_marks.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, &byte, 1, &written, nullptr);
    CloseHandle(file);
}

// EXCEPTION_EXECUTE_HANDLER lets the process end with the exception code as its exit code, which
// the parent checks.
LONG WINAPI previousFilter(EXCEPTION_POINTERS*) {
    mark('P');
    return EXCEPTION_EXECUTE_HANDLER;
}

fs::path dumpsFolderUnder(const fs::path& folder) {
    // Missing parents and characters outside any ANSI code page.
    return folder / u8"Crash Dumps \u00e4\u65e5\u672c" / "dumps";
}

void writeThreadId(const fs::path& folder) {
    std::ofstream(folder / "thread.txt") << GetCurrentThreadId();
}

// The thread id is written first so the parent can match it against the dump. The volatile write
// through null raises the access violation, and abort keeps the noreturn promise should the write
// come back.
[[noreturn]] void crashHere(const fs::path& folder) {
    writeThreadId(folder);
    *static_cast<volatile int*>(nullptr) = 1;
    std::abort();
}

// The child's side: set up like the plug-in, then crash as the scenario says.
int runCrashScenario(const std::wstring& scenario, const fs::path& folder) {
    // This keeps Windows from showing error dialogs, which would stop the child from ending on its
    // own.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    // Wine's debug-help library otherwise reads the debug data of every loaded module for the dump,
    // which takes seconds; the dump's content is the same.
    SymSetOptions(SYMOPT_DEFERRED_LOADS);
    // g_marks must be set before any mark can be written.
    g_marks = folder / "marks";
    simctl::reset();
    // us is made current, so the main thread counts as this plug-in's until a scenario switches to
    // other.
    const XPLMPluginID us = simctl::addPlugin({"Quorin", "", "quorin", ""});
    const XPLMPluginID other = simctl::addPlugin({"Other", "", "other", ""});
    simctl::setCurrentPlugin(us);
    // previousFilter is installed before registering, so it is the filter the handler passes other
    // crashes on to.
    SetUnhandledExceptionFilter(previousFilter);
    const fs::path dumps = dumpsFolderUnder(folder);
    // The clean-up writes 'C' and then the dump count as one digit: '0' + 1 gives '1' for one
    // dump.
    ch::register_crash_handler(dumps, [dumps] {
        mark('C');
        mark(static_cast<char>('0' + filesIn(dumps).size()));
    });

    if (scenario == L"registered-worker") {
        // join never returns, because the crash ends the process. The cookie makes this worker
        // count as ours.
        std::thread([&] {
            ch::StThreadCrashCookie cookie;
            crashHere(folder);
        }).join();
    } else if (scenario == L"unregistered-worker") {
        std::thread([&] { crashHere(folder); }).join();
    } else if (scenario == L"main-thread-in-our-code") {
        crashHere(folder);
    } else if (scenario == L"main-thread-in-other-plugin") {
        // With other current, a crash on the main thread is not ours.
        simctl::setCurrentPlugin(other);
        crashHere(folder);
    }
    return 3;   // not reached when the crash happened
}

struct DumpContent {
    ULONG32 threadId = 0;
    DWORD exceptionCode = 0;
};

// The exception stream of a minidump file, read back with the debug-help library.
std::optional<DumpContent> readDump(const fs::path& file) {
    std::string bytes = readWholeFile(file);
    // MiniDumpReadDumpStream takes the start of the whole file in memory, so the MDMP signature is
    // checked before it is called.
    if (bytes.size() < 4 || bytes.compare(0, 4, "MDMP") != 0)
        return std::nullopt;
    MINIDUMP_DIRECTORY* directory = nullptr;
    void* stream = nullptr;
    ULONG size = 0;
    // The size check ensures the stream is big enough to read as MINIDUMP_EXCEPTION_STREAM.
    if (!MiniDumpReadDumpStream(bytes.data(), ExceptionStream, &directory, &stream, &size) || !stream ||
        size < sizeof(MINIDUMP_EXCEPTION_STREAM))
        return std::nullopt;
    const auto* exception = static_cast<const MINIDUMP_EXCEPTION_STREAM*>(stream);
    return DumpContent{exception->ThreadId, exception->ExceptionRecord.ExceptionCode};
}

bool isDumpName(const std::string& name) {
    // The name must be a 19-character stamp of digit groups split by dots and a dash, then
    // _dump.dmp.
    static const std::regex pattern(R"(\d{4}\.\d{2}\.\d{2}-\d{2}\.\d{2}\.\d{2}_dump\.dmp)");
    return std::regex_match(name, pattern);
}

struct ChildCrash {
    std::optional<DWORD> exitCode;
    std::string stampBefore;
    std::string stampAfter;
};

ChildCrash crashInChild(const std::wstring& scenario, const fs::path& folder) {
    quorin::test::ScopedEnvironment scenarioVariable(kScenarioVariable, scenario);
    quorin::test::ScopedEnvironment folderVariable(kFolderVariable, folder.wstring());
    ChildCrash crash;
    // The stamps taken before and after the child's run bracket the stamp in the dump's name.
    crash.stampBefore = yarlo::util::GetLocalTimeStamp();
    crash.exitCode = quorin::test::runProgram(quorin::test::ownProgramPath(), L"");
    crash.stampAfter = yarlo::util::GetLocalTimeStamp();
    return crash;
}

struct Scenario {
    const wchar_t* name;
    bool ours;
};

class CrashInChildTest : public testing::TestWithParam<Scenario> {};

TEST_P(CrashInChildTest, OwnCrashWritesOneTimedDumpThenCleansUpOtherCrashGoesToThePreviousFilter) {
    const Scenario scenario = GetParam();
    TempDir folder("quorin-crash");
    const ChildCrash crash = crashInChild(scenario.name, folder.path());

    // The process ends through the system's own handling of the access violation.
    ASSERT_TRUE(crash.exitCode.has_value()) << "the child did not end";
    // The exit code is the access violation's code because the unhandled exception ended the
    // process.
    EXPECT_EQ(*crash.exitCode, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));

    const auto dumps = filesIn(dumpsFolderUnder(folder.path()));
    const std::string marks = readWholeFile(folder / "marks");
    if (!scenario.ours) {
        EXPECT_TRUE(dumps.empty());
        EXPECT_EQ(marks, "P");
        return;
    }
    // "C1" shows the clean-up ran exactly once and already found one file in the folder.
    EXPECT_EQ(marks, "C1") << "the clean-up runs once, after the dump is written";
    ASSERT_EQ(dumps.size(), 1u);
    const std::string name = dumps.front().filename().string();
    EXPECT_TRUE(isDumpName(name)) << name;
    // Plain string comparison orders these stamps by time, because every field is fixed-width and
    // the largest unit comes first.
    const std::string stamp = name.substr(0, 19);
    EXPECT_LE(crash.stampBefore, stamp);
    EXPECT_GE(crash.stampAfter, stamp);

    const auto content = readDump(dumps.front());
    ASSERT_TRUE(content.has_value()) << "not a minidump with an exception stream";
    EXPECT_EQ(content->exceptionCode, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
    // thread.txt holds the decimal id written just before the crash, so the dump must name the
    // crashing thread.
    EXPECT_EQ(std::to_string(content->threadId), readWholeFile(folder / "thread.txt"));
}

INSTANTIATE_TEST_SUITE_P(Scenarios, CrashInChildTest,
                         testing::Values(Scenario{L"registered-worker", true}, Scenario{L"main-thread-in-our-code", true},
                                         Scenario{L"main-thread-in-other-plugin", false},
                                         Scenario{L"unregistered-worker", false}),
                         [](const testing::TestParamInfo<Scenario>& info) {
                             // Parameter names may hold only letters, digits and underscores, so
                             // dashes become underscores. Wide characters are narrowed, which
                             // keeps these ASCII names intact.
                             std::string name;
                             for (const wchar_t* c = info.param.name; *c; ++c)
                                 name += *c == L'-' ? '_' : static_cast<char>(*c);
                             return name;
                         });

// In-process tests call the filter with a made-up exception, as the system would.
struct FakeException {
    EXCEPTION_RECORD record{};
    CONTEXT context{};
    EXCEPTION_POINTERS pointers{};

    FakeException() {
        // RtlCaptureContext fills the context with this thread's registers, which gives a real Rip
        // for the exception address.
        RtlCaptureContext(&context);
        record.ExceptionCode = 0xE0000042;
        record.ExceptionAddress = reinterpret_cast<void*>(context.Rip);
        pointers.ExceptionRecord = &record;
        pointers.ContextRecord = &context;
    }
};

// recordingPreviousFilter stores its argument here, so tests can check it got exactly the pointers
// passed in.
EXCEPTION_POINTERS* g_previousGot = nullptr;
int g_previousCalls = 0;

LONG WINAPI recordingPreviousFilter(EXCEPTION_POINTERS* exception) {
    g_previousGot = exception;
    ++g_previousCalls;
    // This answer differs from the EXCEPTION_CONTINUE_SEARCH the handler gives for its own crash,
    // so seeing it back shows the previous filter's answer was passed through.
    return EXCEPTION_CONTINUE_EXECUTION;
}

// No call only reads the filter, so it is swapped out and put straight back.
LPTOP_LEVEL_EXCEPTION_FILTER currentFilter() {
    const LPTOP_LEVEL_EXCEPTION_FILTER current = SetUnhandledExceptionFilter(nullptr);
    SetUnhandledExceptionFilter(current);
    return current;
}

class CrashHandlerTest : public testing::Test {
protected:
    void SetUp() override {
        simctl::reset();
        us = simctl::addPlugin({"Quorin", "", "quorin", ""});
        other = simctl::addPlugin({"Other", "", "other", ""});
        simctl::setCurrentPlugin(us);
        g_previousGot = nullptr;
        g_previousCalls = 0;
        // saved holds whatever filter the process had before, and TearDown restores it.
        saved = SetUnhandledExceptionFilter(recordingPreviousFilter);
    }
    void TearDown() override { SetUnhandledExceptionFilter(saved); }

    void registerWith(const fs::path& dumps) {
        // The callback captures this, so each test unregisters before the fixture ends.
        ch::register_crash_handler(dumps, [this, dumps] {
            ++cleanUps;
            dumpsAtCleanUp = filesIn(dumps).size();
        });
    }

    TempDir folder{"quorin-crash"};
    XPLMPluginID us = XPLM_NO_PLUGIN_ID;
    XPLMPluginID other = XPLM_NO_PLUGIN_ID;
    LPTOP_LEVEL_EXCEPTION_FILTER saved = nullptr;
    int cleanUps = 0;
    std::size_t dumpsAtCleanUp = 0;
};

TEST_F(CrashHandlerTest, OtherCrashGoesUntouchedToThePreviousFilterAndItsAnswerCounts) {
    registerWith(folder / "dumps");
    FakeException exception;
    // The copy is taken before any call, to show the handler changed neither the record nor the
    // context.
    const FakeException original = exception;

    struct Case {
        const char* what;
        std::function<LONG()> crash;
    };
    const Case cases[] = {
        {"main thread in another plug-in",
         [&] {
             simctl::setCurrentPlugin(other);
             const LONG answer = ch::handle_unhandled_exception(&exception.pointers);
             simctl::setCurrentPlugin(us);
             return answer;
         }},
        {"unregistered worker thread",
         [&] {
             LONG answer = 0;
             std::thread([&] { answer = ch::handle_unhandled_exception(&exception.pointers); }).join();
             return answer;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_previousGot = nullptr;
        g_previousCalls = 0;
        EXPECT_EQ(c.crash(), EXCEPTION_CONTINUE_EXECUTION);
        EXPECT_EQ(g_previousCalls, 1);
        EXPECT_EQ(g_previousGot, &exception.pointers);
        EXPECT_EQ(exception.pointers.ExceptionRecord, &exception.record);
        EXPECT_EQ(exception.pointers.ContextRecord, &exception.context);
        EXPECT_EQ(std::memcmp(&exception.record, &original.record, sizeof exception.record), 0);
        EXPECT_EQ(std::memcmp(&exception.context, &original.context, sizeof exception.context), 0);
    }
    ch::unregister_crash_handler();
    // Neither crash is ours, so there was no clean-up and no dump.
    EXPECT_EQ(cleanUps, 0);
    EXPECT_TRUE(filesIn(folder / "dumps").empty());
}

TEST_F(CrashHandlerTest, DumpsFolderThatCannotBeMadeSkipsTheDumpButNotTheCleanUp) {
    std::ofstream(folder / "file") << "in the way";
    // file is a regular file, so no dumps folder can be created under it.
    registerWith(folder / "file" / "dumps");
    FakeException exception;
    EXPECT_EQ(ch::handle_unhandled_exception(&exception.pointers), EXCEPTION_CONTINUE_SEARCH);
    ch::unregister_crash_handler();
    EXPECT_EQ(cleanUps, 1);
    EXPECT_EQ(dumpsAtCleanUp, 0u);
    // Only file remains, so nothing else was created.
    EXPECT_EQ(filesIn(folder.path()).size(), 1u);
}

TEST_F(CrashHandlerTest, WorkerThreadCountsAsOursOnlyWhileItHoldsACookie) {
    registerWith(folder / "dumps");
    std::vector<bool> seen;
    std::thread([&] {
        seen.push_back(ch::is_us_executing());
        {
            ch::StThreadCrashCookie outer;
            seen.push_back(ch::is_us_executing());
            {
                ch::StThreadCrashCookie inner;   // the same thread once more: still one entry
                seen.push_back(ch::is_us_executing());
            }
            seen.push_back(ch::is_us_executing());
        }
        seen.push_back(ch::is_us_executing());
    }).join();
    ch::unregister_crash_handler();
    // The thread is ours only between the outer cookie's construction and its destruction.
    EXPECT_EQ(seen, (std::vector<bool>{false, true, true, false, false}));
}

TEST_F(CrashHandlerTest, MainThreadIsOursWhileTheSimulatorRunsThisPlugin) {
    registerWith(folder / "dumps");
    // With us current, the main thread counts as ours without any cookie.
    EXPECT_TRUE(ch::is_us_executing());
    simctl::setCurrentPlugin(other);
    EXPECT_FALSE(ch::is_us_executing());
    simctl::setCurrentPlugin(us);
    EXPECT_TRUE(ch::is_us_executing());
    ch::unregister_crash_handler();
}

TEST_F(CrashHandlerTest, UnregisterPutsBackTheFilterFromBeforeAlsoAfterRegisteringTwice) {
    registerWith(folder / "dumps");
    EXPECT_EQ(currentFilter(), &ch::handle_unhandled_exception);
    registerWith(folder / "dumps");
    ch::unregister_crash_handler();
    // One unregister after two registrations brings back the filter from before the first one, so
    // the second registration did not keep the handler itself as its previous filter.
    EXPECT_EQ(currentFilter(), &recordingPreviousFilter);

    // A crash that is not ours after registering twice reaches the previous filter, not ours again.
    registerWith(folder / "dumps");
    registerWith(folder / "dumps");
    simctl::setCurrentPlugin(other);
    FakeException exception;
    // The answer is recordingPreviousFilter's, and it was called once, with no loop back into the
    // handler.
    EXPECT_EQ(ch::handle_unhandled_exception(&exception.pointers), EXCEPTION_CONTINUE_EXECUTION);
    EXPECT_EQ(g_previousCalls, 1);
    ch::unregister_crash_handler();
}

}  // namespace

int main(int argc, char** argv) {
    // With the variable set, the executable is a crash child and never starts gtest.
    const std::wstring scenario = quorin::test::environmentText(kScenarioVariable);
    if (!scenario.empty())
        return runCrashScenario(scenario, fs::path(quorin::test::environmentText(kFolderVariable)));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
