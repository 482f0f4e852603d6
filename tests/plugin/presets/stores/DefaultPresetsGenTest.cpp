/*
 * Tests DefaultPresetsGen, which writes eight starting presets for the current aircraft from its
 * eye-point datarefs into root/aircraft id/mode/name.json, and checks that Presets reads them back
 * with each kind's defaults. saveView writes a single preset and refuses ids or names that could
 * leave the target folder. The fixture points the generator at a temp root and the id A321 before
 * each test.
 */
#include "plugin/presets/DefaultPresetsGen.h"

#include "plugin/presets/Presets.h"
#include "tests/plugin/presets/stores/StoreTestSupport.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

#include <simctl/datarefs.h>
#include <simctl/sim.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace quorin;
using namespace quorin::test;

namespace {

// These three datarefs are the eye point that saveForCurrentAircraft builds its presets from.
void setEyePoint(float x, float y, float z) {
    simctl::setFloat("sim/aircraft/view/acf_peX", x);
    simctl::setFloat("sim/aircraft/view/acf_peY", y);
    simctl::setFloat("sim/aircraft/view/acf_peZ", z);
}

// Expected file text: sorted keys, pitch and roll 0, zoom 1; numbers are passed as text so the
// expected digits are spelled out exactly.
std::string pose(const std::string& heading, const std::string& x, const std::string& y, const std::string& z) {
    return "{\"heading\":" + heading + ",\"pitch\":0.0,\"roll\":0.0,\"x\":" + x + ",\"y\":" + y + ",\"z\":" + z +
           ",\"zoom\":1.0}\n";
}

class DefaultPresetsGenTest : public ::testing::Test {
protected:
    void SetUp() override {
        simctl::reset();
        generator.setDirPath(root());
        generator.setAircraftId("A321");
    }
    fs::path root() const { return dir.path() / "presets"; }

    TempDir dir{"quorin-default-presets"};
    DefaultPresetsGen generator;
};

}  // namespace

// Worked numbers for eye (-0.5, 1.25, -12): Pilot sits at the eye, Center keeps only y, the two
// look presets turn the heading 45 either way, and the exterior four stand 30 m out along x or z
// at y 0, each with its own heading.
TEST_F(DefaultPresetsGenTest, WritesTheEightPresetsFromTheEyePoint) {
    setEyePoint(-0.5f, 1.25f, -12.0f);
    ASSERT_TRUE(generator.saveForCurrentAircraft());
    const std::vector<std::pair<std::string, std::string>> expected{
        {"interior/Pilot.json", pose("0.0", "-0.5", "1.25", "-12.0")},
        {"interior/Center.json", pose("0.0", "0.0", "1.25", "0.0")},
        {"interior/LookRight.json", pose("45.0", "-0.5", "1.25", "-12.0")},
        {"interior/LookLeft.json", pose("-45.0", "-0.5", "1.25", "-12.0")},
        {"exterior/Front.json", pose("180.0", "0.0", "0.0", "-30.0")},
        {"exterior/Back.json", pose("0.0", "0.0", "0.0", "30.0")},
        {"exterior/Left.json", pose("90.0", "-30.0", "0.0", "0.0")},
        {"exterior/Right.json", pose("-90.0", "30.0", "0.0", "0.0")},
    };
    for (const auto& [file, text] : expected)
        EXPECT_EQ(readBytes(root() / "A321" / file), text) << file;
    // Only the two mode folders sit under the aircraft folder.
    EXPECT_EQ(entryNames(root() / "A321"), (std::set<std::string>{"exterior", "interior"}));

    // The preset store finds all eight, each with its kind's defaults.
    Presets presets(root(), dir.path() / "user");
    presets.loadAircraft("A321");
    // List order is not part of what is checked here, so both lists are sorted first.
    auto interior = *presets.getList(ViewingMode::interior);
    auto exterior = *presets.getList(ViewingMode::exterior);
    std::sort(interior.begin(), interior.end());
    std::sort(exterior.begin(), exterior.end());
    EXPECT_EQ(interior, (std::vector<std::string>{"Center", "LookLeft", "LookRight", "Pilot"}));
    EXPECT_EQ(exterior, (std::vector<std::string>{"Back", "Front", "Left", "Right"}));
    auto front = viewPointAs<ExteriorViewPoint>(presets.getViewPoint(ViewingMode::exterior, "Front", "A321", ""));
    ASSERT_NE(front, nullptr);
    // The file holds none of these exterior keys, so viewType, levelHorizon and levelRoll show the
    // exterior defaults.
    EXPECT_EQ(front->viewType, ExteriorViewPoint::staticView);
    EXPECT_EQ(front->levelHorizon, 50.0f);
    EXPECT_EQ(front->levelRoll, 50.0f);
    EXPECT_EQ(front->z, -30.0f);
    EXPECT_EQ(front->heading, 180.0f);
}

