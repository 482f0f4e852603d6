/*
 * Checks how the simulator's scenery pack list is read. getSceneryPackPaths returns the enabled
 * entries whose folder holds airport data, in file order or reversed. getSanitizedSceneryPackLines
 * returns the lines worth keeping. Each test lays out pack folders under a temporary simulator
 * root, then reads either a stored list from the test data or one the test writes.
 */
#include "framework/airport/SceneryPacksIniFile.h"
#include "tests/framework/airport/AirportTestSupport.h"

#include <gtest/gtest.h>

using namespace yarlo;
using Entries = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

class SceneryPacksIniFileTest : public ::testing::Test {
protected:
    // A pack folder under the simulator root, with or without airport data.
    void pack(const std::string& entry, bool withAptDat = true) {
        fs::create_directories(root / entry);
        if (withAptDat)
            quorin::test::writeText(SceneryPacksIniFile::getAptDatPath(root / entry), "I\n1000 Version\n99\n");
    }

    quorin::test::TempDir dir{"quorin-packs"};
    fs::path root = dir.path() / "X-Plane 12";
    fs::path ini = root / "Custom Scenery" / "scenery_packs.ini";
};

}  // namespace

TEST_F(SceneryPacksIniFileTest, AptDatPath) {
    // The airport file sits in the pack's Earth nav data folder, joined directly after the entry's
    // trailing slash.
    EXPECT_EQ(SceneryPacksIniFile::getAptDatPath("Custom Scenery/X/"), fs::path("Custom Scenery/X/Earth nav data/apt.dat"));
}

TEST_F(SceneryPacksIniFileTest, RealListKeepsExistingPacksWithAirportData) {
    const fs::path realIni = quorin::test::realData("scenery/xp12-scenery_packs.ini");
    pack("Custom Scenery/Aerosoft - LFMN Nice Cote d Azur X/");
    pack("Custom Scenery/X-Plane Landmarks - Las Vegas/", false);   // a pack without airports
    pack("Custom Scenery/VFR-Objects_GK_+47+007__+48+007_D_Schwarzwald West  4.1/");
    pack("Custom Scenery/THE-FRUIT-STAND Aircraft Library v3.0/");
    pack("Custom Scenery/z_ao_eur/");   // listed as disabled
    const Entries inOrder{"Custom Scenery/Aerosoft - LFMN Nice Cote d Azur X/",
                          "Custom Scenery/VFR-Objects_GK_+47+007__+48+007_D_Schwarzwald West  4.1/",
                          "Custom Scenery/THE-FRUIT-STAND Aircraft Library v3.0/"};
    // Only three of the five folders come back: Las Vegas has no apt.dat and z_ao_eur is listed as
    // disabled. Entries with no folder here are dropped as well. The last argument reverses the
    // order.
    EXPECT_EQ(SceneryPacksIniFile::getSceneryPackPaths(root, realIni, nullptr, false), inOrder);
    EXPECT_EQ(SceneryPacksIniFile::getSceneryPackPaths(root, realIni, nullptr, true),
              Entries(inOrder.rbegin(), inOrder.rend()));

    // A line for which the filter returns true is left out of both results.
    const auto dropNice = [](const std::string& line) { return line.find("Nice") != std::string::npos; };
    EXPECT_EQ(SceneryPacksIniFile::getSceneryPackPaths(root, realIni, dropNice, false), Entries(inOrder.begin() + 1, inOrder.end()));

    // Unlike the path list, the kept lines include the header, the disabled entries and packs that
    // exist without airport data. They leave out the global airports entry, entries the filter
    // rejects and enabled entries whose folder is missing.
    const Entries kept = SceneryPacksIniFile::getSanitizedSceneryPackLines(root, realIni, dropNice);
    EXPECT_EQ(kept.front(), "I");
    EXPECT_EQ(std::count(kept.begin(), kept.end(), "SCENERY_PACK_DISABLED Custom Scenery/z_ao_eur/"), 1);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), "SCENERY_PACK Custom Scenery/X-Plane Landmarks - Las Vegas/"), 1);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), "SCENERY_PACK *GLOBAL_AIRPORTS*"), 0);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), "SCENERY_PACK Custom Scenery/Aerosoft - LFMN Nice Cote d Azur X/"), 0);
    EXPECT_EQ(kept.size(), 4u + 3u + 3u);   // header lines, disabled lines, existing packs
}

TEST_F(SceneryPacksIniFileTest, LastLineWithoutLineFeed) {
    const fs::path realIni = quorin::test::realData("scenery/no-final-newline-scenery_packs.ini");
    // The last entry in this list has no line feed after it, yet it is still read.
    pack("Custom Scenery/C Lyon/");
    pack("Custom Scenery/LEMG_Scenery_Pack/");
    EXPECT_EQ(SceneryPacksIniFile::getSceneryPackPaths(root, realIni, nullptr, false),
              (Entries{"Custom Scenery/C Lyon/", "Custom Scenery/LEMG_Scenery_Pack/"}));
}

TEST_F(SceneryPacksIniFileTest, WindowsLineEndsAbsoluteEntriesAndTraces) {
    const quorin::test::LogCapture log;
    pack("Custom Scenery/A/");
    pack("Custom Scenery/B/");
    const fs::path absolute = dir.path() / "elsewhere" / "C";
    fs::create_directories(absolute);
    quorin::test::writeText(SceneryPacksIniFile::getAptDatPath(absolute), "I\n");
    // Carriage returns are stripped before matching. Only the upper-case SCENERY_PACK prefix
    // counts, so B appears once. The absolute entry is used as it stands rather than joined to
    // root.
    quorin::test::writeText(ini, "I\r\n1000 Version\r\nSCENERY\r\n\r\nSCENERY_PACK Custom Scenery/A/\r\n"
                                 "SCENERY_PACK *GLOBAL_AIRPORTS*\r\nSCENERY_PACK " + absolute.string() + "\r\n"
                                 "scenery_pack Custom Scenery/B/\r\nSCENERY_PACK Custom Scenery/B/\n");
    EXPECT_EQ(SceneryPacksIniFile::getSceneryPackPaths(root, ini, nullptr, false),
              (Entries{"Custom Scenery/A/", absolute.string(), "Custom Scenery/B/"}));
    EXPECT_TRUE(log.contains("[scenery_packs:trace] getSceneryPackPaths start"));
    EXPECT_TRUE(log.contains("[scenery_packs:trace] line ignored: does not start with `SCENERY_PACK `: scenery_pack Custom Scenery/B/"));
    // The global airports entry is the only one with no folder on disk, so it is the one traced
    // here.
    EXPECT_TRUE(log.contains("[scenery_packs:trace] line ignored: directory doesn't exist"));
    EXPECT_TRUE(log.contains("[scenery_packs:trace] getSceneryPackPaths end:normalOrder"));
}

TEST_F(SceneryPacksIniFileTest, MissingListGivesNothing) {
    const quorin::test::LogCapture log;
    EXPECT_TRUE(SceneryPacksIniFile::getSceneryPackPaths(root, ini, nullptr, true).empty());
    EXPECT_TRUE(SceneryPacksIniFile::getSanitizedSceneryPackLines(root, ini, nullptr).empty());
    // Each call logs its own failure to open the list, which gives two messages; both calls return
    // empty.
    EXPECT_EQ(log.count("[scenery_packs:info] Unable to open scenery_packs.ini for reading at " + ini.string() + "."), 2u);
}
