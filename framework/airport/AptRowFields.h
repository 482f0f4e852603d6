#pragma once
// The whitespace-separated fields of an apt.dat row as views into the row: the same fields that
// reducing the row (runs of " \t\r\n" to one blank, ends trimmed) and splitting it at blanks gives,
// without copying. Rows of up to kInline fields need no allocation.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace yarlo::apt {

class RowFields {
public:
    static constexpr std::size_t kInline = 40;

    explicit RowFields(std::string_view text);

    std::size_t size() const { return count_; }
    std::string_view operator[](std::size_t index) const {
        return index < kInline ? std::string_view(inline_[index].data, inline_[index].size) : overflow_[index - kInline];
    }
    // Fields first to the last, each followed by one blank, then trimmed of " \t\r\n":
    // the fields joined by single blanks.
    std::string joinFrom(std::size_t first) const;

private:
    // Plain pieces, left uninitialised: only the first count_ are set.
    struct Piece {
        const char* data;
        std::size_t size;
    };
    Piece inline_[kInline];
    std::vector<std::string_view> overflow_;
    std::size_t count_ = 0;
};

inline bool isRowSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The row without " \t\r\n" at either end.
std::string_view trimRow(std::string_view row);

// The pieces between the delimiters: empty pieces between adjacent delimiters are kept, no piece
// follows a trailing delimiter, an empty text has none.
template <typename OnPiece>
void forEachPiece(std::string_view text, char delimiter, OnPiece&& onPiece) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find(delimiter, start);
        if (end == std::string_view::npos) {
            onPiece(text.substr(start));
            return;
        }
        onPiece(text.substr(start, end - start));
        start = end + 1;
    }
}


}  // namespace yarlo::apt
