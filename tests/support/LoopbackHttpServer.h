/*
 * Construction starts a background thread that accepts loopback connections, reads each request up
 * to its blank line, takes the path from the request line and sends back whatever string the
 * handler returns for it. A pipe wakes that thread: the destructor writes one byte, and every wait
 * polls the pipe beside its socket, so a blocked accept or read ends and the thread can be joined.
 * Connections accepted without a handler stay open in a list until destruction.
 */
#pragma once
// HTTP on 127.0.0.1 for tests. LoopbackHttpServer answers each request with the raw response its handler
// gives for the request's path, one connection at a time, closing each; without a handler it accepts
// connections and never answers. ClosedPort holds a port on which nothing listens.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quorin::test {

namespace loopback {

// Binding to port zero lets the kernel pick a free port, and getsockname reads which one, for
// example 41873, back into `port`. Listening is left to the caller, so ClosedPort can hold a port
// without listening on it.
inline int boundSocket(int& port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        throw std::runtime_error("bind");
    }
    port = ntohs(address.sin_port);
    return fd;
}

}  // namespace loopback

class LoopbackHttpServer {
public:
    using Handler = std::function<std::string(const std::string& path)>;

    explicit LoopbackHttpServer(Handler handler = {}) : handler_(std::move(handler)) {
        listenFd_ = loopback::boundSocket(port_);
        int wake[2];
        if (listen(listenFd_, 16) != 0 || pipe2(wake, O_CLOEXEC) != 0) {
            close(listenFd_);
            throw std::runtime_error("listen");
        }
        wakeRead_ = wake[0];
        wakeWrite_ = wake[1];
        thread_ = std::thread([this] { run(); });
    }

    ~LoopbackHttpServer() {
        const char stop = 's';
        // The byte only makes the pipe readable; the thread sees it at its next poll and leaves
        // run.
        [[maybe_unused]] auto written = write(wakeWrite_, &stop, 1);
        thread_.join();
        // Held connections are closed only after the join, because the server thread appends to
        // held_.
        for (int fd : held_)
            close(fd);
        close(listenFd_);
        close(wakeRead_);
        close(wakeWrite_);
    }

    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int requests() const { return requests_.load(); }

    static std::string response(int status, const std::string& reason, const std::vector<std::string>& headers = {},
                                const std::string& body = {}) {
        std::string text = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
        for (const auto& header : headers)
            text += header + "\r\n";
        // A 204 reply carries no body, so it gets no Content-Length.
        if (status != 204)
            text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        text += "Connection: close\r\n\r\n" + body;
        return text;
    }

private:
    // Waits for `fd` to become readable; false when the server is stopping.
    bool waitReadable(int fd) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        // Any poll failure, such as an interrupting signal, just polls again.
        while (poll(fds, 2, -1) < 0) {
        }
        // A pending stop wins over a ready socket; a hang-up or error counts as readable so that
        // the following recv or accept sees it.
        return !(fds[1].revents & POLLIN) && (fds[0].revents & (POLLIN | POLLHUP | POLLERR));
    }

    void run() {
        while (waitReadable(listenFd_)) {
            const int connection = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            if (!handler_) {
                held_.push_back(connection);
                continue;
            }
            serve(connection);
            close(connection);
        }
    }

    void serve(int connection) {
        std::string request;
        char buffer[4096];
        // Reads until the blank line that ends the headers; any request body is never read.
        while (request.find("\r\n\r\n") == std::string::npos) {
            if (!waitReadable(connection))
                return;
            const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            request.append(buffer, static_cast<std::size_t>(n));
        }
        ++requests_;
        // For "GET /a?b HTTP/1.1" the path is "/a?b", the text between the first two spaces.
        const auto pathStart = request.find(' ') + 1;
        const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
        const std::string reply = handler_(path);
        std::size_t sent = 0;
        while (sent < reply.size()) {
            // MSG_NOSIGNAL keeps a client that has gone away from raising SIGPIPE; send fails
            // instead and serving stops.
            const ssize_t n = send(connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += static_cast<std::size_t>(n);
        }
    }

    Handler handler_;
    int port_ = 0;
    int listenFd_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::vector<int> held_;
    // Atomic because the test thread reads the count while the server thread increments it.
    std::atomic<int> requests_{0};
    std::thread thread_;
};

class ClosedPort {
public:
    ClosedPort() { fd_ = loopback::boundSocket(port_); }
    ~ClosedPort() { close(fd_); }
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace quorin::test
