/*
 * Tests how the rendering queries read their two graphics datarefs, and how wingspans map to
 * aerodrome reference code letters, with errors checked through captured log lines.
 */
#include "plugin/camera/AerodromeReferenceCode.h"
#include "plugin/camera/RenderingQueries.h"

#include "tests/plugin/camera/LogCapture.h"

#include <simctl/datarefs.h>
#include <simctl/sim.h>

#include <gtest/gtest.h>

#include <limits>

using namespace quorin;

TEST(RenderingQueries, BackendAndHdrSettings) {
    struct Case {
        int modernDriver;
        int hdr;
        int backend;
        bool mediumLow;
        bool hdrOn;
    };
    // A nonzero modern-driver value gives backend 1. Medium-low OpenGL settings hold only when
    // both values are 0. Any nonzero HDR value, 2 included, counts as on.
    const std::vector<Case> cases{
        {0, 0, 0, true, false}, {0, 1, 0, false, true}, {1, 0, 1, false, false}, {1, 1, 1, false, true},
        {3, 0, 1, false, false}, {0, 2, 0, false, true},
    };
    // Reset runs only once, because every case sets both datarefs and so overwrites the case
    // before it.
    simctl::reset();
    for (const auto& c : cases) {
        simctl::setInt("sim/graphics/view/using_modern_driver", c.modernDriver);
        simctl::setInt("sim/graphics/settings/HDR_on", c.hdr);
        EXPECT_EQ(utilities::getRenderingBackend(), c.backend) << c.modernDriver << "/" << c.hdr;
        EXPECT_EQ(utilities::isOpenGLMediumLowSettings(), c.mediumLow) << c.modernDriver << "/" << c.hdr;
        EXPECT_EQ(utilities::isHDR(), c.hdrOn) << c.modernDriver << "/" << c.hdr;
    }
}

// Each letter starts at its lower bound (15.0 is B, 24.0 is C). Negative spans and 0 give A. 80
// and NaN give an empty string and each log one error line.
TEST(AerodromeReferenceCode, LettersByWingspan) {
    quorin::test::LogCapture log;
    const std::vector<std::pair<double, std::string>> cases{
        {-1.0, "A"}, {0.0, "A"}, {14.99, "A"}, {15.0, "B"}, {23.9, "B"}, {24.0, "C"}, {35.9, "C"},
        {36.0, "D"}, {51.99, "D"}, {52.0, "E"}, {64.9, "E"}, {65.0, "F"}, {79.9, "F"},
    };
    for (const auto& [wingspan, letter] : cases)
        EXPECT_EQ(utilities::aerodromeReferenceCode("plane", wingspan), letter) << wingspan;
    // Wingspans with a letter must log nothing.
    EXPECT_TRUE(log.linesWith("Unknown Aerodrome").empty());

    EXPECT_EQ(utilities::aerodromeReferenceCode("jumbo", 80.0), "");
    EXPECT_EQ(utilities::aerodromeReferenceCode("broken", std::numeric_limits<double>::quiet_NaN()), "");
    const auto lines = log.linesWith("Unknown Aerodrome Reference Code for aircraft id: ");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("[quorin:utilities:error] Unknown Aerodrome Reference Code for aircraft id: jumbo wingspan: 80"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("aircraft id: broken wingspan: nan"), std::string::npos) << lines[1];
}
