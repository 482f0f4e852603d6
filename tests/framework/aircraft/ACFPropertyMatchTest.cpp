// The .acf property matchers against the standard regular expressions they replace, on every kind of
// property text of the real airliner and on damaged variants of them.
#include "framework/aircraft/ACFPropertyMatch.h"
#include "tests/framework/aircraft/AircraftTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace acf = yarlo::acf;

namespace {

using Groups = std::optional<std::vector<std::string>>;

// Requires the whole text to match, as regex_match does, and returns the captured groups without
// the whole match; a group that matched nothing gives an empty string, and no match gives nullopt.
// This is the reference result that each matcher is compared with.
Groups groupsOf(const std::string& text, const std::regex& pattern) {
    std::smatch match;
    if (!std::regex_match(text, match, pattern))
        return std::nullopt;
    std::vector<std::string> groups;
    for (std::size_t i = 1; i < match.size(); ++i)
        groups.push_back(match[i].str());
    return groups;
}

// Builds the same group list from a matcher's result, one string per member pointer, in the order
// the pointers are passed. So that order must follow the group order of the pattern the result is
// compared against.
template <typename Match, typename... Views>
Groups groupsOf(const std::optional<Match>& match, Views Match::*... views) {
    if (!match)
        return std::nullopt;
    return std::vector<std::string>{std::string((*match).*views)...};
}

// Wraps a single matched value as a one-group list, the shape of the centre of gravity patterns.
Groups valueGroup(const std::optional<std::string_view>& value) {
    if (!value)
        return std::nullopt;
    return std::vector<std::string>{std::string(*value)};
}

// One reference pattern and an adapter that gives the matcher's result in the pattern's group
// shape.
struct Case {
    const char* pattern;
    Groups (*matcher)(const std::string&);
};

// The first seven entries are the part and wing patterns, and the real-file test checks them by
// index. The unescaped "." between key and value stands for any one character except a line
// terminator. Tracing the geometry pattern on "1,2,012": the greedy component gives back digits
// until the value finds one, so component is "0" and value is "2". On "1,2,01.5" it stays "01" and
// the value is "5".
const Case kCases[] = {
    {"_part/([0-9]+)/_geo_xyz/([0-9]+),([0-9]+),([0-9]+).([-0-9.]+)",
     [](const std::string& t) {
         using M = acf::GeometryMatch;
         return groupsOf(acf::matchGeometry(t), &M::part, &M::station, &M::point, &M::component, &M::value);
     }},
    {"_part/([0-9]+)/_r_dim.([0-9]+)",
     [](const std::string& t) { return groupsOf(acf::matchPartValue(t, "_r_dim", true), &acf::PartValueMatch::part, &acf::PartValueMatch::value); }},
    {"_part/([0-9]+)/_s_dim.([0-9]+)",
     [](const std::string& t) { return groupsOf(acf::matchPartValue(t, "_s_dim", true), &acf::PartValueMatch::part, &acf::PartValueMatch::value); }},
    {"_part/([0-9]+)/_part_x.([-0-9.]+)",
     [](const std::string& t) { return groupsOf(acf::matchPartValue(t, "_part_x", false), &acf::PartValueMatch::part, &acf::PartValueMatch::value); }},
    {"_part/([0-9]+)/_part_y.([-0-9.]+)",
     [](const std::string& t) { return groupsOf(acf::matchPartValue(t, "_part_y", false), &acf::PartValueMatch::part, &acf::PartValueMatch::value); }},
    {"_part/([0-9]+)/_part_z.([-0-9.]+)",
     [](const std::string& t) { return groupsOf(acf::matchPartValue(t, "_part_z", false), &acf::PartValueMatch::part, &acf::PartValueMatch::value); }},
    {"_wing/([0-9]+)/([^ \t]+)[ \t](.*)",
     [](const std::string& t) {
         using M = acf::WingMatch;
         // Key is a run without blanks, then one blank or tab, then any rest, possibly empty:
         // "_wing/8/_Croot " matches with an empty value, "_wing/8/_Croot" does not.
         return groupsOf(acf::matchWing(t), &M::wing, &M::key, &M::value);
     }},
    {"acf/_cgX.([-0-9.]+)", [](const std::string& t) { return valueGroup(acf::matchValue(t, "acf/_cgX")); }},
    {"acf/_cgY.([-0-9.]+)", [](const std::string& t) { return valueGroup(acf::matchValue(t, "acf/_cgY")); }},
    {"acf/_cgZ.([-0-9.]+)", [](const std::string& t) { return valueGroup(acf::matchValue(t, "acf/_cgZ")); }},
};

// Every text against every pattern; the number of texts each pattern matched.
std::vector<int> expectSameAsRegex(const std::vector<std::string>& texts) {
    // One count per entry of kCases, in the same order, so callers can index it like kCases.
    std::vector<int> matched;
    for (const Case& c : kCases) {
        const std::regex pattern(c.pattern);
        int count = 0;
        for (const std::string& text : texts) {
            const Groups expected = groupsOf(text, pattern);
            EXPECT_EQ(c.matcher(text), expected) << c.pattern << " on \"" << text << "\"";
            // Counts only the reference matches; a matcher that disagrees has already failed the
            // expectation above.
            count += expected.has_value();
        }
        matched.push_back(count);
    }
    return matched;
}

// The property texts of the real file that the parser looks at (after "P " and trimmed): every
// `stride`th geometry line, every fourth wing line and all other part lines. The file has no centre of
// gravity lines.
std::vector<std::string> realPropertyTexts(std::size_t stride) {
    std::istringstream file(quorin::test::readFile(quorin::test::realAcfPath()));
    std::vector<std::string> texts;
    std::size_t geometry = 0;
    std::size_t wing = 0;
    for (std::string line; std::getline(file, line);) {
        if (!line.starts_with("P "))
            continue;
        const auto end = line.find_last_not_of(" \t\r\n");
        // end is the index of the last non-blank character, so a length of end - 1 keeps
        // everything from index 2 up to and including it.
        const std::string text = line.substr(2, end == std::string::npos ? 0 : end - 1);
        // Part lines are kept by default, but geometry lines are thinned to every stride-th one
        // and wing lines to every fourth; any other property is dropped. Each geometry or wing
        // line advances its counter, kept or not.
        bool kept = text.starts_with("_part/");
        if (text.find("/_geo_xyz/") != std::string::npos)
            kept = geometry++ % stride == 0;
        else if (text.starts_with("_wing/"))
            kept = wing++ % 4 == 0;
        if (kept)
            texts.push_back(text);
    }
    return texts;
}

TEST(ACFPropertyMatchTest, RealPropertiesMatchAsTheRegularExpressionsDo) {
    const auto texts = realPropertyTexts(16);
    // Guards against a real file that yields too few texts for the comparison to mean much.
    ASSERT_GT(texts.size(), 3000u);
    const auto matched = expectSameAsRegex(texts);
    // Every part and wing pattern finds its lines in the real file.
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_GT(matched[i], 0) << kCases[i].pattern;
}

TEST(ACFPropertyMatchTest, DamagedPropertiesMatchAsTheRegularExpressionsDo) {
    const auto real = realPropertyTexts(32);
    // A fixed seed gives the same damaged texts on every run, so a failure can be repeated.
    std::mt19937 random(20240611);
    // Digits, separators, blanks and line ends are the characters the patterns decide on.
    const std::string alphabet = "0123456789-.,/_ \t\r\nxPw";
    std::vector<std::string> texts;
    for (std::string text : real) {
        // One to three edits: a character replaced, inserted or removed.
        const int edits = 1 + static_cast<int>(random() % 3);
        // Stops early if removals leave the text empty, since the position below needs a non-empty
        // text.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const std::size_t at = random() % text.size();
            const char c = alphabet[random() % alphabet.size()];
            switch (random() % 3) {
            case 0: text[at] = c; break;
            case 1: text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c); break;
            default: text.erase(at, 1); break;
            }
        }
        texts.push_back(text);
    }
    // Hand-made texts where a greedy group must give characters back, or a blank or line end decides.
    const std::vector<std::string> made = {
        "_part/56/_geo_xyz/1,2,01.5",   "_part/56/_geo_xyz/1,2,0-1.5",  "_part/56/_geo_xyz/1,2,0 -",
        "_part/56/_geo_xyz/1,2,0",      "_part/56/_geo_xyz/1,2,01",     "_part/56/_geo_xyz/1,2,012",
        "_part/56/_geo_xyz/1,2,0\r1",   "_part/56/_geo_xyz/1,2,0\n1",   "_part/56/_geo_xyz/1,2, 1",
        "_part/56/_geo_xyz/1,2,3x4x5",  "_part//_geo_xyz/1,2,3 4",      "_part/5a/_geo_xyz/1,2,3 4",
        "_part/56/_r_dim 12",           "_part/56/_r_dim 1.2",          "_part/56/_r_dim12",
        "_part/56/_r_dim\t",            "_part/56/_part_x -.5",         "_part/56/_part_x\r-.5",
        "_part/56/_part_xx",            "_wing/8/_Croot",               "_wing/8/_Croot ",
        "_wing/8/_Croot 1 2 3",         "_wing/8/_Croot\t\t1",          "_wing/8/_Croot 1\r",
        "_wing/8/_Cr\root 1",           "_wing/8/ 1",                   "_wing//_Croot 1",
        "acf/_cgX 1.5",                 "acf/_cgX1.5",                  "acf/_cgX 1.5 ",
        "acf/_cgX\n1.5",                "acf/_cgX ",                    "acf/_cgYY1",
        "",
    };
    // The damaged and hand-made texts are compared together; the counts are not checked here.
    texts.insert(texts.end(), made.begin(), made.end());
    expectSameAsRegex(texts);
}

}  // namespace
