/*
 * Tests CinemaPresets, which saves the simulator camera as numbered key frames and durations into
 * a per-space folder, wrld by default and acft in aircraft space, then reads them back with
 * readCinemaSequences. Aircraft-space poses are taken relative to the aircraft's position and
 * heading, world-space poses relative to the position given to setAirportPosition. Each test
 * starts from simctl::reset and a recorder rooted in a temp folder that is only created on demand.
 */
#include "plugin/camera/CinemaPresets.h"

#include "tests/plugin/presets/stores/StoreTestSupport.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

#include <XPLMGraphics.h>
#include <simctl/camera.h>
#include <simctl/datarefs.h>
#include <simctl/localframe.h>
#include <simctl/sim.h>

#include <gtest/gtest.h>

#include <limits>

namespace fs = std::filesystem;
using quorin::CinemaPresets;
using quorin::readCinemaSequences;
using quorin::ViewPoint;
using namespace quorin::test;

namespace {

// Builds a camera pose with zoom fixed at 1; the comma expression sets every other field in one
// statement.
XPLMCameraPosition_t camera(float x, float y, float z, float heading, float pitch, float roll = 0.0f) {
    XPLMCameraPosition_t c{};
    c.x = x, c.y = y, c.z = z, c.heading = heading, c.pitch = pitch, c.roll = roll, c.zoom = 1.0f;
    return c;
}

// Checks only the six pose fields, to within 1e-3, because frame conversions in floating point are
// not exact; expected may list fewer than six values.
void expectPose(const ViewPoint& v, std::vector<double> expected) {
    const std::vector<double> actual{v.x, v.y, v.z, v.heading, v.pitch, v.roll};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-3) << "field " << i;
}

// Aircraft heading east at (100, 10, -50) in the local frame.
void placeAircraftHeadingEast() {
    simctl::setDouble("sim/flightmodel/position/local_x", 100.0);
    simctl::setDouble("sim/flightmodel/position/local_y", 10.0);
    simctl::setDouble("sim/flightmodel/position/local_z", -50.0);
    // psi is the heading in degrees; 90 turns the aircraft frame a quarter turn from the local
    // frame.
    simctl::setFloat("sim/flightmodel/position/psi", 90.0f);
    simctl::setFloat("sim/flightmodel/position/theta", 0.0f);
    simctl::setFloat("sim/flightmodel/position/phi", 0.0f);
}

class CinemaPresetsTest : public ::testing::Test {
protected:
    // Clears simulated datarefs and camera so values set by one test never reach the next.
    void SetUp() override { simctl::reset(); }

    fs::path temp() const { return dir.path() / "Quorin" / "temp"; }
    fs::path folder() const { return temp() / "cinema"; }

    // dir is declared before recorder, and members are built in declaration order, so folder()
    // already has a valid path when recorder is constructed.
    TempDir dir{"quorin-cinema"};
    CinemaPresets recorder{folder()};
};

}  // namespace

// With false the target path is only computed; true creates it, and switching space changes the
// folder name without creating it.
TEST_F(CinemaPresetsTest, TargetFolderBySpace) {
    EXPECT_EQ(recorder.getTargetDir(false), folder() / "wrld");
    EXPECT_FALSE(fs::exists(temp()));
    EXPECT_EQ(recorder.getTargetDir(true), folder() / "wrld");
    EXPECT_TRUE(fs::is_directory(folder() / "wrld"));
    recorder.setSpace(CinemaPresets::aircraft);
    EXPECT_EQ(recorder.getTargetDir(false), folder() / "acft");
    EXPECT_FALSE(fs::exists(folder() / "acft"));
}

// Creating below a regular file throws filesystem_error while merely asking for the path does not;
// a symlink loop at the root throws even without creating.
TEST_F(CinemaPresetsTest, TargetFolderErrors) {
    writeBytes(dir / "plain", "a file where a folder belongs");
    CinemaPresets underFile(dir / "plain" / "cinema");
    EXPECT_EQ(underFile.getTargetDir(false), dir / "plain" / "cinema" / "wrld");
    EXPECT_THROW(underFile.getTargetDir(true), fs::filesystem_error);
    fs::create_symlink("loop", dir / "loop");
    CinemaPresets looped(dir / "loop");
    EXPECT_THROW(looped.getTargetDir(false), fs::filesystem_error);
}

