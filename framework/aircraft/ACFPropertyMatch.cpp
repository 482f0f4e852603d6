#include "framework/aircraft/ACFPropertyMatch.h"

#include <algorithm>

namespace yarlo::acf {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNumberChar(char c) { return isDigit(c) || c == '-' || c == '.'; }
bool isAnyChar(char c) { return c != '\n' && c != '\r'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Reads a literal and advances past it.
bool literal(std::string_view text, std::size_t& at, std::string_view expected) {
    if (text.substr(at, expected.size()) != expected)
        return false;
    at += expected.size();
    return true;
}

// Reads a run of one or more digits and advances past it; a following digit cannot end the run, so
// the run is as long as the digits go.
bool digits(std::string_view text, std::size_t& at, std::string_view& run) {
    const std::size_t begin = at;
    while (at < text.size() && isDigit(text[at]))
        ++at;
    run = text.substr(begin, at - begin);
    return at > begin;
}

// "." then a group of one or more characters of `inGroup` up to the end of the text.
template <typename Predicate>
std::optional<std::string_view> anyThenRest(std::string_view text, std::size_t at, Predicate inGroup) {
    if (at + 2 > text.size() || !isAnyChar(text[at]))
        return std::nullopt;
    const std::string_view rest = text.substr(at + 1);
    if (!std::all_of(rest.begin(), rest.end(), inGroup))
        return std::nullopt;
    return rest;
}

}  // namespace

std::optional<GeometryMatch> matchGeometry(std::string_view text) {
    GeometryMatch m;
    std::size_t at = 0;
    if (!literal(text, at, "_part/") || !digits(text, at, m.part) || !literal(text, at, "/_geo_xyz/") ||
        !digits(text, at, m.station) || !literal(text, at, ",") || !digits(text, at, m.point) ||
        !literal(text, at, ","))
        return std::nullopt;
    // The component group is followed by "." which also takes a digit, so it gives back digits from its
    // end until the rest matches: the longest component for which it does wins.
    const std::size_t componentBegin = at;
    std::size_t componentEnd = at;
    while (componentEnd < text.size() && isDigit(text[componentEnd]))
        ++componentEnd;
    // The value runs to the end: it starts at the latest after the last character outside its class.
    std::size_t valueFrom = text.size();
    while (valueFrom > 0 && isNumberChar(text[valueFrom - 1]))
        --valueFrom;
    for (std::size_t end = componentEnd; end > componentBegin; --end) {
        if (end + 1 < valueFrom || end + 1 >= text.size() || !isAnyChar(text[end]))
            continue;
        m.component = text.substr(componentBegin, end - componentBegin);
        m.value = text.substr(end + 1);
        return m;
    }
    return std::nullopt;
}

std::optional<PartValueMatch> matchPartValue(std::string_view text, std::string_view property, bool wholeNumber) {
    PartValueMatch m;
    std::size_t at = 0;
    if (!literal(text, at, "_part/") || !digits(text, at, m.part) || !literal(text, at, "/") ||
        !literal(text, at, property))
        return std::nullopt;
    const auto value = wholeNumber ? anyThenRest(text, at, isDigit) : anyThenRest(text, at, isNumberChar);
    if (!value)
        return std::nullopt;
    m.value = *value;
    return m;
}

std::optional<WingMatch> matchWing(std::string_view text) {
    WingMatch m;
    std::size_t at = 0;
    if (!literal(text, at, "_wing/") || !digits(text, at, m.wing) || !literal(text, at, "/"))
        return std::nullopt;
    // The key takes every character up to the first blank; a shorter key would leave a non-blank where
    // the blank must be.
    const std::size_t keyBegin = at;
    while (at < text.size() && !isBlank(text[at]))
        ++at;
    if (at == keyBegin || at == text.size())
        return std::nullopt;
    m.key = text.substr(keyBegin, at - keyBegin);
    m.value = text.substr(at + 1);
    if (!std::all_of(m.value.begin(), m.value.end(), isAnyChar))
        return std::nullopt;
    return m;
}

std::optional<std::string_view> matchValue(std::string_view text, std::string_view property) {
    std::size_t at = 0;
    if (!literal(text, at, property))
        return std::nullopt;
    return anyThenRest(text, at, isNumberChar);
}

}  // namespace yarlo::acf
