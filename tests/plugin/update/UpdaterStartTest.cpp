// The updater start: the process becomes the program inside the plug-in folder, run in its own folder
// without a shell; when that fails the simulator is asked to quit.
#include "plugin/update/UpdateCheck.h"

#include "simctl/commands.h"
#include "simctl/sim.h"
#include "tests/support/LogLines.h"
#include "tests/support/TempDir.h"

#include <XPLMUtilities.h>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs `body` in a forked child and returns the child's exit status (-1 when it did not exit normally).
template <typename Body>
int inChild(Body body) {
    const pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(100);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(UpdaterStart, TheProcessBecomesTheUpdaterInItsFolder) {
    quorin::test::TempDir base("quorin-updater-start");
    // Blanks, quotes and a shell's special characters: none of it may be read by a shell.
    const std::filesystem::path root = base.path() / "X Plane 12 \"it's\" $HOME; (Quorin)";
    const std::filesystem::path program = quorin::utilities::updaterProgramPath(root);
    std::filesystem::create_directories(program.parent_path());
    const std::filesystem::path record = base.path() / "record.txt";
    std::ofstream(program) << "#!/bin/sh\n{ pwd; echo \"$0\"; echo \"$#\"; } > '" << record.string() << "'\nexit 7\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);

    EXPECT_EQ(inChild([&] { quorin::utilities::exitAndUpdate(root); }), 7);
    EXPECT_EQ(readFile(record), program.parent_path().string() + "\n" + program.string() + "\n0\n");
}

// An updater that cannot be started is logged with its path and the reason before the simulator is
// asked to quit.
TEST(UpdaterStart, AnUpdaterThatCannotStartIsLoggedAndTheSimulatorAskedToQuit) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& program)> place;
        const char* reason;
    };
    const Case cases[] = {
        {"missing", [](const std::filesystem::path&) {}, "No such file or directory"},
        {"not executable",
         [](const std::filesystem::path& program) {
             std::filesystem::create_directories(program.parent_path());
             std::ofstream(program) << "#!/bin/sh\nexit 7\n";
             std::filesystem::permissions(program, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
         },
         "Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quorin::test::TempDir root("quorin-updater-missing");
        const std::filesystem::path program = quorin::utilities::updaterProgramPath(root.path());
        c.place(program);
        const std::string expected = "[updater:error] Cannot start the updater " + program.string() + ": " + c.reason;
        // 0: the quit was asked for with the line already in the log; 1: no quit; 2: no line by then.
        const int status = inChild([&] {
            quorin::test::LogLines log;
            simctl::reset();
            simctl::setCurrentPlugin(simctl::addPlugin({"Quorin", "", "tolvane.plugin.quorin", ""}));
            struct Seen {
                const quorin::test::LogLines* log;
                std::string line;
                bool logged = false;
            } seen{&log, expected};
            XPLMRegisterCommandHandler(
                XPLMFindCommand("sim/operation/quit"),
                [](XPLMCommandRef, XPLMCommandPhase phase, void* refcon) {
                    auto* state = static_cast<Seen*>(refcon);
                    if (phase == xplm_CommandBegin)
                        state->logged = state->log->with(state->line).size() == 1;
                    return 1;
                },
                1, &seen);
            quorin::utilities::exitAndUpdate(root.path());
            _exit(!simctl::commandActive("sim/operation/quit") ? 1 : seen.logged ? 0 : 2);
        });
        EXPECT_EQ(status, 0);
    }
}

}  // namespace
