/*
 * Builds log lines with Log and prints them through the one LogWriter. The manipulators set a
 * level and operator<< appends text. Log::endl packs the level, the time and the text into a
 * LogEntry and hands it to postEntry. postEntry holds the writer's mutex while it picks a prefix
 * and a target: the log file when one is open and good, else the console. A Fail entry ends the
 * process.
 */
#include "framework/core/ppl/Log.h"

#include <cstdlib>
#include <iostream>

namespace PPL {

LogWriter& LogWriter::getLogger() {
    static LogWriter instance;
    return instance;
}

void LogWriter::setLogFile(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (file_.is_open())
        file_.close();
    file_.clear();
    file_.open(path, std::ios::out | std::ios::trunc);
}

void LogWriter::postEntry(const LogEntry& entry) {
    std::lock_guard lock(mutex_);
    const char* prefix = "[FAIL-undefined] ";
    std::ostream* console = &std::cerr;
    switch (entry.level) {
    case 0: prefix = "[FAIL] "; break;
    case 1: prefix = "[ERROR] "; break;
    case 2: prefix = "[WARN] "; console = &std::cout; break;
    case 3: prefix = "[INFO] "; console = &std::cout; break;
    default: break;
    }
    // Only levels 0 to 3 may go to the file. Any other level, such as -1 when endl comes without a
    // manipulator, goes to std::cerr with the undefined prefix.
    const bool toFile = entry.level >= 0 && entry.level <= 3 && file_.is_open() && file_.good();
    std::ostream& out = toFile ? static_cast<std::ostream&>(file_) : *console;
    out << prefix << entry.text << '\n';
    out.flush();
    // The line is flushed before exiting, so the FAIL text is written out first.
    if (entry.level == 0)
        std::exit(1);
}

Log::Log() : writer_(&LogWriter::getLogger()) {}

Log& Log::operator<<(short value) { return append(value); }
Log& Log::operator<<(int value) { return append(value); }
Log& Log::operator<<(double value) { return append(value); }
Log& Log::operator<<(char value) { return append(value); }
Log& Log::operator<<(const std::string& value) { return append(value); }
Log& Log::operator<<(const char* value) { return append(value ? value : ""); }

Log& Log::Info(Log& log) {
    log.level_ = 3;
    return log;
}
Log& Log::Warn(Log& log) {
    log.level_ = 2;
    return log;
}
Log& Log::Error(Log& log) {
    log.level_ = 1;
    return log;
}
Log& Log::Fail(Log& log) {
    log.level_ = 0;
    return log;
}

Log& Log::endl(Log& log) {
    const std::time_t now = std::time(nullptr);
    // A failed std::time call returns -1, which is stored as 0.
    LogEntry entry{log.level_, now == static_cast<std::time_t>(-1) ? 0 : now, log.text_.str()};
    // Empties the text, clears the stream's state and drops the level, so the next message starts
    // fresh.
    log.text_.str({});
    log.text_.clear();
    log.level_ = -1;
    log.writer_->postEntry(entry);
    return log;
}

}  // namespace PPL
