/*
 * Implements a single process-wide logger that writes time-stamped, tagged lines to a dated file
 * and, when persistent, to last-log.txt, with all writes guarded by one mutex. init creates the
 * folder, trims old files through rotate and opens the streams. Each log call reaches writeLine,
 * which either appends the line to the calling thread's active Capture or takes the lock, formats
 * the line and writes it. acquire and the lockOwner_ mark let crash clean-up skip the lock, or
 * wait briefly for it, instead of blocking forever on a thread that stopped while holding it.
 * teardown and closeAfterCrash both end in closeFiles, which clears initialised_ so init can run
 * again.
 */
#include "framework/core/logger/LogService.h"

#include <chrono>
#include <map>

namespace fs = std::filesystem;

namespace {

// Marks the thread that holds the logger's lock, from just after locking to just before unlocking.
class LockOwnerMark {
public:
    explicit LockOwnerMark(std::atomic<std::thread::id>& owner) : owner_(owner) { owner_.store(std::this_thread::get_id()); }
    ~LockOwnerMark() { owner_.store(std::thread::id()); }
    LockOwnerMark(const LockOwnerMark&) = delete;
    LockOwnerMark& operator=(const LockOwnerMark&) = delete;

private:
    std::atomic<std::thread::id>& owner_;
};

// How long the crash clean-up waits for a lock that another (running) thread holds.
constexpr auto kCrashLockWait = std::chrono::milliseconds(200);

}  // namespace

namespace yarlo::util {

std::string GetLocalTimeStamp() {
    // The fields run from year down to second and are zero-padded, so file names sort in the same
    // order as their times.
    return fmt::format("{:%Y.%m.%d-%H.%M.%S}", fmt::localtime(std::time(nullptr)));
}

}  // namespace yarlo::util

namespace yarlo::logger {

LogService& LogService::getInstance() {
    // A function-local static is built on the first call, and C++ makes that first construction
    // thread-safe.
    static LogService instance;
    return instance;
}

const char* LogService::levelName(Level level) {
    static constexpr const char* names[] = {"trace", "debug", "info", "warn", "error", "critical"};
    const auto index = static_cast<int>(level);
    // Any value outside 0 to 5 yields "unknown" instead of reading past the table.
    return index >= 0 && index < 6 ? names[index] : "unknown";
}

void LogService::init(const fs::path& folder, Level threshold) {
    // A second init while initialised is ignored completely, and the threshold passed to it is not
    // applied either.
    if (initialised_)
        return;
    threshold_ = threshold;

    std::error_code ec;
    // Querying with an error code keeps a missing folder from throwing, so it can be created
    // below; any other error is rethrown with the path.
    const auto status = fs::status(folder, ec);
    if (ec && ec != std::errc::no_such_file_or_directory)
        throw fs::filesystem_error("cannot read the log folder's status", folder, ec);
    if (!fs::exists(status))
        fs::create_directories(folder);

    // Rotation runs before the new file is opened, so the new file is not counted and the folder
    // ends up with one more dated file than maxFiles_ allows.
    rotate(folder);

    logFilePath_ = (folder / (util::GetLocalTimeStamp() + "-log.txt")).string();
    logFile_ = std::ofstream(logFilePath_, std::ios::out | std::ios::trunc);
    if (persistent_) {
        lastLogFilePath_ = (folder / "last-log.txt").string();
        lastLogFile_ = std::ofstream(lastLogFilePath_, std::ios::out | std::ios::trunc);
    }
    // log does not check initialised_, so this line is written even though the flag is only set
    // afterwards.
    if (threshold_ <= info)
        log(info, "logger", "Logger wakes up");
    initialised_ = true;
}

// Keeps the newest files of the folder. Files are keyed by their last write time in whole seconds;
// files written in the same second take the next free second, in listing order.
void LogService::rotate(const fs::path& folder) {
    // The map is ordered by key, so begin() is always the oldest file.
    std::map<long long, fs::path> candidates;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // Directories and dot-files are never deleted; last-log.txt counts like any other file.
        if (!entry.is_regular_file() || entry.path().filename().string().starts_with("."))
            continue;
        const auto written = std::chrono::file_clock::to_sys(entry.last_write_time());
        long long key = std::chrono::duration_cast<std::chrono::seconds>(written.time_since_epoch()).count();
        // Example: three files written in second 100 get keys 100, 101 and 102, and a file
        // actually written in second 101 then moves to 103.
        while (candidates.count(key))
            ++key;
        candidates.emplace(key, entry.path());
    }
    // Example: with 12 candidates and maxFiles_ 9, the three lowest keys are removed.
    while (candidates.size() > maxFiles_) {
        auto oldest = candidates.begin();
        std::error_code ec;
        // A file that is already gone does not stop rotation; any other removal error throws.
        if (!fs::remove(oldest->second, ec) && ec && ec != std::errc::no_such_file_or_directory)
            throw fs::filesystem_error("cannot delete an old log file", oldest->second, ec);
        candidates.erase(oldest);
    }
}

