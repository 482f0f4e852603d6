#include "framework/aircraft/ACFParser.h"
#include "tests/framework/aircraft/AircraftTestSupport.h"
#include "tests/support/NumericLocale.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using yarlo::ACFParser;
using Outline = std::vector<glm::dvec2>;

namespace {

// Metres as the file's feet.
std::string ft(double metres) { return fmt::format("{:.12g}", metres / 0.3048); }

std::string wingLines(int wing, double rootX, double rootZ, double semiLength, double sweep, double dihedral,
                      double rootChord, double tipChord) {
    return fmt::format(
        "P _wing/{0}/_Croot {1}\nP _wing/{0}/_Ctip {2}\nP _wing/{0}/_sweep_design {3}\n"
        "P _wing/{0}/_semilen_SEG {4}\nP _wing/{0}/_dihed_design {5}\nP _wing/{0}/_crib_x_arm/0 {6}\n"
        "P _wing/{0}/_crib_y_arm/0 0.0\nP _wing/{0}/_crib_z_arm/0 {7}\n",
        wing, ft(rootChord), ft(tipChord), sweep, ft(semiLength), dihedral, ft(rootX), ft(rootZ));
}

// Part 56 with one station per entry: each station's points as (x, z) in metres.
std::string fuselageLines(const std::vector<std::vector<std::pair<double, double>>>& stations, int sDim, int rDim) {
    std::string lines = fmt::format("P _part/56/_s_dim {}\nP _part/56/_r_dim {}\n", sDim, rDim);
    for (std::size_t s = 0; s < stations.size(); ++s)
        for (std::size_t p = 0; p < stations[s].size(); ++p)
            lines += fmt::format("P _part/56/_geo_xyz/{0},{1},0 {2}\nP _part/56/_geo_xyz/{0},{1},1 0.0\n"
                                 "P _part/56/_geo_xyz/{0},{1},2 {3}\n",
                                 s, p, ft(stations[s][p].first), ft(stations[s][p].second));
    return lines;
}

std::string acf(const std::string& properties) {
    return "I\n1100 Version\nACF\n\nPROPERTIES_BEGIN\n" + properties + "PROPERTIES_END\n";
}

void expectOutline(const Outline& actual, const Outline& expected, double tolerance = 1e-5) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, tolerance) << "point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, tolerance) << "point " << i;
    }
}

// Every case runs in the "C" locale and in one with a decimal comma.
class ACFParserTest : public quorin::test::LocaleTest {
protected:
    ACFParser parse(const std::string& bytes) {
        const auto path = dir / "plane.acf";
        quorin::test::writeFile(path, bytes);
        return ACFParser(path.string());
    }
    quorin::test::TempDir dir{"quorin-acfparser"};
};

TEST_P(ACFParserTest, PropertiesOutsideTheBlockAreIgnored) {
    const std::string wing = wingLines(9, 1, 0, 10, 0, 0, 4, 2);
    const std::string cases[] = {
        "I\n1100 Version\n" + wing,                                                  // no PROPERTIES_BEGIN
        "I\n1100 Version\n" + wing + "PROPERTIES_BEGIN\nPROPERTIES_END\n",           // before it
        "I\n1100 Version\nPROPERTIES_BEGIN\nPROPERTIES_END\n" + wing,                // after the end
        "I\n1100 Version\nPROPERTIES_BEGIN\n" + std::string("p _wing/9/_Croot 13\n"),  // the word is case-sensitive
    };
    for (const auto& bytes : cases) {
        ACFParser parser = parse(bytes);
        EXPECT_TRUE(parser.createFuselageOutline().empty());
        EXPECT_TRUE(parser.createLeftWingOutline().empty());
        EXPECT_TRUE(parser.createRightWingOutline().empty());
        EXPECT_TRUE(parser.createLeftStabWingOutline().empty());
        EXPECT_TRUE(parser.createRightStabWingOutline().empty());
    }
}

