/*
 * Checks the string helpers: trimming and whitespace collapsing, case mapping, prefix and suffix
 * tests, substring erasure, digit and float checks, stripping of end characters, wildcard matching
 * and its score, name[index] parsing, splitting and random letters. Most tests are tables whose
 * failure message prints the input beside the pattern.
 */
#include "framework/core/util/StringUtils.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace yarlo::util;

TEST(StringUtils, TrimAndReduce) {
    const std::string ws = " \t\r\n";
    EXPECT_EQ(trim(" \t \t", ws), "");
    EXPECT_EQ(trim("  a b \r\n", ws), "a b");
    EXPECT_EQ(reduce("  a \t b  ", " ", ws), "a b");
    // reduce trims, then replaces each run of whitespace with the fill string once: "x\t\ty  z"
    // gives "x_y_z".
    EXPECT_EQ(reduce("x\t\ty  z", "_", ws), "x_y_z");
    EXPECT_EQ(reduce("", " ", ws), "");
}

TEST(StringUtils, CaseMapping) {
    EXPECT_EQ(lowercase("AbC-9"), "abc-9");
    EXPECT_EQ(uppercase("AbC-9"), "ABC-9");
    EXPECT_TRUE(iequals("Interior", "INTERIOR"));
    EXPECT_FALSE(iequals("Interior", "Interiors"));
}

TEST(StringUtils, PrefixesAndSuffixes) {
    EXPECT_TRUE(startsWith("apt.dat", "apt"));
    // An empty prefix or suffix matches.
    EXPECT_TRUE(startsWith("apt.dat", ""));
    EXPECT_FALSE(startsWith("ap", "apt"));
    EXPECT_TRUE(endsWith("view.json", ".json"));
    EXPECT_TRUE(endsWith("x", ""));
    EXPECT_FALSE(endsWith("json", ".json"));
}

TEST(StringUtils, EraseSubStrings) {
    struct Case {
        std::string text, pattern, expected;
    };
    // Erasure repeats until no match is left: "aabb" loses "ab" to become "ab", then loses that to
    // become "". An empty pattern leaves the text as it is.
    for (const auto& c : std::vector<Case>{{"aabb", "ab", ""}, {"hello", "", "hello"}, {"a.acf.acf", ".acf", "a"},
                                           {"abcabc", "x", "abcabc"}}) {
        std::string text = c.text;
        eraseAllSubString(text, c.pattern);
        EXPECT_EQ(text, c.expected) << c.text << " - " << c.pattern;
    }
    std::string text = "one two three";
    eraseAllSubStringList(text, {"one ", " three"});
    EXPECT_EQ(text, "two");
}

TEST(StringUtils, NumberTests) {
    // is_number takes only digits, so a sign, a point or an empty string fail.
    EXPECT_TRUE(is_number("0123"));
    EXPECT_FALSE(is_number(""));
    EXPECT_FALSE(is_number("-1"));
    EXPECT_FALSE(is_number("1.0"));
    // is_float takes digits and dots in any count, so "1.0.2" passes and an exponent fails.
    EXPECT_TRUE(is_float("1.0.2"));
    EXPECT_FALSE(is_float("1e5"));
    EXPECT_FALSE(is_float(""));
}

TEST(StringUtils, LeadingAndTrailingCharacters) {
    std::string a = "0012", b = "000", c = "000", d = "", e = "1200";
    removeLeadingCharacters(a, '0');
    // Leading removal keeps the last character of an all-zero string ("000" gives "0"). Trailing
    // removal strips it all ("000" gives "").
    removeLeadingCharacters(b, '0');
    removeTrailingCharacters(c, '0');
    removeLeadingCharacters(d, '0');
    removeTrailingCharacters(e, '0');
    EXPECT_EQ(a, "12");
    EXPECT_EQ(b, "0");
    EXPECT_EQ(c, "");
    EXPECT_EQ(d, "");
    EXPECT_EQ(e, "12");
}

TEST(StringUtils, WildcardMatch) {
    struct Case {
        const char* text;
        const char* pattern;
        bool matches;
    };
    // '*' matches any run, including an empty one, and '?' matches exactly one character; matching
    // is case-sensitive. "a*bcd" against "abcbcd" needs the star to take "bc", so the first "bc"
    // must not end the match.
    for (const auto& c : std::vector<Case>{{"K738", "K7*", true},
                                           {"K738", "k7*", false},
                                           {"K738", "K7?", false},
                                           {"K738", "*", true},
                                           {"K738", "K7??", true},
                                           {"K738", "*38", true},
                                           {"K738", "*3*8", true},
                                           {"K738", "*9", false},
                                           {"", "", true},
                                           {"", "**", true},
                                           {"", "?", false},
                                           {"abcbcd", "a*bcd", true}}) {
        EXPECT_EQ(wildcardMatch(c.text, c.pattern), c.matches) << c.text << " ~ " << c.pattern;
    }
}

TEST(StringUtils, MatchScore) {
    EXPECT_FLOAT_EQ(getMatchScore("K7*", "K738"), 4.0f);
    EXPECT_FLOAT_EQ(getMatchScore("*", "K738"), 5.0f);
    // A non-match scores -1. The lone star scores above a prefix pattern, and the two prefix
    // patterns of the same shape score the same.
    EXPECT_FLOAT_EQ(getMatchScore("7*", "K738"), -1.0f);
    EXPECT_FLOAT_EQ(getMatchScore("A3*", "A321"), 4.0f);
}

TEST(StringUtils, ExtractNameAndIndex) {
    struct Case {
        std::string text;
        bool ok;
        std::string name;
        int index;
    };
    // With no brackets the whole text is the name and the index is -1. An unclosed or reversed
    // bracket returns false, puts the whole text in name and still overwrites the index with -1.
    // Text after ']' is ignored.
    for (const auto& c : std::vector<Case>{{"door", true, "door", -1},
                                           {"door[", false, "door[", -1},
                                           {"door[2]", true, "door", 2},
                                           {"door[ -3]x", true, "door", -3},
                                           {"door]1[", false, "door]1[", -1}}) {
        std::string name;
        int index = 99;
        EXPECT_EQ(extractNameAndIndex(c.text, name, index), c.ok) << c.text;
        EXPECT_EQ(name, c.name) << c.text;
        EXPECT_EQ(index, c.index) << c.text;
    }
    std::string name;
    int index = 0;
    // A non-number in the brackets throws invalid_argument, and a number too large for int throws
    // out_of_range.
    EXPECT_THROW(extractNameAndIndex("door[x]", name, index), std::invalid_argument);
    EXPECT_THROW(extractNameAndIndex("door[99999999999]", name, index), std::out_of_range);
}

TEST(StringUtils, Split) {
    // A trailing separator adds no empty field, while leading and inner ones do. An empty input
    // gives no fields.
    EXPECT_EQ(split("a,,b,", ','), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(split(",a", ','), (std::vector<std::string>{"", "a"}));
    EXPECT_TRUE(split("", ',').empty());
    EXPECT_EQ(split("abc", ','), (std::vector<std::string>{"abc"}));
}

TEST(StringUtils, RandomLetters) {
    EXPECT_EQ(random(0), "");
    // A zero or negative length gives an empty string, and other lengths give lowercase ASCII
    // only.
    EXPECT_EQ(random(-3), "");
    const std::string text = random(64);
    ASSERT_EQ(text.size(), 64u);
    for (char c : text)
        EXPECT_TRUE(c >= 'a' && c <= 'z');
    EXPECT_NE(random(32), random(32));
}
