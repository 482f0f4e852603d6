// The stand-in's screen: a monitor placed anywhere on the global desktop with a UI scale, reported in
// boxels where the simulator speaks boxels and in pixels where it speaks pixels.
#include "tests/support/SimWindows.h"

#include <simctl/screen.h>
#include <simctl/sim.h>
#include <simctl/windows.h>

#include <XPLMDisplay.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The helpers preset their outputs to -1, so a value the simulator never wrote shows up in the
// comparison.
std::vector<int> screenBounds() {
    int l = -1, t = -1, r = -1, b = -1;
    XPLMGetScreenBoundsGlobal(&l, &t, &r, &b);
    return {l, t, r, b};
}

std::vector<int> screenSize() {
    int w = -1, h = -1;
    XPLMGetScreenSize(&w, &h);
    return {w, h};
}

// Flattens each monitor callback into index, left, top, right, bottom, in call order. os selects
// the pixel-based OS bounds instead of the global boxel ones.
std::vector<int> monitorBounds(bool os) {
    std::vector<int> seen;
    auto collect = [](int index, int l, int t, int r, int b, void* ref) {
        static_cast<std::vector<int>*>(ref)->insert(static_cast<std::vector<int>*>(ref)->end(), {index, l, t, r, b});
    };
    if (os)
        XPLMGetAllMonitorBoundsOS(collect, &seen);
    else
        XPLMGetAllMonitorBoundsGlobal(collect, &seen);
    return seen;
}

std::vector<int> rect(XPLMWindowID id) {
    const auto s = simctl::windowState(id);
    return {s.left, s.top, s.right, s.bottom};
}

XPLMWindowID makeWindow(int left, int top, int right, int bottom) {
    auto params = quorin::test::quietWindowParams(left, top, right, bottom);
    return XPLMCreateWindowEx(&params);
}

// The screen at (left, bottom) on the desktop, `scale` pixels a boxel, width x height boxels.
void placeScreen(int left, int bottom, float scale, int width, int height) {
    simctl::setDesktopOrigin(left, bottom);
    simctl::setUiScale(scale);
    simctl::setScreenSize(width, height);
}

// Every test starts from a reset and ends by checking that no thread faults were counted, then
// resets again so that screen changes do not reach the next test.
class StandinScreenTest : public ::testing::Test {
protected:
    void SetUp() override { simctl::reset(); }
    void TearDown() override {
        EXPECT_EQ(simctl::threadFaults(), 0);
        simctl::reset();
    }
};

TEST_F(StandinScreenTest, ResetGivesOneBoxelPerPixelAtTheDesktopOrigin) {
    placeScreen(-300, 50, 2.0f, 800, 600);
    // The reset undoes the moved and scaled screen: origin 0,0, scale 1 and a 1024 by 768 screen,
    // on which the global and OS monitor bounds coincide.
    simctl::reset();
    EXPECT_EQ(simctl::screenLeft(), 0);
    EXPECT_EQ(simctl::screenBottom(), 0);
    EXPECT_EQ(simctl::uiScale(), 1.0f);
    EXPECT_EQ(screenBounds(), (std::vector{0, 768, 1024, 0}));
    EXPECT_EQ(screenSize(), (std::vector{1024, 768}));
    EXPECT_EQ(monitorBounds(false), monitorBounds(true));
}

// Each case: the screen, then what the simulator reports of it.
TEST_F(StandinScreenTest, BoundsAreBoxelsOfTheDesktopAndTheScreenSizeIsPixels) {
    struct Case {
        int left, bottom, width, height;
        float scale;
        std::vector<int> bounds, size, osMonitor;
    };
    // Bounds are left, bottom + height, left + width, bottom in boxels, and size is width and
    // height times the scale in pixels. In the last case 640 x 1.5 = 960, 360 x 1.5 = 540, and the
    // top is -40 + 360 = 320.
    for (const auto& c : std::vector<Case>{
             {0, 0, 800, 600, 1.0f, {0, 600, 800, 0}, {800, 600}, {0, 0, 600, 800, 0}},
             {0, 0, 800, 600, 2.0f, {0, 600, 800, 0}, {1600, 1200}, {0, 0, 1200, 1600, 0}},
             {-1280, 200, 800, 600, 1.0f, {-1280, 800, -480, 200}, {800, 600}, {0, 0, 600, 800, 0}},
             {1920, -40, 640, 360, 1.5f, {1920, 320, 2560, -40}, {960, 540}, {0, 0, 540, 960, 0}},
         }) {
        SCOPED_TRACE(testing::Message() << c.left << "," << c.bottom << " x" << c.scale);
        simctl::reset();
        placeScreen(c.left, c.bottom, c.scale, c.width, c.height);
        EXPECT_EQ(screenBounds(), c.bounds);
        EXPECT_EQ(screenSize(), c.size);
        EXPECT_EQ((std::vector{simctl::screenWidthPixels(), simctl::screenHeightPixels()}), c.size);
        // The global monitor callback gets index 0 and the boxel bounds. The OS one has its
        // top-left at 0,0 with pixel sizes, wherever the screen lies.
        std::vector<int> globalMonitor{0};
        globalMonitor.insert(globalMonitor.end(), c.bounds.begin(), c.bounds.end());
        EXPECT_EQ(monitorBounds(false), globalMonitor);
        EXPECT_EQ(monitorBounds(true), c.osMonitor);
    }
}

