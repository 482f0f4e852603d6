// The camera-control scene on Mesa: its visibility check sees, or does not see, the action camera.
#include "framework/core/env/XpEnvironment.h"
#include "plugin/camera/Camera.h"
#include "plugin/render/CameraControlScene.h"
#include "tests/plugin/render/RenderFixture.h"
#include "tests/support/PlacedScreen.h"

#include <array>
#include <vector>

namespace {

using quorin::Camera;
using quorin::CameraControlScene;
using quorin::ViewingMode;
using quorin::test::RenderFixture;

// SetUp leaves a registered plugin, a camera on the sim environment and one camera-control scene,
// with nothing pushed; each test pushes the scene through startControl and pops it itself.
class CameraControlGlTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // The plugin registered next has its file in this folder, so the folder is made first.
        std::filesystem::create_directories(dir / "Quorin" / "lin_x64");
        simctl::setCurrentPlugin(simctl::addPlugin(
            {"Quorin", (dir / "Quorin" / "lin_x64" / "Quorin.xpl").string(), "tolvane.plugin.quorin", ""}));
        environment = std::make_shared<XpEnvironment>();
        camera = std::make_shared<Camera>(environment);
        scene = std::make_shared<CameraControlScene>(quorin::test::kPackage, camera);
        renderer->registerScene("cameraControl", scene);
        // Load the models once through the interior scene: the renderer keeps them for its life.
        addCamView(ViewingMode::interior, "Ahead", 0.0f, 0.1f, -0.6f);
        showInterior();
        // SetUp stops here if the loaded model never shows at the screen centre.
        ASSERT_TRUE(framesUntilDrawn(kWidth / 2, kHeight / 2));
        // The interior scene is removed and one frame runs, so every test begins with nothing on
        // the renderer's stack.
        renderer->clearScenes();
        simctl::frame();
    }
    void TearDown() override {
        // The scene leaves the renderer and is released before the base fixture tears down; the
        // camera goes only after it.
        renderer->clearScenes();
        scene.reset();
        RenderFixture::TearDown();
        camera.reset();
    }
    void startControl(ViewingMode mode, const XPLMCameraPosition_t& actionCamera) {
        // Converting one branch to a shared_ptr of the base type gives the conditional a common
        // type; the two make_shared results alone have none.
        camera->setViewPoint(mode, "Pilot",
                             mode == ViewingMode::interior ? std::shared_ptr<quorin::ViewPoint>(std::make_shared<quorin::InteriorViewPoint>())
                                                           : std::make_shared<quorin::ExteriorViewPoint>());
        // This pose is the action camera the visibility check runs against.
        camera->setControllerPosition(actionCamera);
        // Pushing runs the scene's setup at once: tests read a fresh countdown right after this
        // call.
        renderer->pushScene("cameraControl", {});
    }
    static simctl::gl::Rgba centre() { return simctl::gl::windowPixel(kWidth / 2, kHeight / 2); }

    std::shared_ptr<XpEnvironment> environment;
    std::shared_ptr<Camera> camera;
    std::shared_ptr<CameraControlScene> scene;
};

// Fields are x, y, z, pitch, heading, roll, zoom: kAhead matches the Ahead cam view of SetUp, with
// the model in sight; kBehind sits 0.6 m the other way, where the check never sees it.
constexpr XPLMCameraPosition_t kAhead{0.0f, 0.1f, -0.6f, 0.0f, 0.0f, 0.0f, 1.0f};
constexpr XPLMCameraPosition_t kBehind{0.0f, 0.1f, 0.6f, 0.0f, 0.0f, 0.0f, 1.0f};

TEST_F(CameraControlGlTest, ModelAtTheScreenCentreIsSeenAndThenShaded) {
    startControl(ViewingMode::interior, kAhead);
    EXPECT_EQ(scene->getVisibilityFramesLeft(), CameraControlScene::kCheckFrames);
    EXPECT_TRUE(scene->getShader()->getForcePickColor());
    int frames = 0;
    while (scene->getVisibilityFramesLeft() > 0 && frames < CameraControlScene::kCheckFrames) {
        simctl::frame();
        ++frames;
    }
    EXPECT_EQ(scene->getVisibilityFramesLeft(), 0);
    EXPECT_LE(frames, 3) << "seen as soon as a frame showed it";
    // Once seen, the pick colour goes off and the standard pass stays on.
    EXPECT_FALSE(scene->getShader()->getForcePickColor());
    EXPECT_FALSE(renderer->isStandardPassDisabled());
    simctl::frame();
    const auto p = centre();
    EXPECT_FALSE(isSky(p));
    // 25, 25, 25 is the check colour (see the channel test); the centre now shows the model shaded
    // instead.
    EXPECT_FALSE(p.r == 25 && p.g == 25 && p.b == 25) << "shaded from now on";
}

