/*
 * Tests Overlays, a store of rectangular regions per view name, each tied to a window id, that
 * saves to overlays.json and loads from it. The file is compact JSON with sorted keys and no
 * window ids; loaded regions get kNoWindow so live windows never match them. load replaces the
 * whole store only when the file parses; otherwise it logs, copies the file to overlays.json.bak
 * and keeps memory as it was. In shared mode a *shared* list answers for every view until its last
 * region is destroyed.
 */
#include "plugin/presets/Overlays.h"

#include "tests/plugin/presets/stores/StoreTestSupport.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using quorin::Overlays;
using namespace quorin::test;

namespace {

// Flat copy of a region, id included, so a whole list compares in one EXPECT_EQ.
struct Rect {
    std::string title;
    int left, top, right, bottom, id;
    bool operator==(const Rect&) const = default;
};

// A null list yields an empty vector, so tests that must tell a missing list from an empty one
// also compare the pointer.
std::vector<Rect> rects(const std::vector<Overlays::Region>* list) {
    std::vector<Rect> out;
    if (list)
        for (const auto& r : *list)
            out.push_back({r.title, r.left, r.top, r.right, r.bottom, r.id});
    return out;
}

class OverlaysTest : public ::testing::Test {
protected:
    fs::path folder() const { return dir.path() / "prefs" / "Quorin"; }
    fs::path file() const { return folder() / "overlays.json"; }

    TempDir dir{"quorin-overlays"};
    Overlays overlays{folder()};
};

}  // namespace

// The folder is created on save and holds only the file afterwards, so no temporary file is left.
TEST_F(OverlaysTest, EmptyStoreSavesAsEmptyObjectAndCreatesTheFolder) {
    ASSERT_TRUE(overlays.save());
    EXPECT_EQ(readBytes(file()), "{}\n");
    EXPECT_EQ(entryNames(folder()), std::set<std::string>{"overlays.json"});
}

TEST_F(OverlaysTest, FileIsCompactWithKeysInByteOrderAndNoWindowIds) {
    overlays.createOrUpdateRegion("Pilot", 7, "Copilot \"FO\"\\", 10, 400, 300, 20);
    overlays.createOrUpdateRegion("Pilot", 3, "Ov\xc3\xa9rhead\n\x01", -5, 7, 8, -9);
    overlays.createOrUpdateRegion("Center", 4, "", 0, 0, 0, 0);
    ASSERT_TRUE(overlays.save());
    EXPECT_EQ(readBytes(file()),
              "{\"Center\":[{\"bottom\":0,\"left\":0,\"right\":0,\"title\":\"\",\"top\":0}],"
              "\"Pilot\":[{\"bottom\":20,\"left\":10,\"right\":300,\"title\":\"Copilot \\\"FO\\\"\\\\\",\"top\":400},"
              "{\"bottom\":-9,\"left\":-5,\"right\":8,\"title\":\"Ov\xc3\xa9rhead\\n\\u0001\",\"top\":7}]}\n");
}

TEST_F(OverlaysTest, TextThatIsNotUtf8IsReplacedAndTheFileStaysComplete) {
    // The literal is split after \xc3 so B is not read as a hex digit; both the stray \xff and the
    // lone \xc3 become the replacement character, and the next view is still written.
    overlays.createOrUpdateRegion("View\xff", 1, "A\xc3" "B", 1, 2, 3, 4);
    overlays.createOrUpdateRegion("Zulu", 2, "Z", 5, 6, 7, 8);
    ASSERT_TRUE(overlays.save());
    EXPECT_EQ(readBytes(file()),
              "{\"View\xef\xbf\xbd\":[{\"bottom\":4,\"left\":1,\"right\":3,\"title\":\"A\xef\xbf\xbd" "B\",\"top\":2}],"
              "\"Zulu\":[{\"bottom\":8,\"left\":5,\"right\":7,\"title\":\"Z\",\"top\":6}]}\n");
}

TEST_F(OverlaysTest, SavedRegionsLoadBackWithoutWindowIds) {
    overlays.createOrUpdateRegion("Pilot", 1, "Center", 1, 2, 3, 4);
    overlays.createOrUpdateRegion("Pilot", 2, "Wing", 5, 6, 7, 8);
    ASSERT_TRUE(overlays.save());

    // A fresh store loading the file gets kNoWindow ids and sharing off.
    Overlays loaded(folder());
    loaded.load();
    EXPECT_EQ(rects(loaded.getRegions("Pilot")),
              (std::vector<Rect>{{"Center", 1, 2, 3, 4, Overlays::kNoWindow}, {"Wing", 5, 6, 7, 8, Overlays::kNoWindow}}));
    EXPECT_FALSE(loaded.getShared());
}

