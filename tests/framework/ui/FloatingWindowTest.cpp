// The floating window in the stand-in simulator: creation, visibility, VR placement, coordinate
// conversions and the simulator's events reaching the virtual operations.
#include "framework/ui/FloatingWindow.h"

#include "tests/plugin/camera/LogCapture.h"
#include "tests/support/PlacedScreen.h"

#include <simctl/datarefs.h>
#include <simctl/gl.h>
#include <simctl/keys.h>
#include <simctl/screen.h>
#include <simctl/sim.h>
#include <simctl/windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

using yarlo::ui::FloatingWindow;

// The window's edges in boxels, top above bottom; the defaulted == lets EXPECT_EQ compare whole
// rectangles.
struct Rect {
    int left, top, right, bottom;
    bool operator==(const Rect&) const = default;
};

// Every case runs on each placement of the screen (tests/support/PlacedScreen.h): positions are boxels
// from the screen's corner.
class FloatingWindowTest : public quorin::test::PlacedScreenTest {
protected:
    void SetUp() override {
        // Clears the simulator state so that windows, datarefs and focus left by one case cannot
        // reach the next one.
        simctl::reset();
        placeScreen(1920, 1080);
        ASSERT_TRUE(simctl::gl::enable()) << "no Mesa OpenGL context";
    }
    // A nonzero count fails the case after its body has passed.
    void TearDown() override { EXPECT_EQ(simctl::threadFaults(), 0); }
    // Turns the base fixture's four edges into a Rect for comparison.
    Rect geometry(XPLMWindowID id) const {
        const auto g = PlacedScreenTest::geometry(id);
        return {g[0], g[1], g[2], g[3]};
    }
    quorin::test::LogCapture log;
};

TEST_P(FloatingWindowTest, CreatedVisibleOnTheFloatingLayerInFromTheTopLeftCorner) {
    // On a 1600 x 900 screen, the 300 x 200 window sits 100 boxels in from the top-left: left 100,
    // top 900 - 100 = 800, right 100 + 300 = 400, bottom 800 - 200 = 600.
    simctl::setScreenSize(1600, 900);
    FloatingWindow window(300, 200, xplm_WindowDecorationSelfDecorated);
    auto id = window.getXWindow();
    ASSERT_TRUE(simctl::windowExists(id));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(geometry(id), (Rect{100, 800, 400, 600}));
    auto s = simctl::windowState(id);
    EXPECT_EQ(s.layer, xplm_WindowLayerFloatingWindows);
    EXPECT_EQ(s.decoration, xplm_WindowDecorationSelfDecorated);
    EXPECT_FALSE(s.inVR);
    window.setVisible(false);
    EXPECT_FALSE(window.isVisible());
    window.setTitle("Editor");
    EXPECT_EQ(simctl::windowState(id).title, "Editor");
}

TEST_P(FloatingWindowTest, DestructionRemovesTheSimulatorWindow) {
    XPLMWindowID id = nullptr;
    {
        FloatingWindow window(100, 100, 0);
        id = window.getXWindow();
    }
    EXPECT_FALSE(simctl::windowExists(id));
}

TEST_P(FloatingWindowTest, CreatedInVRGoesIntoVRAtOnceAndReturnsToTheDesktopWhenShownAfterVR) {
    // VR is on before construction, so the constructor moves the window at once.
    simctl::setInt("sim/graphics/VR/enabled", 1);
    FloatingWindow window(300, 200, 0);
    EXPECT_TRUE(simctl::windowState(window.getXWindow()).inVR);
    EXPECT_EQ(log.linesWith("moving into vr").size(), 1u);

    simctl::setInt("sim/graphics/VR/enabled", 0);
    setGeometry(window.getXWindow(), 500, 700, 900, 450);
    window.onDraw();   // refreshes the size: 400 x 250
    window.setVisible(true);
    auto s = simctl::windowState(window.getXWindow());
    EXPECT_FALSE(s.inVR);
    EXPECT_EQ(s.positioningMode, xplm_WindowPositionFree);
    // After VR, the window returns 100 boxels in from the top-left of the 1080-high screen at its
    // refreshed 400 x 250 size: top 980, bottom 980 - 250 = 730, right 100 + 400 = 500.
    EXPECT_EQ(geometry(window.getXWindow()), (Rect{100, 980, 500, 730}));
    EXPECT_EQ(log.linesWith("moving out of vr").size(), 1u);
}

