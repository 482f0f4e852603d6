/*
 * A Log collects text and a level until Log::endl sends them as a LogEntry to the LogWriter that
 * getLogger returns. The level functions and endl are applied through the operator<< that takes a
 * function pointer.
 */
#pragma once
// PPL's own small log: a message builder used like a stream, and the single writer that prints it.
#include <ctime>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

namespace PPL {

struct LogEntry {
    int level;
    std::time_t time;
    std::string text;
};

class LogWriter {
public:
    static LogWriter& getLogger();
    void setLogFile(const std::string& path);
    void postEntry(const LogEntry& entry);

    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

private:
    // Private, so the static instance inside getLogger is the only writer.
    LogWriter() = default;
    std::ofstream file_;
    std::mutex mutex_;
};

class Log {
public:
    Log();

    Log& operator<<(short value);
    Log& operator<<(int value);
    Log& operator<<(double value);
    Log& operator<<(char value);
    Log& operator<<(const std::string& value);
    Log& operator<<(const char* value);
    // Lets Log::Info, Log::endl and the others be written into the chain, as std::endl is for
    // streams.
    Log& operator<<(Log& (*manipulator)(Log&)) { return manipulator(*this); }

    static Log& Info(Log& log);
    static Log& Warn(Log& log);
    static Log& Error(Log& log);
    static Log& Fail(Log& log);
    static Log& endl(Log& log);

    int level() const { return level_; }
    std::string text() const { return text_.str(); }

private:
    template <typename T>
    Log& append(const T& value) {
        text_ << value;
        return *this;
    }

    // -1 means no level is set, and endl puts it back after each entry.
    int level_ = -1;
    LogWriter* writer_;
    std::ostringstream text_;
};

}  // namespace PPL
