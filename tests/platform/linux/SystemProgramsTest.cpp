// Starting other programs: fake xclip, xdg-open and a launched program (shell scripts in a folder put
// first on PATH) record exactly what they were given.
#include "framework/core/util/SystemUtils.h"

#include "tests/platform/linux/ForkedChild.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace yarlo::util;
using quorin::test::runInChild;

namespace {

// Each test puts a fresh bin folder first on PATH, holding fake xclip and xdg-open scripts. The
// scripts write their argument count, their arguments and their standard input into files under
// out, and output() reads those files back.
class SystemProgramsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SIGPIPE goes back to its default action, which ends the process. A writer that keeps
        // writing into a pipe whose reader has gone would then kill the whole test run, so the
        // test with a program that ends without reading can only pass if SetClipboard copes with
        // that itself.
        std::signal(SIGPIPE, SIG_DFL);
        // getenv returns null when PATH is unset, and std::string cannot be built from null, so an
        // empty string is kept for TearDown to restore instead.
        originalPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        std::filesystem::create_directories(temp / "bin");
        std::filesystem::create_directories(temp / "out");
        // The fake scripts find the output folder through this variable, which every child started
        // afterwards inherits.
        setenv("QUORIN_TEST_OUT", (temp / "out").c_str(), 1);
        usePath(temp / "bin");
        // printf '%s\n' "$#" "$@" writes the count first and then each argument on its own line,
        // so a call with -sel c records "2\n-sel\nc\n". cat copies standard input byte for byte,
        // zero bytes included.
        script("bin/xclip", R"(printf '%s\n' "$#" "$@" > "$QUORIN_TEST_OUT/xclip-args"; cat > "$QUORIN_TEST_OUT/xclip-input")");
        script("bin/xdg-open", R"(printf '%s\n' "$#" "$@" > "$QUORIN_TEST_OUT/xdg-open-args")");
    }
    void TearDown() override { setenv("PATH", originalPath_.c_str(), 1); }

    // Only `folder` and the system's own folders (for sh and cat) are searched.
    void usePath(const std::filesystem::path& folder) { setenv("PATH", (folder.string() + ":/usr/bin:/bin").c_str(), 1); }

    // Writing a name that already exists replaces that script, which is how a test swaps in its
    // own xclip. The full path is returned so a test can launch the script directly.
    std::filesystem::path script(const std::string& name, const std::string& body) {
        const auto path = temp / name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }

    // The file is read in binary mode so zero bytes and line ends come back unchanged. A missing
    // file leaves the stream failed and the range empty, so the result is "".
    std::string output(const std::string& name) const {
        std::ifstream in(temp / "out" / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    quorin::test::TempDir temp;
    std::string originalPath_;
};

// The explicit length 11 keeps the zero byte, which a plain literal would end at. 1 << 20 gives
// 1048576 bytes, far more than a pipe takes in one write.
const std::vector<std::string> kHostileTexts{
    "plain",
    "it's \"quoted\"; rm -rf $HOME `id` $(id) | & > < * ~",
    "two\nlines\n",
    std::string("zero\0inside", 11),
    std::string(1 << 20, 'z'),
};

TEST_F(SystemProgramsTest, SetClipboardHandsTheBytesToXclipAsData) {
    for (const auto& text : kHostileTexts) {
        // Only the first 40 characters go into the trace, so the megabyte case does not flood
        // failure messages.
        SCOPED_TRACE(text.substr(0, 40));
        // With the old input removed, a SetClipboard that never ran xclip leaves no file and the
        // check fails, instead of passing on the previous round's content.
        std::filesystem::remove(temp / "out" / "xclip-input");
        SetClipboard(text);
        // Exactly two arguments, -sel and c, show the text reached xclip only through standard
        // input and never on its command line.
        EXPECT_EQ(output("xclip-args"), "2\n-sel\nc\n");
        EXPECT_TRUE(output("xclip-input") == text) << output("xclip-input").size() << " bytes";
    }
}

TEST_F(SystemProgramsTest, SetClipboardSurvivesAProgramThatEndsWithoutReading) {
    script("bin/xclip", "exit 0");
    SetClipboard(std::string(8 << 20, 'x'));   // far more than a socket buffer holds
    // Reaching this line is the whole check: with SIGPIPE at its default, a write into the closed
    // pipe would have ended the process.
    SUCCEED() << "no SIGPIPE";
}

TEST_F(SystemProgramsTest, OpenUrlInBrowserPassesTheUrlAsOneArgumentAndWaits) {
    // The second URL holds quotes, a semicolon and command substitutions, and the third starts
    // with a dash. Each must arrive as exactly one argument, untouched by any shell.
    for (const std::string url : {"https://example.org/a?b=1&c=2", "http://x/'q'\";ls;$HOME`id`$(id)", "-x y z"}) {
        SCOPED_TRACE(url);
        std::filesystem::remove(temp / "out" / "xdg-open-args");
        openUrlInBrowser(url);
        // The file is read right after the call returns, so this also relies on openUrlInBrowser
        // waiting for xdg-open to finish.
        EXPECT_EQ(output("xdg-open-args"), "1\n" + url + "\n");
    }
}

TEST_F(SystemProgramsTest, MissingProgramsChangeNothingAndEndOnlyTheChild) {
    std::filesystem::create_directories(temp / "empty");
    // PATH now names only an empty folder, so neither xclip nor xdg-open can be found.
    setenv("PATH", (temp / "empty").c_str(), 1);
    const pid_t original = getpid();
    SetClipboard("text");
    openUrlInBrowser("https://example.org");
    // A forked child whose start failed and which then returned into this code would see a
    // different pid here. It leaves a marker and ends with _exit, so it runs no destructors and no
    // further tests.
    if (getpid() != original) {
        std::ofstream(temp / "out" / "escaped") << "a child went on running the caller's code";
        _exit(0);
    }
    EXPECT_FALSE(std::filesystem::exists(temp / "out" / "escaped"));
    // xclip-input can only come from a fake xclip that ran, so its absence shows the empty PATH
    // was honoured.
    EXPECT_FALSE(std::filesystem::exists(temp / "out" / "xclip-input"));
}

TEST_F(SystemProgramsTest, LaunchedProgramReplacesTheProcessInItsOwnFolder) {
    // The script records its working folder, its $0, its argument count and a variable the caller
    // sets. It then exits with 7, so the child's exit status shows the script ran in place of the
    // child.
    const auto program =
        script("bin/prog", R"({ pwd; printf '%s\n' "$0" "$#" "$QUORIN_TEST_MARK"; } > "$QUORIN_TEST_OUT/launched"; exit 7)");
    // The expected folder is compared in its resolved form.
    const auto folder = std::filesystem::canonical(temp / "bin");
    // The program is given once as an absolute path and once relative to the temp folder, which
    // the child makes current first.
    for (const std::filesystem::path& given : {program, std::filesystem::path("bin/prog")}) {
        SCOPED_TRACE(given);
        std::filesystem::remove(temp / "out" / "launched");
        const auto end = runInChild([&] {
            std::filesystem::current_path(temp.path());
            setenv("QUORIN_TEST_MARK", "from the caller", 1);
            launchExternalProgram(given);
            // This runs only if launchExternalProgram returned; exit code 3 tells that apart from
            // the script's 7.
            _exit(3);
        });
        EXPECT_TRUE(end.exitedWith(7)) << end.describe();
        // $0 is the absolute path even when a relative one was given, "0" means no arguments, and
        // the caller's variable is inherited.
        EXPECT_EQ(output("launched"), folder.string() + "\n" + (folder / "prog").string() + "\n0\nfrom the caller\n");
    }
}

TEST_F(SystemProgramsTest, FailedLaunchReturnsInTheProgramsFolderWithTheReason) {
    const auto end = runInChild([&] {
        const std::error_code reason = launchExternalProgram(temp / "bin" / "missing");
        std::ofstream(temp / "out" / "returned") << std::filesystem::current_path().string() << '\n'
                                                 << (reason == std::errc::no_such_file_or_directory);
        _exit(3);
    });
    EXPECT_TRUE(end.exitedWith(3)) << end.describe();
    // The bool streams as 1, so the launcher had already changed into bin before the start failed,
    // and it returned ENOENT.
    EXPECT_EQ(output("returned"), std::filesystem::canonical(temp / "bin").string() + "\n1");
}

TEST(ClipboardWithoutDisplayTest, GetClipboardReturnsEmptyAtOnce) {
    // Without DISPLAY there is no X server to ask, and GetClipboard must give up well within 500
    // ms.
    unsetenv("DISPLAY");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(GetClipboard(), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

}  // namespace