TEST_P(FloatingWindowTest, VRChangeOfAHiddenWindowIsOnlyRecorded) {
    FloatingWindow window(300, 200, 0);
    window.setVisible(false);
    simctl::setInt("sim/graphics/VR/enabled", 1);
    // The window is hidden, so the change is only logged; showing it below applies the VR state.
    window.moveFromOrToVR(true);
    EXPECT_FALSE(simctl::windowState(window.getXWindow()).inVR);
    EXPECT_EQ(log.linesWith("vr state change detected, but window is not currently visible, ignoring.").size(), 1u);
    window.setVisible(true);
    EXPECT_TRUE(simctl::windowState(window.getXWindow()).inVR);
}

TEST_P(FloatingWindowTest, PopOutAndFocus) {
    FloatingWindow window(300, 200, 0);
    EXPECT_FALSE(window.isPoppedOut());
    window.popOut();
    EXPECT_TRUE(window.isPoppedOut());
    // Drawn into its own OS window: the window's corners are that surface's corners.
    simctl::frame();
    float nx = 0.0f, ny = 0.0f;
    // Placed 100 in from the top-left of the 1080-high screen, the 300 x 200 window spans boxels
    // 100 to 400 in x and 780 to 980 in y. (100, 780) is its bottom-left corner, which maps to NDC
    // (-1, -1).
    window.boxelsToNDC(gx(100), gy(780), nx, ny);
    EXPECT_NEAR(nx, -1.0f, 1e-5f);
    EXPECT_NEAR(ny, -1.0f, 1e-5f);
    int px = -1, py = -1;
    // The top-right corner lands at the window's own size times the placement's scale.
    window.boxelsToNative(gx(400), gy(980), px, py);
    EXPECT_NEAR(px, 300 * placement().scale, 1.0f);
    EXPECT_NEAR(py, 200 * placement().scale, 1.0f);
    window.requestInputFocus(true);
    EXPECT_TRUE(window.hasInputFocus());
    EXPECT_EQ(simctl::keyboardFocus(), window.getXWindow());
    window.requestInputFocus(false);
    EXPECT_FALSE(window.hasInputFocus());
    EXPECT_EQ(simctl::keyboardFocus(), nullptr);
}

// The draw refreshes geometry and matrices; the corners of the very first draw are already meaningful
// and nothing divides by zero before the matrices were read.
TEST_P(FloatingWindowTest, ConversionsUseTheMatricesOfTheDraw) {
    FloatingWindow window(480, 270, 0);
    float nx = 1.0f, ny = 1.0f;
    window.boxelsToNDC(gx(960), gy(540), nx, ny);
    // nx and ny started at 1, so the zeros show that the conversion wrote them using the matrices
    // it had before any draw.
    EXPECT_EQ(nx, 0.0f);
    EXPECT_EQ(ny, 0.0f);
    int px = -1, py = -1;
    window.boxelsToNative(gx(960), gy(540), px, py);
    EXPECT_EQ(px, 0);
    EXPECT_EQ(py, 0);

    // From the screen's centre, this gives 480 x 270, the size the window was created with.
    setGeometry(window.getXWindow(), 960, 540, 1440, 270);
    simctl::frame();   // the simulator draws the window with the screen's matrices
    EXPECT_EQ(window.getWidth(), 480);
    EXPECT_EQ(window.getHeight(), 270);
    window.boxelsToNDC(gx(960), gy(540), nx, ny);
    EXPECT_NEAR(nx, 0.0f, 1e-5f);
    EXPECT_NEAR(ny, 0.0f, 1e-5f);
    // The simulator draws with the screen's matrices, so the screen's top-right corner, not the
    // window's, maps to NDC (1, 1).
    window.boxelsToNDC(gx(1920), gy(1080), nx, ny);
    EXPECT_NEAR(nx, 1.0f, 1e-5f);
    EXPECT_NEAR(ny, 1.0f, 1e-5f);
    // Native pixels: the screen's boxels times the scale, from the framebuffer's corner.
    const float scale = placement().scale;
    struct Case {
        int x, y;
    };
    // Each native coordinate is the boxel times the scale; at a scale of 2, (960, 270) would give
    // (1920, 540).
    for (auto c : std::vector<Case>{{0, 0}, {1919, 1079}, {960, 270}, {1, 1}}) {
        window.boxelsToNative(gx(c.x), gy(c.y), px, py);
        EXPECT_NEAR(px, c.x * scale, 1.0f) << c.x;
        EXPECT_NEAR(py, c.y * scale, 1.0f) << c.y;
    }
}

