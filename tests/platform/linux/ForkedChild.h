#pragma once
// Runs a function in a forked child process and waits for its end, with a deadline.
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace quorin::test {

struct ChildEnd {
    bool finished = false;   // false: still running at the deadline, then killed
    int status = 0;

    bool exitedWith(int code) const { return finished && WIFEXITED(status) && WEXITSTATUS(status) == code; }
    bool killedBy(int signal) const { return finished && WIFSIGNALED(status) && WTERMSIG(status) == signal; }
    std::string describe() const {
        if (!finished)
            return "still running at the deadline";
        if (WIFEXITED(status))
            return "exited with " + std::to_string(WEXITSTATUS(status));
        if (WIFSIGNALED(status))
            return "killed by signal " + std::to_string(WTERMSIG(status));
        return "status " + std::to_string(status);
    }
};

// The child returns from `body` with exit code 0; an exception ends it with code 100.
inline ChildEnd runInChild(const std::function<void()>& body,
                           std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        try {
            body();
        } catch (...) {
            _exit(100);
        }
        _exit(0);
    }
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    pollfd fd{pidfd, POLLIN, 0};
    int ready = 0;
    do
        ready = poll(&fd, 1, static_cast<int>(deadline.count()));
    while (ready < 0);
    if (ready == 0)
        kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(pidfd);
    return {ready == 1, status};
}

}  // namespace quorin::test