TEST_F(CameraControlGlTest, TheCheckLooksAtTheCentreOfTheScreenWhereverItIsAndWhateverItsScale) {
    for (const auto& placement : quorin::test::kScreenPlacements) {
        SCOPED_TRACE(placement.name);
        simctl::setDesktopOrigin(placement.left, placement.bottom);
        simctl::setUiScale(placement.scale);
        startControl(ViewingMode::interior, kAhead);
        for (int frames = 0; frames < 3 && scene->getVisibilityFramesLeft() > 0; ++frames)
            simctl::frame();
        EXPECT_EQ(scene->getVisibilityFramesLeft(), 0) << "seen as soon as a frame showed it";
        EXPECT_FALSE(renderer->isStandardPassDisabled());
        renderer->popScene();
    }
}

TEST_F(CameraControlGlTest, ModelNeverSeenSendsTheControllerOutsideAndStopsTheStandardPass) {
    startControl(ViewingMode::interior, kBehind);
    // Kept to show that the chase view comes from the failed check.
    const int viewTypeBefore = simctl::getInt("sim/graphics/view/view_type");
    for (int i = 0; i < CameraControlScene::kCheckFrames - 1; ++i)
        simctl::frame();
    EXPECT_EQ(scene->getVisibilityFramesLeft(), 1);
    EXPECT_FALSE(renderer->isStandardPassDisabled());
    // The last unseen frame turns off the pick colour, disables the standard pass and switches the
    // view to chase.
    simctl::frame();
    EXPECT_EQ(scene->getVisibilityFramesLeft(), 0);
    EXPECT_FALSE(scene->getShader()->getForcePickColor());
    EXPECT_TRUE(renderer->isStandardPassDisabled());
    EXPECT_EQ(simctl::getInt("sim/graphics/view/view_type"), simctl::kViewChase);
    EXPECT_NE(viewTypeBefore, simctl::kViewChase);
    renderer->popScene();
    EXPECT_FALSE(renderer->isStandardPassDisabled()) << "clean enables it again";
    scene->update();   // after clean: no shader to place or check
}

TEST_F(CameraControlGlTest, SetupThatStartsNoCheckClearsAnOldCountdown) {
    startControl(ViewingMode::interior, kBehind);
    simctl::frame();
    simctl::frame();
    renderer->popScene();
    EXPECT_EQ(scene->getVisibilityFramesLeft(), CameraControlScene::kCheckFrames - 2) << "clean keeps it";
    // An exterior setup starts no check, yet it resets the countdown the interior setup left at
    // kCheckFrames - 2.
    startControl(ViewingMode::exterior, kBehind);
    EXPECT_EQ(scene->getVisibilityFramesLeft(), 0);
    EXPECT_FALSE(scene->getShader()->getForcePickColor());
    // A single command is queued on the exterior render path.
    EXPECT_EQ(renderer->getCommands(quorin::ModelsRenderer::RenderPath::Exterior).size(), 1u);
    for (int i = 0; i < CameraControlScene::kCheckFrames; ++i)
        simctl::frame();
    EXPECT_FALSE(renderer->isStandardPassDisabled());
}

