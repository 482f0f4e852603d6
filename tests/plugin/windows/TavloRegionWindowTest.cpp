// The region window: the engine's surface, drawing and mouse input limited to a rectangle of the screen
// or of the window, in the stand-in simulator with the stand-in engine.
#include "plugin/windows/TavloRegionWindow.h"

#include "tests/framework/ui/TavloTestSupport.h"
#include "tests/plugin/camera/LogCapture.h"

#include <simctl/gl.h>
#include <simctl/screen.h>
#include <simctl/sim.h>
#include <simctl/windows.h>

#include <XPLMDisplay.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using quorin::test::Pointer;

using quorin::TavloRegionWindow;
using Mode = TavloRegionWindow::RegionMode;

using quorin::test::isTitleBand;


class TavloRegionWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        simctl::reset();
        simctl::setScreenSize(1920, 1080);
        ASSERT_TRUE(simctl::gl::enable()) << "no Mesa OpenGL context";
        // 400 × 300 at left 100, top 980, right 500, bottom 680.
        window = std::make_unique<TavloRegionWindow>(400, 300, xplm_WindowDecorationNone, files.assets(),
                                                     files.icuData(), nullptr);
        ASSERT_TRUE(window->isValid());
        engine = window->getTavloBinding()->getEngine();
    }
    void TearDown() override { EXPECT_EQ(simctl::threadFaults(), 0); }

    void coverTheScreen() { XPLMSetWindowGeometry(window->getXWindow(), 0, 1080, 1920, 0); }

    std::vector<Pointer> newPointerEvents() {
        const auto all = tavloctl::pointerEvents(engine);
        std::vector<Pointer> fresh;
        for (std::size_t i = seen; i < all.size(); ++i)
            fresh.push_back({all[i].phase, all[i].x, all[i].y, all[i].buttons});
        seen = all.size();
        return fresh;
    }

    quorin::test::EngineFiles files;
    quorin::test::LogCapture log;
    std::unique_ptr<TavloRegionWindow> window;
    TavloEngine engine = nullptr;
    std::size_t seen = 0;
};

TEST_F(TavloRegionWindowTest, AScreenRegionIsTheEnginesSurfaceAndAloneIsDrawn) {
    coverTheScreen();
    window->setRegionMode(Mode::ScreenRegion);
    window->setRegion(200, 900, 600, 600);   // 400 × 300, the engine's size already
    const auto metrics = tavloctl::windowMetrics(engine).size();
    tavloctl::flush(engine);
    simctl::frame();
    EXPECT_EQ(tavloctl::windowMetrics(engine).size(), metrics);
    EXPECT_TRUE(isTitleBand(simctl::gl::windowPixel(300, 895)));
    EXPECT_FALSE(isTitleBand(simctl::gl::windowPixel(300, 905))) << "above the region: the simulator's";
    EXPECT_FALSE(isTitleBand(simctl::gl::windowPixel(650, 895))) << "beside the region";

    // Another size: one metrics event at the next draw, and a transparent region until the frame comes.
    tavloctl::holdFrames(engine);
    window->setRegion(200, 900, 700, 700);   // 500 × 200
    simctl::frame();
    simctl::frame();
    auto sent = tavloctl::windowMetrics(engine);
    ASSERT_EQ(sent.size(), metrics + 1);
    EXPECT_EQ(sent.back().width, 500u);
    EXPECT_EQ(sent.back().height, 200u);
    EXPECT_FALSE(isTitleBand(simctl::gl::windowPixel(300, 895))) << "transparent while the frame is awaited";

    tavloctl::releaseFrames(engine);
    ASSERT_EQ(tavloctl::lastFrame(engine).width, 500u);
    simctl::frame();   // the frame goes into the buffer ring
    simctl::frame();   // and reaches the texture
    EXPECT_TRUE(isTitleBand(simctl::gl::windowPixel(650, 895)));
    EXPECT_FALSE(isTitleBand(simctl::gl::windowPixel(750, 895)));
    EXPECT_EQ(tavloctl::windowMetrics(engine).size(), metrics + 1);
}