TEST_F(CinemaPresetsTest, AircraftSpaceRecordingPlaysFromTheFirstSavedCameraToTheSecond) {
    placeAircraftHeadingEast();
    recorder.setSpace(CinemaPresets::aircraft);
    // 10 m west of the aircraft is 10 m behind it; 2 m up; looking 10 degrees right of the nose.
    simctl::setSimulatorCamera(camera(90.0f, 12.0f, -50.0f, 100.0f, -5.0f));
    ASSERT_TRUE(recorder.saveViewPoint(1));
    simctl::setSimulatorCamera(camera(100.0f, 30.0f, -70.0f, 90.0f, 0.0f, 15.0f));
    ASSERT_TRUE(recorder.saveViewPoint(2));
    simctl::setSimulatorCamera(camera(100.0f, 10.0f, -50.0f, 0.0f, 0.0f));
    ASSERT_TRUE(recorder.saveViewPoint(2));   // replaces the second key frame

    const fs::path acft = folder() / "acft";
    // Replacing key frame 2 overwrote its file, and no data file exists because no duration was
    // saved.
    EXPECT_EQ(entryNames(acft), (std::set<std::string>{"cinema1-1.json", "cinema1-2.json"}));
    const auto sequences = readCinemaSequences(acft);
    ASSERT_EQ(sequences.size(), 1u);
    EXPECT_EQ(sequences[0]->duration, 10.0f);
    // Worked numbers: the first camera at x 90 is 10 m west of the aircraft at 100, which heading
    // east puts at z 10 behind it; y 12 minus 10 gives 2, and heading 100 minus 90 gives 10.
    expectPose(*sequences[0]->from, {0, 2, 10, 10, -5, 0});
    // The replacing camera sits on the aircraft itself, so every offset is 0 and its heading 0
    // becomes 0 minus 90.
    expectPose(*sequences[0]->to, {0, 0, 0, -90, 0, 0});
    // The file is in the writer's own form.
    EXPECT_EQ(readBytes(acft / "cinema1-1.json"), quorin::cinemaKeyFrameText(*sequences[0]->from));
    // Saving in aircraft space never touches the default wrld folder.
    EXPECT_FALSE(fs::exists(folder() / "wrld"));
}

TEST_F(CinemaPresetsTest, WorldSpaceRecordingIsRelativeToTheAirport) {
    // Sets the local frame origin so the test's own XPLMWorldToLocal and the recorder use the same
    // conversion.
    simctl::setLocalReference(51.8, -0.15);
    recorder.setAirportPosition(51.8f, -0.15f, 100.0f);
    double ax = 0, ay = 0, az = 0;
    XPLMWorldToLocal(51.8f, -0.15f, 100.0f, &ax, &ay, &az);
    simctl::setSimulatorCamera(camera(30.0f, 150.0f, -40.0f, 45.0f, -20.0f, 5.0f));
    ASSERT_TRUE(recorder.saveViewPoint(1));
    simctl::setSimulatorCamera(camera(-60.0f, 120.0f, 10.0f, 300.0f, 0.0f));
    ASSERT_TRUE(recorder.saveViewPoint(2));
    const auto sequences = readCinemaSequences(folder() / "wrld");
    ASSERT_EQ(sequences.size(), 1u);
    // World poses are the camera minus the airport's local coordinates while angles pass through
    // unchanged; with the airport at 100 m, camera y 150 leaves about 50.
    expectPose(*sequences[0]->from, {30 - ax, 150 - ay, -40 - az, 45, -20, 5});
    expectPose(*sequences[0]->to, {-60 - ax, 120 - ay, 10 - az, 300, 0, 0});
    EXPECT_NEAR(sequences[0]->from->y, 50.0, 0.5);
}

