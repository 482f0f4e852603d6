/*
 * Reads a file through a POSIX descriptor into one buffer that only grows: `next` looks for a line
 * feed between `begin_` and `end_`, and when there is none it calls `fill`, which moves the unread
 * rest to the front, doubles the buffer if it is full, and appends whatever one `read` returns. A
 * line is handed out as a view into that buffer, and the next `fill` may move or reallocate those
 * bytes.
 */
#include "framework/airport/AptLineReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#ifndef O_BINARY
// Where the platform has no O_BINARY flag, this makes it add nothing to the open mode.
#define O_BINARY 0
#endif

namespace yarlo::apt {

namespace {
constexpr std::size_t kInitialBuffer = 1 << 20;
}

LineReader::LineReader(const std::filesystem::path& file) : file_(::open(file.c_str(), O_RDONLY | O_BINARY)) {
    // The buffer is sized only after a successful open; a failed open leaves it empty, and `next`
    // returns false at once.
    if (file_ >= 0)
        buffer_.resize(kInitialBuffer);
}

LineReader::~LineReader() {
    if (file_ >= 0)
        ::close(file_);
}

// Moves the unread rest to the front and reads more after it; false when nothing more can be read.
bool LineReader::fill() {
    if (endOfFile_ || file_ < 0)
        return false;
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    // After the move, `end_` can equal the size only when one unfinished line fills the whole
    // buffer, so it doubles, for example from 1 MiB to 2 MiB.
    if (end_ == buffer_.size())
        buffer_.resize(buffer_.size() * 2);   // a line longer than the buffer
    ssize_t count = 0;
    do
        count = ::read(file_, buffer_.data() + end_, buffer_.size() - end_);
    while (count < 0 && errno == EINTR);
    if (count < 0)
        throw std::system_error(errno, std::generic_category(), "reading an apt.dat file");
    if (count == 0) {
        endOfFile_ = true;
        return false;
    }
    end_ += static_cast<std::size_t>(count);
    return true;
}

bool LineReader::next(std::string_view& line) {
    if (file_ < 0)
        return false;
    std::size_t searchFrom = begin_;
    while (true) {
        // Taken again on every pass, because `fill` may have moved or reallocated the bytes.
        const char* start = buffer_.data() + begin_;
        if (const void* found = std::memchr(buffer_.data() + searchFrom, '\n', end_ - searchFrom)) {
            const char* newline = static_cast<const char*>(found);
            line = std::string_view(start, static_cast<std::size_t>(newline - start));
            begin_ = static_cast<std::size_t>(newline - buffer_.data()) + 1;
            return true;
        }
        // Bytes already searched without a line feed; after `fill` moves them to the front, the
        // search resumes behind them instead of scanning them again.
        const std::size_t scanned = end_ - begin_;
        if (!fill()) {
            // A file that ends in a line feed gives no extra empty line.
            if (begin_ == end_)
                return false;
            line = std::string_view(buffer_.data() + begin_, end_ - begin_);   // the last line has no line feed
            begin_ = end_;
            return true;
        }
        searchFrom = begin_ + scanned;
    }
}

}  // namespace yarlo::apt