TEST_P(ACFParserTest, OneRightWingSegment) {
    const double c30 = std::cos(M_PI / 6);
    struct Case {
        double sweep, dihedral;
        Outline expected;
    };
    const Case cases[] = {
        {0, 0, {{1, -1}, {11, -0.5}, {11, 1.5}, {1, 3}}},
        {30, 0, {{1, -1}, {1 + 10 * c30, 4.5}, {1 + 10 * c30, 6.5}, {1, 3}}},
        {0, 60, {{1, -1}, {6, -0.5}, {6, 1.5}, {1, 3}}},   // the dihedral shortens the span in plan view
    };
    for (const auto& c : cases) {
        ACFParser parser = parse(acf(wingLines(9, 1, 0, 10, c.sweep, c.dihedral, 4, 2)));
        expectOutline(parser.createRightWingOutline(), c.expected);
        EXPECT_TRUE(parser.createLeftWingOutline().empty());
    }
}

TEST_P(ACFParserTest, LeftWingMirrorsAndIsRelativeToTheCentreOfGravity) {
    ACFParser parser = parse(acf(wingLines(8, -1, 2, 10, 30, 0, 4, 2) + "P acf/_cgX " + ft(0.5) + "\nP acf/_cgZ " +
                                 ft(2) + "\nP acf/_cgZ_aft 99\n"));
    const double tipX = -1 - 10 * std::cos(M_PI / 6) - 0.5;
    expectOutline(parser.createLeftWingOutline(), {{-1.5, -1}, {tipX, 4.5}, {tipX, 6.5}, {-1.5, 3}});
}

TEST_P(ACFParserTest, WingChainsEndAtAZeroChordOrAnInwardRoot) {
    // Wing 10 has no chord: only wing 8's corners.
    ACFParser zeroChord = parse(acf(wingLines(8, -1, 0, 10, 0, 0, 4, 2) + wingLines(10, -11, 0, 5, 0, 0, 0, 1)));
    expectOutline(zeroChord.createLeftWingOutline(), {{-1, -1}, {-11, -0.5}, {-11, 1.5}, {-1, 3}});

    // A left segment right of the centre line gives nothing.
    ACFParser wrongSide = parse(acf(wingLines(8, 1, 0, 10, 0, 0, 4, 2)));
    EXPECT_TRUE(wrongSide.createLeftWingOutline().empty());

    // Two segments of the right wing: out along the leading edge, back along the trailing edge.
    ACFParser chain = parse(acf(wingLines(9, 1, 0, 10, 0, 0, 4, 2) + wingLines(11, 11, 0, 5, 0, 0, 2, 1)));
    expectOutline(chain.createRightWingOutline(),
                  {{1, -1}, {11, -0.5}, {11, -0.5}, {16, -0.25}, {16, 0.75}, {11, 1.5}, {11, 1.5}, {1, 3}});

    // A second segment whose root lies inside the first one's ends the chain.
    ACFParser inward = parse(acf(wingLines(9, 5, 0, 10, 0, 0, 4, 2) + wingLines(11, 3, 0, 5, 0, 0, 2, 1)));
    EXPECT_EQ(inward.createRightWingOutline().size(), 4u);

    // No wing 16 or 17 in the file.
    EXPECT_TRUE(chain.createLeftStabWingOutline().empty());
    EXPECT_TRUE(chain.createRightStabWingOutline().empty());
}

TEST_P(ACFParserTest, FuselageStationsGiveBothSides) {
    const std::vector<std::vector<std::pair<double, double>>> stations = {
        {{0.0, 0.0}, {1.0, 0.5}, {-1.0, 0.25}},
        {{2.0, 5.0}, {-2.0, 5.5}},
        {{1.0, 10.0}, {-1.0, 10.0}},
    };
    struct Case {
        int sDim, rDim;
        Outline expected;
    };
    const Case cases[] = {
        {3, 3, {{1, 0.5}, {2, 5}, {1, 10}, {-2, 5.5}, {-1, 0.25}}},  // last stored station: no minimum side
        {2, 3, {{1, 0.5}, {2, 5}, {-2, 5.5}, {-1, 0.25}}},           // cut by sDim: both sides kept
        {3, 1, {{0, 0}, {2, 5}, {1, 10}, {0, 0}, {0, 0}}},           // only the first point of each station
        {0, 3, {}},
    };
    for (const auto& c : cases) {
        ACFParser parser = parse(acf(fuselageLines(stations, c.sDim, c.rDim)));
        expectOutline(parser.createFuselageOutline(), c.expected);
    }
}

