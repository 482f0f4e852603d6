// The engine window in the stand-in simulator with the stand-in engine: the engine's frame on screen,
// the window's size reaching the engine, and mouse, wheel and keys turned into engine events.
#include "framework/ui/TavloWindow.h"

#include "framework/gfx/Texture.h"

#include "TavloTestSupport.h"
#include "tests/plugin/camera/LogCapture.h"
#include "tests/support/PlacedScreen.h"

#include <simctl/datarefs.h>
#include <simctl/gl.h>
#include <simctl/keys.h>
#include <simctl/screen.h>
#include <simctl/sim.h>
#include <simctl/windows.h>

#include <XPLMDisplay.h>
#include <epoxy/gl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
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


// Every case runs on each placement of the screen (tests/support/PlacedScreen.h): positions are boxels
// from the screen's corner.
class TavloWindowTest : public quorin::test::PlacedScreenTest {
protected:
    void SetUp() override {
        simctl::reset();
        placeScreen(1920, 1080);
        ASSERT_TRUE(simctl::gl::enable()) << "no Mesa OpenGL context";
    }
    void TearDown() override {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(simctl::threadFaults(), 0);
    }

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

TEST_P(TavloWindowTest, TheEnginesFrameFillsTheWindowTopRowAtTheTop) {
    auto window = makeWindow();
    const auto metrics = tavloctl::windowMetrics(engineOf(*window));
    ASSERT_FALSE(metrics.empty());
    EXPECT_EQ(metrics.back().width, 400u);
    EXPECT_EQ(metrics.back().height, 300u);
    tavloctl::setStatusText(engineOf(*window), "Ready for departure");
    ASSERT_EQ(tavloctl::lastFrame(engineOf(*window)).width, 400u);

    simctl::frame();
    EXPECT_TRUE(isTitleBand(pixel(300, 975))) << "the frame's top rows at the window's top";
    EXPECT_TRUE(near(pixel(300, 800), kBody));
    EXPECT_TRUE(near(pixel(105, 690), kBody));
    EXPECT_FALSE(near(pixel(600, 800), kBody)) << "nothing drawn beside the window";
    EXPECT_EQ(tavloctl::windowMetrics(engineOf(*window)).size(), metrics.size()) << "same size: nothing sent";

    const auto shots = std::filesystem::path(QUORIN_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(shots);
    EXPECT_TRUE(simctl::gl::writeWindowPng(shots / (std::string("engine_window_") + placement().name + ".png")));
}

TEST_P(TavloWindowTest, AResizeIsReportedOnceAndTheOldFrameStaysUntilANewOneArrives) {
    auto window = makeWindow();
    const auto engine = engineOf(*window);
    simctl::frame();
    const auto before = tavloctl::windowMetrics(engine).size();

    tavloctl::holdFrames(engine);
    setGeometry(window->getXWindow(), 100, 980, 600, 580);   // 500 × 400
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
    EXPECT_TRUE(isTitleBand(pixel(550, 975))) << "the new frame over the grown window";
    EXPECT_TRUE(near(pixel(550, 590), kBody));
    EXPECT_EQ(tavloctl::windowMetrics(engine).size(), before + 1);
}

// A window wider than the largest texture: the engine's surface is held to that side, the refusal is
// logged, and every upload of its frames is one that GL takes (checked in the tear-down).
TEST_P(TavloWindowTest, AWindowWiderThanTheLargestTextureGetsASurfaceThatFits) {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    ASSERT_GT(largest, 0);
    auto window = makeWindow();
    const auto engine = engineOf(*window);
    simctl::frame();
    setGeometry(window->getXWindow(), 100, 980, 100 + largest + 300, 970);
    simctl::frame();
    tavloctl::flush(engine);
    simctl::frame();
    simctl::frame();
    const auto metrics = tavloctl::windowMetrics(engine);
    ASSERT_FALSE(metrics.empty());
    EXPECT_EQ(metrics.back().width, static_cast<std::size_t>(largest));
    EXPECT_EQ(metrics.back().height, 10u);
    EXPECT_EQ(log.linesWith("larger than a texture can hold").size(), 1u);
}

// Before the engine's first frame the loading image is drawn; once a frame was shown it never is again,
// also while the frames of a new size are awaited.
TEST_P(TavloWindowTest, TheLoadingImageShowsUntilTheFirstFrameAndNeverAgain) {
    const auto image = files.dir.path() / "loading.ppm";
    {
        std::ofstream out(image, std::ios::binary);
        out << "P6\n2 2\n255\n";
        for (int i = 0; i < 4; ++i)
            out << '\xff' << '\0' << '\xff';   // magenta
    }
    auto loading = std::make_shared<yarlo::gfx::Texture>(image.c_str(), 0, false, yarlo::gfx::Texture::Clamp);
    ASSERT_TRUE(loading->isLoaded());
    // Made without a size, the engine has nothing to draw until it is told one.
    TavloWindow window(0, 0, xplm_WindowDecorationRoundRectangle, files.assets(), files.icuData(), loading, false);
    ASSERT_TRUE(window.isValid());
    const auto engine = engineOf(window);
    const auto magenta = [](simctl::gl::Rgba p) { return p.r == 255 && p.g == 0 && p.b == 255; };
    tavloctl::holdFrames(engine);
    setGeometry(window.getXWindow(), 100, 980, 500, 680);
    window.getTavloBinding()->sendWindowMetricsEvent(400, 300, 1.0);
    simctl::frame();
    EXPECT_TRUE(magenta(pixel(300, 800))) << "no frame yet: the loading image";

    tavloctl::releaseFrames(engine);
    tavloctl::flush(engine);
    simctl::frame();
    EXPECT_TRUE(near(pixel(300, 800), kBody)) << "the engine's frame";

    tavloctl::holdFrames(engine);
    setGeometry(window.getXWindow(), 100, 980, 600, 580);
    simctl::frame();   // reports the new size: no valid frame until one of that size arrives
    ASSERT_FALSE(window.getTavloBinding()->isTextureValid());
    simctl::frame();
    EXPECT_FALSE(magenta(pixel(300, 800))) << "never the loading image again";
    EXPECT_FALSE(magenta(pixel(550, 600)));
    tavloctl::releaseFrames(engine);
}

// With the modern driver and the shader asked for, the frame is drawn by the textured-quad shader over
// the window's corners in normalised device coordinates, and follows the window when it moves.
TEST_P(TavloWindowTest, TheShaderPathDrawsTheFrameOverTheWindow) {
    simctl::setInt("sim/graphics/view/using_modern_driver", 1);
    TavloWindow window(400, 300, xplm_WindowDecorationRoundRectangle, files.assets(), files.icuData(), nullptr, true);
    ASSERT_TRUE(window.isValid());
    tavloctl::flush(engineOf(window));
    simctl::frame();
    simctl::frame();
    EXPECT_TRUE(isTitleBand(pixel(300, 975))) << "the frame's top rows at the window's top";
    EXPECT_TRUE(near(pixel(300, 800), kBody));
    EXPECT_TRUE(near(pixel(105, 685), kBody)) << "the bottom-left corner";
    EXPECT_TRUE(near(pixel(495, 685), kBody)) << "the bottom-right corner";
    EXPECT_FALSE(near(pixel(95, 800), kBody)) << "nothing left of the window";
    EXPECT_FALSE(near(pixel(300, 675), kBody)) << "nothing below it";

    setGeometry(window.getXWindow(), 700, 580, 1100, 280);
    simctl::frame();
    simctl::frame();
    EXPECT_TRUE(isTitleBand(pixel(900, 575)));
    EXPECT_FALSE(near(pixel(300, 800), kBody)) << "gone from the old place";
}

TEST_P(TavloWindowTest, AFrameThatComesAfterIdleDrawsReachesTheScreen) {
    auto window = makeWindow();
    for (int i = 0; i < 5; ++i)
        simctl::frame();
    const auto idle = simctl::gl::readWindowPixels();
    tavloctl::setStatusText(engineOf(*window), "Cleared to land");
    tavloctl::flush(engineOf(*window));
    simctl::frame();
    EXPECT_NE(simctl::gl::readWindowPixels(), idle) << "the status line appears";
}

TEST_P(TavloWindowTest, MouseAndRightButtonReachTheEngineInWindowPixelsFromTheTopLeft) {
    auto window = makeWindow();
    simctl::frame();
    newPointerEvents(*window);

    EXPECT_EQ(mouseDown(150, 900), window->getXWindow());
    EXPECT_EQ(mouseDrag(170, 880), window->getXWindow());
    EXPECT_EQ(mouseUp(180, 870), window->getXWindow());
    EXPECT_EQ(newPointerEvents(*window), (std::vector<Pointer>{{kTavloPointerDown, 50, 80, 1},
                                                                {kTavloPointerMove, 70, 100, 1},
                                                                {kTavloPointerUp, 80, 110, 0}}));

    EXPECT_EQ(rightMouseDown(499, 681), window->getXWindow());
    EXPECT_EQ(mouseDown(300, 700), window->getXWindow()) << "left held with right";
    EXPECT_EQ(rightMouseUp(300, 700), window->getXWindow());
    EXPECT_EQ(mouseUp(300, 700), window->getXWindow());
    EXPECT_EQ(newPointerEvents(*window), (std::vector<Pointer>{{kTavloPointerDown, 399, 299, 2},
                                                                {kTavloPointerDown, 200, 280, 3},
                                                                {kTavloPointerUp, 200, 280, 1},
                                                                {kTavloPointerUp, 200, 280, 0}}));
    EXPECT_EQ(window->getTavloPhaseFromMouseState(), kTavloPointerHover);

    moveMouse(120, 960);
    EXPECT_EQ(newPointerEvents(*window), (std::vector<Pointer>{{kTavloPointerHover, 20, 20, 0}}));
}

// The wheel scrolls at the window position with the phase of the buttons held: a hover with none, a move
// while the left or the right button is down.
TEST_P(TavloWindowTest, TheWheelScrollsInWindowPixelsWithTheButtonsPhaseAndIsAlwaysConsumed) {
    auto window = makeWindow();
    simctl::frame();
    EXPECT_EQ(scrollWheel(200, 800, 0, 2), window->getXWindow());
    mouseDown(210, 790);
    EXPECT_EQ(scrollWheel(200, 800, 1, -3), window->getXWindow());
    mouseUp(210, 790);
    rightMouseDown(210, 790);
    scrollWheel(200, 800, 0, -1);
    rightMouseUp(210, 790);
    scrollWheel(200, 800, 2, 5);
    EXPECT_TRUE(window->onMouseWheel(gx(50), gy(50), 0, 1)) << "outside the window";
    const auto events = tavloctl::pointerEvents(engineOf(*window));
    std::vector<std::vector<double>> scrolls;
    for (const auto& e : events)
        if (e.signal_kind == kTavloPointerSignalKindScroll)
            scrolls.push_back({static_cast<double>(e.phase), e.x, e.y, e.scroll_delta_x, e.scroll_delta_y});
    // The engine scales the clicks by 30; an axis other than 0 and 1 scrolls by nothing.
    EXPECT_EQ(scrolls, (std::vector<std::vector<double>>{{kTavloPointerHover, 100, 180, 0, -60},
                                                          {kTavloPointerMove, 100, 180, 90, 0},
                                                          {kTavloPointerMove, 100, 180, 0, 30},
                                                          {kTavloPointerHover, 100, 180, 0, 0}}));
}

// The window's edges belong to it: a press, a right press and the wheel at 0 and at the full width or
// height reach the engine; one boxel beyond reaches nothing (the wheel is consumed all the same).
TEST_P(TavloWindowTest, TheWindowsEdgesAreInsideForPressRightClickAndWheel) {
    auto window = makeWindow();
    const auto engine = engineOf(*window);
    simctl::frame();
    struct Case {
        int x, y;
        bool inside;
    };
    for (const auto& c : std::vector<Case>{{100, 980, true},
                                           {500, 680, true},
                                           {100, 680, true},
                                           {500, 980, true},
                                           {99, 800, false},
                                           {501, 800, false},
                                           {300, 981, false},
                                           {300, 679, false}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const auto before = tavloctl::pointerEvents(engine).size();
        EXPECT_EQ(window->onClick(gx(c.x), gy(c.y), xplm_MouseDown), c.inside);
        window->onClick(gx(c.x), gy(c.y), xplm_MouseUp);
        EXPECT_EQ(window->onRightClick(gx(c.x), gy(c.y), xplm_MouseDown), c.inside);
        window->onRightClick(gx(c.x), gy(c.y), xplm_MouseUp);
        EXPECT_TRUE(window->onMouseWheel(gx(c.x), gy(c.y), 0, 1));
        const auto events = tavloctl::pointerEvents(engine);
        ASSERT_EQ(events.size() - before, c.inside ? 5u : 0u);
        for (std::size_t i = before; i < events.size(); ++i) {
            EXPECT_EQ(events[i].x, c.x - 100);
            EXPECT_EQ(events[i].y, 980 - c.y);
        }
    }
}

TEST_P(TavloWindowTest, AFocusedTextFieldTakesTheKeyboardAndGetsSpecialKeysAndCharacters) {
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
    simctl::typeKey('\r', down, static_cast<char>(XPLM_VK_NUMPAD_ENT));
    tavloctl::flush(engine);
    EXPECT_EQ(tavloctl::textField(engine).actions,
              (std::vector<std::string>{"TextInputAction.done", "TextInputAction.done", "TextInputAction.done"}))
        << "return, enter and keypad enter";

    tavloctl::blurTextField(engine);
    window->update(0.0f);
    EXPECT_EQ(simctl::keyboardFocus(), nullptr) << "the simulator has the keys again";
}

TEST_P(TavloWindowTest, ASelfDecoratedWindowMovesAndResizesByItsBandsAndShowsResizeCursors) {
    auto window = makeWindow(xplm_WindowDecorationSelfDecoratedResizable);
    const auto id = window->getXWindow();
    simctl::frame();
    newPointerEvents(*window);

    // The top band (window y 0 to 72) moves the window; the simulator draws between mouse events.
    EXPECT_EQ(mouseDown(300, 950), id);
    simctl::frame();
    mouseDrag(320, 940);
    simctl::frame();
    mouseDrag(340, 930);
    simctl::frame();
    mouseUp(340, 930);
    EXPECT_EQ(geometry(id), (std::vector<int>{140, 960, 540, 660}));
    const auto events = newPointerEvents(*window);
    ASSERT_EQ(events.size(), 2u) << "the press and the release, no drag";
    EXPECT_EQ(events[0].phase, kTavloPointerDown);
    EXPECT_EQ(events[1].phase, kTavloPointerUp);

    // An 8-boxel band at the left, right and bottom edges moves that edge; the top stays. A press in a
    // band lies outside the content and reaches no engine, but the window stops it, so its drags come.
    auto bandDrag = [&](int pressX, int pressY, int toX, int toY) {
        simctl::frame();
        EXPECT_EQ(mouseDown(pressX, pressY), id);
        simctl::frame();
        EXPECT_EQ(mouseDrag(toX, toY), id);
        simctl::frame();
        mouseUp(toX, toY);
        return geometry(id);
    };
    EXPECT_EQ(bandDrag(147, 800, 141, 800), (std::vector<int>{134, 960, 540, 660})) << "left";
    EXPECT_EQ(bandDrag(536, 800, 540, 800), (std::vector<int>{134, 960, 544, 660})) << "right";
    EXPECT_EQ(bandDrag(300, 663, 300, 661), (std::vector<int>{134, 960, 544, 658})) << "bottom";
    for (const auto& e : newPointerEvents(*window))
        EXPECT_NE(e.phase, kTavloPointerMove) << "no drag reaches the engine: " << e;

    simctl::frame();
    const auto binding = window->getTavloBinding();
    struct Hover {
        int x, y;
        const char* kind;
        XPLMCursorStatus status;
    };
    for (const auto& h : std::vector<Hover>{{137, 800, "resizeLeft", xplm_CursorCustom},
                                            {540, 800, "resizeRight", xplm_CursorCustom},
                                            {300, 661, "resizeDown", xplm_CursorCustom},
                                            {300, 800, "basic", xplm_CursorDefault}}) {
        EXPECT_EQ(moveMouse(h.x, h.y), h.status) << h.kind;
        EXPECT_EQ(binding->getCursorKind(), h.kind);
    }
}

// Between two draws the simulator may deliver several drags: each moves the window or its edge from
// where the one before left it.
TEST_P(TavloWindowTest, ASelfDecoratedWindowKeepsEveryDragBetweenDraws) {
    struct Case {
        const char* what;
        int pressX, pressY;
        std::vector<std::pair<int, int>> path;
        std::vector<int> expected;
    };
    for (const auto& c : std::vector<Case>{
             {"moved by the top band", 300, 950, {{320, 940}, {340, 930}, {345, 925}}, {145, 955, 545, 655}},
             {"left edge", 104, 800, {{100, 800}, {97, 800}}, {93, 980, 500, 680}},
             {"right edge", 496, 800, {{499, 800}, {502, 800}}, {100, 980, 506, 680}},
             {"bottom edge", 300, 684, {{300, 682}, {300, 679}}, {100, 980, 500, 675}},
         }) {
        auto window = makeWindow(xplm_WindowDecorationSelfDecorated);
        simctl::frame();
        EXPECT_EQ(dragMouse(c.pressX, c.pressY, c.path), window->getXWindow()) << c.what;
        EXPECT_EQ(geometry(window->getXWindow()), c.expected) << c.what;
    }
}

TEST_P(TavloWindowTest, InVrADragOfLessThanThreeBoxelsIsAHover) {
    auto window = makeWindow();
    simctl::frame();
    newPointerEvents(*window);
    simctl::setInt("sim/graphics/VR/enabled", 1);
    mouseDown(200, 800);
    mouseDrag(202, 798);   // within the slop: a hover, last position kept
    mouseDrag(203, 800);   // 3 from the press: a move
    mouseUp(203, 800);
    EXPECT_EQ(newPointerEvents(*window), (std::vector<Pointer>{{kTavloPointerDown, 100, 180, 1},
                                                                {kTavloPointerHover, 102, 182, 1},
                                                                {kTavloPointerMove, 103, 180, 1},
                                                                {kTavloPointerUp, 103, 180, 0}}));
}

TEST_P(TavloWindowTest, AWindowWithoutAWorkingEngineDrawsAndForwardsNothing) {
    std::filesystem::remove(files.icuData());
    TavloWindow window(400, 300, xplm_WindowDecorationRoundRectangle, files.assets(), files.icuData(), nullptr, false);
    EXPECT_FALSE(window.isValid());
    simctl::frame();
    EXPECT_FALSE(near(pixel(300, 800), kBody));
    EXPECT_EQ(mouseDown(150, 900), nullptr) << "the click goes through to the simulator";
    mouseUp(150, 900);
    EXPECT_FALSE(window.onRightClick(gx(150), gy(900), xplm_MouseDown));
    EXPECT_TRUE(window.onMouseWheel(gx(150), gy(900), 0, 1));
    window.update(0.0f);
}

INSTANTIATE_TEST_SUITE_P(Screens, TavloWindowTest, ::testing::ValuesIn(quorin::test::kScreenPlacements),
                         quorin::test::placementName);

}  // namespace
