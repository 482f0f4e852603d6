#pragma once
// Reads a text file line by line into views of a large buffer: no allocation per line. Each read takes
// what is there, so that a reader fed slowly (a pipe) hands out its lines as they arrive.
#include <filesystem>
#include <string_view>
#include <vector>

namespace yarlo::apt {

class LineReader {
public:
    explicit LineReader(const std::filesystem::path& file);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    bool isOpen() const { return file_ >= 0; }
    // The next line without its line feed; valid until the next call. False at the end of the file.
    // A read error throws std::system_error.
    bool next(std::string_view& line);

private:
    bool fill();

    int file_ = -1;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool endOfFile_ = false;
};

}  // namespace yarlo::apt
