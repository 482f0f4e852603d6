// The updater start: a process of its own, started by its path in its own folder, then the quit request.
#include "plugin/update/UpdateCheck.h"

#include "tests/platform/windows/WinTestSupport.h"
#include "tests/support/LogLines.h"
#include "tests/support/TempDir.h"

#include <simctl/commands.h>
#include <simctl/sim.h>

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

namespace fs = std::filesystem;

namespace {

// Reads the bytes as UTF-16, two per wchar_t on Windows, and drops an odd trailing byte. Text
// after the last '\n' is dropped too; FakeUpdater ends every line with one. For example, "a\nb\n"
// gives {"a", "b"}.
std::vector<std::wstring> reportLines(const fs::path& file) {
    const std::string bytes = quorin::test::readWholeFile(file);
    std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

class UpdaterStartTest : public testing::Test {
protected:
    // The event is manual-reset and starts unsignalled, so a signal from the updater stays set
    // until the next ResetEvent.
    void SetUp() override {
        simctl::reset();
        simctl::setCurrentPlugin(simctl::addPlugin({"Quorin", "", "quorin", ""}));
        done = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
        ASSERT_NE(done, nullptr);
    }
    void TearDown() override { CloseHandle(done); }

    // Puts fake_updater.exe, from this test program's folder, where exitAndUpdate looks for the
    // updater under `root`.
    void installUpdater(const fs::path& root) {
        const fs::path program = quorin::utilities::updaterProgramPath(root);
        fs::create_directories(program.parent_path());
        fs::copy_file(quorin::test::ownProgramPath().parent_path() / "fake_updater.exe", program);
    }

    quorin::test::TempDir base{"quorin-updater"};
    // The process id in the name keeps test runs that happen at the same time from sharing one
    // event.
    const std::wstring eventName = L"Local\\quorin-updater-started-" + std::to_wstring(GetCurrentProcessId());
    // Members are built in declaration order, so `base` and `eventName` exist before the two
    // variables that use them. The updater inherits both variables.
    quorin::test::ScopedEnvironment reportVariable{L"QUORIN_UPDATER_REPORT", (base / "report.txt").wstring()};
    quorin::test::ScopedEnvironment doneVariable{L"QUORIN_UPDATER_DONE", eventName};
    HANDLE done = nullptr;
};

TEST_F(UpdaterStartTest, UpdaterStartsByItsPathInItsFolderThenTheSimulatorIsAskedToQuit) {
    const fs::path roots[] = {
        base / "Quorin",
        // Blanks and characters outside any ANSI code page.
        base.path() / u8"X-Plane 12 \u00c5se \u6771\u4eac \u03a9" / "Resources" / "plugins" / "Quorin",
    };
    for (const auto& root : roots) {
        SCOPED_TRACE(root.string());
        simctl::reset();
        ResetEvent(done);
        installUpdater(root);
        const fs::path program = quorin::utilities::updaterProgramPath(root);

        quorin::utilities::exitAndUpdate(root);
        EXPECT_TRUE(simctl::commandActive("sim/operation/quit"));
        ASSERT_EQ(WaitForSingleObject(done, 60000), WAIT_OBJECT_0) << "the updater did not run";

        const auto lines = reportLines(base / "report.txt");
        ASSERT_EQ(lines.size(), 3u) << "program, working folder and exactly one argument";
        EXPECT_TRUE(fs::equivalent(fs::path(lines[0]), program));
        EXPECT_TRUE(fs::equivalent(fs::path(lines[1]), program.parent_path()));
        EXPECT_EQ(lines[2], program.wstring());
    }
}

// No updater is installed under this root, so the start fails. The quit is still requested exactly
// once, the error is logged once, and the event is never set: a zero-time wait times out.
TEST_F(UpdaterStartTest, MissingUpdaterIsLoggedAndTheSimulatorIsStillAskedToQuit) {
    const quorin::test::LogLines log;
    quorin::utilities::exitAndUpdate(base / "Quorin");
    EXPECT_TRUE(simctl::commandActive("sim/operation/quit"));
    EXPECT_EQ(simctl::simulatorHandled("sim/operation/quit", xplm_CommandBegin), 1);
    EXPECT_EQ(log.with("[updater:error] Unable to start the updater (error ").size(), 1u);
    EXPECT_EQ(WaitForSingleObject(done, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

}  // namespace