TEST_P(ACFParserTest, FuselageOffsetsAndOneSidedStations) {
    // A station entirely left of the centre line keeps its maximum at 0; part position and cg shift it all.
    const std::string lines = fuselageLines({{{-2.0, 1.0}, {-1.0, 2.0}}, {{3.0, 4.0}}}, 2, 2) +
                              "P _part/56/_part_x " + ft(0.5) + "\nP _part/56/_part_z " + ft(10) + "\nP acf/_cgZ " +
                              ft(4) + "\n";
    ACFParser parser = parse(acf(lines));
    expectOutline(parser.createFuselageOutline(), {{0.5, 6}, {3.5, 10}, {-1.5, 7}});
}

TEST_P(ACFParserTest, NoFuselagePartGivesNoOutline) {
    ACFParser noGeometry = parse(acf("P _part/56/_s_dim 20\nP _part/56/_r_dim 18\n"));
    EXPECT_TRUE(noGeometry.createFuselageOutline().empty());
    std::string part57 = fuselageLines({{{1, 1}}, {{1, 2}}}, 2, 1);
    for (auto at = part57.find("/56/"); at != std::string::npos; at = part57.find("/56/"))
        part57.replace(at, 4, "/57/");
    ACFParser otherPart = parse(acf(part57));
    EXPECT_TRUE(otherPart.createFuselageOutline().empty());
}

TEST_P(ACFParserTest, GeometryComponentBeyondZGrowsTheGridOnly) {
    const std::string base = fuselageLines({{{1, 1}}, {{1, 2}}}, 3, 1);
    ACFParser parser = parse(acf(base + "P _part/56/_geo_xyz/2,0,3 " + ft(7) + "\n"));
    // Station 2 now exists with a zero point and is the last stored one; nothing else changed.
    expectOutline(parser.createFuselageOutline(), {{1, 1}, {1, 2}, {0, 0}, {0, 0}, {0, 0}});
}

TEST_P(ACFParserTest, DamagedIndicesAndOverlongLinesAreSkipped) {
    const std::string wing = wingLines(9, 1, 0, 10, 0, 0, 4, 2);
    const std::string base = fuselageLines({{{1, 1}}, {{1, 2}}}, 2, 1);
    // Indices far beyond any real grid must not make it grow (and take the memory with it).
    ACFParser huge = parse(acf(base + "P _part/56/_geo_xyz/900000000,0,0 1.0\nP _part/56/_geo_xyz/0,900000000,0 1.0\n"));
    expectOutline(huge.createFuselageOutline(), {{1, 1}, {1, 2}, {0, 0}});

    // An over-long wing line is not read, so the wing has no chord.
    const std::string longLine = "P _wing/9/_Croot 4" + std::string(100000, ' ') + "x\n";
    ACFParser overlong = parse(acf(wing + longLine));
    expectOutline(overlong.createRightWingOutline(), {{1, -1}, {11, -0.5}, {11, 1.5}, {1, 3}});
    ACFParser overlongOnly = parse(acf(longLine));
    EXPECT_TRUE(overlongOnly.createRightWingOutline().empty());
}

TEST_P(ACFParserTest, WingValues) {
    // A value with text after the number uses the number; a key without a value is skipped.
    ACFParser trailing = parse(acf(wingLines(9, 1, 0, 10, 0, 0, 4, 2) + "P _wing/9/_Ctip " + ft(2) + " ft\n"));
    expectOutline(trailing.createRightWingOutline(), {{1, -1}, {11, -0.5}, {11, 1.5}, {1, 3}});

    quorin::test::LogCapture log;
    ACFParser noValue = parse(acf("P _wing/9/_Croot\n"));
    EXPECT_TRUE(noValue.createRightWingOutline().empty());
    EXPECT_NE(log.text().find("Skipping wing info : _wing/9/_Croot"), std::string::npos) << log.text();
}

