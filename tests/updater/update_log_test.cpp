/*
 * Checks the update log's static formatters and its callback. It covers file names built from a
 * local time, the layout of a line (mark, level name, timestamp, caller note, message), and that
 * both info and severe lines reach the callback.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "model/update_log.h"

namespace updater {
namespace {

UpdateLog::Clock::time_point localTime(int year, int month, int day, int hour, int minute, int second,
                                       int microseconds) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // A value of -1 lets mktime choose daylight saving, so the time point turns back into the same
  // local wall-clock fields.
  local.tm_isdst = -1;
  return UpdateLog::Clock::from_time_t(std::mktime(&local)) + std::chrono::microseconds(microseconds);
}

TEST(UpdateLogTest, FileNameUsesPlainNumbers) {
  // The fields are not zero-padded: 2021-03-05 07:08:09 gives "202135-789". The microseconds never
  // appear in the name.
  EXPECT_EQ(UpdateLog::fileName(localTime(2021, 3, 5, 7, 8, 9, 0)), "202135-789-update-log.txt");
  EXPECT_EQ(UpdateLog::fileName(localTime(2023, 11, 25, 23, 59, 30, 999999)), "20231125-235930-update-log.txt");
}

TEST(UpdateLogTest, LinesCarryMarkLevelTimeAndCallerNote) {
  struct Case {
    LogLevel level;
    int microseconds;
    std::string expected;
  };
  const Case cases[] = {
      {LogLevel::info, 123456, "\U0001F47B INFO 2021-03-05 07:08:09.123456 [caller info not available] hello"},
      {LogLevel::info, 123000, "\U0001F47B INFO 2021-03-05 07:08:09.123 [caller info not available] hello"},
      {LogLevel::severe, 7, "\u203C\uFE0F SEVERE 2021-03-05 07:08:09.000007 [caller info not available] hello"},
      {LogLevel::severe, 0, "\u203C\uFE0F SEVERE 2021-03-05 07:08:09.000 [caller info not available] hello"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UpdateLog::formatLine(c.level, localTime(2021, 3, 5, 7, 8, 9, c.microseconds), "hello"), c.expected);
  }
}

TEST(UpdateLogTest, EveryLevelReachesTheCallback) {
  std::vector<std::string> lines;
  const UpdateLog log([&lines](const std::string& line) { lines.push_back(line); });
  // The braces come back unchanged in the line, so the message is not used as a format string.
  log.info("first {}");
  log.severe("second");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with("\U0001F47B INFO "));
  EXPECT_TRUE(lines[0].ends_with(" [caller info not available] first {}"));
  EXPECT_TRUE(lines[1].starts_with("\u203C\uFE0F SEVERE "));
  EXPECT_TRUE(lines[1].ends_with(" [caller info not available] second"));
}

}  // namespace
}  // namespace updater