TEST_F(CinemaPresetsTest, DurationIsSavedRemovedAndRefused) {
    recorder.setSpace(CinemaPresets::aircraft);
    // Two key frames make sequence 1 exist so the saved duration can be read back through it.
    ASSERT_TRUE(recorder.saveViewPoint(1));
    ASSERT_TRUE(recorder.saveViewPoint(2));
    const fs::path data = folder() / "acft" / "cinema1-data.json";

    ASSERT_TRUE(recorder.saveData({4.0f}));
    EXPECT_EQ(readBytes(data), "{\"duration\":4.0}\n");
    EXPECT_EQ(readCinemaSequences(folder() / "acft").at(0)->duration, 4.0f);

    // Removing the data file restores the default of 10 seconds, and removing it again does not
    // throw.
    recorder.removeData();
    EXPECT_FALSE(fs::exists(data));
    EXPECT_EQ(readCinemaSequences(folder() / "acft").at(0)->duration, 10.0f);
    EXPECT_NO_THROW(recorder.removeData());

    LogCapture log;
    // Each refused duration returns false, logs, and leaves no data file behind.
    for (float bad : {0.0f, -3.0f, std::numeric_limits<float>::infinity()})
        EXPECT_FALSE(recorder.saveData({bad}));
    EXPECT_FALSE(fs::exists(data));
    EXPECT_TRUE(log.contains("[quorin:cinema_presets:error] Refused the cinema duration"));

    // Another space has its own duration; switching leaves the files of the first.
    recorder.setSpace(CinemaPresets::world);
    ASSERT_TRUE(recorder.saveData({6.0f}));
    EXPECT_TRUE(fs::exists(folder() / "wrld" / "cinema1-data.json"));
    EXPECT_EQ(entryNames(folder() / "acft"), (std::set<std::string>{"cinema1-1.json", "cinema1-2.json"}));
}

TEST_F(CinemaPresetsTest, RemovingTheRecordings) {
    // Nothing recorded at all.
    EXPECT_NO_THROW(recorder.removeTempFiles());

    // One key frame in wrld and a duration in acft, so removal has both space folders to delete.
    ASSERT_TRUE(recorder.saveViewPoint(1));
    recorder.setSpace(CinemaPresets::aircraft);
    ASSERT_TRUE(recorder.saveData({3.0f}));
    // The whole temp folder goes while its parent stays, and a second call on the missing folder
    // is quiet.
    recorder.removeTempFiles();
    EXPECT_FALSE(fs::exists(temp()));
    EXPECT_TRUE(fs::exists(temp().parent_path()));
    EXPECT_NO_THROW(recorder.removeTempFiles());   // already gone: no error

    // The next save creates the folders again; a temporary folder holding another file stays and
    // the error is raised after the recordings are gone.
    ASSERT_TRUE(recorder.saveViewPoint(1));
    writeBytes(temp() / "other.txt", "someone else's");
    // The cinema folder is deleted first, then removing the non-empty temp folder raises
    // filesystem_error, leaving only the foreign file.
    EXPECT_THROW(recorder.removeTempFiles(), fs::filesystem_error);
    EXPECT_FALSE(fs::exists(folder()));
    EXPECT_EQ(entryNames(temp()), std::set<std::string>{"other.txt"});
}

TEST_F(CinemaPresetsTest, FilesThatCannotBeWrittenAreLoggedAndTheOldOnesStay) {
    {
        LogCapture log;
        // A regular file named wrld blocks both saves, which log and return false instead of
        // throwing.
        writeBytes(folder() / "wrld", "a file where the folder belongs");
        EXPECT_FALSE(recorder.saveViewPoint(1));
        EXPECT_FALSE(recorder.saveData({5.0f}));
        EXPECT_TRUE(log.contains("[quorin:cinema_presets:error] Cannot write the recording"));
        fs::remove(folder() / "wrld");
    }
    simctl::setSimulatorCamera(camera(1.0f, 2.0f, 3.0f, 4.0f, 5.0f));
    ASSERT_TRUE(recorder.saveViewPoint(1));
    const std::string old = readBytes(folder() / "wrld" / "cinema1-1.json");
    {
        // A 16-byte limit is smaller than any key frame text, so the write fails; the old file
        // must survive intact and no extra file may remain.
        FileSizeLimit limit(16);
        ASSERT_TRUE(limit.active());
        simctl::setSimulatorCamera(camera(9.0f, 9.0f, 9.0f, 9.0f, 9.0f));
        EXPECT_FALSE(recorder.saveViewPoint(1));
    }
    EXPECT_EQ(readBytes(folder() / "wrld" / "cinema1-1.json"), old);
    EXPECT_EQ(entryNames(folder() / "wrld"), std::set<std::string>{"cinema1-1.json"});
}
