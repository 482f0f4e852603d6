#pragma once
// Faults of the airport cache for tests: a start of the database killed in a child process at a chosen
// moment, and damage done to the cache's data file as a full disk, an interrupted copy or a flipped bit
// leaves it.
#include "framework/core/logger/LogService.h"
#include "tests/framework/airport/SimulatorFolder.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <string>

namespace quorin::test {

// Where a child's start is killed: at the `occurrence`-th log line holding `logLine`, or, when `cacheWrites`
// is set, at that many writes to the cache's data file.
struct KillPoint {
    const char* logLine = nullptr;
    int occurrence = 1;
    int cacheWrites = 0;
};

inline std::ostream& operator<<(std::ostream& out, const KillPoint& point) {
    if (point.cacheWrites)
        return out << "at cache write " << point.cacheWrites;
    return out << "at \"" << point.logLine << "\" #" << point.occurrence;
}

// Counts the occurrences of a text in a log file that another process is writing.
class LogFollower {
public:
    LogFollower(std::filesystem::path folder, std::string text) : folder_(std::move(folder)), text_(std::move(text)) {}

    int count() {
        if (!in_.is_open()) {
            for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
                const std::string name = entry.path().filename().string();
                if (name.ends_with("-log.txt") && name != "last-log.txt")
                    in_.open(entry.path(), std::ios::binary);
            }
            if (!in_.is_open())
                return 0;
        }
        in_.clear();
        std::array<char, 65536> chunk;
        while (in_.read(chunk.data(), chunk.size()) || in_.gcount() > 0)
            seen_.append(chunk.data(), static_cast<std::size_t>(in_.gcount()));
        for (std::size_t at = seen_.find(text_, from_); at != std::string::npos; at = seen_.find(text_, from_)) {
            ++count_;
            from_ = at + text_.size();
        }
        return count_;
    }

private:
    std::filesystem::path folder_;
    std::string text_;
    std::ifstream in_;
    std::string seen_;
    std::size_t from_ = 0;
    int count_ = 0;
};

