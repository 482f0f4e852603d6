/*
 * Exercises the preset store that merges a shipped root and a user root, and for world views a
 * scenery pack folder as well, into one name list per viewing mode, and writes new or changed
 * presets only to the user root. Each test gets a fresh temporary tree through the fixture, lays
 * preset files down with put, then calls loadAircraft or loadAirport before it reads lists or view
 * points. The tests cover precedence (a user copy over a shipped or scenery one), which files are
 * listed, how each kind is serialised, name and id checks against path escape and non-portable
 * names, and failure paths that must leave the files on disk unchanged.
 */
#include "plugin/presets/Presets.h"

#include "tests/plugin/presets/stores/StoreTestSupport.h"
#include "tests/support/FileOpens.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>

namespace fs = std::filesystem;
using quorin::ExteriorViewPoint;
using quorin::InteriorViewPoint;
using quorin::Presets;
using quorin::ViewingMode;
using quorin::ViewPoint;
using quorin::WorldViewPoint;
using namespace quorin::test;

namespace {

using Names = std::vector<std::string>;

// A preset file whose x tells where it came from.
std::string presetWithX(float x) { return "{\"x\":" + std::to_string(x) + "}\n"; }

// The three roots mimic the plugin, preferences and scenery pack layout under one temporary
// folder; only the custom root is passed in per call, through loadAirport.
class PresetsTest : public ::testing::Test {
protected:
    fs::path shipped() const { return dir.path() / "plugin" / "presets"; }
    fs::path user() const { return dir.path() / "prefs" / "Quorin" / "presets"; }
    fs::path custom() const { return dir.path() / "Custom Scenery" / "Pack" / "Quorin" / "presets"; }

    // The name gets ".json" appended; an empty relative part puts the file straight in the root.
    void put(const fs::path& root, const fs::path& relative, const std::string& name, const std::string& text) {
        writeBytes(root / relative / (name + ".json"), text);
    }

    // dir is declared before presets, so it is built first and shipped() and user() already have a
    // valid path when presets is constructed.
    TempDir dir{"quorin-presets"};
    Presets presets{shipped(), user()};
};

// -1 stands for no view point, which no x used in these tests equals, so a missing preset fails
// the comparisons.
float xOf(const std::shared_ptr<ViewPoint>& viewPoint) { return viewPoint ? viewPoint->x : -1.0f; }

}  // namespace

// Interior and exterior live under the aircraft id, world views under the airport ident alone, and
// notSet has no folder and no list.
TEST_F(PresetsTest, RelativeFoldersByMode) {
    EXPECT_EQ(Presets::getRelativePath(ViewingMode::interior, "A321", "EGLG"), fs::path("A321") / "interior");
    EXPECT_EQ(Presets::getRelativePath(ViewingMode::exterior, "A321", "EGLG"), fs::path("A321") / "exterior");
    EXPECT_EQ(Presets::getRelativePath(ViewingMode::world, "A321", "EGLG"), fs::path("EGLG"));
    EXPECT_EQ(Presets::getRelativePath(ViewingMode::notSet, "A321", "EGLG"), fs::path());
    EXPECT_EQ(presets.getList(ViewingMode::notSet), nullptr);
}

// Pilot exists in both roots, is listed once, and is read from the user copy (x = 2). World is
// empty because no airport has been loaded.
TEST_F(PresetsTest, ShippedAndUserPresetsMergeIntoOneListAndTheUserCopyWins) {
    put(shipped(), "A321/interior", "Pilot", presetWithX(1));
    put(user(), "A321/interior", "Pilot", presetWithX(2));
    put(user(), "A321/exterior", "Wing", presetWithX(3));
    presets.loadAircraft("A321");
    EXPECT_EQ(*presets.getList(ViewingMode::interior), Names{"Pilot"});
    EXPECT_EQ(*presets.getList(ViewingMode::exterior), Names{"Wing"});
    EXPECT_EQ(xOf(presets.getViewPoint(ViewingMode::interior, "Pilot", "A321", "")), 2.0f);
    EXPECT_EQ(presets.getJson().dump(), R"({"Exterior":["Wing"],"Interior":["Pilot"],"World":[]})");

    put(user(), "A321/interior", "Mine", presetWithX(4));
    presets.loadAircraft("A321");
    // Pilot comes before Mine although M sorts first, so the list is not alphabetical.
    EXPECT_EQ(*presets.getList(ViewingMode::interior), (Names{"Pilot", "Mine"}));
}

