/*
 * Splits a row at runs of space, tab, CR and LF, using a lookup table. The first kInline fields
 * are stored in a fixed array and any further ones in `overflow_`, while `count_` counts them all.
 * The fields are views into the row text, so that text must outlive the RowFields. `joinFrom`
 * rebuilds part of the row with single blanks between the fields.
 */
#include "framework/airport/AptRowFields.h"

#include <array>

namespace yarlo::apt {

namespace {

// The row's whitespace (" \t\r\n") as a table: one load per character instead of four comparisons.
constexpr auto kRowSpace = [] {
    std::array<bool, 256> table{};
    // Each character is indexed as unsigned char, so bytes above 127 land in the table's upper
    // half and are never whitespace.
    for (const unsigned char c : {' ', '\t', '\r', '\n'})
        table[c] = true;
    return table;
}();

bool space(char c) { return kRowSpace[static_cast<unsigned char>(c)]; }

}  // namespace

RowFields::RowFields(std::string_view text) {
    const char* at = text.data();
    const char* const end = at + text.size();
    while (true) {
        while (at != end && space(*at))
            ++at;
        if (at == end)
            break;
        const char* const start = at;
        while (at != end && !space(*at))
            ++at;
        const std::size_t length = static_cast<std::size_t>(at - start);
        // Fields beyond kInline go to the vector, which is the only allocation.
        if (count_ < kInline)
            inline_[count_] = Piece{start, length};
        else
            overflow_.emplace_back(start, length);
        ++count_;
    }
}

std::string RowFields::joinFrom(std::size_t first) const {
    std::string joined;
    for (std::size_t i = first; i < count_; ++i) {
        // A blank goes before every field but the first; with fields "a", "b" and "c",
        // `joinFrom(1)` gives "b c", and a start at or past `count_` gives an empty string.
        if (!joined.empty())
            joined += ' ';
        joined.append((*this)[i]);
    }
    return joined;
}

std::string_view trimRow(std::string_view row) {
    std::size_t begin = 0;
    std::size_t end = row.size();
    while (begin < end && isRowSpace(row[begin]))
        ++begin;
    while (end > begin && isRowSpace(row[end - 1]))
        --end;
    return row.substr(begin, end - begin);
}

}  // namespace yarlo::apt
