#pragma once
// Counts how often each file of the watched folders is opened. The closes are watched too: inotify
// merges an event into an unread one just like it, so two opens in a row would count once.
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <vector>

namespace quorin::test {

class FileOpens {
public:
    explicit FileOpens(const std::vector<std::filesystem::path>& folders) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        for (const auto& folder : folders)
            watched_[inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_CLOSE)] = folder;
    }
    ~FileOpens() { close(fd_); }
    FileOpens(const FileOpens&) = delete;
    FileOpens& operator=(const FileOpens&) = delete;

    // Openings of each file since the last call.
    std::map<std::filesystem::path, int> take() {
        std::map<std::filesystem::path, int> opens;
        alignas(inotify_event) char buffer[16384];
        for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if ((event->mask & IN_OPEN) && event->len > 0 && !(event->mask & IN_ISDIR))
                    ++opens[watched_[event->wd] / event->name];
                at += sizeof(inotify_event) + event->len;
            }
        }
        return opens;
    }

private:
    int fd_;
    std::map<int, std::filesystem::path> watched_;
};

}  // namespace quorin::test