// Of all these entries only Good and Link are listed; excluded are an upper-case extension, a
// folder named .json, a bare ".json", a doubled extension, another extension, content that fails
// to parse or has a wrong type or group, and a dangling link.
TEST_F(PresetsTest, OnlyReadablePresetFilesAreListed) {
    LogCapture log;
    const fs::path folder = shipped() / "A321" / "interior";
    put(shipped(), "A321/interior", "Good", presetWithX(1));
    writeBytes(folder / "Upper.JSON", presetWithX(1));
    fs::create_directories(folder / "Dir.json");
    writeBytes(folder / ".json", presetWithX(1));
    writeBytes(folder / "Twice.json.json", presetWithX(1));
    writeBytes(folder / "note.txt", presetWithX(1));
    writeBytes(folder / "Broken.json", "{\"x\":");
    writeBytes(folder / "BadType.json", "{\"x\":\"far\"}");
    writeBytes(folder / "BadGroup.json", "{\"viewType\":\"human\",\"headAnticipation\":{\"roll\":1}}");
    fs::create_symlink(folder / "Good.json", folder / "Link.json");
    fs::create_symlink(folder / "Gone.json", folder / "Dangling.json");

    presets.loadAircraft("A321");
    auto listed = *presets.getList(ViewingMode::interior);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (Names{"Good", "Link"}));
    // Each file whose content fails is logged as an error with its full path; the wrongly named
    // entries are not.
    for (const char* name : {"Broken", "BadType", "BadGroup"})
        EXPECT_TRUE(log.contains("[quorin:presets:error] Malformed preset " + (folder / name).string() + ".json"))
            << name;

    // Link reads Good's content through the symlink, so both entries report x = 1.
    const auto named = presets.getInteriorViewPoints("A321");
    ASSERT_EQ(named.size(), 2u);
    for (const auto& [name, viewPoint] : named) {
        ASSERT_NE(viewPoint, nullptr) << name;
        EXPECT_EQ(viewPoint->x, 1.0f);
    }
    EXPECT_EQ(presets.getViewPoint(ViewingMode::interior, "Broken", "A321", ""), nullptr);
}

// A user copy that does not parse is logged and skipped, and the shipped file of the same name is
// served (x = 5), not an empty or null entry.
TEST_F(PresetsTest, AMalformedUserCopyIsPassedOverForTheShippedOne) {
    LogCapture log;
    put(shipped(), "A321/exterior", "Wing", presetWithX(5));
    put(user(), "A321/exterior", "Wing", "not json");
    presets.loadAircraft("A321");
    EXPECT_EQ(*presets.getList(ViewingMode::exterior), Names{"Wing"});
    EXPECT_EQ(xOf(presets.getViewPoint(ViewingMode::exterior, "Wing", "A321", "")), 5.0f);
    EXPECT_TRUE(log.contains("Malformed preset " + (user() / "A321" / "exterior" / "Wing.json").string()));
    EXPECT_EQ(presets.getExteriorViewPoints("A321").size(), 1u);
}

// FileOpens counts file opens in the two interior folders; take() hands over the counts gathered
// so far.
TEST_F(PresetsTest, AListingReadsEachPresetFileAtMostOnce) {
    LogCapture log;
    put(shipped(), "A321/interior", "Pilot", presetWithX(1));
    put(shipped(), "A321/interior", "Wing", presetWithX(2));
    put(shipped(), "A321/interior", "Broken", "{");
    put(user(), "A321/interior", "Pilot", presetWithX(3));
    put(user(), "A321/interior", "Wing", "not json");
    put(user(), "A321/interior", "Mine", presetWithX(4));
    FileOpens opens({shipped() / "A321" / "interior", user() / "A321" / "interior"});

    presets.loadAircraft("A321");
    for (const auto& [file, count] : opens.take())
        EXPECT_EQ(count, 1) << file;
    // Pilot comes from the user copy (3), Wing falls back to the shipped file because its user
    // copy is broken (2), Mine is user-only (4), and Broken is absent.
    const auto named = presets.getInteriorViewPoints("A321");
    std::map<std::string, float> xs;
    for (const auto& [name, viewPoint] : named)
        xs[name] = xOf(viewPoint);
    EXPECT_EQ(xs, (std::map<std::string, float>{{"Pilot", 3.0f}, {"Wing", 2.0f}, {"Mine", 4.0f}}));
    // This second batch covers only the reads made by getInteriorViewPoints: all six files, the
    // broken and overridden ones included, each opened exactly once.
    const auto read = opens.take();
    EXPECT_EQ(read.size(), 6u);
    for (const auto& [file, count] : read)
        EXPECT_EQ(count, 1) << file;
}

