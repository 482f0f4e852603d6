// Without the real-data folder every test that reads real files fails with one message naming the
// folder, and no test program crashes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <regex>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct ChildRun {
    int status = -1;
    std::string output;
};

ChildRun runWithout(const std::string& program, const std::string& folder) {
    ChildRun run;
    // The cache store's tests read no real files and take long: left out.
    const std::string command =
        "QUORIN_REALDATA_DIR='" + folder + "' '" + program + "' --gtest_filter=-AirportDbStoreTest.* 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, n);
    run.status = pclose(pipe);
    return run;
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

}  // namespace

TEST(RealData, AMissingFolderFailsTheTestsThatNeedItWithOneMessage) {
    const std::string missing = "/nonexistent/quorin-realdata";
    const std::string message = "The real-data folder " + missing + " is missing";
    std::vector<std::string> programs;
    std::ifstream list(QUORIN_REALDATA_PROGRAMS_FILE);
    for (std::string program; std::getline(list, program);)
        if (!program.empty())
            programs.push_back(program);
    ASSERT_FALSE(programs.empty());
    // A parameterised case's line names its parameter too.
    const std::regex failedTest(R"(\[  FAILED  \] \S+(, where GetParam\(\) = .*)? \(\d+ ms\))");
    for (const auto& program : programs) {
        SCOPED_TRACE(program);
        const ChildRun run = runWithout(program, missing);
        ASSERT_TRUE(WIFEXITED(run.status)) << "ended by a signal:\n" << run.output.substr(run.output.size() - 2000);
        EXPECT_EQ(WEXITSTATUS(run.status), 1);
        const auto failed = static_cast<std::size_t>(
            std::distance(std::sregex_iterator(run.output.begin(), run.output.end(), failedTest), std::sregex_iterator()));
        EXPECT_GT(failed, 0u);
        EXPECT_GE(count(run.output, message), failed);   // each failed test says why
    }
}