// Gives the window's matrices chosen values: a projection scaling by `scale` and a viewport.
class MatrixWindow : public FloatingWindow {
public:
    MatrixWindow() : FloatingWindow(10, 10, 0) {}
    // The base class's protected matrix arrays are overwritten directly, so no draw is needed.
    // view supplies the viewport as x0, y0, width, height.
    void setMatrices(float scale, std::vector<int> view) {
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::copy(identity, identity + 16, modelviewMatrix);
        std::copy(identity, identity + 16, projectionMatrix);
        projectionMatrix[0] = projectionMatrix[5] = scale;
        std::copy(view.begin(), view.end(), viewport);
    }
};

TEST_P(FloatingWindowTest, NativeCoordinatesTruncateTowardZero) {
    MatrixWindow window;
    // ndc = 0.1 * x; native = (ndc * 0.5 + 0.5) * width + x0
    struct Case {
        int x;
        std::vector<int> view;
        int expected;
    };
    // The -0.5 case shows truncation toward zero: rounding down would give -1.
    for (const auto& c : std::vector<Case>{{0, {-13, 0, 10, 10}, -8},     // -8.0
                                           {-5, {-1, 0, 2, 2}, 0},        // 0.25 * 2 - 1 = -0.5 -> 0
                                           {6, {0, 0, 16, 16}, 12},       // 12.8 -> 12
                                           {8, {0, 0, 18, 18}, 16}}) {   // 16.2 -> 16
        window.setMatrices(0.1f, c.view);
        int nx = 0, ny = 0;
        window.boxelsToNative(c.x, 0, nx, ny);
        EXPECT_EQ(nx, c.expected) << c.x;
    }
    float out[4];
    const float m[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const float v[4] = {1, 0, -1, 2};
    // The column-major product is 1 * (1,2,3,4) - (9,10,11,12) + 2 * (13,14,15,16) =
    // (18,20,22,24). Taking m as row-major would make the first output 6.
    yarlo::ui::multMatrixVec4f(out, m, v);
    EXPECT_EQ((std::vector<float>(out, out + 4)), (std::vector<float>{18, 20, 22, 24}));
}

TEST_P(FloatingWindowTest, EventsReachTheOperationsWithTheirDefaults) {
    FloatingWindow window(400, 300, 0);
    auto id = window.getXWindow();
    const int x = 150, y = 900;
    const int globalX = gx(x), globalY = gy(y);
    // No callbacks: left click not taken, right click and wheel taken, default cursor.
    EXPECT_EQ(mouseDown(x, y), nullptr);
    EXPECT_EQ(rightMouseDown(x, y), id);
    rightMouseUp(x, y);
    EXPECT_EQ(scrollWheel(x, y, 0, 1), id);
    EXPECT_EQ(moveMouse(x, y), xplm_CursorDefault);

    std::vector<std::vector<int>> clicks, keys;
    int draws = 0;
    // The callback returns true, so the drag below is taken and reports this window.
    window.setClickCallback([&](FloatingWindow& w, int cx, int cy, int status) {
        EXPECT_EQ(&w, &window);
        clicks.push_back({cx, cy, status});
        return true;
    });
    window.setKeyCallback([&](FloatingWindow&, char key, char virtualKey, int flags) {
        keys.push_back({key, virtualKey, flags});
    });
    window.setDrawCallback([&](FloatingWindow&) { ++draws; });
    EXPECT_EQ(dragMouse(x, y, {{x + 5, y - 5}}), id);
    EXPECT_EQ(clicks, (std::vector<std::vector<int>>{
                          {globalX, globalY, 1}, {globalX + 5, globalY - 5, 2}, {globalX + 5, globalY - 5, 3}}));
    window.requestInputFocus(true);
    // Keys reach the callback only while the window holds keyboard focus.
    simctl::typeKey('a', xplm_DownFlag, 'A');
    EXPECT_EQ(keys, (std::vector<std::vector<int>>{{'a', 'A', xplm_DownFlag}}));
    window.requestInputFocus(false);   // the losing-focus call reaches no key callback
    EXPECT_EQ(keys.size(), 1u);
    simctl::frame();
    // One simulator frame gives exactly one draw callback.
    EXPECT_EQ(draws, 1);
    int closes = 0;
    window.setCloseCallback([&](FloatingWindow&) { ++closes; });
    // reportClose calls the close callback directly, once.
    window.reportClose();
    EXPECT_EQ(closes, 1);
}

// A window whose handlers throw: the simulator sees the neutral values and the log names the fault.
class ThrowingWindow : public FloatingWindow {
public:
    ThrowingWindow() : FloatingWindow(400, 300, 0) {}
    void onDraw() override { throw std::runtime_error("draw broke"); }
    bool onClick(int, int, int) override { throw std::runtime_error("click broke"); }
    // A non-std::exception value takes a separate path, logged as an unknown exception.
    bool onRightClick(int, int, int) override { throw 42; }
    void onKey(char, int, char, bool) override { throw std::runtime_error("key broke"); }
    int onCursor(int, int) override { throw std::runtime_error("cursor broke"); }
    bool onMouseWheel(int, int, int, int) override { throw std::runtime_error("wheel broke"); }
};

TEST_P(FloatingWindowTest, NothingAHandlerThrowsReachesTheSimulator) {
    ThrowingWindow window;
    const int x = 150, y = 900;
    // The frame runs the throwing onDraw, so its log line is among the ones checked below.
    simctl::frame();
    EXPECT_EQ(mouseDown(x, y), nullptr);
    // Right click and wheel, which a plain window takes, are not taken when their handler throws.
    EXPECT_EQ(rightMouseDown(x, y), nullptr);
    EXPECT_EQ(scrollWheel(x, y, 0, 1), nullptr);
    EXPECT_EQ(moveMouse(x, y), xplm_CursorDefault);
    window.requestInputFocus(true);
    simctl::typeKey('a', xplm_DownFlag, 'A');
    for (const char* what : {"draw broke", "click broke", "key broke", "cursor broke", "wheel broke"})
        EXPECT_EQ(log.linesWith(what).size(), 1u) << what;
    EXPECT_EQ(log.linesWith("Unknown exception caught in the window's right click callback").size(), 1u);
}

TEST_P(FloatingWindowTest, NoWindowFromTheSimulatorFailsTheConstruction) {
    // The simulator is told to refuse window creation, so the constructor has no window to wrap.
    simctl::setWindowCreationFails(true);
    try {
        FloatingWindow window(10, 10, 0);
        FAIL() << "constructed without a simulator window";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Couldn't create window");
    }
    // The failed construction leaves no window behind.
    EXPECT_TRUE(simctl::windows().empty());
}

// Every TEST_P case runs once for each entry of kScreenPlacements, named by placementName.
INSTANTIATE_TEST_SUITE_P(Screens, FloatingWindowTest, ::testing::ValuesIn(quorin::test::kScreenPlacements),
                         quorin::test::placementName);

}  // namespace