// Each kind writes its own groups with their defaults filled in, keys in sorted order and a
// trailing newline; notSet writes the bare base fields straight into the user root.
TEST_F(PresetsTest, EachKindIsWrittenAsItsOwnJson) {
    auto interior = std::make_shared<InteriorViewPoint>();
    interior->viewType = InteriorViewPoint::human;
    interior->x = -0.5f;
    auto exterior = std::make_shared<ExteriorViewPoint>();
    exterior->viewType = ExteriorViewPoint::cam;
    exterior->levelRoll = 20.0f;
    auto world = std::make_shared<WorldViewPoint>();
    world->viewType = WorldViewPoint::followAircraft;
    world->zoom = 2.0f;
    auto plain = std::make_shared<InteriorViewPoint>();
    // 0.1f is written as 0.10000000149011612 because the float is widened to double when stored.
    plain->heading = 0.1f;
    struct Case {
        ViewingMode mode;
        std::shared_ptr<ViewPoint> viewPoint;
        fs::path file;
        std::string text;
    };
    const std::vector<Case> cases{
        {ViewingMode::interior, interior, "A321/interior/V.json",
         "{\"breathing\":{\"intensity\":0.5},\"headAnticipation\":{\"roll\":0.5,\"yawInFlight\":0.5,\"yawOnGround\":0.5},"
         "\"heading\":0.0,\"pitch\":0.0,\"roll\":0.0,\"viewType\":\"human\",\"x\":-0.5,\"y\":0.0,\"z\":0.0,\"zoom\":1.0}\n"},
        {ViewingMode::exterior, exterior, "A321/exterior/V.json",
         "{\"gimbal\":{\"levelHorizon\":50.0,\"levelRoll\":20.0},\"heading\":0.0,\"pitch\":0.0,\"roll\":0.0,"
         "\"viewType\":\"cam\",\"x\":0.0,\"y\":0.0,\"z\":0.0,\"zoom\":1.0}\n"},
        {ViewingMode::world, world, "EGLG/V.json",
         "{\"heading\":0.0,\"pitch\":0.0,\"roll\":0.0,\"viewType\":\"followAircraft\",\"x\":0.0,\"y\":0.0,\"z\":0.0,"
         "\"zoom\":2.0}\n"},
        {ViewingMode::notSet, plain, "V.json",
         "{\"heading\":0.10000000149011612,\"pitch\":0.0,\"roll\":0.0,\"x\":0.0,\"y\":0.0,\"z\":0.0,\"zoom\":1.0}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        ASSERT_TRUE(presets.saveViewPoint(c.mode, c.viewPoint, "V", "A321", "EGLG"));
        EXPECT_EQ(readBytes(user() / c.file), c.text);
        // The saved file must also show up under its exact name in the folder listing.
        EXPECT_EQ(entryNames((user() / c.file).parent_path()).count("V.json"), 1u);
    }
    // notSet adds no name to any list.
    EXPECT_EQ(presets.getJson().dump(), R"({"Exterior":["V"],"Interior":["V"],"World":["V"]})");
    // Read back as the kind of the mode.
    auto read = std::dynamic_pointer_cast<InteriorViewPoint>(presets.getViewPoint(ViewingMode::interior, "V", "A321", ""));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->viewType, InteriorViewPoint::human);
    EXPECT_EQ(read->x, -0.5f);
}

// An exterior view point under interior mode, a plain base view point under world mode, and null
// are each refused without creating the user root.
TEST_F(PresetsTest, AViewPointOfAnotherKindOrNoneIsNotSaved) {
    LogCapture log;
    EXPECT_FALSE(presets.saveViewPoint(ViewingMode::interior, std::make_shared<ExteriorViewPoint>(), "V", "A321", ""));
    EXPECT_FALSE(presets.saveViewPoint(ViewingMode::world, std::make_shared<ViewPoint>(), "V", "", "EGLG"));
    EXPECT_FALSE(presets.saveViewPoint(ViewingMode::exterior, nullptr, "V", "A321", ""));
    EXPECT_FALSE(fs::exists(user()));
    EXPECT_TRUE(log.contains("[quorin:presets:error] Preset \"V\" has no view point of its mode"));
}

