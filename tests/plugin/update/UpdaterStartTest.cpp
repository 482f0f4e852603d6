// The updater start: the process becomes the program inside the plug-in folder, run in its own folder
// without a shell; when that fails the simulator is asked to quit.
#include "plugin/update/UpdateCheck.h"

#include "simctl/commands.h"
#include "simctl/sim.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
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

TEST(UpdaterStart, AMissingUpdaterAsksTheSimulatorToQuit) {
    quorin::test::TempDir root("quorin-updater-missing");
    const int status = inChild([&] {
        simctl::reset();
        quorin::utilities::exitAndUpdate(root.path());
        _exit(simctl::commandActive("sim/operation/quit") ? 0 : 1);
    });
    EXPECT_EQ(status, 0);
}

}  // namespace
