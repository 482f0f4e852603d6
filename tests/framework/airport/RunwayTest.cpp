/*
 * Checks that a runway built from one row of airport data reads both designators, their bearings
 * and the end coordinates, and reports whether it is valid. Land rows come from landRow, which
 * varies only the designators. Bad designators, short rows, water rows and rows of another code
 * are each checked for the state they leave and the warning they log.
 */
#include "framework/airport/Runway.h"
#include "tests/framework/airport/AirportTestSupport.h"

#include <gtest/gtest.h>

using namespace yarlo;

namespace {

// A land row with the given designators; `extraFields` appended.
std::string landRow(const std::string& first, const std::string& second) {
    // Gives 25 fields after the code 100: the designators are the eighth and seventeenth, and each
    // is followed by its end's latitude and longitude.
    return "100 30.00 1 0 0.25 0 0 0 " + first + "  41.52334596  002.10072339    0    0 2 0 0 0 " + second +
           "  41.51765682  002.11073667  147    0 2 0 0 0";
}

}  // namespace

TEST(Runway, LandRowGivesBothEndsAndBearings) {
    struct Case {
        std::string first, second;
        double bearing0, bearing1;
    };
    // A bearing is the designator's number times ten with the side letter ignored: 09L gives 90,
    // 27R gives 270, and 36 gives 360 rather than 0.
    for (const Case& c : {Case{"09L", "27R", 90, 270}, Case{"13", "31", 130, 310}, Case{"36", "18", 360, 180},
                          Case{"9L", "27", 90, 270}}) {
        SCOPED_TRACE(c.first);
        const Runway runway(landRow(c.first, c.second));
        EXPECT_TRUE(runway.isValid());
        EXPECT_EQ(runway.getType(), RunwayType::land);
        EXPECT_EQ(runway.getCode()[0], c.first);
        EXPECT_EQ(runway.getCode()[1], c.second);
        EXPECT_DOUBLE_EQ(runway.getBearings()[0], c.bearing0);
        EXPECT_DOUBLE_EQ(runway.getBearings()[1], c.bearing1);
        EXPECT_DOUBLE_EQ(runway.getRunwayEndCoord()[0].first, 41.52334596);
        EXPECT_DOUBLE_EQ(runway.getRunwayEndCoord()[0].second, 2.10072339);
        EXPECT_DOUBLE_EQ(runway.getRunwayEndCoord()[1].first, 41.51765682);
        EXPECT_DOUBLE_EQ(runway.getRunwayEndCoord()[1].second, 2.11073667);
    }
}

TEST(Runway, BadDesignatorsLeaveItInvalidWithAWarning) {
    const quorin::test::LogCapture log;
    struct Case {
        std::string first, second, message;
        bool firstEndRead;
    };
    // A bad first designator stops the parse before any coordinate is read. With 09 followed by
    // the bad 2, the first end has already been stored. H1 makes the parse throw, and the runway
    // catches and logs it.
    for (const Case& c : {Case{"9", "27", "invalid code found: 9, line: 100", false},
                          Case{"09LX", "27", "invalid code found: 09LX, line: 100", false},
                          Case{"09", "2", "invalid code found: 2, line: 100", true},
                          Case{"H1", "27", "exception caught when init'ing runway: 100", false}}) {
        SCOPED_TRACE(c.first + " " + c.second);
        const Runway runway(landRow(c.first, c.second));
        EXPECT_FALSE(runway.isValid());
        EXPECT_EQ(runway.getCode()[0], c.first);
        EXPECT_TRUE(log.contains("[runway:warn] " + c.message));
        EXPECT_DOUBLE_EQ(runway.getRunwayEndCoord()[0].first, c.firstEndRead ? 41.52334596 : 0.0);
    }
}

TEST(Runway, ShortRowsSetNothing) {
    const quorin::test::LogCapture log;
    std::string row = "100";
    // The logged data size counts the fields after the row code, as the eight-field water row's 7
    // shows; 24 is one short of landRow's 25.
    for (int i = 0; i < 24; ++i)
        row += " 1";
    const Runway land(row);
    EXPECT_FALSE(land.isValid());
    EXPECT_TRUE(land.getCode()[0].empty());
    EXPECT_DOUBLE_EQ(land.getRunwayEndCoord()[0].first, 0.0);
    EXPECT_TRUE(log.contains("can't parse land runway line, invalid data size 24, line: " + row));

    const Runway water("101 30 0 08 10.0 20.0 26 10.0");
    EXPECT_FALSE(water.isValid());
    EXPECT_TRUE(log.contains("can't parse water runway line, invalid data size 7, line: 101 30 0 08 10.0 20.0 26 10.0"));
}

TEST(Runway, WaterRow) {
    // Each water designator is followed by its end's latitude and longitude; 08 and 26 give
    // bearings 80 and 260.
    const Runway runway("101 30 0 08 10.0 20.0 26 10.0 20.1");
    EXPECT_TRUE(runway.isValid());
    EXPECT_EQ(runway.getType(), RunwayType::water);
    EXPECT_DOUBLE_EQ(runway.getBearings()[0], 80);
    EXPECT_DOUBLE_EQ(runway.getBearings()[1], 260);
    EXPECT_EQ(runway.getRunwayEndCoord()[0], (Runway::EndCoord{10.0, 20.0}));
    EXPECT_EQ(runway.getRunwayEndCoord()[1], (Runway::EndCoord{10.0, 20.1}));
}

TEST(Runway, OtherRowsLeaveItAsConstructed) {
    // A 102 row sets nothing, so the runway keeps its constructed state: invalid, land, and with
    // no designators.
    const Runway runway("102 H1 51.8 -0.15 376.65 5.40 5.10 2 0 0 0.00 0");
    EXPECT_FALSE(runway.isValid());
    EXPECT_EQ(runway.getType(), RunwayType::land);
    EXPECT_TRUE(runway.getCode()[0].empty());
}
