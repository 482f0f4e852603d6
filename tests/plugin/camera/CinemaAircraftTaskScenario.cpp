// Cinema sequences chosen by the aircraft's aerodrome reference code, which is worked out on a thread
// of its own while the simulator keeps running frames.
#include "tests/plugin/camera/CameraScenario.h"
#include "tests/plugin/camera/LogCapture.h"
#include "tests/support/RealData.h"

#include <chrono>
#include <functional>
#include <thread>

using namespace quorin;
using namespace quorin::test;

namespace {

std::string a321() { return quorin::test::realData("acf/A321.acf").string(); }

std::string keyFrame(float x, float y, float heading) {
    return "{\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) + ",\"z\":-10.0,\"heading\":" +
           std::to_string(heading) + "}";
}

// An aircraft file with a fuselage and a right wing of the given half span, in feet.
std::string aircraftFile(double semiSpanFeet) {
    return "A\n1100 Version\nPROPERTIES_BEGIN\n"
           "P _part/56/_s_dim 2\nP _part/56/_r_dim 1\n"
           "P _part/56/_geo_xyz/0,0,0 0\nP _part/56/_geo_xyz/0,0,2 -30\n"
           "P _part/56/_geo_xyz/1,0,0 0\nP _part/56/_geo_xyz/1,0,2 30\n"
           "P _wing/9/_Croot 10\nP _wing/9/_Ctip 5\nP _wing/9/_semilen_SEG " +
           std::to_string(semiSpanFeet) + "\nPROPERTIES_END\n";
}

class CinemaAircraftScenario : public CameraScenario {
protected:
    // Sequence 1 (2 s) moves the head from x 0 to 2 at height 1; sequence 2 (10 s) from x 10 to 12
    // at height 2.
    void shipSequences(const std::string& code) {
        const auto folder = pluginRoot() / "cinema" / code;
        writeFile(folder / "cinema1-1.json", keyFrame(0.0f, 1.0f, 350.0f));
        writeFile(folder / "cinema1-2.json", keyFrame(2.0f, 1.0f, 10.0f));
        writeFile(folder / "cinema1-data.json", "{\"duration\":2.0}");
        writeFile(folder / "cinema2-1.json", keyFrame(10.0f, 2.0f, 0.0f));
        writeFile(folder / "cinema2-2.json", keyFrame(12.0f, 2.0f, 0.0f));
    }

    // Frames until the condition holds; false when the deadline passes first.
    static bool framesUntil(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            simctl::frame();
            std::this_thread::yield();
        }
        return true;
    }
};

}  // namespace

TEST_F(CinemaAircraftScenario, AircraftCodeChoosesTheShippedSequencesWhichLoop) {
    shipSequences("C");
    writeFile(pluginRoot() / "cinema" / "A" / "cinema1-1.json", keyFrame(-50.0f, -50.0f, 0.0f));
    writeFile(pluginRoot() / "cinema" / "A" / "cinema1-2.json", keyFrame(-50.0f, -50.0f, 0.0f));

    camera->setAircraftData("A321", a321());   // 35.8 m span: code C
    camera->setCinemaMode(true, CinemaCameraController::play);   // in flight: the aircraft's sequences
    EXPECT_FALSE(simctl::cameraControlled());
    ASSERT_TRUE(framesUntil([] { return headWrites("x") > 0; }));
    EXPECT_NE(head("y"), -50.0f);

    // Wait for the start of sequence 2, then follow one whole loop frame by frame.
    ASSERT_TRUE(framesUntil([] { return head("y") == 2.0f; }));
    EXPECT_EQ(head("x"), 10.0f);
    int secondFrames = 1;
    for (simctl::frame(); head("y") == 2.0f; simctl::frame())
        ++secondFrames;
    EXPECT_EQ(secondFrames, 10 * kFramesPerSecond);
    for (int i = 0; i < 2 * kFramesPerSecond; ++i) {
        const float u = static_cast<float>(i) / (2 * kFramesPerSecond);
        EXPECT_FLOAT_EQ(head("x"), 2.0f * u) << i;
        EXPECT_EQ(head("y"), 1.0f) << i;
        EXPECT_NEAR(head("psi"), 350.0f + 20.0f * u, 1e-3) << i;   // the shorter way round through north
        EXPECT_EQ(head("z"), -10.0f);
        simctl::frame();
    }
    EXPECT_EQ(head("x"), 10.0f);   // sequence 2 again
}

