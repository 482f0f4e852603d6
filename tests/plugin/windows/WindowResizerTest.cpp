// The window resizer drags an edge or a corner within its edge width, keeping the minimum size and the
// screen's bounds wherever the screen lies on the desktop and whatever its scale, and picks the cursor
// shape for the position.
#include "plugin/windows/WindowResizer.h"

#include "tests/support/PlacedScreen.h"
#include "tests/support/SimWindows.h"

#include <simctl/screen.h>
#include <simctl/sim.h>
#include <simctl/windows.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using quorin::CustomCursor;
using quorin::WindowResizer;

class WindowResizerTest : public quorin::test::PlacedScreenTest {
protected:
    void SetUp() override {
        simctl::reset();
        placeScreen(1600, 1000);
        // The window spans 100..700 by 800..400, 600 × 400, on a 1600 × 1000 screen.
        auto params = quorin::test::quietWindowParams(gx(100), gy(800), gx(700), gy(400));
        window = XPLMCreateWindowEx(&params);
        resizer.setCallback(std::make_shared<WindowResizer::Callback>(WindowResizer::Callback{[this] { return window; }}));
    }
    void TearDown() override { EXPECT_EQ(simctl::threadFaults(), 0); }

    std::vector<int> geometry() const { return PlacedScreenTest::geometry(window); }
    bool onClick(int x, int y, int status) { return resizer.onClick(gx(x), gy(y), status); }
    int onCursor(int x, int y) { return resizer.onCursor(gx(x), gy(y)); }
    // Press at `from`, drag through `path`, release at its end; the geometry after the drag.
    std::vector<int> drag(int fx, int fy, const std::vector<std::pair<int, int>>& path) {
        onClick(fx, fy, xplm_MouseDown);
        for (auto [x, y] : path)
            onClick(x, y, xplm_MouseDrag);
        onClick(path.back().first, path.back().second, xplm_MouseUp);
        return geometry();
    }
    std::vector<int> drag(int fx, int fy, int tx, int ty) { return drag(fx, fy, {{tx, ty}}); }

    XPLMWindowID window = nullptr;
    // Edge width 10: a press less than 10 boxels from an edge starts a resize.
    WindowResizer resizer{10};
};

TEST_P(WindowResizerTest, APressWithinTheEdgeWidthStartsAResizeAndOneAtItDoesNot) {
    // x 690 is exactly 10 from the right edge at 700, so neither press nor release is taken; 691
    // is within the width, and dragging 20 to the right moves the edge from 700 to 720.
    EXPECT_FALSE(onClick(690, 600, xplm_MouseDown)) << "right - x = 10";
    EXPECT_FALSE(onClick(690, 600, xplm_MouseUp));
    EXPECT_TRUE(onClick(691, 600, xplm_MouseDown)) << "right - x = 9";
    EXPECT_TRUE(onClick(711, 600, xplm_MouseDrag));
    EXPECT_EQ(geometry(), (std::vector{100, 800, 720, 400}));
    // The release ends the resize and is not taken; a later drag finds the resizer idle.
    EXPECT_FALSE(onClick(711, 600, xplm_MouseUp));
    EXPECT_FALSE(onClick(400, 600, xplm_MouseDrag)) << "idle after the release";
}

TEST_P(WindowResizerTest, EdgesStopAtTheScreenAndAtTheMinimumSize) {
    struct Case {
        const char* what;
        int fx, fy, tx, ty;
        std::vector<int> expected;
    };
    // Cases run in order on one window, each starting from the geometry the last left; the minimum
    // is 300 wide and 100 high, so the left edge at 0 dragged to 550 stops at 700 − 300 = 400, and
    // the top dragged from 800 to 450 stops at 400 + 100 = 500, while screen bounds stop edges at
    // 0..1600 and 0..1000.
    for (const auto& c : std::vector<Case>{
             {"left edge past the screen's left border", 105, 600, -200, 600, {0, 800, 700, 400}},
             {"left edge within 300 of the right", 0, 600, 550, 600, {400, 800, 700, 400}},
             {"right edge past the screen", 695, 600, 2000, 600, {400, 800, 1600, 400}},
             {"right edge within 300 of the left", 1595, 600, 500, 600, {400, 800, 700, 400}},
             {"top edge down within 100 of the bottom", 500, 795, 500, 450, {400, 500, 700, 400}},
             {"top edge past the screen", 500, 495, 500, 1400, {400, 1000, 700, 400}},
             {"bottom edge below the screen", 500, 405, 500, -50, {400, 1000, 700, 0}},
             {"bottom edge within 100 of the top", 500, 5, 500, 990, {400, 1000, 700, 900}},
         }) {
        EXPECT_EQ(drag(c.fx, c.fy, c.tx, c.ty), c.expected) << c.what;
    }
}

