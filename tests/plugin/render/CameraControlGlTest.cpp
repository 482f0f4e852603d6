// The camera-control scene on Mesa: its visibility check sees, or does not see, the action camera.
#include "framework/core/env/XpEnvironment.h"
#include "plugin/camera/Camera.h"
#include "plugin/render/CameraControlScene.h"
#include "tests/plugin/render/RenderFixture.h"

namespace {

using quorin::Camera;
using quorin::CameraControlScene;
using quorin::ViewingMode;
using quorin::test::RenderFixture;

class CameraControlGlTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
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
        ASSERT_TRUE(framesUntilDrawn(kWidth / 2, kHeight / 2));
        renderer->clearScenes();
        simctl::frame();
    }
    void TearDown() override {
        renderer->clearScenes();
        scene.reset();
        RenderFixture::TearDown();
        camera.reset();
    }
    void startControl(ViewingMode mode, const XPLMCameraPosition_t& actionCamera) {
        camera->setViewPoint(mode, "Pilot",
                             mode == ViewingMode::interior ? std::shared_ptr<quorin::ViewPoint>(std::make_shared<quorin::InteriorViewPoint>())
                                                           : std::make_shared<quorin::ExteriorViewPoint>());
        camera->setControllerPosition(actionCamera);
        renderer->pushScene("cameraControl", {});
    }
    static simctl::gl::Rgba centre() { return simctl::gl::windowPixel(kWidth / 2, kHeight / 2); }

    std::shared_ptr<XpEnvironment> environment;
    std::shared_ptr<Camera> camera;
    std::shared_ptr<CameraControlScene> scene;
};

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
    EXPECT_FALSE(scene->getShader()->getForcePickColor());
    EXPECT_FALSE(renderer->isStandardPassDisabled());
    simctl::frame();
    const auto p = centre();
    EXPECT_FALSE(isSky(p));
    EXPECT_FALSE(p.r == 25 && p.g == 25 && p.b == 25) << "shaded from now on";
}

TEST_F(CameraControlGlTest, ModelNeverSeenSendsTheControllerOutsideAndStopsTheStandardPass) {
    startControl(ViewingMode::interior, kBehind);
    const int viewTypeBefore = simctl::getInt("sim/graphics/view/view_type");
    for (int i = 0; i < CameraControlScene::kCheckFrames - 1; ++i)
        simctl::frame();
    EXPECT_EQ(scene->getVisibilityFramesLeft(), 1);
    EXPECT_FALSE(renderer->isStandardPassDisabled());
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
    startControl(ViewingMode::exterior, kBehind);
    EXPECT_EQ(scene->getVisibilityFramesLeft(), 0);
    EXPECT_FALSE(scene->getShader()->getForcePickColor());
    EXPECT_EQ(renderer->getCommands(quorin::ModelsRenderer::RenderPath::Exterior).size(), 1u);
    for (int i = 0; i < CameraControlScene::kCheckFrames; ++i)
        simctl::frame();
    EXPECT_FALSE(renderer->isStandardPassDisabled());
}

TEST_F(CameraControlGlTest, EmptyScreenSkipsTheCheck) {
    startControl(ViewingMode::interior, kAhead);
    simctl::setScreenSize(0, 0);
    renderer->update();
    EXPECT_EQ(scene->getVisibilityFramesLeft(), CameraControlScene::kCheckFrames);
}

}  // namespace
