// The engine window in the stand-in simulator with the stand-in engine: the engine's frame on screen,
// the window's size reaching the engine, and mouse, wheel and keys turned into engine events.
#include "framework/ui/TavloWindow.h"

#include "TavloTestSupport.h"
#include "tests/plugin/camera/LogCapture.h"

#include <simctl/datarefs.h>
#include <simctl/gl.h>
#include <simctl/keys.h>
#include <simctl/screen.h>
#include <simctl/sim.h>
#include <simctl/windows.h>

#include <XPLMDisplay.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

using quorin::test::Pointer;

using quorin::test::EngineFiles;
using yarlo::ui::TavloWindow;

using quorin::test::isTitleBand;

// The stand-in application's body, as RGB.
constexpr simctl::gl::Rgba kBody{0x24, 0x2c, 0x38, 0xff};

bool near(simctl::gl::Rgba a, simctl::gl::Rgba b) {
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}


class TavloWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        simctl::reset();
        simctl::setScreenSize(1920, 1080);
        ASSERT_TRUE(simctl::gl::enable()) << "no Mesa OpenGL context";
    }
    void TearDown() override { EXPECT_EQ(simctl::threadFaults(), 0); }

    // Made at 400 × 300: the floating window puts it at left 100, top 980, right 500, bottom 680.
    std::unique_ptr<TavloWindow> makeWindow(int decoration = xplm_WindowDecorationRoundRectangle) {
        auto window = std::make_unique<TavloWindow>(400, 300, decoration, files.assets(), files.icuData(), nullptr,
                                                    false);
        EXPECT_TRUE(window->isValid());
        return window;
    }
    static TavloEngine engineOf(const TavloWindow& window) { return window.getTavloBinding()->getEngine(); }

    // Pointer events the engine received since the last call.
    std::vector<Pointer> newPointerEvents(const TavloWindow& window) {
        const auto all = tavloctl::pointerEvents(engineOf(window));
        std::vector<Pointer> fresh;
        for (std::size_t i = seenPointerEvents; i < all.size(); ++i)
            if (all[i].signal_kind == kTavloPointerSignalKindNone)
                fresh.push_back({all[i].phase, all[i].x, all[i].y, all[i].buttons});
        seenPointerEvents = all.size();
        return fresh;
    }

    EngineFiles files;
    quorin::test::LogCapture log;
    std::size_t seenPointerEvents = 0;
};

