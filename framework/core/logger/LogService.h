#pragma once
// The process-wide logger: tagged, levelled lines into a dated file (and "last-log.txt").
#include <fmt/chrono.h>
#include <fmt/format.h>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace yarlo::util {
// Local time formatted "%Y.%m.%d-%H.%M.%S"; names log files and crash reports.
std::string GetLocalTimeStamp();
}

namespace yarlo::logger {

class LogService {
public:
    enum Level { trace = 0, debug = 1, info = 2, warn = 3, error = 4, critical = 5 };

    static LogService& getInstance();

    LogService(const LogService&) = delete;
    LogService& operator=(const LogService&) = delete;

    void init(const std::filesystem::path& folder, Level threshold);
    void teardown();
    void setLogLevel(Level threshold) { threshold_ = threshold; }
    void setPersistentLog(bool persistent) { persistent_ = persistent; }

    // Never throws: a line that cannot be formatted is replaced by a fallback line naming the error.
    template <typename... Args>
    void log(Level level, std::string_view tag, fmt::format_string<Args...> format, Args&&... args) noexcept {
        if (level < threshold_)
            return;
        try {
            writeLine(level, tag, fmt::format(format, std::forward<Args>(args)...));
        } catch (const std::exception& e) {
            writeFallback(level, tag, std::string_view(fmt::string_view(format).data(), fmt::string_view(format).size()), e.what());
        } catch (...) {
            writeFallback(level, tag, std::string_view(fmt::string_view(format).data(), fmt::string_view(format).size()), "unknown error");
        }
    }

    // A line kept by a capture.
    struct Line {
        Level level;
        std::string tag;
        std::string message;
    };
    // While alive, the lines its thread logs are kept in it instead of written (work split over threads
    // keeps its lines for the thread that writes them in order). Captures on one thread nest.
    class Capture {
    public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;
        std::vector<Line> take() { return std::move(lines_); }

    private:
        std::vector<Line> lines_;
        std::vector<Line>* previous_;
    };
    // Writes captured lines as they would have been written when logged.
    void replay(const std::vector<Line>& lines) noexcept;

    static void writeToStream(const std::string& line, std::ofstream& stream, bool extraFlush);

    static const char* levelName(Level level);
    bool isInitialised() const { return initialised_; }
    const std::string& logFilePath() const { return logFilePath_; }
    const std::string& lastLogFilePath() const { return lastLogFilePath_; }

    // Called by the crash handler before its clean-up. From then on no call waits for the lock held by the
    // crashed thread (its lines are dropped) and waits only briefly for a lock held by another thread.
    void enterCrashMode() noexcept;
    // For the crash clean-up: closes the files unless the lock cannot be had (the lines are already flushed).
    void closeAfterCrash() noexcept;

private:
    LogService() = default;
    ~LogService() = default;

    void rotate(const std::filesystem::path& folder);
    void writeLine(Level level, std::string_view tag, const std::string& message) noexcept;
    void writeFallback(Level level, std::string_view tag, std::string_view format, const char* error) noexcept;
    // Takes the lock; false only in crash mode when it cannot be had without waiting for the crashed thread.
    bool acquire(std::unique_lock<std::mutex>& lock) noexcept;
    void closeFiles();

    std::uint64_t maxFiles_ = 9;
    bool persistent_ = false;
    bool initialised_ = false;
    Level threshold_ = info;
    std::string logFilePath_;
    std::ofstream logFile_;
    std::string lastLogFilePath_;
    std::ofstream lastLogFile_;
    std::mutex mutex_;
    std::atomic<std::thread::id> lockOwner_{};
    std::atomic<bool> crashMode_{false};
};

inline void init(const std::filesystem::path& folder, LogService::Level threshold) {
    LogService::getInstance().init(folder, threshold);
}
inline void teardown() { LogService::getInstance().teardown(); }
inline void setLogLevel(LogService::Level threshold) { LogService::getInstance().setLogLevel(threshold); }
inline void setPersistentLog(bool persistent) { LogService::getInstance().setPersistentLog(persistent); }

}  // namespace yarlo::logger