TEST_F(TavloRegionWindowTest, AFrameThatComesAfterIdleDrawsReachesTheScreen) {
    for (int i = 0; i < 5; ++i)   // the engine draws nothing new: the same frame stays on screen
        simctl::frame();
    EXPECT_TRUE(isTitleBand(simctl::gl::windowPixel(300, 975)));
    const auto idle = simctl::gl::readWindowPixels();
    simctl::frame();
    EXPECT_EQ(simctl::gl::readWindowPixels(), idle);

    tavloctl::setStatusText(engine, "Gear down, three green");
    tavloctl::flush(engine);
    simctl::frame();   // into the buffer ring
    simctl::frame();   // on the texture
    const auto changed = simctl::gl::readWindowPixels();
    EXPECT_NE(changed, idle) << "the status line appears";
    for (int i = 0; i < 3; ++i)
        simctl::frame();
    EXPECT_EQ(simctl::gl::readWindowPixels(), changed);
}

TEST_F(TavloRegionWindowTest, InAScreenRegionOnlyTheRegionTakesTheMouseInRegionPositions) {
    coverTheScreen();
    window->setRegionMode(Mode::ScreenRegion);
    window->setRegion(200, 900, 600, 600);
    simctl::frame();
    newPointerEvents();

    EXPECT_EQ(simctl::mouseDown(1000, 100), nullptr) << "outside the region: the simulator's";
    simctl::mouseUp(1000, 100);
    EXPECT_TRUE(newPointerEvents().empty());
    EXPECT_EQ(simctl::mouseDown(250, 850), window->getXWindow());
    simctl::mouseDrag(260, 840);
    simctl::mouseUp(1000, 100);   // released outside the region
    EXPECT_EQ(newPointerEvents(), (std::vector<Pointer>{{kTavloPointerDown, 50, 50, 1},
                                                         {kTavloPointerMove, 60, 60, 1},
                                                         {kTavloPointerUp, 800, 800, 0}}));

    EXPECT_TRUE(window->onRightClick(300, 700, xplm_MouseDown));
    EXPECT_FALSE(window->onRightClick(300, 700, xplm_MouseUp)) << "sent, and passed on";
    EXPECT_EQ(newPointerEvents(), (std::vector<Pointer>{{kTavloPointerDown, 100, 200, 2},
                                                         {kTavloPointerUp, 100, 200, 0}}));

    EXPECT_EQ(simctl::moveMouse(210, 890), xplm_CursorDefault);
    simctl::moveMouse(700, 890);
    EXPECT_EQ(newPointerEvents(), (std::vector<Pointer>{{kTavloPointerHover, 10, 10, 0}}));
}

TEST_F(TavloRegionWindowTest, InAWindowRegionClicksOutsideItReachTheEngineOnlyAsReleases) {
    window->setRegionMode(Mode::WindowRegion);
    window->setRegion(50, 250, 350, 50);   // from the window's left and bottom edges
    simctl::frame();
    newPointerEvents();

    EXPECT_EQ(simctl::mouseDown(120, 700), nullptr);
    simctl::mouseUp(120, 700);
    EXPECT_EQ(simctl::mouseDown(200, 800), window->getXWindow());
    EXPECT_EQ(simctl::mouseUp(120, 700), window->getXWindow());
    EXPECT_EQ(newPointerEvents(), (std::vector<Pointer>{{kTavloPointerDown, 100, 180, 1},
                                                         {kTavloPointerUp, 20, 280, 0}}));
    EXPECT_EQ(simctl::moveMouse(120, 700), xplm_CursorDefault);
    EXPECT_TRUE(newPointerEvents().empty()) << "no hover outside the region";
}

TEST_F(TavloRegionWindowTest, InTheWholeWindowAReleaseOutsideTheContentStillEndsThePress) {
    simctl::frame();
    newPointerEvents();
    EXPECT_EQ(simctl::mouseDown(200, 800), window->getXWindow());
    EXPECT_EQ(simctl::mouseUp(900, 200), window->getXWindow());
    EXPECT_EQ(newPointerEvents(), (std::vector<Pointer>{{kTavloPointerDown, 100, 180, 1},
                                                         {kTavloPointerUp, 800, 780, 0}}));
    EXPECT_EQ(window->getTavloPhaseFromMouseState(), kTavloPointerHover);
}

}  // namespace