TEST_F(CameraControlGlTest, OnlyTheCheckColourOnEveryChannelCountsAsSeen) {
    struct Case {
        std::array<GLubyte, 3> centre;
        bool seen;
    };
    // Each channel one step above or below 25 fails, as does black: only the exact colour counts.
    const std::vector<Case> cases{{{25, 25, 25}, true},  {{26, 25, 25}, false}, {{25, 26, 25}, false},
                                  {{25, 25, 26}, false}, {{24, 25, 25}, false}, {{25, 24, 25}, false},
                                  {{25, 25, 24}, false}, {{0, 0, 0}, false}};
    // What the read framebuffer holds when the flight loop runs the check: the colour at the centre only.
    yarlo::gfx::FBO screen(kWidth, kHeight, {false, false, false, GL_RGBA8, GL_DEPTH_COMPONENT24, 0});
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.centre));
        startControl(ViewingMode::interior, kBehind);
        screen.bind();
        // The buffer is cleared grey; the scissored clear after it paints only the 1 × 1 centre
        // pixel with the case's colour.
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(kWidth / 2, kHeight / 2, 1, 1);
        // Normalised colours round to the nearest RGBA8 step, so 25 / 255.0f stores as exactly 25.
        glClearColor(c.centre[0] / 255.0f, c.centre[1] / 255.0f, c.centre[2] / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        // One update is one check on the bound buffer: a match ends the countdown at 0, anything
        // else takes one frame off it.
        scene->update();
        EXPECT_EQ(scene->getVisibilityFramesLeft(), c.seen ? 0 : CameraControlScene::kCheckFrames - 1);
        EXPECT_EQ(scene->getShader()->getForcePickColor(), !c.seen);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        renderer->popScene();
    }
}

TEST_F(CameraControlGlTest, ModelSitsAtThePoseAndTurnsWithItWhateverTheAircraftsAttitude) {
    struct Attitude {
        float psi, theta, phi;
    };
    // x, y, z, pitch, heading, roll, zoom; heading 200 turns the model by 20 (200 + 180 - 360).
    const XPLMCameraPosition_t pose{0.4f, 0.1f, -3.0f, 15.0f, 200.0f, 5.0f, 1.0f};
    simctl::setDouble("sim/flightmodel/position/local_x", 0.5);
    simctl::setDouble("sim/flightmodel/position/local_y", -0.3);
    simctl::setDouble("sim/flightmodel/position/local_z", -2.0);
    for (const Attitude a : {Attitude{0, 0, 0}, Attitude{30, 10, -20}, Attitude{-135, -25, 40}}) {
        SCOPED_TRACE(testing::Message() << "psi " << a.psi << ", theta " << a.theta << ", phi " << a.phi);
        simctl::setFloat("sim/flightmodel/position/psi", a.psi);
        simctl::setFloat("sim/flightmodel/position/theta", a.theta);
        simctl::setFloat("sim/flightmodel/position/phi", a.phi);
        startControl(ViewingMode::exterior, pose);
        scene->update();
        const glm::mat4 placement = aircraftPlacement();
        // The model's origin, 0.1 m below the pose along the aircraft's y axis.
        const glm::vec3 origin(placement * glm::vec4(scene->getShader()->getPositionOffset(), 1.0f));
        // Column 1 is the aircraft's y axis in world space, so the 0.1 m drop tilts with the
        // aircraft, not with world up.
        const glm::vec3 expected = glm::vec3(pose.x, pose.y, pose.z) - 0.1f * glm::vec3(placement[1]);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(origin[i], expected[i], 1e-4f) << i;
        // The aircraft's rotation times the shader's must give the camera's own, so the shader
        // rotation undoes any attitude of the aircraft.
        const glm::mat3 turned = glm::mat3(placement) * scene->getShader()->getRotationMatrix();
        const glm::mat3 camera(rotationYXZ(-20.0f, -pose.pitch, pose.roll));
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                EXPECT_NEAR(turned[c][r], camera[c][r], 1e-5f) << c << "," << r;
        renderer->popScene();
    }
}

TEST_F(CameraControlGlTest, EmptyWindowSkipsTheCheck) {
    for (const char* side : {"sim/graphics/view/window_width", "sim/graphics/view/window_height"}) {
        SCOPED_TRACE(side);
        startControl(ViewingMode::interior, kAhead);
        // The side is zeroed only after the push, so setup saw a normal window.
        simctl::setInt(side, 0);
        // renderer->update runs the check without a sim frame, which would give the window its
        // size back.
        renderer->update();
        EXPECT_EQ(scene->getVisibilityFramesLeft(), CameraControlScene::kCheckFrames);
        renderer->popScene();
        simctl::frame();   // the window's size again
    }
}

}  // namespace