// Each drag moves the edge by the mouse's way since the one before.
TEST_P(WindowResizerTest, ADragInStepsMovesTheEdgeByEachStep) {
    // Steps of +10, +20, −5 from the press at 695 take the right edge 700 → 710 → 730 → 725; the
    // bottom goes 400 − 25 − 30 = 345; the top-left corner moves −25, +25 in two steps to 75, 825;
    // each drag starts from the previous result.
    EXPECT_EQ(drag(695, 600, {{705, 600}, {725, 600}, {720, 600}}), (std::vector{100, 800, 725, 400}));
    EXPECT_EQ(drag(400, 405, {{400, 380}, {400, 350}}), (std::vector{100, 800, 725, 345}));
    EXPECT_EQ(drag(105, 795, {{95, 805}, {80, 820}}), (std::vector{75, 825, 725, 345}));
}

TEST_P(WindowResizerTest, ACornerMovesBothEdges) {
    // Pressing the top-right corner and moving +50, +50 sets right 750 and top 850; the
    // bottom-left corner moved −50, −50 gives left 50 and bottom 350.
    EXPECT_EQ(drag(695, 795, 745, 845), (std::vector{100, 850, 750, 400}));
    EXPECT_EQ(drag(105, 405, 55, 355), (std::vector{50, 850, 750, 350}));
}

TEST_P(WindowResizerTest, MinimumSizeWinsOverTheScreenBound) {
    // At 200 wide the window is already below the minimum of 300; dragging its right edge outward
    // puts it at 1400 + 300 = 1700, past the screen's right at 1600.
    setGeometry(window, 1400, 800, 1600, 400);   // 200 wide: below the minimum
    EXPECT_EQ(drag(1595, 600, 1700, 600), (std::vector{1400, 800, 1700, 400}));
}

TEST_P(WindowResizerTest, CursorShapeFollowsEdgesAndCornersWithRightAndTopWinning) {
    struct Case {
        int x, y;
        CustomCursor::Type shape;
    };
    // Points within 10 of two edges get a diagonal shape, top-right and bottom-left sharing one
    // and top-left and bottom-right the other; 400,600 lies 200 from every edge and gets Default.
    for (auto c : std::vector<Case>{{695, 795, CustomCursor::ResizeTopRightBottomLeft},
                                    {695, 405, CustomCursor::ResizeTopLeftBottomRight},
                                    {695, 600, CustomCursor::ResizeLeftRight},
                                    {105, 795, CustomCursor::ResizeTopLeftBottomRight},
                                    {105, 405, CustomCursor::ResizeTopRightBottomLeft},
                                    {105, 600, CustomCursor::ResizeLeftRight},
                                    {400, 795, CustomCursor::ResizeUpDown},
                                    {400, 405, CustomCursor::ResizeUpDown},
                                    {400, 600, CustomCursor::Default}}) {
        // onCursor returns 0 at every position, leaving the cursor to the simulator while the
        // shape is only recorded.
        EXPECT_EQ(onCursor(c.x, c.y), 0) << "Linux shows the simulator's cursor";
        EXPECT_EQ(resizer.getCursorShape(), c.shape) << c.x << "," << c.y;
    }
    // During a resize the shape stays.
    onCursor(695, 600);
    // Once a resize starts at the right edge, moving the cursor into the interior keeps the
    // left-right shape.
    onClick(695, 600, xplm_MouseDown);
    onCursor(400, 600);
    EXPECT_EQ(resizer.getCursorShape(), CustomCursor::ResizeLeftRight);
}

TEST_P(WindowResizerTest, WithoutAWindowNothingIsTaken) {
    // A null callback and one with an empty window getter: no press or drag is taken, the shape
    // stays Default, and the fixture's window is untouched.
    for (auto callback : {std::shared_ptr<WindowResizer::Callback>{}, std::make_shared<WindowResizer::Callback>()}) {
        WindowResizer idle(10);
        idle.setCallback(callback);
        EXPECT_FALSE(idle.onClick(695, 600, xplm_MouseDown));
        EXPECT_FALSE(idle.onClick(800, 600, xplm_MouseDrag));
        EXPECT_EQ(idle.onCursor(695, 600), 0);
        EXPECT_EQ(idle.getCursorShape(), CustomCursor::Default);
    }
    EXPECT_EQ(geometry(), (std::vector{100, 800, 700, 400}));
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowResizerTest, ::testing::ValuesIn(quorin::test::kScreenPlacements),
                         quorin::test::placementName);

// Walks every cursor type by integer value from Default to Move; each shape set reads back
// unchanged and updateCursor returns 0.
TEST(CustomCursorTest, LinuxHoldsTheShapeAndKeepsTheDefaultCursor) {
    quorin::CustomCursor cursor;
    for (int t = CustomCursor::Default; t <= CustomCursor::Move; ++t) {
        cursor.setCursor(static_cast<CustomCursor::Type>(t));
        EXPECT_EQ(cursor.getCursor(), t);
        EXPECT_EQ(cursor.updateCursor(), 0);
    }
}

}  // namespace
