// Cinema playback of the current airport's sequences and of the user's recordings, looping and ending.
#include "plugin/camera/CinemaPresets.h"
#include "plugin/camera/PoseConversions.h"
#include "tests/plugin/camera/CameraScenario.h"
#include "tests/plugin/camera/LogCapture.h"

#include <XPLMGraphics.h>

using namespace quorin;
using namespace quorin::test;

namespace {

using Mode = Camera::ViewingMode;

constexpr float kLatitude = 47.46f, kLongitude = 8.55f, kElevation = 400.0f;

std::string keyFrame(float x, float y, float z, float heading) {
    return "{\"heading\":" + std::to_string(heading) + ",\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) +
           ",\"z\":" + std::to_string(z) + "}";
}

// The airport's reference point in the local frame, `height` metres above its elevation.
glm::dvec3 airportPoint(double height) {
    // XPLMWorldToLocal fills the three local coordinates through pointers; the height is added to
    // the elevation before converting, so airportPoint(10.0) is the reference point raised by 10
    // m, and the expected positions in the tests are offsets from it.
    glm::dvec3 p;
    XPLMWorldToLocal(kLatitude, kLongitude, kElevation + height, &p.x, &p.y, &p.z);
    return p;
}

// Fixture in which the camera knows the airport's position, every end of a cinema playback is
// counted, and the aircraft starts on the ground.
class CinemaScenario : public CameraScenario {
protected:
    void SetUp() override {
        CameraScenario::SetUp();
        camera->setAirportPos(kLatitude, kLongitude, kElevation);
        // Tests compare endings with 0 or 1 to tell a sequence list that loops from a single
        // playback that ends.
        camera->cinemaEndCallback = [this] { ++endings; };
        // On the ground, play takes the airport's sequences; the first test sets this to 0 to show
        // the aircraft's sequences being chosen instead.
        simctl::setInt("sim/flightmodel/failures/onground_any", 1);
    }

    // Sequence 1 (1 s): from 0 to 64 m east, 10 m up, turning from north to east. Sequence 2
    // (0.5 s): standing 100 m east and 100 m north, 20 m up, looking south.
    std::filesystem::path airportFolder() {
        // Each sequence N is read from cinemaN-1.json and cinemaN-2.json, its start and end key
        // frames, plus an optional cinemaN-data.json holding its duration in seconds.
        const auto folder = dir.path() / "Custom Scenery" / "Pack" / "Quorin" / "presets" / "LSZH";
        writeFile(folder / "cinema1-1.json", keyFrame(0.0f, 10.0f, 0.0f, 0.0f));
        writeFile(folder / "cinema1-2.json", keyFrame(64.0f, 10.0f, 0.0f, 90.0f));
        writeFile(folder / "cinema1-data.json", "{\"duration\":1.0}");
        writeFile(folder / "cinema2-1.json", keyFrame(100.0f, 20.0f, -100.0f, 180.0f));
        writeFile(folder / "cinema2-2.json", keyFrame(100.0f, 20.0f, -100.0f, 180.0f));
        writeFile(folder / "cinema2-data.json", "{\"duration\":0.5}");
        return folder;
    }

    CinemaPresets recorder() {
        CinemaPresets presets(environment->getTempDirPath() / "cinema");
        presets.setAirportPosition(kLatitude, kLongitude, kElevation);
        return presets;
    }

    int endings = 0;
};

}  // namespace

