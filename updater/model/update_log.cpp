/*
 * Formats log lines as a level marker, a local timestamp and the message, and hands each line to
 * the callback given at construction. info and severe stamp the current time, while the static
 * formatLine and fileName take the time as an argument. Timestamps join the local calendar time
 * with the sub-second part of the time point.
 */
#include "model/update_log.h"

#include <ctime>
#include <cstdio>

namespace updater {

namespace {

// Goes through time_t, so the result holds whole seconds only; localtime_r fills a caller-owned
// struct instead of shared static storage.
std::tm localTime(UpdateLog::Clock::time_point time) {
  const std::time_t seconds = UpdateLog::Clock::to_time_t(time);
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

}  // namespace

UpdateLog::UpdateLog(LineCallback onLine) : onLine_(std::move(onLine)) {}

void UpdateLog::info(std::string_view message) const {
  onLine_(formatLine(LogLevel::info, Clock::now(), message));
}

void UpdateLog::severe(std::string_view message) const {
  onLine_(formatLine(LogLevel::severe, Clock::now(), message));
}

std::string UpdateLog::formatLine(LogLevel level, Clock::time_point time, std::string_view message) {
  const std::tm local = localTime(time);
  const auto sinceEpoch = std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch());
  // The remainder is negative for times before the epoch; adding one second brings it into
  // 0..999999, e.g. -250000 becomes 750000.
  auto micros = sinceEpoch.count() % 1000000;
  if (micros < 0) {
    micros += 1000000;
  }
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(micros / 1000));
  std::string line = level == LogLevel::info ? "\U0001F47B INFO " : "\u203C\uFE0F SEVERE ";
  line += stamp;
  // Example: 123456 microseconds print .123 followed by 456, while 123000 print only .123.
  if (micros % 1000 != 0) {
    char extra[8];
    std::snprintf(extra, sizeof extra, "%03d", static_cast<int>(micros % 1000));
    line += extra;
  }
  line += " [caller info not available] ";
  line += message;
  return line;
}

std::string UpdateLog::fileName(Clock::time_point time) {
  const std::tm local = localTime(time);
  return std::to_string(local.tm_year + 1900) + std::to_string(local.tm_mon + 1) + std::to_string(local.tm_mday) +
         "-" + std::to_string(local.tm_hour) + std::to_string(local.tm_min) + std::to_string(local.tm_sec) +
         "-update-log.txt";
}

}  // namespace updater
