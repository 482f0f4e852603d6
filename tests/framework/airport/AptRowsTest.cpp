// Number conversions and field splitting of apt.dat rows.
#include "framework/airport/AptFileFields.h"
#include "framework/airport/AptNumbers.h"
#include "framework/airport/AptRowFields.h"
#include "tests/support/NumericLocale.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

using namespace yarlo;

namespace {

// Runs a conversion and tells what the standard conversion would: the value (exactly, in any locale), or
// the exception's kind.
template <typename Convert>
std::string outcome(Convert convert) {
    try {
        // fmt formats a double as the shortest text that reads back to the same value, and ignores
        // the locale by default, so two results agree only when the values are equal, whichever
        // locale is current.
        return fmt::format("value {}", convert());
    } catch (const std::invalid_argument& e) {
        // The message is part of the result, so the function under test must throw the same
        // exception type with the same what() text as the standard one.
        return std::string("invalid_argument ") + e.what();
    } catch (const std::out_of_range& e) {
        return std::string("out_of_range ") + e.what();
    }
}

// The texts cover leading blanks, signs, parses that stop at a trailing letter, hex integers and
// hex floats, values past the int, unsigned long and double ranges, and a comma that a
// decimal-comma locale could read as a point.
const std::vector<std::string> kNumberTexts{
    "0",        "12",          "-12",     "+7",       "  42",    "\t3.5",    "1e3",     "1.5e-3x", "002.10072339",
    "-000.16",  ".5",          "5.",      "abc",      "",        "-",        "+-1",     "0x1A",    "1e400",
    "50.5",     "2147483647",  "2147483648", "-2147483648", "-2147483649", "18446744073709551615",
    "18446744073709551616", "-1", "12abc", "inf", "nan", "1,5", "0x1.8p1", "-0x1.8p1", "+0x.8", "0x1.fffffffffffffp1023",
    "0x1p1024", "0x1p-1080"};

// Every case runs in the "C" locale and in one with a decimal comma; the standard conversions that the
// results are compared with run in the "C" locale.
class AptNumbers : public quorin::test::LocaleTest {};

}  // namespace

TEST_P(AptNumbers, ConversionsBehaveLikeTheStandardOnes) {
    for (const std::string& text : kNumberTexts) {
        SCOPED_TRACE(text);
        std::string dExpected, iExpected, ulExpected;
        {
            // The expected results are taken in a scope that restores the previous locale at its
            // end, so the functions under test then run in the locale that the parameter chose.
            const quorin::test::ScopedLocale inC("C");
            dExpected = outcome([&] { return std::stod(text); });
            iExpected = outcome([&] { return std::stoi(text); });
            ulExpected = outcome([&] { return std::stoul(text); });
        }
        const std::string dActual = outcome([&] { return apt::toDouble(text); });
        // For "nan" the text is not compared; the result only has to be a NaN.
        if (text == "nan")
            EXPECT_TRUE(std::isnan(apt::toDouble(text)));
        else
            EXPECT_EQ(dActual, dExpected);
        EXPECT_EQ(outcome([&] { return apt::toInt(text); }), iExpected);
        // This must also match on "-1", which stoul accepts and wraps to the largest unsigned
        // long.
        EXPECT_EQ(outcome([&] { return apt::toULong(text); }), ulExpected);
    }
}

// Each locale in kLocales gets its own instance of the test, named by LocaleName.
INSTANTIATE_TEST_SUITE_P(Locales, AptNumbers, ::testing::ValuesIn(quorin::test::kLocales), quorin::test::LocaleName());

