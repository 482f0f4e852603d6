/*
 * Forks a child that runs Xvfb with a pipe as its fd 3. The parent reads the display number from
 * the other end of that pipe, stopping at a newline or after 20 seconds, and keeps it as ":N". The
 * private stop() signals and reaps the child at most once, since it resets pid_. Both the
 * destructor and the no-number failure path call it.
 */
#pragma once
// An X server for tests: Xvfb on a display number it picks itself (-displayfd), so parallel tests never
// collide. The constructor returns once the server accepts connections.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>

namespace quorin::test {

class XvfbServer {
public:
    XvfbServer() {
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            // The server goes with the test process, however that ends.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            // dup2 gives fd 3 without close-on-exec, so Xvfb inherits it as the -displayfd target
            // while both original pipe ends close at exec.
            dup2(ready[1], 3);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "64x64x24", nullptr);
            _exit(127);
        }
        // With the write end closed here, an Xvfb that exits without writing makes read return end
        // of file, and the loop ends at once.
        close(ready[1]);
        if (pid_ < 0) {
            close(ready[0]);
            throw std::runtime_error("cannot start Xvfb");
        }
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        char c = 0;
        // Each poll waits only for the time left before the deadline; a newline before any
        // character is skipped. For example, "7\n" yields number "7" and display ":7".
        while (number.empty() || c != '\n') {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd fd{ready[0], POLLIN, 0};
            if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0 || read(ready[0], &c, 1) != 1)
                break;
            if (c != '\n')
                number += c;
        }
        close(ready[0]);
        if (number.empty()) {
            stop();
            throw std::runtime_error("Xvfb did not report a display");
        }
        display_ = ":" + number;
    }

    ~XvfbServer() { stop(); }

    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    const std::string& display() const { return display_; }

private:
    void stop() {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace quorin::test
