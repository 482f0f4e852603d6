/*
 * Checks how a log entry built with << is routed. The level picks stderr or stdout and a bracketed
 * tag, and Log::endl ends the entry. Error entries are also copied to a log file once one is set.
 * gtest captures the streams around the entries, and the death test runs the Fail level in a child
 * process.
 */
#include "framework/core/ppl/Log.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using PPL::Log;

TEST(PplLog, ErrorAndUndefinedEntriesGoToStandardError) {
    testing::internal::CaptureStderr();
    Log() << Log::Error << "dataref " << std::string("X") << " missing" << Log::endl;
    // An entry with no level is tagged FAIL-undefined and goes to stderr.
    Log() << "no level " << 3 << Log::endl;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ERROR] dataref X missing\n[FAIL-undefined] no level 3\n");
}

TEST(PplLog, InfoAndWarnGoToStandardOutput) {
    testing::internal::CaptureStdout();
    Log() << Log::Info << "a " << 1.5 << Log::endl;
    // The short is printed as the number 7, not as a character.
    Log() << Log::Warn << 'w' << static_cast<short>(7) << Log::endl;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[INFO] a 1.5\n[WARN] w7\n");
}

TEST(PplLog, EndlStartsTheNextEntryEmptyWithoutLevel) {
    Log log;
    testing::internal::CaptureStderr();
    log << Log::Error << "first" << Log::endl;
    // After endl the same object is reset to level -1 with empty text, so it can be reused.
    EXPECT_EQ(log.level(), -1);
    EXPECT_EQ(log.text(), "");
    log << "second" << Log::endl;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ERROR] first\n[FAIL-undefined] second\n");
}

TEST(PplLogDeathTest, FailEndsTheProcessWithStatusOne) {
    // The brackets are escaped because the third argument is a regular expression matched against
    // the child's stderr.
    EXPECT_EXIT(Log() << Log::Fail << "fatal" << Log::endl, testing::ExitedWithCode(1), "\\[FAIL\\] fatal");
}

TEST(PplLog, LogFileIsTruncatedAndReceivesEachEntryAtOnce) {
    quorin::test::TempDir dir;
    const auto file = dir / "ppl.txt";
    std::ofstream(file) << "an older run\n";
    auto readFile = [&] {
        std::ifstream in(file);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    PPL::LogWriter::getLogger().setLogFile(file.string());
    // Setting the file discards its earlier content.
    EXPECT_EQ(readFile(), "");
    testing::internal::CaptureStderr();
    Log() << Log::Error << "to file" << Log::endl;
    EXPECT_EQ(readFile(), "[ERROR] to file\n");   // flushed while the file is still open
    // An entry with no level is not written to the file.
    Log() << "undefined stays on stderr" << Log::endl;
    const std::string err = testing::internal::GetCapturedStderr();
    // The writer from getLogger is shared by every Log, so the test points it away from the
    // temporary file before ending.
    PPL::LogWriter::getLogger().setLogFile("/nonexistent-folder/x.txt");   // back to the console
    EXPECT_EQ(readFile(), "[ERROR] to file\n");
    EXPECT_EQ(err, "[FAIL-undefined] undefined stays on stderr\n");
}