TEST_F(StandinScreenTest, ARefusedScaleIsTheCallersFaultAndKeepsTheScale) {
    simctl::setUiScale(2.0f);
    for (float bad : {0.0f, -1.0f}) {
        simctl::reset();
        simctl::setUiScale(2.0f);
        // Neither 0 nor -1 changes the scale of 2, and each one counts one fault.
        simctl::setUiScale(bad);
        EXPECT_EQ(simctl::uiScale(), 2.0f);
        EXPECT_EQ(simctl::threadFaults(), 1);
    }
    simctl::reset();
}

TEST_F(StandinScreenTest, PositioningModesPlaceWindowsOnTheScreenWhereverItLies) {
    placeScreen(-1000, 300, 2.0f, 800, 600);
    const auto centred = makeWindow(-900, 800, -500, 600);
    XPLMSetWindowPositioningMode(centred, xplm_WindowCenterOnMonitor, 0);
    // The screen spans x -1000..-200 and y 300..900, with its centre at -600,600. A 400 by 200
    // window centred there goes to -800..-400 and 500..700.
    EXPECT_EQ(rect(centred), (std::vector{-800, 700, -400, 500}));

    const auto full = makeWindow(-900, 800, -500, 600);
    XPLMSetWindowPositioningMode(full, xplm_WindowFullScreenOnMonitor, 0);
    EXPECT_EQ(rect(full), (std::vector{-1000, 900, -200, 300}));
    simctl::setScreenSize(1000, 700);
    // Resized to 1000 by 700, the full-screen window takes the new bounds and the centred one
    // re-centres on -500,650.
    EXPECT_EQ(rect(full), (std::vector{-1000, 1000, 0, 300})) << "a full-screen window follows a new size";
    EXPECT_EQ(rect(centred), (std::vector{-700, 750, -300, 550}));

    // The OS window opens where the window was, in pixels from the screen's corner.
    const auto popped = makeWindow(-900, 800, -500, 600);
    XPLMSetWindowPositioningMode(popped, xplm_WindowPopOut, 0);
    int l = 0, t = 0, r = 0, b = 0;
    XPLMGetWindowGeometryOS(popped, &l, &t, &r, &b);
    // The OS rectangle is the boxel rectangle less the screen corner, times the scale: left (-900
    // + 1000) x 2 = 200, top (800 - 300) x 2 = 1000, right 1000, bottom 600.
    EXPECT_EQ((std::vector{l, t, r, b}), (std::vector{200, 1000, 1000, 600}));
}

TEST_F(StandinScreenTest, MouseAndWindowsStayInGlobalBoxelsWhenTheScreenMovesOrScales) {
    placeScreen(-1000, 300, 2.0f, 800, 600);
    const auto id = makeWindow(-900, 800, -500, 600);
    // Moving the screen to the origin at scale 1 leaves the window's global rectangle as it was,
    // even though it now lies off the screen.
    simctl::setDesktopOrigin(0, 0);
    simctl::setUiScale(1.0f);
    EXPECT_EQ(rect(id), (std::vector{-900, 800, -500, 600}));
    simctl::setMouseLocation(-850, 700);
    int x = 0, y = 0;
    XPLMGetMouseLocationGlobal(&x, &y);
    EXPECT_EQ((std::vector{x, y}), (std::vector{-850, 700}));
    EXPECT_EQ(simctl::windowAt(-850, 700), id);
}

}  // namespace
