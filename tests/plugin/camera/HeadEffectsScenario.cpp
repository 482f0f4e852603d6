// The pilot's head of an interior view, frame by frame: breathing, counter-roll and anticipation of
// turns for a "human" view, gimbal levelling for a "cam" view, and no drift over a long flight.
#include "tests/plugin/camera/CameraScenario.h"

#include "plugin/camera/PoseConversions.h"

using namespace quorin;
using namespace quorin::test;

namespace {

using Mode = Camera::ViewingMode;

float eyePoint() { return simctl::getFloat("sim/aircraft/view/acf_peY"); }

std::shared_ptr<InteriorViewPoint> humanView(float y, float heading, float roll) {
    auto vp = viewPointAt<InteriorViewPoint>(0.3f, y, -10.0f, heading, -2.0f, roll);
    vp->viewType = InteriorViewPoint::human;
    vp->breathingIntensity = 0.0f;
    vp->anticipationRoll = 0.0f;
    vp->yawOnGround = 50.0f;
    vp->yawInFlight = 50.0f;
    return vp;
}

std::shared_ptr<InteriorViewPoint> camView(float heading, float pitch, float roll, float levelHorizon, float levelRoll) {
    auto vp = viewPointAt<InteriorViewPoint>(0.3f, 1.0f, -10.0f, heading, pitch, roll);
    vp->viewType = InteriorViewPoint::cam;
    vp->levelHorizon = levelHorizon;
    vp->levelRoll = levelRoll;
    return vp;
}

void setYawRate(float degreesPerSecond) { simctl::setFloat("sim/flightmodel/position/R", degreesPerSecond); }
void setOnGround(bool onGround) { simctl::setInt("sim/flightmodel/failures/onground_any", onGround ? 1 : 0); }

}  // namespace

TEST_F(CameraScenario, BreathingSwingsTheEyePointOverTwoSeconds) {
    auto vp = humanView(1.2f, 0.0f, 0.0f);
    vp->breathingIntensity = 100.0f;
    camera->setViewPoint(Mode::interior, "Captain", vp);

    // (frames since the start, height above the view's): up smoothly in the first second, down
    // linearly in the second; the frame that passes the end holds it, the next shows the start.
    const std::vector<std::pair<int, float>> samples{{32, 0.003f}, {64, 0.006f}, {96, 0.003f}, {128, 0.0f},
                                                     {129, 0.0f},  {130, 0.0f},  {162, 0.003f}};
    int done = 0;
    for (const auto& [frame, above] : samples) {
        frames(frame - done);
        done = frame;
        EXPECT_NEAR(eyePoint(), 1.2f + above, 1e-6) << frame;
    }

    // Intensity 0: the eye point stays at the view's height.
    camera->updateViewPoint(Mode::interior, "Captain", {{"breathing", {{"intensity", 0}}}});
    for (int i = 0; i < 200; ++i) {
        simctl::frame();
        ASSERT_EQ(eyePoint(), 1.2f) << i;
    }

    // A change of the eye point made outside the camera is kept.
    simctl::setFloat("sim/aircraft/view/acf_peY", 1.45f);
    frames(3);
    EXPECT_FLOAT_EQ(eyePoint(), 1.45f);
}

TEST_F(CameraScenario, HumanHeadRollsAgainstTheBankAndItsAnglesAlternate) {
    auto vp = humanView(1.0f, 0.0f, 3.0f);
    vp->anticipationRoll = 50.0f;
    camera->setViewPoint(Mode::interior, "Captain", vp);

    // First frame with an effect adds 0.0001, then 0, 0.0001, ...
    for (int i = 0; i < 6; ++i) {
        simctl::frame();
        EXPECT_EQ(simctl::getFloat("sim/graphics/view/pilots_head_phi"), 3.0f + (i % 2 == 0 ? 0.0001f : 0.0f)) << i;
    }
    // (bank, head roll): at most 45 degrees times the view's 50 %.
    const std::vector<std::pair<float, float>> cases{{60.0f, 3.0f - 22.5f}, {-60.0f, 3.0f + 22.5f},
                                                     {30.0f, 3.0f - 15.0f}, {0.0f, 3.0f}};
    for (const auto& [bank, roll] : cases) {
        placeAircraft({0.0, 0.0, 0.0, 0.0f, 0.0f, bank});
        frames(2);   // an even number of frames: the offset is 0 again
        EXPECT_FLOAT_EQ(head("phi"), roll) << bank;
    }
}