TEST_P(ACFParserTest, BadNumbersEndTheParse) {
    const std::pair<std::string, bool> cases[] = {
        {"P _wing/8/_Croot abc\n", true},                     // invalid_argument
        {"P _part/56/_part_x -\n", true},                     // invalid_argument
        {"P acf/_cgZ .\n", true},                             // invalid_argument
        {"P _wing/99999999999999999999999/_Croot 1\n", false},  // out_of_range
    };
    for (const auto& [line, invalid] : cases) {
        const auto path = dir / "bad.acf";
        quorin::test::writeFile(path, acf(line));
        if (invalid)
            EXPECT_THROW(ACFParser parser(path.string()), std::invalid_argument) << line;
        else
            EXPECT_THROW(ACFParser parser(path.string()), std::out_of_range) << line;
    }
}

TEST_P(ACFParserTest, CrLfFileIsReadCompletely) {
    std::string bytes = acf(wingLines(9, 1, 0, 10, 0, 0, 4, 2) + "P acf/_cgX " + ft(1) + "\n");
    std::string crlf;
    for (const char c : bytes)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    ACFParser parser = parse(crlf);
    expectOutline(parser.createRightWingOutline(), {{0, -1}, {10, -0.5}, {10, 1.5}, {0, 3}});
}

INSTANTIATE_TEST_SUITE_P(Locales, ACFParserTest, ::testing::ValuesIn(quorin::test::kLocales),
                         quorin::test::LocaleName());

class ACFParserRealFile : public quorin::test::LocaleTest {};

TEST_P(ACFParserRealFile, AirlinerOutlines) {
    ACFParser parser(quorin::test::realAcfPath().string());
    const Outline fuselage = parser.createFuselageOutline();
    const Outline left = parser.createLeftWingOutline();
    const Outline right = parser.createRightWingOutline();
    const Outline leftStab = parser.createLeftStabWingOutline();
    const Outline rightStab = parser.createRightStabWingOutline();

    // Part 56 has 20 stations; wings 8-13 make three segments a side (14 and 15 are absent), 16 and 17 one.
    EXPECT_EQ(fuselage.size(), 39u);
    EXPECT_EQ(left.size(), 12u);
    EXPECT_EQ(right.size(), 12u);
    EXPECT_EQ(leftStab.size(), 4u);
    EXPECT_EQ(rightStab.size(), 4u);

    // Mirror images of each other.
    for (std::size_t i = 0; i < right.size(); ++i) {
        EXPECT_NEAR(left[i].x, -right[i].x, 1e-4);
        EXPECT_NEAR(left[i].y, right[i].y, 1e-4);
    }
    double span = 0, noseZ = 1e9, tailZ = -1e9;
    for (const auto& p : right)
        span = std::max(span, p.x);
    for (const auto& p : fuselage) {
        noseZ = std::min(noseZ, p.y);
        tailZ = std::max(tailZ, p.y);
    }
    // Wing 13's root at 43.38 ft plus 12.42 ft reduced by its sweep (24.4 deg) and dihedral (9.8 deg): 16.619 m.
    EXPECT_NEAR(span, (43.38 + 12.42 * std::cos(24.4 * M_PI / 180) * std::cos(9.8 * M_PI / 180)) * 0.3048, 1e-3);
    EXPECT_NEAR(tailZ - noseZ, 44.5, 1.5);      // fuselage length
    EXPECT_LT(noseZ, 0.0);                      // the nose lies ahead of the centre of gravity
}

INSTANTIATE_TEST_SUITE_P(Locales, ACFParserRealFile, ::testing::ValuesIn(quorin::test::kLocales),
                         quorin::test::LocaleName());

}  // namespace