TEST_F(DefaultPresetsGenTest, ASecondRunReplacesTheFilesWithTheCurrentEyePoint) {
    setEyePoint(1.0f, 2.0f, 3.0f);
    ASSERT_TRUE(generator.saveForCurrentAircraft());
    setEyePoint(0.25f, 0.5f, 0.75f);
    ASSERT_TRUE(generator.saveForCurrentAircraft());
    EXPECT_EQ(readBytes(root() / "A321" / "interior" / "Pilot.json"), pose("0.0", "0.25", "0.5", "0.75"));
    // A second run overwrites in place: the folder still holds four files.
    EXPECT_EQ(entryNames(root() / "A321" / "interior").size(), 4u);
}

TEST_F(DefaultPresetsGenTest, OtherModesUseTheirNameInLowerCase) {
    ViewPoint viewPoint;
    viewPoint.y = 5.0f;
    // Other modes use their name in lower case as the folder, so notSet lands in notset; a default
    // ViewPoint writes zeros with zoom 1.
    ASSERT_TRUE(generator.saveView(ViewingMode::world, "Tower", viewPoint));
    ASSERT_TRUE(generator.saveView(ViewingMode::notSet, "Loose", viewPoint));
    EXPECT_EQ(readBytes(root() / "A321" / "world" / "Tower.json"), pose("0.0", "0.0", "5.0", "0.0"));
    EXPECT_TRUE(fs::exists(root() / "A321" / "notset" / "Loose.json"));
}

TEST_F(DefaultPresetsGenTest, UnsafeIdsAndNamesAreRefused) {
    LogCapture log;
    for (const std::string bad : {"", "..", "a/b", "a\\b"}) {
        generator.setAircraftId(bad);
        EXPECT_FALSE(generator.saveView(ViewingMode::interior, "Pilot", ViewPoint{})) << bad;
        generator.setAircraftId("A321");
        // An empty name is not tried, only an empty id.
        if (!bad.empty()) {
            EXPECT_FALSE(generator.saveView(ViewingMode::interior, bad, ViewPoint{})) << bad;
        }
    }
    EXPECT_FALSE(fs::exists(dir.path() / "interior"));
    // Not even the root is created, so the checks happen before any folder is made.
    EXPECT_FALSE(fs::exists(root()));
    EXPECT_TRUE(log.contains("[quorin:default_presets:warn] Refused the preset"));
}

TEST_F(DefaultPresetsGenTest, WriteFailures) {
    setEyePoint(1.0f, 2.0f, 3.0f);
    ASSERT_TRUE(generator.saveForCurrentAircraft());
    const fs::path pilot = root() / "A321" / "interior" / "Pilot.json";
    const std::string old = readBytes(pilot);
    setEyePoint(4.0f, 5.0f, 6.0f);
    {
        FileSizeLimit limit(16);
        ASSERT_TRUE(limit.active());
        // With a 16-byte limit the writes fail and the run returns false, while the earlier Pilot
        // file and the count of four stay.
        EXPECT_FALSE(generator.saveForCurrentAircraft());
    }
    EXPECT_EQ(readBytes(pilot), old);
    EXPECT_EQ(entryNames(pilot.parent_path()).size(), 4u);

    writeBytes(dir.path() / "file", "not a folder");
    generator.setDirPath(dir.path() / "file");
    // A regular file as the root makes saveView throw filesystem_error rather than return false.
    EXPECT_THROW(generator.saveView(ViewingMode::interior, "Pilot", ViewPoint{}), fs::filesystem_error);
}