TEST_F(CinemaScenario, AirportSequencesPlayOnTheGroundAndLoop) {
    camera->setCustomAirportPresetsPath(airportFolder());
    camera->setCinemaMode(true, CinemaCameraController::play);
    EXPECT_TRUE(simctl::cameraControlled());

    // Sequence 1 runs at 10 m above the airport elevation and sequence 2 at 20 m, so each has its
    // own reference point.
    const glm::dvec3 low = airportPoint(10.0), high = airportPoint(20.0);
    for (int loop = 0; loop < 2; ++loop) {
        for (int i = 0; i < kFramesPerSecond; ++i) {
            simctl::frame();
            const XPLMCameraPosition_t drawn = simctl::drawnCamera();
            EXPECT_NEAR(drawn.x, low.x + i, 1e-3) << loop << ' ' << i;
            EXPECT_NEAR(drawn.y, low.y, 1e-3);
            EXPECT_NEAR(drawn.z, low.z, 1e-3);
            EXPECT_NEAR(drawn.heading, 90.0f * i / kFramesPerSecond, 1e-4);
            EXPECT_EQ(drawn.zoom, 1.0f);
        }
        for (int i = 0; i < kFramesPerSecond / 2; ++i) {
            simctl::frame();
            // Both key frames of sequence 2 are the same, so each of its frames shows the point
            // 100 m east (+x) and 100 m north (-z) of the raised reference.
            EXPECT_NEAR(simctl::drawnCamera().x, high.x + 100.0, 1e-3) << loop << ' ' << i;
            EXPECT_NEAR(simctl::drawnCamera().y, high.y, 1e-3);
            EXPECT_NEAR(simctl::drawnCamera().z, high.z - 100.0, 1e-3);
        }
    }
    EXPECT_EQ(endings, 0);   // the airport's sequences play endlessly

    // In flight the aircraft's sequences play (none here): the camera is given back.
    camera->setCinemaMode(false, CinemaCameraController::play);
    // Once airborne, play looks for the aircraft's sequences; with none loaded it releases camera
    // control and switches to the 3D cockpit view, even though the chase view was selected.
    simctl::setInt("sim/flightmodel/failures/onground_any", 0);
    simctl::selectView(simctl::kViewChase, true);
    camera->setCinemaMode(true, CinemaCameraController::play);
    EXPECT_FALSE(simctl::cameraControlled());
    EXPECT_EQ(simctl::getInt("sim/graphics/view/view_type"), simctl::kView3dCockpit);
}

TEST_F(CinemaScenario, ShorterSequenceListStartsAgainFromTheFirst) {
    camera->setCustomAirportPresetsPath(airportFolder());
    camera->setCinemaMode(true, CinemaCameraController::play);
    // One second of sequence 1 and four frames of sequence 2.
    frames(kFramesPerSecond + 4);   // into sequence 2
    EXPECT_NEAR(simctl::drawnCamera().x, airportPoint(20.0).x + 100.0, 1e-3);

    // The airport's folder now holds one sequence only.
    const auto other = dir.path() / "Other";
    writeFile(other / "cinema1-1.json", keyFrame(5.0f, 10.0f, 0.0f, 0.0f));
    writeFile(other / "cinema1-2.json", keyFrame(15.0f, 10.0f, 0.0f, 0.0f));
    // Changing the folder while playing takes effect on the next frame, which starts the lone
    // sequence from its first key frame rather than staying on sequence 2.
    camera->setCustomAirportPresetsPath(other);
    simctl::frame();
    const glm::dvec3 low = airportPoint(10.0);
    EXPECT_NEAR(simctl::drawnCamera().x, low.x + 5.0, 1e-3);
    simctl::frame();
    // Without a data file the sequence lasts 10 s, so its 10 m move advances x by 10 / (10 *
    // kFramesPerSecond) each frame.
    EXPECT_NEAR(simctl::drawnCamera().x, low.x + 5.0 + 10.0 / (10 * kFramesPerSecond), 1e-3);

    // A missing folder leaves the airport without sequences: playing chooses the aircraft's.
    camera->setCustomAirportPresetsPath(dir.path() / "Nowhere" / "LSZH");
    // The folder is only looked at again when cinema mode is switched off and on, which then finds
    // no airport sequences and leaves the camera alone.
    camera->setCinemaMode(false, CinemaCameraController::play);
    camera->setCinemaMode(true, CinemaCameraController::play);
    EXPECT_FALSE(simctl::cameraControlled());
}

TEST_F(CinemaScenario, BrokenFilesAreSkipped) {
    LogCapture log;
    const auto folder = dir.path() / "Broken";
    // Truncated JSON drops the whole of sequence 1, and the log names the file.
    writeFile(folder / "cinema1-1.json", "{\"x\": 1,");   // not JSON: sequence 1 is not formed
    writeFile(folder / "cinema1-2.json", keyFrame(1.0f, 10.0f, 0.0f, 0.0f));
    writeFile(folder / "cinema2-1.json", keyFrame(30.0f, 10.0f, 0.0f, 0.0f));
    writeFile(folder / "cinema2-2.json", keyFrame(30.0f, 10.0f, 0.0f, 0.0f));
    // A negative duration is rejected and logged, and the sequence keeps the 10 s default.
    writeFile(folder / "cinema2-data.json", "{\"duration\":-3}");   // keeps 10 s
    camera->setCustomAirportPresetsPath(folder);
    camera->setCinemaMode(true, CinemaCameraController::play);
    EXPECT_TRUE(simctl::cameraControlled());

    const glm::dvec3 low = airportPoint(10.0);
    // Two full 10 s spans: only sequence 2 plays, looping, and it never leaves its point 30 m
    // east.
    for (int i = 0; i < 2 * 10 * kFramesPerSecond; ++i) {
        simctl::frame();
        ASSERT_NEAR(simctl::drawnCamera().x, low.x + 30.0, 1e-3) << i;
    }
    EXPECT_FALSE(log.linesWith("cinema1-1.json").empty());
    EXPECT_FALSE(log.linesWith("cinema2-data.json").empty());
}