// Saving over a shipped name writes a user copy; removing it brings the shipped content back, and
// a second removal finds nothing to remove.
TEST_F(PresetsTest, SavingAndRemovingUserCopies) {
    put(shipped(), "A321/interior", "Pilot", presetWithX(1));
    presets.loadAircraft("A321");
    auto viewPoint = std::make_shared<InteriorViewPoint>();
    viewPoint->x = 7.0f;

    // A user copy of a shipped preset: the list stays as it was.
    ASSERT_TRUE(presets.saveViewPoint(ViewingMode::interior, viewPoint, "Pilot", "A321", ""));
    EXPECT_EQ(*presets.getList(ViewingMode::interior), Names{"Pilot"});
    EXPECT_TRUE(presets.checkIsUserPreset(ViewingMode::interior, "Pilot", "A321", ""));
    EXPECT_EQ(xOf(presets.getViewPoint(ViewingMode::interior, "Pilot", "A321", "")), 7.0f);

    // Removing it keeps the name and the shipped preset shows again; a second removal fails.
    EXPECT_TRUE(presets.removeViewPoint(ViewingMode::interior, "Pilot", "A321", ""));
    EXPECT_EQ(*presets.getList(ViewingMode::interior), Names{"Pilot"});
    EXPECT_EQ(xOf(presets.getViewPoint(ViewingMode::interior, "Pilot", "A321", "")), 1.0f);
    EXPECT_FALSE(presets.removeViewPoint(ViewingMode::interior, "Pilot", "A321", ""));
    EXPECT_FALSE(presets.checkIsUserPreset(ViewingMode::interior, "Pilot", "A321", ""));

    // A new name is added once, however often it is saved, and dropped on removal.
    ASSERT_TRUE(presets.saveViewPoint(ViewingMode::interior, viewPoint, "Mine", "A321", ""));
    viewPoint->x = 8.0f;
    ASSERT_TRUE(presets.saveViewPoint(ViewingMode::interior, viewPoint, "Mine", "A321", ""));
    EXPECT_EQ(*presets.getList(ViewingMode::interior), (Names{"Pilot", "Mine"}));
    EXPECT_EQ(xOf(presets.getViewPoint(ViewingMode::interior, "Mine", "A321", "")), 8.0f);
    EXPECT_TRUE(presets.removeViewPoint(ViewingMode::interior, "Mine", "A321", ""));
    EXPECT_EQ(*presets.getList(ViewingMode::interior), Names{"Pilot"});
    EXPECT_EQ(presets.getViewPoint(ViewingMode::interior, "Mine", "A321", ""), nullptr);
}