TEST_F(CinemaAircraftScenario, SameAircraftAgainStartsNoSecondTask) {
    LogCapture log;
    shipSequences("C");
    camera->setAircraftData("A321", a321());
    camera->setAircraftData("A321", a321());
    ASSERT_TRUE(framesUntil([&] { return !log.linesWith("Loading ACF").empty(); }));
    frames(3);
    EXPECT_EQ(log.linesWith("Loading aircraft A321").size(), 1u);
}

TEST_F(CinemaAircraftScenario, ANewAircraftReplacesTheSequences) {
    shipSequences("C");
    const auto folderA = pluginRoot() / "cinema" / "A";
    writeFile(folderA / "cinema1-1.json", keyFrame(-3.0f, 5.0f, 0.0f));
    writeFile(folderA / "cinema1-2.json", keyFrame(-3.0f, 5.0f, 0.0f));

    camera->setAircraftData("A321", a321());
    // Replaced at once: the first task is waited for and its result dropped. A model without a
    // file has no outline, which counts as the smallest code.
    camera->setAircraftData("Glider", (dir.path() / "Glider.acf").string());
    camera->setCinemaMode(true, CinemaCameraController::play);
    ASSERT_TRUE(framesUntil([] { return headWrites("x") > 0; }));
    frames(100);
    EXPECT_EQ(head("x"), -3.0f);
    EXPECT_EQ(head("y"), 5.0f);
}

TEST_F(CinemaAircraftScenario, UnknownCodeIsLoggedOncePerAircraft) {
    LogCapture log;
    shipSequences("C");
    const auto jumbo = dir.path() / "Jumbo.acf";
    writeFile(jumbo, aircraftFile(180.0));   // about 110 m span: beyond code F
    camera->setAircraftData("Jumbo", jumbo.string());
    camera->setCinemaMode(true, CinemaCameraController::play);
    ASSERT_TRUE(framesUntil([&] { return !log.linesWith("Invalid aircraft code").empty(); }));
    frames(200);
    EXPECT_EQ(log.linesWith("Invalid aircraft code").size(), 1u);
    EXPECT_EQ(log.linesWith("Unknown Aerodrome Reference Code for aircraft id: Jumbo").size(), 1u);
    EXPECT_EQ(headWrites("x"), 0);   // nothing to play

    // The next aircraft is reported on its own.
    const auto huge = dir.path() / "Huge.acf";
    writeFile(huge, aircraftFile(200.0));
    camera->setAircraftData("Huge", huge.string());
    ASSERT_TRUE(framesUntil([&] { return log.linesWith("Invalid aircraft code").size() == 2; }));
    frames(50);
    EXPECT_EQ(log.linesWith("Invalid aircraft code").size(), 2u);
}

TEST_F(CinemaAircraftScenario, AircraftThatCannotBeReadCountsAsNoCode) {
    LogCapture log;
    shipSequences("C");
    simctl::removeDataref("sim/aircraft/view/acf_author");
    camera->setAircraftData("Broken", a321());
    camera->setCinemaMode(true, CinemaCameraController::play);
    frames(100);
    EXPECT_EQ(log.linesWith("No aerodrome code for aircraft Broken: Couldn't find aircraft datarefs").size(), 1u);
    EXPECT_EQ(log.linesWith("Invalid aircraft code").size(), 1u);
    EXPECT_EQ(headWrites("x"), 0);
}

TEST_F(CinemaAircraftScenario, StoppingWhileTheCodeIsWorkedOutWaitsForIt) {
    LogCapture log;
    camera->setAircraftData("A321", a321());
    camera.reset();   // the plug-in stops at once
    EXPECT_EQ(log.linesWith("done calculating aircraft outline").size(), 1u);
}
