/*
 * Tests the LogService singleton. init opens a dated file in a folder after trimming older files,
 * log formats lines with fmt and writes those at or above the threshold, and teardown adds an end
 * banner and closes the file. Because the instance outlives each test, the fixture tears it down
 * and restores the persistent flag and info level after every test, while TempDir supplies a fresh
 * folder. Further tests cover the persistent last-log copy, concurrent writers, a formatter that
 * throws, and per-thread Capture objects whose lines are written only through replay.
 */
#include "framework/core/logger/LogService.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <set>
#include <thread>

namespace fs = std::filesystem;
using yarlo::logger::LogService;

namespace {

// Creates a file and backdates its modification time by age; rotation picks files by this time, so
// larger ages mean older files.
void touch(const fs::path& file, std::chrono::seconds age) {
    std::ofstream(file) << "old";
    fs::last_write_time(file, fs::file_time_type::clock::now() - age);
}

// Returns the file's lines without their line breaks; a file that cannot be opened gives no lines.
std::vector<std::string> readLines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Filenames of the folder's direct entries, dot files included.
std::set<std::string> names(const fs::path& folder) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        out.insert(e.path().filename().string());
    return out;
}

class LogServiceTest : public ::testing::Test {
protected:
    // The singleton keeps its open file, persistent flag and level across tests, so each is reset
    // here.
    void TearDown() override {
        auto& log = LogService::getInstance();
        log.teardown();
        log.setPersistentLog(false);
        log.setLogLevel(LogService::info);
    }
    LogService& log = LogService::getInstance();
    quorin::test::TempDir dir{"quorin-log"};
};

}  // namespace

// Year, month and day, then three two-digit time fields, separated by dots and a single hyphen.
TEST_F(LogServiceTest, TimeStampFormat) {
    EXPECT_TRUE(std::regex_match(yarlo::util::GetLocalTimeStamp(), std::regex(R"(\d{4}\.\d{2}\.\d{2}-\d{2}\.\d{2}\.\d{2})")));
}

// With the threshold at trace, the four lines are the wake-up banner, the two messages and the end
// banner from teardown. The braced text is passed as an argument, so it is printed verbatim rather
// than parsed as a format string. The bracketed time and its space take 11 characters, hence
// substr(11).
TEST_F(LogServiceTest, WritesTaggedLinesInTheExactFormat) {
    log.init(dir.path() / "logs", LogService::trace);
    log.log(LogService::debug, "util", "value {} and {}", 42, std::string("text"));
    log.log(LogService::warn, "plugin", "{}", "braces {} stay {0}");
    ASSERT_TRUE(fs::exists(log.logFilePath()));
    EXPECT_TRUE(std::regex_match(fs::path(log.logFilePath()).filename().string(),
                                 std::regex(R"(\d{4}\.\d{2}\.\d{2}-\d{2}\.\d{2}\.\d{2}-log\.txt)")));
    log.teardown();
    // logFilePath still names the file after teardown, so it can be read back.
    const auto lines = readLines(log.logFilePath());
    ASSERT_EQ(lines.size(), 4u);
    const std::string time = R"(\[\d{2}\.\d{2}\.\d{2}\] )";
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(time + R"(\[logger:info\] Logger wakes up)")));
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(time + R"(\[util:debug\] value 42 and text)")));
    EXPECT_EQ(lines[2].substr(11), "[plugin:warn] braces {} stay {0}");
    EXPECT_TRUE(std::regex_match(lines[3], std::regex(time + R"(\[logger:info\] End of log)")));
}

// The banners are written at info, so a warn threshold hides them along with the info line,
// leaving only the error.
TEST_F(LogServiceTest, ThresholdSuppressesLowerLevelsAndTheBanners) {
    log.init(dir.path(), LogService::warn);
    log.log(LogService::info, "x", "hidden");
    log.log(LogService::error, "x", "shown");
    log.teardown();
    const auto lines = readLines(log.logFilePath());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("[x:error] shown"), std::string::npos);
}