TEST_F(CameraScenario, HumanHeadLooksIntoTurnsAndKeepsTurnsMadeOutside) {
    camera->setViewPoint(Mode::interior, "Captain", humanView(1.0f, 10.0f, 0.0f));

    // On the ground with the default 50 %: at most 5 degrees into the turn.
    setOnGround(true);
    setYawRate(20.0f);
    frames(2 * kFramesPerSecond);
    EXPECT_FLOAT_EQ(head("psi"), 15.0f);
    setYawRate(-20.0f);
    frames(3 * kFramesPerSecond);
    EXPECT_FLOAT_EQ(head("psi"), 5.0f);

    // In flight: up to 20 degrees.
    setOnGround(false);
    frames(3 * kFramesPerSecond);
    EXPECT_FLOAT_EQ(head("psi"), -10.0f);

    // Out of the turn the head comes back to the front and stops just short of it.
    setYawRate(0.0f);
    float before = head("psi");
    for (int i = 0; i < 10 * kFramesPerSecond; ++i) {
        simctl::frame();
        ASSERT_GE(head("psi"), before) << i;
        before = head("psi");
    }
    EXPECT_LT(10.0f - head("psi"), 0.4f);
    EXPECT_GE(10.0f - head("psi"), 0.0f);

    // The user turns the head by 15 degrees: the turn is kept.
    const float settled = head("psi");
    simctl::setFloat("sim/graphics/view/pilots_head_psi", settled + 15.0f);
    frames(5);
    EXPECT_FLOAT_EQ(head("psi"), settled + 15.0f);

    // Selecting the view again forgets it.
    camera->setViewPoint(Mode::interior, "Captain", humanView(1.0f, 10.0f, 0.0f));
    frames(5);
    EXPECT_FLOAT_EQ(head("psi"), 10.0f);
}

TEST_F(CameraScenario, CamHeadIsLevelledLikeAGimbal) {
    struct Case {
        float aircraftPitch, aircraftRoll, levelHorizon, levelRoll, pitch, roll;
    };
    // The view looks ahead with pitch -3 and roll 1.
    const std::vector<Case> cases{
        {10.0f, 0.0f, 100.0f, 100.0f, -10.0f, 0.0f},   // pitched up: the head pitches down as much
        {0.0f, 20.0f, 100.0f, 100.0f, 0.0f, -20.0f},   // banked: the head rolls back, pitch level
        {10.0f, 20.0f, 0.0f, 0.0f, -3.0f, 1.0f},       // no levelling: the view's own angles
        {10.0f, 0.0f, 50.0f, 50.0f, -6.5f, 0.5f},      // half way
    };
    for (const Case& c : cases) {
        placeAircraft({0.0, 0.0, 0.0, 77.0f, c.aircraftPitch, c.aircraftRoll});
        camera->setViewPoint(Mode::interior, "Gimbal", camView(0.0f, -3.0f, 1.0f, c.levelHorizon, c.levelRoll));
        frames(2);
        EXPECT_NEAR(head("the"), c.pitch, 1e-4) << c.aircraftPitch << ' ' << c.aircraftRoll << ' ' << c.levelHorizon;
        EXPECT_NEAR(head("phi"), c.roll, 1e-4) << c.aircraftPitch << ' ' << c.aircraftRoll << ' ' << c.levelHorizon;
        EXPECT_EQ(head("psi"), 0.0f);   // the heading stays as selected
    }

    // Looking to the side of a pitched and banked aircraft: the levelled head, seen through the
    // aircraft's attitude, keeps the horizon level.
    placeAircraft({0.0, 0.0, 0.0, 77.0f, 10.0f, 20.0f});
    camera->setViewPoint(Mode::interior, "Side", camView(90.0f, -3.0f, 1.0f, 100.0f, 100.0f));
    frames(2);
    const auto side = viewPointAt<InteriorViewPoint>(0.3f, 1.0f, -10.0f, 90.0f, head("the"), head("phi"));
    const XPLMCameraPosition_t seen = utilities::viewPointToCameraPosition(*side);
    EXPECT_NEAR(seen.heading, 167.0f, 1e-3);
    EXPECT_NEAR(seen.pitch, 0.0f, 1e-3);
    EXPECT_NEAR(seen.roll, 0.0f, 1e-3);

    // A change of the head pitch made outside the camera is kept.
    const float levelled = head("the");
    simctl::setFloat("sim/graphics/view/pilots_head_the", levelled + 3.0f);
    frames(2);
    EXPECT_FLOAT_EQ(head("the"), levelled + 3.0f);
}

TEST_F(CameraScenario, HeadDoesNotDriftOverTenThousandFrames) {
    struct Setup {
        std::shared_ptr<InteriorViewPoint> view;
        AircraftPlacement aircraft;
    };
    auto human = humanView(1.1f, 15.0f, 1.0f);
    human->anticipationRoll = 30.0f;
    const std::vector<Setup> setups{
        {camView(20.0f, -2.0f, 0.5f, 60.0f, 40.0f), {0.0, 0.0, 0.0, 200.0f, 5.0f, -12.0f}},
        {human, {0.0, 0.0, 0.0, 200.0f, 2.0f, 10.0f}},
    };
    setOnGround(true);
    for (const Setup& s : setups) {
        placeAircraft(s.aircraft);
        camera->setViewPoint(Mode::interior, "Steady", s.view);
        frames(2);
        const float pitch = head("the"), roll = head("phi"), heading = head("psi"), eye = eyePoint();
        frames(10000 - 2);
        EXPECT_EQ(head("the"), pitch) << InteriorViewPoint::viewTypeToString(s.view->viewType);
        EXPECT_EQ(head("phi"), roll) << InteriorViewPoint::viewTypeToString(s.view->viewType);
        EXPECT_EQ(head("psi"), heading) << InteriorViewPoint::viewTypeToString(s.view->viewType);
        EXPECT_EQ(eyePoint(), eye) << InteriorViewPoint::viewTypeToString(s.view->viewType);
    }
}
