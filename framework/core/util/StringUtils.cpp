/*
 * Byte-wise text helpers for case mapping, trimming, collapsing runs, prefix and suffix tests,
 * substring removal, digit checks, wildcard matching with a score, "name[index]" parsing,
 * splitting and random lowercase words. Case is mapped one byte at a time through the C library,
 * so a multi-byte UTF-8 letter is not mapped as one letter.
 */
#include "framework/core/util/StringUtils.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <random>

namespace yarlo::util {

std::string lowercase(const std::string& text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string uppercase(const std::string& text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

bool iequals(const std::string& a, const std::string& b) {
    return a.size() == b.size() && lowercase(a) == lowercase(b);
}

std::string trim(const std::string& text, const std::string& set) {
    const auto first = text.find_first_not_of(set);
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(set);
    return text.substr(first, last - first + 1);
}

std::string reduce(const std::string& text, const std::string& fill, const std::string& set) {
    // Example: "  a \t b " with fill " " and set " \t" trims to "a \t b", and the run " \t "
    // becomes " ", giving "a b".
    std::string result = trim(text, set);
    auto begin = result.find_first_of(set);
    while (begin != std::string::npos) {
        const auto end = result.find_first_not_of(set, begin);
        const auto length = (end == std::string::npos ? result.size() : end) - begin;
        result.replace(begin, length, fill);
        // Searching on after the inserted fill keeps a fill made of set characters from being
        // replaced again.
        begin = result.find_first_of(set, begin + fill.size());
    }
    return result;
}

bool startsWith(std::string text, std::string prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

bool endsWith(std::string text, std::string suffix) {
    return suffix.size() <= text.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void eraseAllSubString(std::string& text, const std::string& pattern) {
    // An empty pattern is found at every position and would never be used up.
    if (pattern.empty())
        return;
    // Each search starts over from the beginning, so a match formed by joining the halves goes
    // too: "aabb" with "ab" gives "ab", then "".
    for (auto pos = text.find(pattern); pos != std::string::npos; pos = text.find(pattern))
        text.erase(pos, pattern.size());
}

void eraseAllSubStringList(std::string& text, const std::vector<std::string>& patterns) {
    for (const auto& pattern : patterns)
        eraseAllSubString(text, pattern);
}

bool is_number(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_float(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

void removeTrailingCharacters(std::string& text, char c) {
    const auto last = text.find_last_not_of(c);
    // When every character is c, npos leads to erase(0) and the text becomes empty.
    text.erase(last == std::string::npos ? 0 : last + 1);
}

void removeLeadingCharacters(std::string& text, char c) {
    if (text.empty())
        return;
    const auto first = text.find_first_not_of(c);
    text.erase(0, first == std::string::npos ? text.size() - 1 : first);
}

// '?' matches any one byte and '*' any run, case-sensitively; the first loop handles the part
// before the first '*', then resume and retry remember the latest '*' for backtracking.
bool wildcardMatch(const char* text, const char* pattern) {
    const char* resume = nullptr;
    const char* retry = nullptr;
    while (*text && *pattern != '*') {
        if (*pattern != '?' && *pattern != *text)
            return false;
        ++pattern;
        ++text;
    }
    while (*text) {
        if (*pattern == '*') {
            if (!*++pattern)
                return true;
            resume = pattern;
            retry = text + 1;
        } else if (*pattern == '?' || *pattern == *text) {
            ++pattern;
            ++text;
        } else {
            if (!resume)
                return false;
            pattern = resume;
            // Retries the pattern after the '*' one byte further on: "abcd" with "a*d" tries "d"
            // against "b", then "c", then "d", which matches.
            text = retry++;
        }
    }
    // Stars left at the end match the empty rest, so "ab" matches "ab**".
    while (*pattern == '*')
        ++pattern;
    return !*pattern;
}

float getMatchScore(const std::string& pattern, const std::string& text) {
    if (!wildcardMatch(text.c_str(), pattern.c_str()))
        return -1.0f;
    // Pattern "ab*" and text "abcd" give 4 / 2 = 2.0; a pattern without letters, such as "*",
    // gives 5.0; no match gives -1.
    const auto letters = std::count_if(pattern.begin(), pattern.end(), [](unsigned char c) { return std::isalpha(c); });
    if (letters == 0)
        return 5.0f;
    return static_cast<float>(text.size()) / static_cast<float>(letters);
}

bool extractNameAndIndex(const std::string& text, std::string& name, int& index) {
    index = -1;
    name = text;
    const auto open = text.find('[');
    if (open == std::string::npos)
        return true;
    // The first ']' in the whole text, so "a]b[1]" has it before '[' and gives false.
    const auto close = text.find(']');
    if (close == std::string::npos || close < open)
        return false;
    // std::stoi throws std::invalid_argument when the brackets hold no number, as in "name[]".
    index = std::stoi(text.substr(open + 1, close - open - 1));
    name = text.substr(0, open);
    return true;
}

std::vector<std::string> split(const std::string& text, char delimiter) {
    std::vector<std::string> pieces;
    std::string::size_type start = 0;
    // An empty text gives no pieces, and a closing delimiter adds no empty piece: "a,,b," gives
    // "a", "", "b".
    while (start < text.size()) {
        const auto end = text.find(delimiter, start);
        if (end == std::string::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::string random(int length) {
    if (length < 1)
        return {};
    // Initialised once, on the first call with length at least 1; every later call draws from the
    // same generator.
    static std::mt19937 generator = [] {
        std::random_device device;
        std::seed_seq seed{static_cast<unsigned>(device()),
                           static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())};
        return std::mt19937(seed);
    }();
    std::uniform_int_distribution<int> letter('a', 'z');
    std::string out(static_cast<std::size_t>(length), 'a');
    for (auto& c : out)
        c = static_cast<char>(letter(generator));
    return out;
}

}  // namespace yarlo::util