// old-0 is the oldest regular file at 1000 s and old-11 the newest at 890 s, while .hidden is
// older still. init deletes regular files oldest first until nine remain and leaves the dot file
// alone, then adds its own file; here old-0 to old-2 go.
TEST_F(LogServiceTest, RotationKeepsNineRegularFilesAndIgnoresDotFiles) {
    const fs::path logs = dir.path() / "logs";
    fs::create_directories(logs);
    for (int i = 0; i < 12; ++i)
        touch(logs / ("old-" + std::to_string(i) + ".txt"), std::chrono::seconds(1000 - i * 10));
    touch(logs / ".hidden", std::chrono::seconds(5000));
    log.init(logs, LogService::trace);
    const auto left = names(logs);
    EXPECT_EQ(left.size(), 11u);   // 9 kept, the new dated file, the dot file
    EXPECT_TRUE(left.count(".hidden"));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(left.count("old-" + std::to_string(i) + ".txt")) << i;
    for (int i = 3; i < 12; ++i)
        EXPECT_TRUE(left.count("old-" + std::to_string(i) + ".txt")) << i;
}

// f0 and f1 both sit at base and the others follow one second apart. With ten regular files one
// must go, and only one of the tied pair does, so files with equal times are each counted.
TEST_F(LogServiceTest, FilesWrittenInTheSameSecondAllCount) {
    const fs::path logs = dir.path() / "logs";
    fs::create_directories(logs);
    const auto base = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (int i = 0; i < 10; ++i) {
        std::ofstream(logs / ("f" + std::to_string(i))) << i;
        // f0 and f1 share the oldest second
        fs::last_write_time(logs / ("f" + std::to_string(i)), base + std::chrono::seconds(i == 0 ? 0 : i - 1));
    }
    log.init(logs, LogService::trace);
    const auto left = names(logs);
    EXPECT_EQ(left.size(), 10u);   // exactly one of the ten deleted, plus the new file
    EXPECT_EQ(left.count("f0") + left.count("f1"), 1u);
}

// The old last-log.txt is one of the ten files in rotation. At ten hours old it is the one
// deleted; at 104 s, old-8 at 108 s is the oldest and goes instead. Either way last-log.txt ends
// up holding only this run's two lines, the same as the dated file. Each case gets its own folder
// named after the file it expects deleted.
TEST_F(LogServiceTest, PersistentLogHoldsOnlyThisRunAndCountsInTheRotation) {
    // Nine old files old-0 (100 s) to old-8 (108 s) and an old "last-log.txt": the oldest of the ten
    // goes, whichever it is; a deleted "last-log.txt" is created anew.
    struct Case {
        std::chrono::seconds lastLogAge;
        std::string deleted;
    };
    const std::vector<Case> cases{{std::chrono::hours(10), "last-log.txt"}, {std::chrono::seconds(104), "old-8"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deleted);
        const fs::path logs = dir.path() / c.deleted / "a" / "b" / "logs";   // missing parents are created
        fs::create_directories(logs);
        touch(logs / "last-log.txt", c.lastLogAge);
        std::set<std::string> expected{"last-log.txt"};
        for (int i = 0; i < 9; ++i) {
            touch(logs / ("old-" + std::to_string(i)), std::chrono::seconds(100 + i));
            expected.insert("old-" + std::to_string(i));
        }
        log.setPersistentLog(true);
        log.init(logs, LogService::trace);
        log.log(LogService::info, "plugin", "Quorin {}", "1.0.0+2");
        expected.erase(c.deleted);
        expected.insert("last-log.txt");
        expected.insert(fs::path(log.logFilePath()).filename().string());
        EXPECT_EQ(names(logs), expected);
        const auto last = readLines(logs / "last-log.txt");
        ASSERT_EQ(last.size(), 2u);
        EXPECT_NE(last[1].find("Quorin 1.0.0+2"), std::string::npos);
        EXPECT_EQ(readLines(log.logFilePath()), last);
        // Closed at the end of each case, because init is ignored while the service is
        // initialised.
        log.teardown();
    }
}

// A second init while initialised is ignored and creates nothing, and after teardown a new init
// starts a run whose last two lines are the message and the end banner.
TEST_F(LogServiceTest, CreatesAMissingFolderAndCanBeStartedAgain) {
    const fs::path logs = dir.path() / "x" / "y" / "logs";
    log.init(logs, LogService::trace);
    ASSERT_TRUE(fs::is_directory(logs));
    EXPECT_TRUE(log.isInitialised());
    log.init(dir.path() / "elsewhere", LogService::trace);   // no effect while initialised
    EXPECT_FALSE(fs::exists(dir.path() / "elsewhere"));
    log.teardown();
    EXPECT_FALSE(log.isInitialised());
    log.log(LogService::error, "x", "not written anywhere");
    log.init(logs, LogService::trace);
    log.log(LogService::info, "x", "second run");
    log.teardown();
    const auto lines = readLines(log.logFilePath());
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("End of log"), std::string::npos);
    // end()[-2] is the second-to-last line, just before the end banner.
    EXPECT_EQ(lines.end()[-2].substr(11), "[x:info] second run");
}