TEST(AptRowFields, SplitsLikeReducingAndSplittingAtBlanks) {
    // The rows mix runs of blanks, tabs, a trailing CR LF, a pipe inside a field, and rows with no
    // fields at all.
    const std::vector<std::string> rows{"1300  47.5 \t-122.3  90.5 gate heavy|jets A 12\r\n",
                                        "   ",
                                        "",
                                        "a",
                                        "\tlead and trail \r",
                                        "100 30.00 1 0 0.25 0 0 0 13  41.52334596  002.10072339    0    0 2 0 0 0 31  "
                                        "41.51765682  002.11073667  147    0 2 0 0 0"};
    for (const std::string& row : rows) {
        SCOPED_TRACE(row);
        // getData drops as many leading characters as its second argument is long, without
        // checking them. So the one-blank code drops exactly the added blank, and every field of
        // the row stays in the comparison.
        const std::vector<std::string> expected = AptFileFields::getData(" " + row, " ");
        const apt::RowFields fields(row);
        ASSERT_EQ(fields.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(fields[i], expected[i]);
    }
    // Each field is followed by two blanks, including the last one, so the trailing run of blanks
    // must not add a field.
    std::string many;
    for (int i = 0; i < 100; ++i)
        many += std::to_string(i) + "  ";
    const apt::RowFields fields(many);
    ASSERT_EQ(fields.size(), 100u);
    EXPECT_EQ(fields[99], "99");
    // joinFrom joins the fields from the given index to the end with single blanks.
    EXPECT_EQ(fields.joinFrom(97), "97 98 99");
    // An index equal to the field count gives an empty string rather than failing.
    EXPECT_EQ(fields.joinFrom(100), "");
}

TEST(AptFileFields, GetDataDropsTheCodeColumnUnchecked) {
    EXPECT_EQ(AptFileFields::getData("1201  47.5   8.5 init 12 gate", AptFileFields::TaxiRoutingNode),
              (std::vector<std::string>{"47.5", "8.5", "init", "12", "gate"}));
    EXPECT_EQ(AptFileFields::getData("XYZW a b", AptFileFields::TaxiRoutingNode), (std::vector<std::string>{"a", "b"}));
    // A row exactly as long as the code gives no fields, while a shorter one throws.
    EXPECT_TRUE(AptFileFields::getData("1201", AptFileFields::TaxiRoutingNode).empty());
    EXPECT_THROW(AptFileFields::getData("12", AptFileFields::TaxiRoutingNode), std::out_of_range);
}

TEST(AptFileFields, RowCodeTestIsAPrefixTest) {
    EXPECT_TRUE(AptFileFields::isLineAptField("100 1 2", AptFileFields::LandRunway));
    // Only the prefix is compared, so code 1000 matches 100.
    EXPECT_TRUE(AptFileFields::isLineAptField("1000 Version", AptFileFields::LandRunway));
    EXPECT_FALSE(AptFileFields::isLineAptField("101 1 2", AptFileFields::LandRunway));
    // A row shorter than the code does not match.
    EXPECT_FALSE(AptFileFields::isLineAptField("10", AptFileFields::LandRunway));
}

TEST(AptFileFields, AcceptedRowCodes) {
    const std::vector<unsigned long> accepted{1,    14,   15,   16,   17,   18,   19,   99,   100,
                                              101,  1200, 1201, 1202, 1204, 1206, 1300, 1301, 1302};
    // Every code below 2000 is checked, so a code accepted by mistake fails as well as one refused
    // by mistake.
    for (unsigned long code = 0; code < 2000; ++code)
        EXPECT_EQ(isAptFileFieldCode(code), std::find(accepted.begin(), accepted.end(), code) != accepted.end()) << code;
}

std::vector<std::string_view> splitAt(std::string_view text, char delimiter) {
    std::vector<std::string_view> pieces;
    apt::forEachPiece(text, delimiter, [&](std::string_view piece) { pieces.push_back(piece); });
    return pieces;
}

TEST(AptRowFields, PiecesKeepInnerEmptyOnesButNoTrailingOne) {
    EXPECT_EQ(splitAt("a|b", '|'), (std::vector<std::string_view>{"a", "b"}));
    EXPECT_EQ(splitAt("a||b", '|'), (std::vector<std::string_view>{"a", "", "b"}));
    // A trailing delimiter adds no empty piece, but a leading one does, and empty text gives no
    // pieces at all.
    EXPECT_EQ(splitAt("a|", '|'), (std::vector<std::string_view>{"a"}));
    EXPECT_EQ(splitAt("|a", '|'), (std::vector<std::string_view>{"", "a"}));
    EXPECT_TRUE(splitAt("", '|').empty());
}