// Starts the database over `sim` in a child process that runs the load to its end and then waits to be
// killed, and kills it (SIGKILL) once `point` is reached. Fails when the child ended without reaching it.
// The caller holds no open cache and no log at the call: the child inherits the process as it is.
inline ::testing::AssertionResult killStartAt(SimulatorFolder& sim, const KillPoint& point) {
    const TempDir childLog{"quorin-child-log"};
    int finished[2];   // the child writes a byte when its load has ended; end of file when it is gone
    int hold[2];       // never written: the finished child waits on it
    if (::pipe(finished) != 0 || ::pipe(hold) != 0)
        return ::testing::AssertionFailure() << "pipe: " << std::strerror(errno);
    const int events = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    const int logWatch = ::inotify_add_watch(events, childLog.path().c_str(), IN_CREATE | IN_MODIFY);
    const int cacheWatch = ::inotify_add_watch(events, sim.cache.c_str(), IN_MODIFY);

    const pid_t child = ::fork();
    if (child == 0) {
        ::close(finished[0]);
        ::close(hold[1]);
        auto& log = yarlo::logger::LogService::getInstance();
        log.init(childLog.path(), yarlo::logger::LogService::debug);
        auto db = sim.start();
        sim.finish(*db);
        char byte = 0;
        if (::write(finished[1], &byte, 1) == 1)
            static_cast<void>(::read(hold[0], &byte, 1));
        ::_exit(0);
    }
    ::close(finished[1]);
    ::close(hold[0]);

    LogFollower follower(childLog.path(), point.logLine ? point.logLine : "");
    int writes = 0;
    bool reached = false;
    bool ended = false;
    while (!reached && !ended) {
        pollfd watched[] = {{events, POLLIN, 0}, {finished[0], POLLIN, 0}};
        if (::poll(watched, 2, 20000) <= 0)
            break;   // nothing happened for a long while: the child is stuck
        // Every event queued so far, before looking at the end of the load: its log lines came first.
        alignas(inotify_event) char buffer[4096];
        for (ssize_t size; !reached && (size = ::read(events, buffer, sizeof(buffer))) > 0;) {
            for (ssize_t at = 0; at < size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->wd == cacheWatch && event->len && std::strcmp(event->name, "data.mdb") == 0)
                    ++writes;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
            reached = point.cacheWrites ? writes >= point.cacheWrites : follower.count() >= point.occurrence;
        }
        ended = !reached && (watched[1].revents & (POLLIN | POLLHUP));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(finished[0]);
    ::close(hold[1]);
    ::inotify_rm_watch(events, logWatch);
    ::inotify_rm_watch(events, cacheWatch);
    ::close(events);
    if (!reached)
        return ::testing::AssertionFailure() << "the child ended before " << point;
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
        return ::testing::AssertionFailure() << "the child ended on its own " << point;
    return ::testing::AssertionSuccess();
}

// How a start run in a child process ended: the child ran the load to its end and compared the airports it
// had with those expected, or it died (LMDB's own assertions abort, a bad page faults).
struct ChildStart {
    bool ended = false;       // the load ended and the child reported
    bool servedAll = false;   // with every expected airport, and no other
    std::string status;       // how the child ended
    std::string log;          // the child's log
};

inline std::ostream& operator<<(std::ostream& out, const ChildStart& start) {
    return out << (start.ended ? (start.servedAll ? "served every airport" : "ended without every airport")
                               : "died: " + start.status);
}

// What a start in a child process does besides loading: `needsRebuild` is asked while the cache is
// opened, `whileWaiting` runs once the loader waits for the scenery, before the custom packs.
struct StartHooks {
    SimulatorFolder::RebuildHook needsRebuild = [](lmdb::dbi&, lmdb::txn&) { return false; };
    std::function<void()> whileWaiting;
};

// One whole start over `sim` (load, scenery-loaded signal, load of the custom packs, stop) in a child
// process, so that a start that LMDB ends cannot end the test. The caller holds no open cache.
inline ChildStart startInChild(SimulatorFolder& sim, const std::map<std::string, std::string>& expected,
                               const StartHooks& hooks = {}) {
    const TempDir childLog{"quorin-child-log"};
    int report[2];
    if (::pipe(report) != 0)
        return {false, false, std::string("pipe: ") + std::strerror(errno), {}};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        auto& log = yarlo::logger::LogService::getInstance();
        log.init(childLog.path(), yarlo::logger::LogService::debug);
        char servedAll = '0';
        try {
            auto db = sim.start(hooks.needsRebuild);
            if (hooks.whileWaiting) {
                LogFollower waiting(childLog.path(), "Waiting for custom scenery airport load signal...");
                if (!waitUntil([&] { return waiting.count() > 0; }))
                    throw std::runtime_error("the loader never waited for the scenery");
                hooks.whileWaiting();
            }
            if (sim.finish(*db) && SimulatorFolder::contents(*db) == expected)
                servedAll = '1';
        } catch (const std::exception& e) {
            log.log(yarlo::logger::LogService::critical, "test", "The start failed: {}", e.what());
        }
        log.teardown();
        ::_exit(::write(report[1], &servedAll, 1) == 1 ? 0 : 1);
    }
    ::close(report[1]);
    ChildStart start;
    char servedAll = 0;
    start.ended = ::read(report[0], &servedAll, 1) == 1;
    start.servedAll = servedAll == '1';
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        start.status = std::string("signal ") + ::strsignal(WTERMSIG(status));
    else
        start.status = "exit status " + std::to_string(WEXITSTATUS(status));
    start.ended = start.ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    for (const auto& entry : std::filesystem::directory_iterator(childLog.path()))
        if (entry.path().filename() != "last-log.txt")
            start.log += readText(entry.path());
    return start;
}

// The cache's data file.
inline std::filesystem::path dataFile(const SimulatorFolder& sim) { return sim.cache / "data.mdb"; }

// Replaces the byte at `index` of every copy of `key` in the data file by `to`; the number of copies.
inline int flipKeyByte(const std::filesystem::path& file, const std::string& key, std::size_t index, char to) {
    std::string bytes = readText(file);
    int copies = 0;
    for (std::size_t at = bytes.find(key); at != std::string::npos; at = bytes.find(key, at + 1)) {
        bytes[at + index] = to;
        ++copies;
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    return copies;
}

}  // namespace quorin::test
