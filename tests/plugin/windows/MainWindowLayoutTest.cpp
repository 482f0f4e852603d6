// The main window's layouts by geometry: which layout the flags select, where a change of layout
// puts the window and its region, and how a new screen size docks them at the top again.
#include "plugin/windows/MainWindowLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quorin;

namespace {

using Rect = MainWindowLayout::Rect;
using State = MainWindowLayout::LayoutState;

// Records what the layout does to the surface: placeWindow and setRegion overwrite the stored
// rectangles, and placements counts the placeWindow calls, so a test can tell a placement apart
// from no call at all. Rectangles are {left, top, right, bottom}, with y growing upwards.
class Screen : public MainWindowLayout::Surface {
public:
    Rect getScreenBounds() override { return screen; }
    Rect getWindowGeometry() override { return window; }
    void placeWindow(const Rect& geometry) override {
        window = geometry;
        ++placements;
    }
    Rect getRegion() override { return region; }
    void setRegion(const Rect& value) override { region = value; }
    void setRegionMode(MainWindowLayout::RegionMode value) override { mode = value; }
    bool isCameraControlEnabled() override { return controlEnabled; }

    // A 1920 x 1080 screen at the origin. The window starts as the docked bar: its top is 50 below
    // the screen's top and it is 100 high.
    Rect screen{0, 1080, 1920, 0};
    Rect window{0, 1030, 1920, 930};
    Rect region{0, 0, 0, 0};
    MainWindowLayout::RegionMode mode = MainWindowLayout::WholeWindow;
    bool controlEnabled = false;
    int placements = 0;
};

class MainWindowLayoutTest : public ::testing::Test {
protected:
    // Sets the flags for a layout and lays out.
    void enter(State state) { enter(layout, state); }
    void enter(MainWindowLayout& target, State state) {
        // The layout reads camera control from the surface, so this flag must be set before
        // updateFullScreen. The update form flag is never touched here and keeps whatever value it
        // had.
        screen.controlEnabled = state == MainWindowLayout::controlPanel;
        // toggleMenuExtended only flips the flag, so it is called only when the current value
        // differs from the one the state needs.
        if (target.isMenuExtended() != (state == MainWindowLayout::expanded))
            target.toggleMenuExtended();
        target.setWorldViewSelected(state == MainWindowLayout::worldView);
        target.updateFullScreen();
        // A failed ASSERT in this void helper returns only from the helper. The calling test goes
        // on, with the failure recorded.
        ASSERT_EQ(target.getLayoutState(), state);
    }

    Screen screen;
    MainWindowLayout layout{screen};
};

}  // namespace

// Camera control outranks everything. Next come the menu or the update form: either one gives
// expanded, even with the world view selected. The world view comes after that, and with no flag
// set the layout collapses. Each layout also sets its own region mode.
TEST_F(MainWindowLayoutTest, FlagsSelectTheLayoutByPriority) {
    struct Case {
        bool control, menu, updateForm, world;
        State state;
        MainWindowLayout::RegionMode mode;
    };
    const Case cases[] = {
        {false, false, false, false, MainWindowLayout::collapsed, MainWindowLayout::WholeWindow},
        {false, false, false, true, MainWindowLayout::worldView, MainWindowLayout::ScreenRegion},
        {false, true, false, true, MainWindowLayout::expanded, MainWindowLayout::WindowRegion},
        {false, false, true, true, MainWindowLayout::expanded, MainWindowLayout::WindowRegion},
        {true, true, true, true, MainWindowLayout::controlPanel, MainWindowLayout::ScreenRegion},
        {true, false, false, false, MainWindowLayout::controlPanel, MainWindowLayout::ScreenRegion},
    };
    // The cases run in order on one layout, so each case starts from the flags the previous one
    // left.
    for (const Case& c : cases) {
        screen.controlEnabled = c.control;
        if (layout.isMenuExtended() != c.menu)
            layout.toggleMenuExtended();
        layout.setUpdateFormEnabled(c.updateForm);
        layout.setWorldViewSelected(c.world);
        layout.updateFullScreen();
        EXPECT_EQ(layout.getLayoutState(), c.state);
        EXPECT_EQ(screen.mode, c.mode);
    }
}