void LogService::teardown() {
    std::unique_lock lock(mutex_, std::defer_lock);
    // In crash mode acquire can fail, and teardown then leaves the files open.
    if (!acquire(lock))
        return;
    // Declared after the lock, so it is destroyed first and the mark is cleared before the mutex
    // is released.
    LockOwnerMark owner(lockOwner_);
    if (initialised_ && threshold_ <= info) {
        // The closing line is written under the lock already held.
        try {
            const std::time_t now = std::time(nullptr);
            const std::string line =
                fmt::format("[{:%H.%M.%S}] [{}:{}] {}", fmt::localtime(now), "logger", levelName(info), "End of log");
            // Calling log here would re-enter writeLine and lock mutex_ a second time, which a
            // std::mutex does not allow; this path also bypasses any active Capture.
            writeToStream(line, logFile_, true);
            if (persistent_)
                writeToStream(line, lastLogFile_, true);
        } catch (...) {
        }
    }
    // Files are closed even when the threshold suppressed the closing line.
    closeFiles();
}

void LogService::closeFiles() {
    if (logFile_.is_open())
        logFile_.close();
    if (lastLogFile_.is_open())
        lastLogFile_.close();
    // clear resets error flags left by a failed write or close.
    logFile_.clear();
    lastLogFile_.clear();
    initialised_ = false;
}

// Only an atomic store, so it cannot block even while another thread holds the lock.
void LogService::enterCrashMode() noexcept { crashMode_.store(true); }

void LogService::closeAfterCrash() noexcept {
    // Crash mode is set before locking so that acquire uses the bounded wait instead of blocking.
    enterCrashMode();
    std::unique_lock lock(mutex_, std::defer_lock);
    if (!acquire(lock))
        return;
    LockOwnerMark owner(lockOwner_);
    // The catch keeps the noexcept promise even if closing throws.
    try {
        closeFiles();
    } catch (...) {
    }
}

bool LogService::acquire(std::unique_lock<std::mutex>& lock) noexcept {
    try {
        // Outside crash mode the call blocks until the lock is free.
        if (!crashMode_.load()) {
            lock.lock();
            return true;
        }
        // If this thread is the one marked as holding the lock, waiting could never succeed, so
        // the call gives up at once and the line is dropped.
        if (lockOwner_.load() == std::this_thread::get_id())
            return false;
        // Retries try_lock, yielding between tries, for up to kCrashLockWait (200 ms); after that
        // the caller gets false.
        const auto deadline = std::chrono::steady_clock::now() + kCrashLockWait;
        while (!lock.try_lock()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    } catch (...) {
        return false;
    }
}

void LogService::writeToStream(const std::string& line, std::ofstream& stream, bool extraFlush) {
    // Lines sent to a closed or failed stream are dropped silently.
    if (!stream.good() || !stream.is_open())
        return;
    stream << line << '\n';
    stream.flush();
    if (extraFlush)
        stream.flush();
}

namespace {
// Points at the lines vector of the innermost live Capture on this thread; null means lines go to
// the files.
thread_local std::vector<LogService::Line>* captured = nullptr;
}

// Each Capture saves the previous pointer and its destructor restores it, so captures must end in
// reverse order and on the thread that made them.
LogService::Capture::Capture() : previous_(captured) { captured = &lines_; }

LogService::Capture::~Capture() { captured = previous_; }

// Each line goes through writeLine again, so replaying inside an active Capture moves the lines
// into that capture. The threshold is not checked a second time.
void LogService::replay(const std::vector<Line>& lines) noexcept {
    for (const Line& line : lines)
        writeLine(line.level, line.tag, line.message);
}

void LogService::writeLine(Level level, std::string_view tag, const std::string& message) noexcept {
    try {
        // Captured lines store no time; they are stamped with the time of replay.
        if (captured) {
            captured->push_back({level, std::string(tag), message});
            return;
        }
        std::unique_lock lock(mutex_, std::defer_lock);
        if (!acquire(lock))
            return;
        LockOwnerMark owner(lockOwner_);
        const std::time_t now = std::time(nullptr);
        std::string line;
        try {
            // If local time cannot be formatted, the line is still written with a dashed time and
            // the error text.
            line = fmt::format("[{:%H.%M.%S}] [{}:{}] {}", fmt::localtime(now), tag, levelName(level), message);
        } catch (const std::exception& e) {
            line = fmt::format("[--.--.--] [{}:{}] {} ({})", tag, levelName(level), message, e.what());
        }
        // Lines at info or above ask for the extra flush.
        const bool extraFlush = level >= info;
        writeToStream(line, logFile_, extraFlush);
        if (persistent_)
            writeToStream(line, lastLogFile_, extraFlush);
    } catch (...) {
    }
}

void LogService::writeFallback(Level level, std::string_view tag, std::string_view format, const char* error) noexcept {
    try {
        // The raw format string is passed as an argument to "{}", so braces inside it are copied
        // literally rather than parsed again.
        writeLine(level, tag, fmt::format("{} (log line could not be formatted: {})", format, error));
    } catch (...) {
    }
}

}  // namespace yarlo::logger