// create_directories cannot make a folder under a regular file, so init lets the filesystem_error
// through and the service stays uninitialised.
TEST_F(LogServiceTest, AFolderThatIsAFileFailsWithAFilesystemError) {
    std::ofstream(dir.path() / "file") << "x";
    EXPECT_THROW(log.init(dir.path() / "file" / "logs", LogService::trace), fs::filesystem_error);
    EXPECT_FALSE(log.isInitialised());
}

// Four threads of 200 lines plus the two banners give 802 lines; every inner line matching the
// full pattern shows none was split or merged with another.
TEST_F(LogServiceTest, LinesFromManyThreadsStayWhole) {
    log.init(dir.path(), LogService::trace);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i)
                log.log(LogService::info, "worker", "thread {} line {}", t, i);
        });
    for (auto& thread : threads)
        thread.join();
    log.teardown();
    const auto lines = readLines(log.logFilePath());
    ASSERT_EQ(lines.size(), 802u);
    const std::regex line(R"(\[\d{2}\.\d{2}\.\d{2}\] \[worker:info\] thread \d line \d+)");
    // Starts at 1 and stops before the last line to skip the banners.
    for (std::size_t i = 1; i + 1 < lines.size(); ++i)
        ASSERT_TRUE(std::regex_match(lines[i], line)) << lines[i];
}

namespace {
struct Unprintable {};
}  // namespace

// Inherits parsing from the string_view formatter, so only format is supplied, and it throws
// fmt::format_error.
template <>
struct fmt::formatter<Unprintable> : fmt::formatter<std::string_view> {
    auto format(const Unprintable&, fmt::format_context&) const -> fmt::format_context::iterator {
        throw fmt::format_error("cannot print this");
    }
};

// The throw is caught inside log, which writes one line with the unformatted pattern and the error
// text, so with the banners the file has three lines.
TEST_F(LogServiceTest, AFailingArgumentWritesOneFallbackLineAndNeverThrows) {
    log.init(dir.path(), LogService::trace);
    EXPECT_NO_THROW(log.log(LogService::error, "util", "value {}", Unprintable{}));
    log.teardown();
    const auto lines = readLines(log.logFilePath());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].substr(11), "[util:error] value {} (log line could not be formatted: cannot print this)");
}

// A Capture on a thread keeps that thread's lines out of the file and hands them over through
// take. A nested Capture takes what is logged while it exists, the outer one the rest, and the
// threshold still drops the trace line. The main thread has no Capture, so its line is written at
// once. replay writes lines in the order received, putting the nested warning after the outer
// error.
TEST_F(LogServiceTest, CapturedLinesAreWrittenOnlyWhenReplayed) {
    log.init(dir.path() / "logs", LogService::debug);
    std::vector<LogService::Line> outer;
    std::vector<LogService::Line> inner;
    std::thread worker([&] {
        LogService::Capture capture;
        log.log(LogService::info, "worker", "first {}", 1);
        log.log(LogService::trace, "worker", "below the threshold");
        {
            LogService::Capture nested;
            log.log(LogService::warn, "nested", "inner");
            inner = nested.take();
        }
        log.log(LogService::error, "worker", "second");
        outer = capture.take();
    });
    worker.join();
    log.log(LogService::info, "main", "written at once");
    // Nothing of the worker's was written; the main thread's line was.
    std::vector<std::string> lines = readLines(log.logFilePath());
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().ends_with("[main:info] written at once"));
    const std::size_t before = lines.size();
    ASSERT_EQ(outer.size(), 2u);
    ASSERT_EQ(inner.size(), 1u);
    log.replay(outer);
    log.replay(inner);
    lines = readLines(log.logFilePath());
    ASSERT_EQ(lines.size(), before + 3);
    EXPECT_TRUE(lines[before].ends_with("[worker:info] first 1"));
    EXPECT_TRUE(lines[before + 1].ends_with("[worker:error] second"));
    EXPECT_TRUE(lines[before + 2].ends_with("[nested:warn] inner"));
}