// Collapsed is a 100-high bar 50 below the top of 1540. Expanded has the same top and is 600 high,
// with a 1010-wide region centred at (2560 - 1010) / 2 = 775 in window coordinates. The world view
// and the panel cover the screen; the panel is 600 x 180 at (2560 - 600) / 2 = 980, with its top
// at 1490.
TEST_F(MainWindowLayoutTest, ANewScreenSizeDocksEachLayoutAtTheTop) {
    // 2560 x 1440 from 100 up: top 1540.
    struct Case {
        State state;
        Rect window;
        Rect region;   // {-1...} when unchanged
    };
    const Case cases[] = {
        {MainWindowLayout::collapsed, {0, 1490, 2560, 1390}, {-1, -1, -1, -1}},
        {MainWindowLayout::expanded, {0, 1490, 2560, 890}, {775, 600, 1785, 0}},
        {MainWindowLayout::worldView, {0, 1540, 2560, 100}, {0, 1490, 2560, 1390}},
        {MainWindowLayout::controlPanel, {0, 1540, 2560, 100}, {980, 1490, 1580, 1310}},
    };
    for (const Case& c : cases) {
        // Each pass goes back to the first screen, so the later change is always a new size for
        // the one layout that persists across the cases.
        screen.screen = {0, 1080, 1920, 0};
        layout.updateWindowGeometry(true);
        enter(c.state);
        // A scrambled window and a sentinel region make any later write visible.
        screen.window = {33, 700, 500, 600};
        screen.region = {-1, -1, -1, -1};
        const int placements = screen.placements;
        layout.updateWindowGeometry(true);   // same screen: nothing
        EXPECT_EQ(screen.placements, placements);
        screen.screen = {0, 1540, 2560, 100};
        layout.updateWindowGeometry(true);
        EXPECT_EQ(screen.window, c.window) << c.state;
        EXPECT_EQ(screen.region, c.region) << c.state;
        // The new size gives exactly one placement.
        EXPECT_EQ(screen.placements, placements + 1);
    }
}

// Even with the screen unchanged from the start, the first update calls placeWindow once and docks
// the bar at 1030..930.
TEST_F(MainWindowLayoutTest, TheFirstUpdatePlacesTheWindow) {
    layout.updateWindowGeometry(true);
    EXPECT_EQ(screen.window, (Rect{0, 1030, 1920, 930}));
    EXPECT_EQ(screen.placements, 1);
}