// Files that this system stores under names another system cannot hold (saved here earlier) are listed,
// read, updated and removed like any other; a new file or folder gets only a name that every system
// can store.
TEST_F(PresetsTest, StoredNamesAreKeptAndOnlyPortableNamesAreMade) {
    // The existing folder and file names with a colon or angle brackets were stored earlier and
    // stay usable; only names the store would create are checked.
    LogCapture log;
    put(user(), "A321/interior", "Final: 27L", presetWithX(3));
    put(user(), "b7:38/interior", "Pilot", presetWithX(4));
    put(user(), "EGLL", "Gate <5>", presetWithX(5));
    presets.loadAircraft("A321");
    EXPECT_EQ(*presets.getList(ViewingMode::interior), Names{"Final: 27L"});
    EXPECT_EQ(xOf(presets.getViewPoint(ViewingMode::interior, "Final: 27L", "A321", "")), 3.0f);
    presets.loadAircraft("b7:38");
    EXPECT_EQ(*presets.getList(ViewingMode::interior), Names{"Pilot"});
    presets.loadAirport("EGLL", {}, fs::path());
    // Tower heads the world list with no file behind it; the loadAirport call passes an empty
    // custom path, so only the user and shipped roots are read.
    EXPECT_EQ(*presets.getList(ViewingMode::world), (Names{"Tower", "Gate <5>"}));
    EXPECT_EQ(xOf(presets.getViewPoint(ViewingMode::world, "Gate <5>", "", "EGLL")), 5.0f);

    auto interior = std::make_shared<InteriorViewPoint>();
    interior->x = 7.0f;
    // Updating a stored view makes no name.
    EXPECT_TRUE(presets.saveViewPoint(ViewingMode::interior, interior, "Final: 27L", "A321", ""));
    EXPECT_EQ(xOf(presets.getViewPoint(ViewingMode::interior, "Final: 27L", "A321", "")), 7.0f);
    // Left is a new file, but in the existing b7:38 folder, so no new folder name is made and the
    // save succeeds.
    EXPECT_TRUE(presets.saveViewPoint(ViewingMode::interior, interior, "Left", "b7:38", ""));
    // New names are refused: views, an aircraft's folder, an airport's folder, and a rename.
    for (const char* name : {"Final: 09R", "CON", "lpt1.txt", "a?b", "tab\tname"})
        EXPECT_FALSE(presets.saveViewPoint(ViewingMode::interior, interior, name, "A321", "")) << name;
    EXPECT_FALSE(presets.saveViewPoint(ViewingMode::interior, interior, "Pilot", "b7:39", ""));
    EXPECT_FALSE(presets.saveViewPoint(ViewingMode::world, std::make_shared<WorldViewPoint>(), "Gate", "", "K:JFK"));
    EXPECT_FALSE(presets.renameViewPoint(ViewingMode::interior, "A321", "", "Final: 27L", "Final: 09R"));
    EXPECT_EQ(entryNames(user()), (std::set<std::string>{"A321", "b7:38", "EGLL"}));
    EXPECT_EQ(entryNames(user() / "A321" / "interior"), std::set<std::string>{"Final: 27L.json"});
    EXPECT_EQ(entryNames(user() / "b7:38" / "interior"), (std::set<std::string>{"Left.json", "Pilot.json"}));
    EXPECT_TRUE(log.contains("Refused to make \"Final: 09R.json\""));
    EXPECT_TRUE(log.contains("Refused to make \"b7:39\""));

    // Renaming to a portable name is allowed, and the old file then goes away with the removals
    // that follow.
    EXPECT_TRUE(presets.renameViewPoint(ViewingMode::interior, "A321", "", "Final: 27L", "Final 27L"));
    EXPECT_TRUE(presets.removeViewPoint(ViewingMode::interior, "Final 27L", "A321", ""));
    EXPECT_TRUE(presets.removeViewPoint(ViewingMode::interior, "Pilot", "b7:38", ""));
    EXPECT_TRUE(entryNames(user() / "A321" / "interior").empty());
}

// A folder named Odd.json in the user root counts as a user preset; a preset that exists only in
// the shipped root does not.
TEST_F(PresetsTest, CheckIsUserPresetCountsAnyEntry) {
    fs::create_directories(user() / "A321" / "interior" / "Odd.json");
    put(shipped(), "A321/interior", "Shipped", presetWithX(1));
    EXPECT_TRUE(presets.checkIsUserPreset(ViewingMode::interior, "Odd", "A321", ""));
    EXPECT_FALSE(presets.checkIsUserPreset(ViewingMode::interior, "Shipped", "A321", ""));
}

// Generated names (Tower, then the runway names passed in) come first, then the stored names; A
// exists in both the user and custom roots and is listed once.
TEST_F(PresetsTest, WorldListPutsGeneratedViewsFirstAndAddsTheSceneryPack) {
    for (const char* name : {"R2", "Tower", "A"})
        put(user(), "EGLG", name, presetWithX(1));
    put(custom(), "EGLG", "G", presetWithX(2));
    put(custom(), "EGLG", "A", presetWithX(3));
    put(custom(), "EGLG", "cinema1-1", presetWithX(4));
    put(custom(), "EGLG", "Broken", "{");

    presets.loadAirport("EGLG", {"R1", "R2"}, custom());
    // cinema1-1 and Broken in the custom folder are not listed.
    EXPECT_EQ(*presets.getList(ViewingMode::world), (Names{"Tower", "R1", "R2", "A", "G"}));
    // The user copy of A (x = 1) wins over the scenery pack one (x = 3).
    EXPECT_EQ(xOf(presets.getViewPoint(ViewingMode::world, "A", "", "EGLG")), 1.0f);
    EXPECT_EQ(xOf(presets.getViewPoint(ViewingMode::world, "G", "", "EGLG")), 2.0f);
    // R1 has a name but no file, so it has no view point.
    EXPECT_EQ(presets.getViewPoint(ViewingMode::world, "R1", "", "EGLG"), nullptr);

    // Removing user copies: generated and scenery-pack views keep their names, others go.
    for (const char* name : {"R2", "Tower", "A"})
        EXPECT_TRUE(presets.removeViewPoint(ViewingMode::world, name, "", "EGLG")) << name;
    EXPECT_EQ(*presets.getList(ViewingMode::world), (Names{"Tower", "R1", "R2", "A", "G"}));
    // With the user copy gone, A is served from the scenery pack (x = 3).
    EXPECT_EQ(xOf(presets.getViewPoint(ViewingMode::world, "A", "", "EGLG")), 3.0f);

    auto world = std::make_shared<WorldViewPoint>();
    // Apron exists only as a user file, so removing it takes it off the list.
    ASSERT_TRUE(presets.saveViewPoint(ViewingMode::world, world, "Apron", "", "EGLG"));
    EXPECT_TRUE(presets.removeViewPoint(ViewingMode::world, "Apron", "", "EGLG"));
    EXPECT_EQ(*presets.getList(ViewingMode::world), (Names{"Tower", "R1", "R2", "A", "G"}));
}

