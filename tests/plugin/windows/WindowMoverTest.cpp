// The window mover drags a simulator window or an owner's rectangle by the mouse's movement.
#include "plugin/windows/WindowMover.h"

#include "tests/support/PlacedScreen.h"
#include "tests/support/SimWindows.h"

#include <simctl/sim.h>
#include <simctl/windows.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using quorin::WindowMover;

class WindowMoverTest : public quorin::test::PlacedScreenTest {
protected:
    void SetUp() override {
        simctl::reset();
        placeScreen(1024, 768);
        // The window spans 100..500 by 800..600 in the screen's boxels, passed in global
        // coordinates through gx and gy.
        auto params = quorin::test::quietWindowParams(gx(100), gy(800), gx(500), gy(600));
        window = XPLMCreateWindowEx(&params);
    }
    void TearDown() override { EXPECT_EQ(simctl::threadFaults(), 0); }

    std::vector<int> geometry() const { return PlacedScreenTest::geometry(window); }
    // Converts screen-boxel positions to global ones before the mover sees them.
    bool onClick(WindowMover& mover, int x, int y, int status) const { return mover.onClick(gx(x), gy(y), status); }

    XPLMWindowID window = nullptr;
};

// The window moves by the mouse's change since the last event: 200,700 → 230,690 is +30, −10; then
// 230,690 → −300,1500 is −530, +810, landing at −400,1600,0,1400 off the screen; the release moves
// nothing.
TEST_P(WindowMoverTest, DragsMoveTheWindowByTheMouseMovementWithoutClamping) {
    WindowMover mover;
    mover.setCallback(std::make_shared<WindowMover::Callback>(WindowMover::Callback{[this] { return window; }, {}, {}}));
    EXPECT_TRUE(onClick(mover, 200, 700, xplm_MouseDown));
    EXPECT_TRUE(onClick(mover, 230, 690, xplm_MouseDrag));
    EXPECT_EQ(geometry(), (std::vector{130, 790, 530, 590}));
    EXPECT_TRUE(onClick(mover, -300, 1500, xplm_MouseDrag));
    EXPECT_EQ(geometry(), (std::vector{-400, 1600, 0, 1400})) << "no clamping to the screen";
    EXPECT_TRUE(onClick(mover, 0, 0, xplm_MouseUp));
    EXPECT_EQ(geometry(), (std::vector{-400, 1600, 0, 1400}));
    EXPECT_EQ(mover.onCursor(0, 0), 0);
}

TEST_P(WindowMoverTest, GeometryCallbacksMoveTheOwnersRectangle) {
    // With an empty window getter the mover reads and writes this rectangle through the two
    // callbacks; positions are raw because they are not the window's. Drags to 5,−5 then 7,−4 add
    // up to +7, −4: 10+7 = 17, 50−4 = 46, 60+7 = 67, 20−4 = 16.
    std::vector<int> rect{10, 50, 60, 20};
    WindowMover mover;
    mover.setCallback(std::make_shared<WindowMover::Callback>(WindowMover::Callback{
        {},
        [&](int* l, int* t, int* r, int* b) {
            *l = rect[0];
            *t = rect[1];
            *r = rect[2];
            *b = rect[3];
        },
        [&](int l, int t, int r, int b) { rect = {l, t, r, b}; }}));
    mover.onClick(0, 0, xplm_MouseDown);
    mover.onClick(5, -5, xplm_MouseDrag);
    mover.onClick(7, -4, xplm_MouseDrag);
    EXPECT_EQ(rect, (std::vector{17, 46, 67, 16}));
    EXPECT_EQ(geometry(), (std::vector{100, 800, 500, 600})) << "the window itself stays";
}

// Every event is taken, also without a callback or with an empty window getter, and nothing moves.
TEST_P(WindowMoverTest, TakesEveryEventAndMovesNothingWithoutAWindow) {
    // Tries a null callback and a default-constructed one with no functions set.
    for (auto callback : {std::shared_ptr<WindowMover::Callback>{}, std::make_shared<WindowMover::Callback>()}) {
        WindowMover mover;
        mover.setCallback(callback);
        // Statuses 1, 2 and 3 are the XPLM mouse down, drag and up; 7 is none of them and is still
        // taken.
        for (int status : {1, 2, 2, 3, 7})
            EXPECT_TRUE(onClick(mover, status * 10, status * 20, status));
        EXPECT_EQ(geometry(), (std::vector{100, 800, 500, 600}));
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowMoverTest, ::testing::ValuesIn(quorin::test::kScreenPlacements),
                         quorin::test::placementName);

}  // namespace
