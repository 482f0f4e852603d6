/*
 * Runs a program through posix_spawnp and waits for its wait status, optionally feeding its
 * standard input from a string. Two small owners close the socket ends and destroy the spawn
 * actions on every early return. The child's end of a socket pair becomes its standard input
 * through a spawn action; the parent closes that end after spawning, writes all the input, closes
 * its own end so the child sees end of input, and only then waits.
 */
#include "platform/linux/ChildProcess.h"

#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace yarlo::posix {
namespace {

// Owns one descriptor, with -1 meaning none; reset closes the held one before taking the new one.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0)
            close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

class SpawnActions {
public:
    // ok_ keeps destroy from running on actions whose init failed.
    SpawnActions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
    ~SpawnActions() {
        if (ok_)
            posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    bool ok() const { return ok_; }
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_{};
    bool ok_ = false;
};

// The input goes through a socket pair rather than a pipe: a socket send can refuse SIGPIPE by itself.
void sendAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        // A return of 0 or a failed send ends the writing and drops the remaining input.
        if (n <= 0)
            return;   // the program stopped reading
        sent += static_cast<std::size_t>(n);
    }
}

int waitFor(pid_t pid) {
    int status = 0;
    // Retries when a signal interrupts the wait; any other failure gives -1, which a real wait
    // status never is.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}

}  // namespace

std::optional<int> runProgram(const std::vector<std::string>& arguments, const std::string* input) {
    if (arguments.empty())
        return std::nullopt;
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    SpawnActions actions;
    if (!actions.ok())
        return std::nullopt;
    FileDescriptor ours;
    FileDescriptor theirs;
    if (input) {
        int pair[2];
        // SOCK_CLOEXEC closes both ends in the child at exec, while the dup2 copy on standard
        // input does not inherit the flag, so only standard input stays open there.
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
            return std::nullopt;
        ours.reset(pair[0]);
        theirs.reset(pair[1]);
        if (posix_spawn_file_actions_adddup2(actions.get(), theirs.get(), STDIN_FILENO) != 0)
            return std::nullopt;
    }

    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], actions.get(), nullptr, argv.data(), environ) != 0)
        return std::nullopt;
    // The child reads end of input only once every copy of its end is closed, so the parent's copy
    // must go before it writes.
    theirs.reset();
    if (input) {
        sendAll(ours.get(), *input);
        // Closing before waiting gives the child end of input; waiting first would hang a child
        // that reads to the end.
        ours.reset();
    }
    const int status = waitFor(pid);
    if (status < 0)
        return std::nullopt;
    return status;
}

}  // namespace yarlo::posix