TEST_F(TavloWindowTest, TheEnginesFrameFillsTheWindowTopRowAtTheTop) {
    auto window = makeWindow();
    const auto metrics = tavloctl::windowMetrics(engineOf(*window));
    ASSERT_FALSE(metrics.empty());
    EXPECT_EQ(metrics.back().width, 400u);
    EXPECT_EQ(metrics.back().height, 300u);
    tavloctl::setStatusText(engineOf(*window), "Ready for departure");
    ASSERT_EQ(tavloctl::lastFrame(engineOf(*window)).width, 400u);

    simctl::frame();
    EXPECT_TRUE(isTitleBand(simctl::gl::windowPixel(300, 975))) << "the frame's top rows at the window's top";
    EXPECT_TRUE(near(simctl::gl::windowPixel(300, 800), kBody));
    EXPECT_TRUE(near(simctl::gl::windowPixel(105, 690), kBody));
    EXPECT_FALSE(near(simctl::gl::windowPixel(600, 800), kBody)) << "nothing drawn beside the window";
    EXPECT_EQ(tavloctl::windowMetrics(engineOf(*window)).size(), metrics.size()) << "same size: nothing sent";

    const auto shots = std::filesystem::path(QUORIN_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(shots);
    EXPECT_TRUE(simctl::gl::writeWindowPng(shots / "engine_window.png"));
}

TEST_F(TavloWindowTest, AResizeIsReportedOnceAndTheOldFrameStaysUntilANewOneArrives) {
    auto window = makeWindow();
    const auto engine = engineOf(*window);
    simctl::frame();
    const auto before = tavloctl::windowMetrics(engine).size();

    tavloctl::holdFrames(engine);
    XPLMSetWindowGeometry(window->getXWindow(), 100, 980, 600, 580);   // 500 × 400
    simctl::frame();
    auto metrics = tavloctl::windowMetrics(engine);
    ASSERT_EQ(metrics.size(), before + 1);
    EXPECT_EQ(metrics.back().width, 500u);
    EXPECT_EQ(metrics.back().height, 400u);
    simctl::frame();
    EXPECT_EQ(tavloctl::windowMetrics(engine).size(), before + 1) << "reported once";

    tavloctl::releaseFrames(engine);
    tavloctl::flush(engine);
    ASSERT_EQ(tavloctl::lastFrame(engine).width, 500u);
    simctl::frame();
    simctl::frame();
    EXPECT_TRUE(isTitleBand(simctl::gl::windowPixel(550, 975))) << "the new frame over the grown window";
    EXPECT_TRUE(near(simctl::gl::windowPixel(550, 590), kBody));
    EXPECT_EQ(tavloctl::windowMetrics(engine).size(), before + 1);
}

TEST_F(TavloWindowTest, AFrameThatComesAfterIdleDrawsReachesTheScreen) {
    auto window = makeWindow();
    for (int i = 0; i < 5; ++i)
        simctl::frame();
    const auto idle = simctl::gl::readWindowPixels();
    tavloctl::setStatusText(engineOf(*window), "Cleared to land");
    tavloctl::flush(engineOf(*window));
    simctl::frame();
    EXPECT_NE(simctl::gl::readWindowPixels(), idle) << "the status line appears";
}

TEST_F(TavloWindowTest, MouseAndRightButtonReachTheEngineInWindowPixelsFromTheTopLeft) {
    auto window = makeWindow();
    simctl::frame();
    newPointerEvents(*window);

    EXPECT_EQ(simctl::mouseDown(150, 900), window->getXWindow());
    EXPECT_EQ(simctl::mouseDrag(170, 880), window->getXWindow());
    EXPECT_EQ(simctl::mouseUp(180, 870), window->getXWindow());
    EXPECT_EQ(newPointerEvents(*window), (std::vector<Pointer>{{kTavloPointerDown, 50, 80, 1},
                                                                {kTavloPointerMove, 70, 100, 1},
                                                                {kTavloPointerUp, 80, 110, 0}}));

    EXPECT_EQ(simctl::rightMouseDown(499, 681), window->getXWindow());
    EXPECT_EQ(simctl::mouseDown(300, 700), window->getXWindow()) << "left held with right";
    EXPECT_EQ(simctl::rightMouseUp(300, 700), window->getXWindow());
    EXPECT_EQ(simctl::mouseUp(300, 700), window->getXWindow());
    EXPECT_EQ(newPointerEvents(*window), (std::vector<Pointer>{{kTavloPointerDown, 399, 299, 2},
                                                                {kTavloPointerDown, 200, 280, 3},
                                                                {kTavloPointerUp, 200, 280, 1},
                                                                {kTavloPointerUp, 200, 280, 0}}));
    EXPECT_EQ(window->getTavloPhaseFromMouseState(), kTavloPointerHover);

    simctl::moveMouse(120, 960);
    EXPECT_EQ(newPointerEvents(*window), (std::vector<Pointer>{{kTavloPointerHover, 20, 20, 0}}));
}

TEST_F(TavloWindowTest, TheWheelScrollsInWindowPixelsAndIsAlwaysConsumed) {
    auto window = makeWindow();
    simctl::frame();
    EXPECT_EQ(simctl::scrollWheel(200, 800, 0, 2), window->getXWindow());
    EXPECT_EQ(simctl::scrollWheel(200, 800, 1, -3), window->getXWindow());
    EXPECT_TRUE(window->onMouseWheel(50, 50, 0, 1)) << "outside the window";
    const auto events = tavloctl::pointerEvents(engineOf(*window));
    std::vector<std::vector<double>> scrolls;
    for (const auto& e : events)
        if (e.signal_kind == kTavloPointerSignalKindScroll)
            scrolls.push_back({e.x, e.y, e.scroll_delta_x, e.scroll_delta_y});
    // The engine scales the clicks by 30.
    EXPECT_EQ(scrolls, (std::vector<std::vector<double>>{{100, 180, 0, -60}, {100, 180, 90, 0}}));
}

TEST_F(TavloWindowTest, AFocusedTextFieldTakesTheKeyboardAndGetsSpecialKeysAndCharacters) {
    auto window = makeWindow();
    const auto engine = engineOf(*window);
    tavloctl::focusTextField(engine, {.text = "EGL", .selectionBase = 3, .selectionExtent = 3});
    window->update(0.0f);
    ASSERT_EQ(simctl::keyboardFocus(), window->getXWindow());

    const char down = xplm_DownFlag;
    simctl::typeKey('G', down | xplm_ShiftFlag, 'G');
    simctl::typeKey('x', down, 'X');
    simctl::typeKey('x', xplm_UpFlag, 'X');                       // key up: nothing typed
    simctl::typeKey('y', down | xplm_OptionAltFlag, 'Y');        // option held: nothing typed
    simctl::typeKey(0, down, static_cast<char>(XPLM_VK_BACK));    // removes the x
    simctl::typeKey(0, down, static_cast<char>(XPLM_VK_LEFT));
    simctl::typeKey(0, down, static_cast<char>(XPLM_VK_HOME));
    simctl::typeKey('\xe9', down, 0);                             // not ASCII: dropped
    simctl::typeKey('*', down, static_cast<char>(XPLM_VK_MULTIPLY));
    simctl::typeKey(0, down, static_cast<char>(XPLM_VK_END));
    simctl::typeKey(0, down, static_cast<char>(XPLM_VK_LEFT));
    simctl::typeKey(0, down, static_cast<char>(XPLM_VK_DELETE));
    tavloctl::flush(engine);
    EXPECT_EQ(tavloctl::textField(engine).text, "*EGL");

    simctl::typeKey('\r', down, static_cast<char>(XPLM_VK_RETURN));
    simctl::typeKey('\r', down, static_cast<char>(XPLM_VK_ENTER));
    tavloctl::flush(engine);
    EXPECT_EQ(tavloctl::textField(engine).actions,
              (std::vector<std::string>{"TextInputAction.done", "TextInputAction.done"}));

    tavloctl::blurTextField(engine);
    window->update(0.0f);
    EXPECT_EQ(simctl::keyboardFocus(), nullptr) << "the simulator has the keys again";
}

TEST_F(TavloWindowTest, ASelfDecoratedWindowMovesAndResizesByItsBandsAndShowsResizeCursors) {
    auto window = makeWindow(xplm_WindowDecorationSelfDecoratedResizable);
    const auto id = window->getXWindow();
    auto geometry = [&] {
        auto s = simctl::windowState(id);
        return std::vector<int>{s.left, s.top, s.right, s.bottom};
    };
    simctl::frame();
    newPointerEvents(*window);

    // The top band (window y 0 to 72) moves the window; the simulator draws between mouse events.
    EXPECT_EQ(simctl::mouseDown(300, 950), id);
    simctl::frame();
    simctl::mouseDrag(320, 940);
    simctl::frame();
    simctl::mouseDrag(340, 930);
    simctl::frame();
    simctl::mouseUp(340, 930);
    EXPECT_EQ(geometry(), (std::vector<int>{140, 960, 540, 660}));
    const auto events = newPointerEvents(*window);
    ASSERT_EQ(events.size(), 2u) << "the press and the release, no drag";
    EXPECT_EQ(events[0].phase, kTavloPointerDown);
    EXPECT_EQ(events[1].phase, kTavloPointerUp);

    // A drag that starts in the content and enters an 8-boxel band moves that edge; the top stays.
    // (A press inside a band lies outside the content, so the simulator sends the window no drags.)
    auto bandDrag = [&](int pressX, int pressY, int toX, int toY) {
        simctl::frame();
        EXPECT_TRUE(window->onClick(pressX, pressY, xplm_MouseDown));
        simctl::frame();
        EXPECT_TRUE(window->onClick(toX, toY, xplm_MouseDrag));
        simctl::frame();
        window->onClick(toX, toY, xplm_MouseUp);
        return geometry();
    };
    EXPECT_EQ(bandDrag(150, 800, 140, 800), (std::vector<int>{130, 960, 540, 660})) << "left";
    EXPECT_EQ(bandDrag(530, 800, 536, 800), (std::vector<int>{130, 960, 546, 660})) << "right";
    EXPECT_EQ(bandDrag(300, 670, 300, 664), (std::vector<int>{130, 960, 546, 654})) << "bottom";
    for (const auto& e : newPointerEvents(*window))
        EXPECT_NE(e.phase, kTavloPointerMove) << "no drag reaches the engine: " << e;

    simctl::frame();
    EXPECT_EQ(simctl::moveMouse(133, 800), xplm_CursorCustom) << "left band";
    EXPECT_EQ(simctl::moveMouse(543, 800), xplm_CursorCustom) << "right band";
    EXPECT_EQ(simctl::moveMouse(300, 657), xplm_CursorCustom) << "bottom band";
    EXPECT_EQ(simctl::moveMouse(300, 800), xplm_CursorDefault) << "back to the basic cursor inside";
}

TEST_F(TavloWindowTest, InVrADragOfLessThanThreeBoxelsIsAHover) {
    auto window = makeWindow();
    simctl::frame();
    newPointerEvents(*window);
    simctl::setInt("sim/graphics/VR/enabled", 1);
    simctl::mouseDown(200, 800);
    simctl::mouseDrag(202, 798);   // within the slop: a hover, last position kept
    simctl::mouseDrag(203, 800);   // 3 from the press: a move
    simctl::mouseUp(203, 800);
    EXPECT_EQ(newPointerEvents(*window), (std::vector<Pointer>{{kTavloPointerDown, 100, 180, 1},
                                                                {kTavloPointerHover, 102, 182, 1},
                                                                {kTavloPointerMove, 103, 180, 1},
                                                                {kTavloPointerUp, 103, 180, 0}}));
}

TEST_F(TavloWindowTest, AWindowWithoutAWorkingEngineDrawsAndForwardsNothing) {
    std::filesystem::remove(files.icuData());
    TavloWindow window(400, 300, xplm_WindowDecorationRoundRectangle, files.assets(), files.icuData(), nullptr, false);
    EXPECT_FALSE(window.isValid());
    simctl::frame();
    EXPECT_FALSE(near(simctl::gl::windowPixel(300, 800), kBody));
    EXPECT_EQ(simctl::mouseDown(150, 900), nullptr) << "the click goes through to the simulator";
    simctl::mouseUp(150, 900);
    EXPECT_FALSE(window.onRightClick(150, 900, xplm_MouseDown));
    EXPECT_TRUE(window.onMouseWheel(150, 900, 0, 1));
    window.update(0.0f);
}

}  // namespace
