/*
 * Tests XParser, a reader for text files whose first line is the format letter "I" or "A" and
 * whose second line starts with a version number. The constructor opens the file, parseHeader
 * checks both header lines and returns the text after the number, and eachLine then calls a
 * callback once per remaining line. Inside that callback, the word, number, skip and rest-of-line
 * readers work on the current line. write() gives every case its own numbered file, and the suite
 * runs once per locale.
 */
#include "framework/aircraft/XParser.h"
#include "tests/framework/aircraft/AircraftTestSupport.h"
#include "tests/support/NumericLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using yarlo::util::XParser;

namespace {

// Every case runs in the "C" locale and in one with a decimal comma.
class XParserTest : public quorin::test::LocaleTest {
protected:
    // The counter gives each call a new file name, so cases never share a file.
    std::string write(const std::string& bytes) {
        const auto path = dir / ("file" + std::to_string(++count) + ".txt");
        quorin::test::writeFile(path, bytes);
        return path.string();
    }
    // Every data line as the callback saw it, read through restOfLine after the first word.
    std::vector<std::string> lines(XParser& reader) {
        // Each entry is the first word, then "|", then what restOfLine returns after it.
        std::vector<std::string> seen;
        reader.eachLine([&] {
            const std::string word = reader.parseWord();
            seen.push_back(word + "|" + reader.restOfLine());
        });
        return seen;
    }
    quorin::test::TempDir dir{"quorin-xparser"};
    int count = 0;
};

// The constructor throws, and the message names the path.
TEST_P(XParserTest, MissingFileCannotBeOpened) {
    const std::string path = (dir / "absent.acf").string();
    try {
        XParser reader(path);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Couldn't open file: " + path);
    }
}

TEST_P(XParserTest, FormatLineMustBeExactlyAOrI) {
    struct Case {
        const char* bytes;
        bool accepted;
        const char* message;
    };
    // Only a lone "I" or "A" is accepted; a trailing space, lower case or an extra letter is
    // rejected. The line may end with LF, CR or CRLF, and an empty file leaves nothing after the
    // colon.
    const Case cases[] = {
        {"", false, "Unknown file format: "},
        {"I \n1100 x\n", false, "Unknown file format: I "},
        {"i\n1100 x\n", false, "Unknown file format: i"},
        {"IA\n1100 x\n", false, "Unknown file format: IA"},
        {"I\n1100 x\n", true, nullptr},
        {"A\n1100 x\n", true, nullptr},
        {"I\r1100 x\r", true, nullptr},
        {"A\r\n1100 x\r\n", true, nullptr},
    };
    for (const auto& c : cases) {
        XParser reader(write(c.bytes));
        if (c.accepted) {
            EXPECT_EQ(reader.parseHeader(), " x") << c.bytes;
        } else {
            try {
                reader.parseHeader();
                ADD_FAILURE() << "accepted " << c.bytes;
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(std::string(e.what()), c.message);
            }
        }
    }
}

TEST_P(XParserTest, BinaryFormatLineIsQuotedShortAndPrintable) {
    std::string binary("\x7f" "ELF\x02\x01\x01", 7);
    binary += std::string(5000, '\0');
    XParser reader(write(binary));
    try {
        reader.parseHeader();
        FAIL() << "binary accepted";
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        // Non-printable bytes appear as \xNN escapes. Even with 5000 zero bytes after them, the
        // message stays under 400 characters and every character is printable.
        EXPECT_EQ(message.rfind("Unknown file format: \\x7fELF\\x02\\x01\\x01\\x00", 0), 0u) << message;
        EXPECT_LT(message.size(), 400u);
        for (const char c : message)
            EXPECT_TRUE(std::isprint(static_cast<unsigned char>(c))) << static_cast<int>(c);
    }
}

TEST_P(XParserTest, VersionLineGivesWhatFollowsTheNumber) {
    // Spaces before the number are skipped, and the text after the number is returned with its
    // spaces. A version line without a number, or no version line at all, gives "".
    const std::pair<const char*, const char*> cases[] = {
        {"I\n1100 Version\n", " Version"},
        {"I\n1100\n", ""},
        {"I\n  800 Version 8 \n", " Version 8 "},
        {"I\nVersion\n", ""},
        {"I", ""},
    };
    for (const auto& [bytes, version] : cases) {
        XParser reader(write(bytes));
        EXPECT_EQ(reader.parseHeader(), version) << bytes;
    }
}

TEST_P(XParserTest, HeaderOnlyFileHasNoDataLines) {
    XParser reader(write("I"));
    EXPECT_EQ(reader.parseHeader(), "");
    EXPECT_TRUE(lines(reader).empty());
}

TEST_P(XParserTest, DataLinesAndTheirEndings) {
    struct Case {
        const char* bytes;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"I\n1 v\nP a 1\nP b 2\n", {"P|a 1", "P|b 2"}},
        {"I\n1 v\nP a 1\nP b 2", {"P|a 1", "P|b 2"}},        // no final line feed
        {"I\n1 v\nP a 1\n\nP b\n", {"P|a 1", "|", "P|b"}},   // an empty line is delivered
        {"I\r\n1 v\r\nP a 1\r\nP b\r\n", {"P|a 1\r", "P|b\r"}},  // the CR stays at the line's end
        {"I\r1 v\rP a 1\rP b\r", {"P|a 1\rP b\r"}},            // CR-only lines arrive as one
    };
    for (const auto& c : cases) {
        XParser reader(write(c.bytes));
        reader.parseHeader();
        EXPECT_EQ(lines(reader), c.expected) << c.bytes;
    }
}