// The custom folder passed to loadAirport is used both for listing and for later reads, so a file
// added after loading is still found.
TEST_F(PresetsTest, CustomFolderDecidesWhereWorldViewsAreRead) {
    put(custom(), "EGLG", "G", presetWithX(2));
    // A custom folder that does not exist: only the user and shipped roots are read.
    presets.loadAirport("EGLG", {}, dir.path() / "nowhere");
    EXPECT_EQ(*presets.getList(ViewingMode::world), Names{"Tower"});
    EXPECT_EQ(presets.getViewPoint(ViewingMode::world, "G", "", "EGLG"), nullptr);

    // A custom folder without the airport's folder adds nothing but is still read from.
    presets.loadAirport("EGSS", {}, custom());
    EXPECT_EQ(*presets.getList(ViewingMode::world), Names{"Tower"});
    put(custom(), "EGSS", "Later", presetWithX(6));
    EXPECT_EQ(xOf(presets.getViewPoint(ViewingMode::world, "Later", "", "EGSS")), 6.0f);
    // The empty folder of an airport without a scenery pack.
    presets.loadAirport("EGSS", {}, fs::path());
    // Reloading the same airport with an empty custom path stops reads from the scenery pack.
    EXPECT_EQ(presets.getViewPoint(ViewingMode::world, "Later", "", "EGSS"), nullptr);
}

