#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace updater {

enum class LogLevel { info, severe };

// A small levelled logger: each formatted line goes to the line callback.
class UpdateLog {
 public:
  using Clock = std::chrono::system_clock;
  using LineCallback = std::function<void(const std::string& line)>;

  explicit UpdateLog(LineCallback onLine);

  void info(std::string_view message) const;
  void severe(std::string_view message) const;

  // "👻 INFO 2021-03-05 07:08:09.123 [caller info not available] message" (local time;
  // microseconds follow the milliseconds when they are not zero).
  static std::string formatLine(LogLevel level, Clock::time_point time, std::string_view message);

  // Local date and time as plain numbers without leading zeros: "202135-789-update-log.txt".
  static std::string fileName(Clock::time_point time);

 private:
  LineCallback onLine_;
};

}  // namespace updater