TEST_F(CinemaScenario, WorldRecordingPlaysOnceAndTheViewStaysWhereItEnded) {
    auto presets = recorder();
    const glm::dvec3 a = airportPoint(0.0);
    // The recorder saves the simulator's current camera as key frame 1, in world space around the
    // airport; playback puts it 20 m above the elevation, as airportPoint(20.0) shows.
    simctl::setSimulatorCamera(cameraRecord(static_cast<float>(a.x + 10.0), static_cast<float>(a.y + 20.0),
                                            static_cast<float>(a.z + 30.0), 100.0f, -5.0f));
    ASSERT_TRUE(presets.saveViewPoint(1));
    simctl::setSimulatorCamera(cameraRecord(static_cast<float>(a.x + 74.0), static_cast<float>(a.y + 20.0),
                                            static_cast<float>(a.z + 30.0), 120.0f, -5.0f));
    ASSERT_TRUE(presets.saveViewPoint(2));
    // A 2 s duration, so the 64 m move and the 20 degree turn are spread over 2 * kFramesPerSecond
    // frames.
    ASSERT_TRUE(presets.saveData({2.0f}));

    camera->setCinemaMode(true, CinemaCameraController::editWorld);
    EXPECT_TRUE(simctl::cameraControlled());
    const glm::dvec3 start = airportPoint(20.0);
    XPLMCameraPosition_t last{};
    // One frame short of the full move, so no ending is reported yet.
    for (int i = 0; i < 2 * kFramesPerSecond - 1; ++i) {
        simctl::frame();
        last = simctl::drawnCamera();
        EXPECT_NEAR(last.x, start.x + 10.0 + 64.0 * i / (2 * kFramesPerSecond), 2e-3) << i;
        EXPECT_NEAR(last.y, start.y, 2e-3);
        EXPECT_NEAR(last.z, start.z + 30.0, 2e-3);
        EXPECT_NEAR(last.heading, 100.0f + 20.0f * i / (2 * kFramesPerSecond), 1e-4);
        EXPECT_NEAR(last.pitch, -5.0f, 1e-5);
    }
    EXPECT_EQ(endings, 0);
    // The last frame of the move ends the preview; the camera, still held with no view, stays on
    // the last picture shown.
    simctl::frame();
    EXPECT_EQ(endings, 1);
    EXPECT_EQ(camera->getViewingMode(), Mode::notSet);
    EXPECT_TRUE(simctl::cameraControlled());
    frames(10);
    EXPECT_EQ(endings, 1);
    // Further frames neither end the playback again nor move the picture.
    EXPECT_EQ(simctl::drawnCamera().x, last.x);
    EXPECT_EQ(simctl::drawnCamera().heading, last.heading);
}

