#include "support/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace updater::testing {

namespace {

// Total time readPortLine allows for the server's first line.
constexpr auto kStartDeadline = std::chrono::seconds(20);

// Reads until a newline arrives, recomputing the time left before each poll so the deadline covers
// the whole wait; the result may run past the newline.
std::string readPortLine(int fd) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + kStartDeadline;
  while (line.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      throw std::runtime_error("loopback server did not start in time");
    }
    pollfd waiting{fd, POLLIN, 0};
    // A poll timeout or error just loops back, and the deadline check then ends the wait.
    if (poll(&waiting, 1, static_cast<int>(left.count())) <= 0) {
      continue;
    }
    char buffer[64];
    const ssize_t count = read(fd, buffer, sizeof buffer);
    // End of file means the child exited or closed its stdout before printing a whole line.
    if (count <= 0) {
      throw std::runtime_error("loopback server ended before printing its port");
    }
    line.append(buffer, static_cast<std::size_t>(count));
  }
  return line;
}

}  // namespace

LoopbackServer::LoopbackServer(const std::filesystem::path& root) {
  int toChild[2];
  int fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child reads one pipe as stdin and writes its stdout into the other; the ends the parent
  // keeps are closed in the child.
  posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, toChild[1]);
  posix_spawn_file_actions_addclose(&actions, fromChild[0]);
  std::string python = QUORIN_PYTHON3;
  std::string script = std::string(QUORIN_SOURCE_DIR) + "/tests/updater/http_server.py";
  std::string rootText = root.string();
  std::vector<char*> argv = {python.data(), script.data(), rootText.data(), nullptr};
  const int spawned = posix_spawn(&pid_, python.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops the child's ends at once, so end of file on fromChild shows up as soon as the
  // child's stdout closes.
  close(toChild[0]);
  close(fromChild[1]);
  stdinFd_ = toChild[1];
  if (spawned != 0) {
    close(fromChild[0]);
    close(stdinFd_);
    throw std::runtime_error("cannot start " + python);
  }
  try {
    const std::string line = readPortLine(fromChild[0]);
    if (line.rfind("PORT ", 0) != 0) {
      throw std::runtime_error("unexpected server output: " + line);
    }
    // For the line "PORT 8123" followed by a newline, the text after the five-character prefix
    // gives 8123; stoi stops at the newline.
    port_ = std::stoi(line.substr(5));
  } catch (...) {
    close(fromChild[0]);
    // The destructor does not run when a constructor throws, so the child is stopped here.
    stop();
    throw;
  }
  close(fromChild[0]);
}

LoopbackServer::~LoopbackServer() { stop(); }

void LoopbackServer::stop() {
  if (stdinFd_ >= 0) {
    close(stdinFd_);
    stdinFd_ = -1;
  }
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
}

std::string LoopbackServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

// With sin_port left zero, bind picks a free port and getsockname reads back which one it was;
// since listen is never called, connections to it are refused while the socket holds the port.
RefusedPort::RefusedPort() : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("cannot reserve a port");
  }
  port_ = ntohs(address.sin_port);
}

RefusedPort::~RefusedPort() { close(fd_); }

std::string RefusedPort::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

}  // namespace updater::testing