// The dragged bar is the docked bar moved 40 right and 130 down. Expanded keeps the old left and
// top and grows 600 down, with its region centred at (1920 - 1010) / 2 = 455. Coming from the
// panel, its left is the panel's 700 less c, which is 40. Collapsed keeps the top and is 100 high,
// or it takes the world view's bar as it stands. The panel's left is the window's 40 plus c, which
// is 700, and it is 180 high.
TEST_F(MainWindowLayoutTest, LayoutChangesKeepWhereTheUserDraggedThings) {
    // The dragged positions before the change: window and region. c = (1920 - 600) / 2 = 660.
    struct Case {
        State from, to;
        Rect window, region;           // before
        Rect placedWindow, placedRegion;
    };
    const Rect dragged{40, 900, 1960, 800};
    const Case cases[] = {
        {MainWindowLayout::collapsed, MainWindowLayout::expanded, dragged, {0, 0, 0, 0},
         {40, 900, 1960, 300}, {455, 600, 1465, 0}},
        {MainWindowLayout::worldView, MainWindowLayout::expanded, {0, 1080, 1920, 0}, {30, 800, 1950, 700},
         {30, 800, 1950, 200}, {455, 600, 1465, 0}},
        {MainWindowLayout::controlPanel, MainWindowLayout::expanded, {0, 1080, 1920, 0}, {700, 800, 1300, 620},
         {40, 800, 1960, 200}, {455, 600, 1465, 0}},
        {MainWindowLayout::expanded, MainWindowLayout::collapsed, {40, 900, 1960, 300}, {455, 600, 1465, 0},
         {40, 900, 1960, 800}, {455, 600, 1465, 0}},
        {MainWindowLayout::worldView, MainWindowLayout::collapsed, {0, 1080, 1920, 0}, {30, 800, 1950, 700},
         {30, 800, 1950, 700}, {30, 800, 1950, 700}},
        {MainWindowLayout::expanded, MainWindowLayout::worldView, {40, 900, 1960, 300}, {455, 600, 1465, 0},
         {0, 1080, 1920, 0}, {40, 900, 1960, 800}},
        {MainWindowLayout::collapsed, MainWindowLayout::worldView, dragged, {0, 0, 0, 0},
         {0, 1080, 1920, 0}, dragged},
        // From the panel the window covers the screen: the bar goes where the panel was dragged to.
        {MainWindowLayout::controlPanel, MainWindowLayout::worldView, {0, 1080, 1920, 0}, {700, 800, 1300, 620},
         {0, 1080, 1920, 0}, {40, 800, 1960, 700}},
        {MainWindowLayout::expanded, MainWindowLayout::controlPanel, {40, 900, 1960, 300}, {455, 600, 1465, 0},
         {0, 1080, 1920, 0}, {700, 900, 1300, 720}},
        {MainWindowLayout::worldView, MainWindowLayout::controlPanel, {0, 1080, 1920, 0}, {30, 800, 1950, 700},
         {0, 1080, 1920, 0}, {30, 800, 1950, 700}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh layout, so its previous state can only be the case's from.
        MainWindowLayout fresh(screen);
        enter(fresh, c.from);
        // These are set after entering from, so the layout finds the dragged geometry when it
        // leaves that layout.
        screen.window = c.window;
        screen.region = c.region;
        enter(fresh, c.to);
        EXPECT_EQ(fresh.getPreviousLayoutState(), c.from);
        EXPECT_EQ(screen.window, c.placedWindow) << c.from << " -> " << c.to;
        EXPECT_EQ(screen.region, c.placedRegion) << c.from << " -> " << c.to;
    }
}

// Turning the menu off while the panel shows places nothing. Once camera control ends, the layout
// follows the menu flag and collapses instead of going back to expanded.
TEST_F(MainWindowLayoutTest, MenuToggledDuringCameraControlDecidesTheLayoutAfterwards) {
    enter(MainWindowLayout::expanded);
    screen.controlEnabled = true;
    layout.updateFullScreen();
    EXPECT_EQ(layout.getLayoutState(), MainWindowLayout::controlPanel);
    const int placements = screen.placements;
    layout.toggleMenuExtended();
    layout.updateFullScreen();
    EXPECT_EQ(screen.placements, placements);   // still the panel: nothing placed
    screen.controlEnabled = false;
    layout.updateFullScreen();
    EXPECT_EQ(layout.getLayoutState(), MainWindowLayout::collapsed);
}

// A screen left of the desktop's origin, from (-1366, 240) to (0, 1008): docking starts at its left
// edge and widths are the screen's width, never its right bound.
TEST_F(MainWindowLayoutTest, AScreenWhoseLeftEdgeIsNotZero) {
    // The screen is 1366 wide and 768 high, so the bar docks at 1008 - 50 = 958. The panel's left
    // is -1366 + 383 = -983, while the expanded region stays in window coordinates at 178.
    const Rect offsetScreen{-1366, 1008, 0, 240};
    // c = (1366 - 600) / 2 = 383; the centred content starts at (1366 - 1010) / 2 = 178.
    struct Docked {
        State state;
        Rect window, region;   // region {-1...} when unchanged
    };
    const Docked docked[] = {
        {MainWindowLayout::collapsed, {-1366, 958, 0, 858}, {-1, -1, -1, -1}},
        {MainWindowLayout::expanded, {-1366, 958, 0, 358}, {178, 600, 1188, 0}},
        {MainWindowLayout::worldView, offsetScreen, {-1366, 958, 0, 858}},
        {MainWindowLayout::controlPanel, offsetScreen, {-983, 958, -383, 778}},
    };
    for (const Docked& d : docked) {
        // Each pass uses a fresh layout and starts at 1920 x 1080, so switching to offsetScreen is
        // a change of size.
        MainWindowLayout fresh(screen);
        screen.screen = {0, 1080, 1920, 0};
        fresh.updateWindowGeometry(true);
        enter(fresh, d.state);
        screen.region = {-1, -1, -1, -1};
        screen.screen = offsetScreen;
        fresh.updateWindowGeometry(true);
        EXPECT_EQ(screen.window, d.window) << d.state;
        EXPECT_EQ(screen.region, d.region) << d.state;
    }

    // Changes of layout keep the dragged place and give the bar the screen's width.
    struct Change {
        State from, to;
        Rect window, region;   // before
        Rect placedWindow, placedRegion;
    };
    // The panel at -900 sits 83 right of its docked -983. Expanded therefore goes to -1366 + 83 =
    // -1283, with its right edge at -1283 + 1366 = 83. Going to the panel from an expanded window
    // at -1300 gives -1300 + 383 = -917.
    const Change changes[] = {
        {MainWindowLayout::worldView, MainWindowLayout::collapsed, offsetScreen, {-1300, 900, 66, 800},
         {-1300, 900, 66, 800}, {-1300, 900, 66, 800}},
        {MainWindowLayout::expanded, MainWindowLayout::collapsed, {-1300, 900, 66, 300}, {178, 600, 1188, 0},
         {-1300, 900, 66, 800}, {178, 600, 1188, 0}},
        {MainWindowLayout::expanded, MainWindowLayout::worldView, {-1300, 900, 66, 300}, {178, 600, 1188, 0},
         offsetScreen, {-1300, 900, 66, 800}},
        {MainWindowLayout::controlPanel, MainWindowLayout::expanded, offsetScreen, {-900, 900, -300, 720},
         {-1283, 900, 83, 300}, {178, 600, 1188, 0}},
        {MainWindowLayout::expanded, MainWindowLayout::controlPanel, {-1300, 900, 66, 300}, {178, 600, 1188, 0},
         offsetScreen, {-917, 900, -317, 720}},
    };
    // The screen is set once before the loop. Each fresh layout's first update then docks on this
    // screen before entering from.
    screen.screen = offsetScreen;
    for (const Change& c : changes) {
        MainWindowLayout fresh(screen);
        fresh.updateWindowGeometry(true);
        enter(fresh, c.from);
        screen.window = c.window;
        screen.region = c.region;
        enter(fresh, c.to);
        EXPECT_EQ(screen.window, c.placedWindow) << c.from << " -> " << c.to;
        EXPECT_EQ(screen.region, c.placedRegion) << c.from << " -> " << c.to;
    }
}
