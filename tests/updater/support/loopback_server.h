#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace updater::testing {

// The loopback HTTP server of http_server.py, serving `root` on 127.0.0.1 for one test.
class LoopbackServer {
 public:
  explicit LoopbackServer(const std::filesystem::path& root);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by `path`.
  std::string url(std::string_view path) const;

 private:
  void stop();

  pid_t pid_ = -1;
  int stdinFd_ = -1;
  int port_ = 0;
};

// A TCP port on 127.0.0.1 that is bound but not listening: connections are refused.
class RefusedPort {
 public:
  RefusedPort();
  ~RefusedPort();
  RefusedPort(const RefusedPort&) = delete;
  RefusedPort& operator=(const RefusedPort&) = delete;

  std::string url(std::string_view path) const;

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace updater::testing