TEST_P(XParserTest, WordAndNumberReadersOnOneLine) {
    XParser reader(write("I\n1 v\nabc\nabc \n 42 x\na b,c\n-7 2.5e1 q\n"));
    reader.parseHeader();
    int line = 0;
    reader.eachLine([&] {
        switch (++line) {
        case 1:
            EXPECT_EQ(reader.parseWord(), "abc");
            EXPECT_TRUE(reader.isEOL());
            EXPECT_EQ(reader.parseWord(), "");
            // At the end of a line, parseInt gives -1 and parseDouble gives NaN.
            EXPECT_EQ(reader.parseInt(), -1);
            EXPECT_TRUE(std::isnan(reader.parseDouble()));
            EXPECT_EQ(reader.restOfLine(), "");
            break;
        case 2:
            EXPECT_EQ(reader.parseWord(), "abc");
            EXPECT_FALSE(reader.isEOL());
            break;
        case 3:
            EXPECT_EQ(reader.parseInt(), 42);
            EXPECT_EQ(reader.parseWord(), "x");
            // x has already been read, so nothing is left to skip.
            EXPECT_THROW(reader.skip('x'), std::runtime_error);
            break;
        case 4:
            EXPECT_EQ(reader.nextDelimitedWord(','), "ab");
            EXPECT_EQ(reader.nextDelimitedWord(','), "c");
            EXPECT_EQ(reader.nextDelimitedWord(','), "");
            break;
        case 5:
            EXPECT_EQ(reader.parseInt(), -7);
            EXPECT_DOUBLE_EQ(reader.parseDouble(), 25.0);
            EXPECT_NO_THROW(reader.skip('q'));
            EXPECT_TRUE(reader.isEOL());
            break;
        }
    });
    EXPECT_EQ(line, 5);
}

// An exception from the callback leaves eachLine, and no later line is visited.
TEST_P(XParserTest, CallbackExceptionStopsTheWalk) {
    XParser reader(write("I\n1 v\none\ntwo\nthree\n"));
    reader.parseHeader();
    int calls = 0;
    EXPECT_THROW(reader.eachLine([&] {
        if (++calls == 2)
            throw std::invalid_argument("stop");
    }),
                 std::invalid_argument);
    EXPECT_EQ(calls, 2);
}

INSTANTIATE_TEST_SUITE_P(Locales, XParserTest, ::testing::ValuesIn(quorin::test::kLocales),
                         quorin::test::LocaleName());

}  // namespace