TEST_F(OverlaysTest, StoredRegionsAreNeverClaimedByNewWindows) {
    writeBytes(file(), R"({"Pilot":[{"title":"A","left":1,"top":2,"right":3,"bottom":4}]})");
    overlays.load();
    // Window ids are never negative; the first window of the process may well be 0 or 1.
    for (int id : {0, 1})
        overlays.createOrUpdateRegion("Pilot", id, "new", 10, 20, 30, 40);
    // Ids 0 and 1 add new regions beside the stored one, and destroying 0 removes only that new
    // one, leaving A with kNoWindow.
    overlays.destroyRegion("Pilot", 0);
    EXPECT_EQ(rects(overlays.getRegions("Pilot")),
              (std::vector<Rect>{{"A", 1, 2, 3, 4, Overlays::kNoWindow}, {"new", 10, 20, 30, 40, 1}}));
}

TEST_F(OverlaysTest, ReadingAcceptsWhatTheFormatAllows) {
    struct Case {
        const char* text;
        std::vector<Rect> pilot;
        bool hasPilot;
    };
    // Fractions truncate toward zero (-3.7 gives -3, 2.9 gives 2), int32 limits are accepted, key
    // order, unknown keys and an id are ignored, trailing text is accepted, and an empty list
    // still counts as a present view.
    const std::vector<Case> cases{
        {R"({"Pilot":[{"title":"t","left":-3.7,"top":2.9,"right":2147483647,"bottom":-2147483648}]})",
         {{"t", -3, 2, 2147483647, -2147483648, Overlays::kNoWindow}}, true},
        {R"({"Pilot":[{"bottom":4,"right":3,"top":2,"left":1,"title":"x","id":99,"extra":[1]}]})",
         {{"x", 1, 2, 3, 4, Overlays::kNoWindow}}, true},
        {R"({"Pilot":[]})", {}, true},
        {"{\"Pilot\":[{\"title\":\"t\",\"left\":1,\"top\":2,\"right\":3,\"bottom\":4}]} trailing text",
         {{"t", 1, 2, 3, 4, Overlays::kNoWindow}}, true},
        {"{}", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        writeBytes(file(), c.text);
        Overlays store(folder());
        // The region added before load must be gone after it, so a good file replaces the store
        // rather than merging into it.
        store.createOrUpdateRegion("Old", 1, "gone after load", 0, 0, 0, 0);
        store.load();
        EXPECT_EQ(store.getRegions("Old"), nullptr);
        EXPECT_EQ(store.getRegions("Pilot") != nullptr, c.hasPilot);
        EXPECT_EQ(rects(store.getRegions("Pilot")), c.pilot);
    }
}

TEST_F(OverlaysTest, AnEmptyListReadFromTheFileStaysUntilARegionOfItIsDestroyed) {
    writeBytes(file(), R"({"Pilot":[],"Wing":[]})");
    overlays.load();
    ASSERT_TRUE(overlays.save());
    EXPECT_EQ(readBytes(file()), "{\"Pilot\":[],\"Wing\":[]}\n");
    // An empty list read from the file is saved as such; destroying any id on that view, even an
    // absent one, drops the now-empty list.
    overlays.destroyRegion("Pilot", 5);
    ASSERT_TRUE(overlays.save());
    EXPECT_EQ(readBytes(file()), "{\"Wing\":[]}\n");
}

TEST_F(OverlaysTest, MalformedFileIsLoggedKeptAsBackupAndChangesNothing) {
    // Each text fails on a wrong shape or type, a missing field, a value outside int32 or invalid
    // UTF-8; 1e300 fails where -3.7 passes because it is out of range.
    const std::vector<std::string> malformed{
        "not json",
        "",
        "[]",
        R"({"Pilot":{}})",
        R"({"Pilot":[1]})",
        R"({"Pilot":[{"title":"t","left":1,"top":2,"right":3}]})",
        R"({"Pilot":[{"title":7,"left":1,"top":2,"right":3,"bottom":4}]})",
        R"({"Pilot":[{"title":"t","left":"1","top":2,"right":3,"bottom":4}]})",
        R"({"Pilot":[{"title":"t","left":true,"top":2,"right":3,"bottom":4}]})",
        R"({"Pilot":[{"title":"t","left":null,"top":2,"right":3,"bottom":4}]})",
        R"({"Pilot":[{"title":"t","left":2147483648,"top":2,"right":3,"bottom":4}]})",
        R"({"Pilot":[{"title":"t","left":-2147483649,"top":2,"right":3,"bottom":4}]})",
        R"({"Pilot":[{"title":"t","left":1e300,"top":2,"right":3,"bottom":4}]})",
        R"({"Pilot":[{"title":"t","left":18446744073709551615,"top":2,"right":3,"bottom":4}]})",
        "{\"Pilot\":[{\"title\":\"bad \xff\",\"left\":1,\"top\":2,\"right\":3,\"bottom\":4}]}",
    };
    for (const auto& text : malformed) {
        SCOPED_TRACE(text);
        LogCapture log;
        writeBytes(file(), text);
        // The previous round's backup is removed so the check below sees a copy made by this load.
        fs::remove(folder() / "overlays.json.bak");
        Overlays store(folder());
        store.createOrUpdateRegion("Pilot", 3, "kept", 1, 1, 1, 1);
        store.load();
        // The in-memory region, with its window id 3, survives the failed load untouched, and the
        // original file stays beside its backup.
        EXPECT_EQ(rects(store.getRegions("Pilot")), (std::vector<Rect>{{"kept", 1, 1, 1, 1, 3}}));
        EXPECT_TRUE(log.contains("[quorin:overlays:error] Malformed"));
        EXPECT_EQ(readBytes(folder() / "overlays.json.bak"), text);
        EXPECT_EQ(readBytes(file()), text);
    }
}

TEST_F(OverlaysTest, MissingOrUnreadableFileChangesNothing) {
    overlays.createOrUpdateRegion("Pilot", 1, "kept", 1, 2, 3, 4);
    {
        LogCapture log;
        // A missing file is ignored without logging anything.
        overlays.load();
        EXPECT_FALSE(log.contains("quorin:overlays"));
    }
    // A folder at the file's path makes reading fail, which is logged and again leaves the store
    // as it was.
    fs::create_directories(file());
    LogCapture log;
    overlays.load();
    EXPECT_TRUE(log.contains("[quorin:overlays:error] Cannot read"));
    EXPECT_EQ(rects(overlays.getRegions("Pilot")), (std::vector<Rect>{{"kept", 1, 2, 3, 4, 1}}));
}

TEST_F(OverlaysTest, SharedModeScenario) {
    overlays.createOrUpdateRegion("Pilot", 1, "Center", 1, 1, 1, 1);
    overlays.createOrUpdateRegion("Wing", 2, "Pilot", 2, 2, 2, 2);

    // setShared copies Pilot's list under *shared* and writes the file at once, without a call to
    // save.
    overlays.setShared(true, "Pilot");
    ASSERT_TRUE(overlays.getShared());
    EXPECT_EQ(readBytes(file()),
              "{\"*shared*\":[{\"bottom\":1,\"left\":1,\"right\":1,\"title\":\"Center\",\"top\":1}],"
              "\"Pilot\":[{\"bottom\":1,\"left\":1,\"right\":1,\"title\":\"Center\",\"top\":1}],"
              "\"Wing\":[{\"bottom\":2,\"left\":2,\"right\":2,\"title\":\"Pilot\",\"top\":2}]}\n");
    // Every view sees the shared list, and edits go to it.
    EXPECT_EQ(overlays.getRegions("Wing"), overlays.getRegions("Pilot"));
    EXPECT_EQ(overlays.getRegions("Other"), overlays.getRegions("Pilot"));
    // Adding through Wing goes into the shared list, so Pilot sees it too.
    overlays.createOrUpdateRegion("Wing", 5, "Added", 5, 5, 5, 5);
    EXPECT_EQ(rects(overlays.getRegions("Pilot")),
              (std::vector<Rect>{{"Center", 1, 1, 1, 1, 1}, {"Added", 5, 5, 5, 5, 5}}));

    // Deleting the shared list's last region ends sharing; each view has its own list again.
    overlays.destroyRegion("Other", 1);
    overlays.destroyRegion("Wing", 5);
    EXPECT_FALSE(overlays.getShared());
    EXPECT_EQ(rects(overlays.getRegions("Pilot")), (std::vector<Rect>{{"Center", 1, 1, 1, 1, 1}}));
    EXPECT_EQ(rects(overlays.getRegions("Wing")), (std::vector<Rect>{{"Pilot", 2, 2, 2, 2, 2}}));
}

TEST_F(OverlaysTest, SetSharedCases) {
    overlays.createOrUpdateRegion("Pilot", 1, "P", 1, 1, 1, 1);
    overlays.createOrUpdateRegion("Wing", 2, "W", 2, 2, 2, 2);

    // A view without a list changes nothing, but the file is still written.
    overlays.setShared(true, "Nothing");
    EXPECT_FALSE(overlays.getShared());
    EXPECT_TRUE(fs::exists(file()));

    // Sharing again from another view replaces the shared list by that view's own list.
    overlays.setShared(true, "Pilot");
    overlays.createOrUpdateRegion("Pilot", 3, "S", 3, 3, 3, 3);
    // Pilot's region S went into the shared list, which is dropped when Wing's own list takes its
    // place.
    overlays.setShared(true, "Wing");
    EXPECT_EQ(rects(overlays.getRegions("Pilot")), (std::vector<Rect>{{"W", 2, 2, 2, 2, 2}}));

    // Unsharing gives the shared list to the given view; the others keep their own.
    overlays.createOrUpdateRegion("Pilot", 4, "S2", 4, 4, 4, 4);
    // Cockpit had no list of its own and receives the shared one, S2 included.
    overlays.setShared(false, "Cockpit");
    EXPECT_FALSE(overlays.getShared());
    EXPECT_EQ(rects(overlays.getRegions("Cockpit")), (std::vector<Rect>{{"W", 2, 2, 2, 2, 2}, {"S2", 4, 4, 4, 4, 4}}));
    EXPECT_EQ(rects(overlays.getRegions("Pilot")), (std::vector<Rect>{{"P", 1, 1, 1, 1, 1}}));
    EXPECT_EQ(rects(overlays.getRegions("Wing")), (std::vector<Rect>{{"W", 2, 2, 2, 2, 2}}));

    // Unsharing when not shared changes nothing.
    overlays.setShared(false, "Pilot");
    EXPECT_EQ(rects(overlays.getRegions("Pilot")), (std::vector<Rect>{{"P", 1, 1, 1, 1, 1}}));
}

TEST_F(OverlaysTest, UpdatingRegionsAndDestroyingTheLastOne) {
    overlays.createOrUpdateRegion("Pilot", 1, "A", 1, 1, 1, 1);
    overlays.createOrUpdateRegion("Pilot", 2, "B", 2, 2, 2, 2);
    // Updating id 1 changes it in place, keeping it ahead of B.
    overlays.createOrUpdateRegion("Pilot", 1, "A2", 9, 8, 7, 6);
    EXPECT_EQ(rects(overlays.getRegions("Pilot")), (std::vector<Rect>{{"A2", 9, 8, 7, 6, 1}, {"B", 2, 2, 2, 2, 2}}));
    // Unknown ids and views are ignored without error.
    overlays.destroyRegion("Pilot", 42);
    overlays.destroyRegion("Nothing", 1);
    overlays.destroyRegion("Pilot", 1);
    EXPECT_EQ(rects(overlays.getRegions("Pilot")), (std::vector<Rect>{{"B", 2, 2, 2, 2, 2}}));
    overlays.destroyRegion("Pilot", 2);
    // Destroying the last region removes the view entirely, so the empty store saves as {}.
    EXPECT_EQ(overlays.getRegions("Pilot"), nullptr);
    ASSERT_TRUE(overlays.save());
    EXPECT_EQ(readBytes(file()), "{}\n");
}

TEST_F(OverlaysTest, FolderThatCannotBeCreatedRaises) {
    writeBytes(dir.path() / "prefs", "a regular file where the folder should be");
    overlays.createOrUpdateRegion("Pilot", 1, "A", 1, 1, 1, 1);
    // save throws filesystem_error when the folder cannot be created, while load of the
    // unreachable file does not throw.
    EXPECT_THROW(overlays.save(), fs::filesystem_error);
    EXPECT_NO_THROW(overlays.load());
}

TEST_F(OverlaysTest, FailedWriteKeepsTheOldFileWhole) {
    overlays.createOrUpdateRegion("Pilot", 1, "A", 1, 1, 1, 1);
    ASSERT_TRUE(overlays.save());
    const std::string old = readBytes(file());
    // A 4096-character title pushes the file past the 1024-byte limit, so save logs and returns
    // false, leaving the old file whole and no extra file; once the limit ends, the same save
    // succeeds.
    overlays.createOrUpdateRegion("Pilot", 2, std::string(4096, 'x'), 2, 2, 2, 2);
    {
        LogCapture log;
        FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(overlays.save());
        EXPECT_TRUE(log.contains("[quorin:overlays:error] Cannot save the overlays"));
    }
    EXPECT_EQ(readBytes(file()), old);
    EXPECT_EQ(entryNames(folder()), std::set<std::string>{"overlays.json"});
    ASSERT_TRUE(overlays.save());
    EXPECT_NE(readBytes(file()), old);
}