TEST_F(PresetsTest, UnsafeNamesAndIdsAreRefusedEverywhere) {
    // Escape files sit where a name could land by climbing out of its folder; every lookup below
    // must still return null.
    LogCapture log;
    // Presets that a name escaping its folder would reach.
    put(dir.path(), "", "Escape", presetWithX(9));
    put(shipped(), "", "Escape", presetWithX(9));
    put(shipped(), "interior", "Escape", presetWithX(9));
    put(user(), "A321/interior", "Pilot", presetWithX(1));
    auto interior = std::make_shared<InteriorViewPoint>();
    auto world = std::make_shared<WorldViewPoint>();
    // Also the names that Windows cannot store (a drive-relative name, device names): no such file exists
    // here, and none is made.
    const std::vector<std::string> unsafe{"",    ".",        "..",   "../..", "a/b",   "a\\b",   "/tmp",
                                          std::string("a\0b", 3), "C:tmp", "CON", "nul.json", "COM1", "a?b"};
    for (const auto& bad : unsafe) {
        SCOPED_TRACE(bad);
        // As a view name.
        if (!bad.empty()) {
            EXPECT_FALSE(presets.saveViewPoint(ViewingMode::interior, interior, bad, "A321", ""));
            EXPECT_FALSE(presets.saveViewPoint(ViewingMode::notSet, interior, bad, "", ""));
        }
        // The suffix would reach the Escape file at a root if the name were not checked before the
        // path is built.
        EXPECT_EQ(presets.getViewPoint(ViewingMode::notSet, bad + "/../Escape", "", ""), nullptr);
        EXPECT_FALSE(presets.removeViewPoint(ViewingMode::interior, bad, "A321", ""));
        EXPECT_FALSE(presets.checkIsUserPreset(ViewingMode::interior, bad, "A321", ""));
        EXPECT_FALSE(presets.renameViewPoint(ViewingMode::interior, "A321", "", "Pilot", bad));
        EXPECT_FALSE(presets.renameViewPoint(ViewingMode::interior, "A321", "", bad, "Pilot"));
        // As an aircraft id or airport ident.
        EXPECT_FALSE(presets.saveViewPoint(ViewingMode::interior, interior, "V", bad, ""));
        EXPECT_FALSE(presets.saveViewPoint(ViewingMode::world, world, "V", "", bad));
        EXPECT_EQ(presets.getViewPoint(ViewingMode::interior, "Escape", bad, ""), nullptr);
        EXPECT_EQ(presets.getViewPoint(ViewingMode::world, "Escape", "", bad), nullptr);
        EXPECT_FALSE(presets.checkIsUserPreset(ViewingMode::world, "Escape", "", bad));
        // A refused id loads nothing: the interior list is empty, and the world list keeps only
        // its generated names.
        presets.loadAircraft(bad);
        EXPECT_TRUE(presets.getList(ViewingMode::interior)->empty());
        EXPECT_TRUE(presets.getInteriorViewPoints(bad).empty());
        presets.loadAirport(bad, {"R1"}, shipped());
        EXPECT_EQ(*presets.getList(ViewingMode::world), (Names{"Tower", "R1"}));
    }
    // After all the refusals, the only file in the user root is the one the test wrote itself.
    EXPECT_TRUE(fs::exists(user() / "A321" / "interior" / "Pilot.json"));
    EXPECT_EQ(entryNames(user()), std::set<std::string>{"A321"});
    EXPECT_EQ(entryNames(user() / "A321" / "interior"), std::set<std::string>{"Pilot.json"});
    EXPECT_TRUE(log.contains("[quorin:presets:warn] Refused the view name"));
    EXPECT_TRUE(log.contains("[quorin:presets:warn] Refused the aircraft id"));
    EXPECT_TRUE(log.contains("[quorin:presets:warn] Refused the airport id"));
}

// Renaming a user-only name moves its file; renaming the user copy of a shipped preset keeps the
// shipped name and appends the new one.
TEST_F(PresetsTest, RenamingUserPresets) {
    put(shipped(), "A321/interior", "Pilot", presetWithX(1));
    put(user(), "A321/interior", "Pilot", presetWithX(2));
    put(user(), "A321/interior", "Mine", presetWithX(3));
    presets.loadAircraft("A321");
    ASSERT_EQ(*presets.getList(ViewingMode::interior), (Names{"Pilot", "Mine"}));

    EXPECT_TRUE(presets.renameViewPoint(ViewingMode::interior, "A321", "", "Mine", "Ours"));
    EXPECT_EQ(*presets.getList(ViewingMode::interior), (Names{"Pilot", "Ours"}));
    EXPECT_EQ(xOf(presets.getViewPoint(ViewingMode::interior, "Ours", "A321", "")), 3.0f);
    EXPECT_FALSE(presets.checkIsUserPreset(ViewingMode::interior, "Mine", "A321", ""));

    // The shipped preset keeps its name when its user copy is renamed.
    EXPECT_TRUE(presets.renameViewPoint(ViewingMode::interior, "A321", "", "Pilot", "Copy"));
    EXPECT_EQ(*presets.getList(ViewingMode::interior), (Names{"Pilot", "Ours", "Copy"}));
    EXPECT_EQ(xOf(presets.getViewPoint(ViewingMode::interior, "Copy", "A321", "")), 2.0f);

    // Onto an existing name: its file is replaced and the list holds the name once.
    EXPECT_TRUE(presets.renameViewPoint(ViewingMode::interior, "A321", "", "Copy", "Ours"));
    EXPECT_EQ(*presets.getList(ViewingMode::interior), (Names{"Pilot", "Ours"}));
    EXPECT_EQ(xOf(presets.getViewPoint(ViewingMode::interior, "Ours", "A321", "")), 2.0f);

    // Renaming to the same name succeeds and changes nothing; a missing source fails.
    EXPECT_TRUE(presets.renameViewPoint(ViewingMode::interior, "A321", "", "Ours", "Ours"));
    EXPECT_FALSE(presets.renameViewPoint(ViewingMode::interior, "A321", "", "Missing", "Other"));
    EXPECT_EQ(*presets.getList(ViewingMode::interior), (Names{"Pilot", "Ours"}));
}

