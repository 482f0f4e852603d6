#include "framework/airport/AptNumbers.h"

#include "framework/core/util/CLocaleNumbers.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <stdexcept>
#include <string>

namespace yarlo::apt {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view skipSpace(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    return text.substr(i);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Optional sign, then the decimal digits' value; false when there are no digits or the magnitude
// does not fit an unsigned long.
struct Magnitude {
    bool negative = false;
    bool hasDigits = false;
    bool overflow = false;
    unsigned long value = 0;
};

Magnitude readMagnitude(std::string_view text) {
    Magnitude m;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        m.negative = text[i] == '-';
        ++i;
    }
    for (; i < text.size() && isDigit(text[i]); ++i) {
        m.hasDigits = true;
        const unsigned long digit = static_cast<unsigned long>(text[i] - '0');
        // Checks whether value * 10 + digit would pass ULONG_MAX before multiplying; after an
        // overflow the remaining digits are still consumed, so `hasDigits` stays true.
        if (m.value > (ULONG_MAX - digit) / 10)
            m.overflow = true;
        else
            m.value = m.value * 10 + digit;
    }
    return m;
}

}  // namespace

double toDouble(std::string_view field) {
    std::string_view text = skipSpace(field);
    bool explicitPlus = false;
    // `from_chars` rejects a leading '+', so it is stripped here; "+-1" is rejected, as `stod`
    // rejects it.
    if (!text.empty() && text.front() == '+') {
        explicitPlus = true;
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            throw std::invalid_argument("stod");
    }
    double value = 0.0;
    // With the general format, "0x1A" parses as 0 and stops at the 'x'; the test below detects
    // that case.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (ec == std::errc::invalid_argument)
        throw std::invalid_argument("stod");
    // Hexadecimal numbers, which the standard conversion reads too.
    if (ec == std::errc() && end < text.data() + text.size() && (*end == 'x' || *end == 'X') &&
        end - text.data() == 1 + (text.front() == '-' ? 1 : 0) && end[-1] == '0') {
        // A copy gives the conversion a NUL-terminated string and puts back the stripped '+'.
        std::string copy(explicitPlus ? "+" : "");
        copy.append(text);
        errno = 0;
        char* stop = nullptr;
        value = util::strtodC(copy.c_str(), &stop);
        if (errno == ERANGE)
            throw std::out_of_range("stod");
        return value;
    }
    if (ec == std::errc::result_out_of_range)
        throw std::out_of_range("stod");
    return value;
}

int toInt(std::string_view field) {
    const Magnitude m = readMagnitude(skipSpace(field));
    if (!m.hasDigits)
        throw std::invalid_argument("stoi");
    // A negative number may reach INT_MAX + 1, so "-2147483648" fits and "2147483648" throws.
    const unsigned long limit = m.negative ? static_cast<unsigned long>(INT_MAX) + 1 : static_cast<unsigned long>(INT_MAX);
    if (m.overflow || m.value > limit)
        throw std::out_of_range("stoi");
    // The negation is done in long long, because negating 2147483648 as an int would overflow.
    return m.negative ? static_cast<int>(-static_cast<long long>(m.value)) : static_cast<int>(m.value);
}

unsigned long toULong(std::string_view field) {
    const Magnitude m = readMagnitude(skipSpace(field));
    if (!m.hasDigits)
        throw std::invalid_argument("stoul");
    if (m.overflow)
        throw std::out_of_range("stoul");
    // As the standard conversion does, a minus sign negates in unsigned arithmetic.
    return m.negative ? 0UL - m.value : m.value;
}

}  // namespace yarlo::apt