TEST_F(CinemaScenario, AircraftRecordingPlaysThroughThePilotsHead) {
    auto seat = viewPointAt<InteriorViewPoint>(0.0f, 1.0f, -12.0f);
    seat->viewType = InteriorViewPoint::human;
    camera->setViewPoint(Mode::interior, "Captain", seat);
    placeAircraft({100.0, 50.0, -30.0, 90.0f, 2.0f, 0.0f});

    auto presets = recorder();
    // Aircraft space: the saved key frames are played back relative to the aircraft, as the
    // pilot's head datarefs below show.
    presets.setSpace(CinemaPresets::aircraft);
    ViewPoint from, to;
    from.x = 2.0f, from.y = 3.0f, from.z = 15.0f, from.heading = 170.0f;
    to.x = -2.0f, to.y = 3.0f, to.z = 25.0f, to.heading = -170.0f;
    simctl::setSimulatorCamera(utilities::viewPointToCameraPosition(from));
    ASSERT_TRUE(presets.saveViewPoint(1));
    simctl::setSimulatorCamera(utilities::viewPointToCameraPosition(to));
    ASSERT_TRUE(presets.saveViewPoint(2));

    // The count before playback, so the check at the end can show that nothing moved the eye point
    // during playback.
    const int eyePointWrites = simctl::writeCount("sim/aircraft/view/acf_peY");
    simctl::selectView(simctl::kViewChase, true);
    // Playing an aircraft recording moves the pilot's head instead of taking the camera, and
    // switches to the 3D cockpit view.
    camera->setCinemaMode(true, CinemaCameraController::editAircraft);
    EXPECT_FALSE(simctl::cameraControlled());
    EXPECT_EQ(simctl::getInt("sim/graphics/view/view_type"), simctl::kView3dCockpit);

    // No duration file: 10 s, relative to the aircraft, the shorter way round through south.
    const int total = 10 * kFramesPerSecond;
    for (int i = 0; i < total; ++i) {
        ASSERT_EQ(endings, 0) << i;
        simctl::frame();
        // Only every 80th frame is checked; each iteration still checks that no ending came early.
        if (i % 80 != 0)
            continue;
        const float u = static_cast<float>(i) / total;
        EXPECT_NEAR(head("x"), 2.0f - 4.0f * u, 1e-3) << i;
        EXPECT_NEAR(head("y"), 3.0f, 1e-3) << i;
        EXPECT_NEAR(head("z"), 15.0f + 10.0f * u, 1e-3) << i;
        // From 170 to -170 the heading passes through 180: a 20 degree turn, not 340 back the
        // other way.
        EXPECT_NEAR(head("psi"), 170.0f + 20.0f * u, 1e-2) << i;
    }
    EXPECT_EQ(endings, 1);
    EXPECT_EQ(camera->getViewingMode(), Mode::notSet);
    EXPECT_EQ(simctl::writeCount("sim/aircraft/view/acf_peY"), eyePointWrites);   // no head effect meanwhile
}

TEST_F(CinemaScenario, EmptyRecordingLeavesTheCameraWhereItIs) {
    LogCapture log;
    camera->setViewPoint(Mode::exterior, "Tail", viewPointAt<ExteriorViewPoint>(0.0f, 2.0f, 10.0f));
    simctl::frame();
    const XPLMCameraPosition_t shown = simctl::drawnCamera();
    // The simulator camera is moved elsewhere, yet the drawn z stays on the exterior view shown
    // before.
    simctl::setSimulatorCamera(cameraRecord(-1.0f, -1.0f, -1.0f, 45.0f));

    camera->setCinemaMode(true, CinemaCameraController::editWorld);
    EXPECT_EQ(log.linesWith("Could not found cinema sequences on path").size(), 1u);
    // Starting from 1 leaves 10 * kFramesPerSecond - 1 frames without an ending; the frame after
    // them ends the empty playback.
    for (int i = 1; i < 10 * kFramesPerSecond; ++i) {
        simctl::frame();
        ASSERT_EQ(simctl::drawnCamera().z, shown.z) << i;
        ASSERT_EQ(endings, 0) << i;
    }
    simctl::frame();
    EXPECT_EQ(endings, 1);   // 10 s of nothing
}

TEST_F(CinemaScenario, LeavingCinemaModeGoesBackToTheSavedView) {
    auto seat = viewPointAt<InteriorViewPoint>(0.5f, 1.0f, -12.0f, 5.0f);
    camera->setViewPoint(Mode::interior, "Captain", seat);
    camera->setCustomAirportPresetsPath(airportFolder());

    simctl::setRecording(true);
    camera->setCinemaMode(true, CinemaCameraController::play);
    // A second enable while cinema mode is on takes no new camera control, so XPLMControlCamera is
    // called only once.
    camera->setCinemaMode(true, CinemaCameraController::editWorld);   // on already: nothing changes
    EXPECT_EQ(simctl::countCalls("XPLMControlCamera"), 1u);
    frames(3);
    EXPECT_NE(simctl::drawnCamera().y, 0.0f);

    // Leaving restores the interior view "Captain" and writes its head pose back; leaving does not
    // count as an ending.
    camera->setCinemaMode(false, CinemaCameraController::play);
    EXPECT_FALSE(simctl::cameraControlled());
    EXPECT_EQ(camera->getViewingMode(), Mode::interior);
    EXPECT_EQ(camera->getViewPointName(), "Captain");
    EXPECT_EQ(head("x"), 0.5f);
    EXPECT_EQ(head("psi"), 5.0f);
    EXPECT_EQ(endings, 0);
}