// prefs is a regular file, so the user root can never be created; save, remove and rename fail,
// while the shipped preset stays readable.
TEST_F(PresetsTest, AUserFolderThatCannotBeMadeFailsTheSaveOnly) {
    LogCapture log;
    writeBytes(dir.path() / "prefs", "a regular file where a folder belongs");
    put(shipped(), "A321/interior", "Pilot", presetWithX(1));
    presets.loadAircraft("A321");
    EXPECT_FALSE(presets.saveViewPoint(ViewingMode::interior, std::make_shared<InteriorViewPoint>(), "New", "A321", ""));
    EXPECT_FALSE(presets.removeViewPoint(ViewingMode::interior, "Pilot", "A321", ""));
    EXPECT_FALSE(presets.renameViewPoint(ViewingMode::interior, "A321", "", "Pilot", "Other"));
    EXPECT_EQ(*presets.getList(ViewingMode::interior), Names{"Pilot"});
    EXPECT_EQ(xOf(presets.getViewPoint(ViewingMode::interior, "Pilot", "A321", "")), 1.0f);
    EXPECT_TRUE(log.contains("[quorin:presets:error] Saving a preset failed"));
}

TEST_F(PresetsTest, AFileThatCannotBeReplacedIsReported) {
    LogCapture log;
    // Pilot.json is a non-empty folder, so a file cannot replace it; the save fails, the folder is
    // left as it was, and no name is listed.
    fs::create_directories(user() / "A321" / "interior" / "Pilot.json" / "inside");
    EXPECT_FALSE(presets.saveViewPoint(ViewingMode::interior, std::make_shared<InteriorViewPoint>(), "Pilot", "A321", ""));
    EXPECT_TRUE(presets.getList(ViewingMode::interior)->empty());
    EXPECT_TRUE(fs::is_directory(user() / "A321" / "interior" / "Pilot.json" / "inside"));
    EXPECT_TRUE(log.contains("[quorin:presets:error] Cannot save the preset"));
}

// The log file is not checked here: the size limit holds for it too.
TEST_F(PresetsTest, AWriteThatFailsPartWayKeepsTheOldPreset) {
    auto viewPoint = std::make_shared<InteriorViewPoint>();
    ASSERT_TRUE(presets.saveViewPoint(ViewingMode::interior, viewPoint, "Pilot", "A321", ""));
    const fs::path file = user() / "A321" / "interior" / "Pilot.json";
    const std::string old = readBytes(file);
    viewPoint->viewType = InteriorViewPoint::human;
    {
        FileSizeLimit limit(64);
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(presets.saveViewPoint(ViewingMode::interior, viewPoint, "Pilot", "A321", ""));
        EXPECT_FALSE(presets.saveViewPoint(ViewingMode::interior, viewPoint, "Other", "A321", ""));
    }
    // The old Pilot content survives and no partial or new file is left beside it, so Other never
    // appears.
    EXPECT_EQ(readBytes(file), old);
    EXPECT_EQ(entryNames(file.parent_path()), std::set<std::string>{"Pilot.json"});
    EXPECT_EQ(*presets.getList(ViewingMode::interior), Names{"Pilot"});
}

// Names are "New" plus the mode, then 1, 2, and so on, until a free name is found.
TEST_F(PresetsTest, GeneratedViewNamesSkipTakenOnes) {
    const fs::path folder = dir.path() / "names";
    fs::create_directories(folder);
    EXPECT_EQ(presets.generateViewName(ViewingMode::interior, folder), "NewInterior");
    writeBytes(folder / "NewExterior.json", "{}");
    writeBytes(folder / "NewExterior1.json", "{}");
    EXPECT_EQ(presets.generateViewName(ViewingMode::exterior, folder), "NewExterior2");
    writeBytes(folder / "NewWorld.json", "{}");
    for (int i = 1; i < 100; ++i)
        writeBytes(folder / ("NewWorld" + std::to_string(i) + ".json"), "{}");
    // With NewWorld and NewWorld1 to NewWorld99 all taken, the name is NewWorld plus five random
    // letters or digits: 8 + 5 = 13 characters.
    const std::string name = presets.generateViewName(ViewingMode::world, folder);
    ASSERT_EQ(name.size(), 13u);
    EXPECT_EQ(name.substr(0, 8), "NewWorld");
    for (char c : name.substr(8))
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << name;
    EXPECT_EQ(Presets::generateRandomString(0), "");
}
