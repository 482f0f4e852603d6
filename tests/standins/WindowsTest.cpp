// The stand-in's windows behave as the simulator's do: geometry, modes, gravity, limits, focus and the
// delivery of mouse, wheel, cursor and key events to the top-most window under the point.
#include "tests/support/SimWindows.h"

#include <simctl/datarefs.h>
#include <simctl/keys.h>
#include <simctl/screen.h>
#include <simctl/sim.h>
#include <simctl/windows.h>

#include <XPLMDisplay.h>
#include <XPLMPlugin.h>

#include <gtest/gtest.h>

#include <cstddef>

#include <string>
#include <vector>

namespace {

// What one window heard, with the plug-in the simulator was calling.
struct Heard {
    // what names the callback, x, y and value hold its arguments, and caller is XPLMGetMyID()
    // during the call. Tests use it to check that the window's owner was the current plug-in.
    std::string what;
    int x, y, value;
    XPLMPluginID caller;
    // The defaulted equality lets whole vectors of records be compared in one expectation.
    bool operator==(const Heard&) const = default;
};

// Collects one window's events and decides what its callbacks return: clickResult for both
// buttons, wheelResult for the wheel, and cursor for the cursor query. make fills in id.
struct Probe {
    std::vector<Heard> heard;
    int clickResult = 1;
    int wheelResult = 1;
    XPLMCursorStatus cursor = xplm_CursorArrow;
    XPLMWindowID id = nullptr;
};

Probe* probe(void* refcon) { return static_cast<Probe*>(refcon); }

void onDraw(XPLMWindowID, void* ref) { probe(ref)->heard.push_back({"draw", 0, 0, 0, XPLMGetMyID()}); }
int onClick(XPLMWindowID, int x, int y, XPLMMouseStatus s, void* ref) {
    probe(ref)->heard.push_back({"click", x, y, s, XPLMGetMyID()});
    return probe(ref)->clickResult;
}
int onRightClick(XPLMWindowID, int x, int y, XPLMMouseStatus s, void* ref) {
    probe(ref)->heard.push_back({"right", x, y, s, XPLMGetMyID()});
    return probe(ref)->clickResult;
}
// A key record puts the key in x, the virtual key in y and the flags in value. The losing flag
// turns it into a "lost" record.
void onKey(XPLMWindowID, char key, XPLMKeyFlags flags, char vkey, void* ref, int losing) {
    probe(ref)->heard.push_back({losing ? "lost" : "key", key, vkey, flags, XPLMGetMyID()});
}
XPLMCursorStatus onCursor(XPLMWindowID, int x, int y, void* ref) {
    probe(ref)->heard.push_back({"cursor", x, y, 0, XPLMGetMyID()});
    return probe(ref)->cursor;
}
// Axis and clicks are packed as wheel * 100 + clicks, so axis 1 with -2 clicks gives 98.
int onWheel(XPLMWindowID, int x, int y, int wheel, int clicks, void* ref) {
    probe(ref)->heard.push_back({"wheel", x, y, wheel * 100 + clicks, XPLMGetMyID()});
    return probe(ref)->wheelResult;
}

class StandinWindowsTest : public ::testing::Test {
protected:
    // Each test starts on a reset 1920 by 1080 screen, with a fresh plug-in that owns the windows
    // make creates.
    void SetUp() override {
        simctl::reset();
        simctl::setScreenSize(1920, 1080);
        plugin = simctl::addPlugin({"Windows", "", "windows", ""});
    }
    void TearDown() override { EXPECT_EQ(simctl::threadFaults(), 0); }

    // A parameter block whose callbacks report to the probe.
    static XPLMCreateWindow_t probeParams(Probe& p, int left, int top, int right, int bottom) {
        auto params = quorin::test::quietWindowParams(left, top, right, bottom);
        params.drawWindowFunc = onDraw;
        params.handleMouseClickFunc = onClick;
        params.handleKeyFunc = onKey;
        params.handleCursorFunc = onCursor;
        params.handleMouseWheelFunc = onWheel;
        params.handleRightClickFunc = onRightClick;
        params.refcon = &p;
        return params;
    }
    XPLMWindowID make(Probe& p, int left, int top, int right, int bottom, bool visible = true,
                      XPLMWindowDecoration decoration = xplm_WindowDecorationNone) {
        auto params = probeParams(p, left, top, right, bottom);
        params.visible = visible;
        params.decorateAsFloatingWindow = decoration;
        // The window is created while the test plug-in is current, so it becomes the owner. The
        // simulator is made current again afterwards, so the test's later calls run as the
        // simulator.
        simctl::setCurrentPlugin(plugin);
        p.id = XPLMCreateWindowEx(&params);
        simctl::setCurrentPlugin(XPLM_PLUGIN_XPLANE);
        return p.id;
    }

    XPLMPluginID plugin = 0;
};

TEST_F(StandinWindowsTest, CreationKeepsGeometryVisibilityAndOwnerAndDestroyForgetsTheWindow) {
    Probe p;
    auto id = make(p, 100, 980, 700, 580, false);
    ASSERT_NE(id, nullptr);
    int l = 0, t = 0, r = 0, b = 0;
    XPLMGetWindowGeometry(id, &l, &t, &r, &b);
    EXPECT_EQ((std::vector{l, t, r, b}), (std::vector{100, 980, 700, 580}));
    EXPECT_EQ(XPLMGetWindowIsVisible(id), 0);
    EXPECT_EQ(simctl::windowState(id).owner, plugin);
    EXPECT_EQ(XPLMGetWindowRefCon(id), &p);
    XPLMSetWindowIsVisible(id, 1);
    XPLMSetWindowGeometry(id, 10, 500, 310, 400);
    // x 311 lies just past the right edge at 310 and finds no window.
    EXPECT_EQ(simctl::windowAt(20, 450), id);
    EXPECT_EQ(simctl::windowAt(311, 450), nullptr);
    XPLMDestroyWindow(id);
    EXPECT_FALSE(simctl::windowExists(id));
    EXPECT_EQ(simctl::windowAt(20, 450), nullptr);
}

TEST_F(StandinWindowsTest, ScreenBoundsFollowTheScreenSizeAndGravityMovesWindowEdges) {
    Probe fixed, stretched;
    auto a = make(fixed, 100, 980, 400, 880);
    auto b = make(stretched, 100, 980, 400, 880);
    // Each factor is the share of the screen's growth that an edge follows. The screen grows by
    // 1000 wide and 200 tall, so right gains 1000 and top gains 200, while left and bottom, at 0,
    // stay put.
    XPLMSetWindowGravity(b, 0.0f, 1.0f, 1.0f, 0.0f);
    simctl::setScreenSize(2920, 1280);
    int l, t, r, bo;
    XPLMGetScreenBoundsGlobal(&l, &t, &r, &bo);
    EXPECT_EQ((std::vector{l, t, r, bo}), (std::vector{0, 1280, 2920, 0}));
    int w, h;
    XPLMGetScreenSize(&w, &h);
    EXPECT_EQ(w, 2920);
    EXPECT_EQ(h, 1280);
    auto sa = simctl::windowState(a), sb = simctl::windowState(b);
    // Default gravity keeps the distance to the top-left corner.
    EXPECT_EQ((std::vector{sa.left, sa.top, sa.right, sa.bottom}), (std::vector{100, 1180, 400, 1080}));
    EXPECT_EQ((std::vector{sb.left, sb.top, sb.right, sb.bottom}), (std::vector{100, 1180, 1400, 880}));
}

TEST_F(StandinWindowsTest, PositioningModesCentrePopOutAndVR) {
    Probe p;
    auto id = make(p, 100, 980, 500, 780);
    XPLMSetWindowPositioningMode(id, xplm_WindowCenterOnMonitor, -1);
    auto s = simctl::windowState(id);
    // Centring 400 by 200 on 1920 by 1080 gives left (1920 - 400) / 2 = 760 and bottom (1080 -
    // 200) / 2 = 440.
    EXPECT_EQ((std::vector{s.left, s.top, s.right, s.bottom}), (std::vector{760, 640, 1160, 440}));

    // VR is ignored while the headset is off.
    XPLMSetWindowPositioningMode(id, xplm_WindowVR, -1);
    EXPECT_EQ(XPLMWindowIsInVR(id), 0);
    simctl::setInt("sim/graphics/VR/enabled", 1);
    XPLMSetWindowPositioningMode(id, xplm_WindowVR, -1);
    EXPECT_EQ(XPLMWindowIsInVR(id), 1);
    int vw = 0, vh = 0;
    XPLMGetWindowGeometryVR(id, &vw, &vh);
    // The VR size is the window's own width and height in boxels.
    EXPECT_EQ(vw, 400);
    EXPECT_EQ(vh, 200);
    EXPECT_EQ(simctl::windowAt(800, 500), nullptr) << "a window in VR is not on the desktop";

    XPLMSetWindowPositioningMode(id, xplm_WindowPopOut, -1);
    EXPECT_EQ(XPLMWindowIsInVR(id), 0);
    EXPECT_EQ(XPLMWindowIsPoppedOut(id), 1);
    int ol, ot, orr, ob;
    XPLMGetWindowGeometryOS(id, &ol, &ot, &orr, &ob);
    // Popping out takes the last desktop rectangle as the OS window's rectangle, and at scale 1
    // with the origin at 0,0 the numbers are unchanged.
    EXPECT_EQ((std::vector{ol, ot, orr, ob}), (std::vector{760, 640, 1160, 440}));
    XPLMSetWindowGeometryOS(id, 0, 300, 200, 0);
    // Setting the OS geometry changes only the OS rectangle, read back here as osRight.
    EXPECT_EQ(simctl::windowState(id).osRight, 200);
    EXPECT_EQ(simctl::windowAt(800, 500), nullptr) << "a popped-out window is not on the main screen";

    XPLMSetWindowPositioningMode(id, xplm_WindowPositionFree, -1);
    EXPECT_EQ(XPLMWindowIsPoppedOut(id), 0);
    // In free mode the window is again found on the desktop at its centred place.
    EXPECT_EQ(simctl::windowAt(800, 500), id);
}

TEST_F(StandinWindowsTest, UserResizesAreHeldToTheResizingLimits) {
    Probe p;
    auto id = make(p, 100, 900, 500, 700);
    // The limits are minimum width 200, minimum height 100, maximum width 600 and maximum height
    // 300.
    XPLMSetWindowResizingLimits(id, 200, 100, 600, 300);
    struct Case {
        int l, t, r, b;
        std::vector<int> expected;
    };
    // Each case starts from the previous result. In the first case 150 - 100 is under 200, so
    // right becomes 300. In the second, with both edges moved, right is kept at 700 and left is
    // held to 100. In the last, a 450-tall request becomes 950 - 300 = 650.
    for (const auto& c : std::vector<Case>{
             {100, 900, 150, 700, {100, 900, 300, 700}},    // right edge pulled in below the minimum width
             {0, 900, 700, 700, {100, 900, 700, 700}},      // wider than the maximum, left edge moved
             {100, 950, 700, 700, {100, 950, 700, 700}},    // within limits
             {100, 950, 700, 500, {100, 950, 700, 650}},    // bottom dragged past the maximum height
         }) {
        simctl::resizeByUser(id, c.l, c.t, c.r, c.b);
        auto s = simctl::windowState(id);
        EXPECT_EQ((std::vector{s.left, s.top, s.right, s.bottom}), c.expected);
    }
}

TEST_F(StandinWindowsTest, MouseGoesToTheTopMostWindowThatTakesItAndDragsFollowThePress) {
    Probe below, above;
    auto a = make(below, 0, 600, 400, 200);
    auto b = make(above, 200, 500, 600, 100);
    EXPECT_EQ(simctl::windowAt(300, 300), b);

    // The press, a drag outside the window and the release all go to b, with mouse statuses 1, 2
    // and 3 (down, drag, up).
    EXPECT_EQ(simctl::mouseDown(300, 300), b);
    EXPECT_EQ(simctl::mouseDrag(900, 900), b) << "drags follow the press outside the window";
    EXPECT_EQ(simctl::mouseUp(901, 901), b);
    EXPECT_EQ(above.heard, (std::vector<Heard>{{"click", 300, 300, 1, plugin},
                                               {"click", 900, 900, 2, plugin},
                                               {"click", 901, 901, 3, plugin}}));
    EXPECT_TRUE(below.heard.empty());

    // A window that declines lets the press through to the one below, which then gets the drag.
    above.heard.clear();
    // A click result of 0 declines the press. It falls to a, which then hears the down and the
    // drag, while above hears only its declined down.
    above.clickResult = 0;
    EXPECT_EQ(simctl::mouseDown(300, 300), a);
    EXPECT_EQ(simctl::mouseDrag(310, 310), a);
    EXPECT_EQ(above.heard.size(), 1u);
    EXPECT_EQ(below.heard.size(), 2u);
    simctl::mouseUp(310, 310);
    // The window that took the press came to the front.
    EXPECT_EQ(simctl::windowAt(300, 300), a);

    // Nobody takes a press outside every window.
    EXPECT_EQ(simctl::mouseDown(1500, 900), nullptr);
    // The mouse location is updated even when no window takes the event.
    EXPECT_EQ(simctl::mouseUp(1500, 900), nullptr);
    int mx, my;
    XPLMGetMouseLocationGlobal(&mx, &my);
    EXPECT_EQ(mx, 1500);
    EXPECT_EQ(my, 900);
}

TEST_F(StandinWindowsTest, RightButtonWheelAndCursorReachTheWindowUnderThePoint) {
    Probe below, above;
    auto a = make(below, 0, 600, 400, 200);
    auto b = make(above, 200, 500, 600, 100);
    EXPECT_EQ(simctl::rightMouseDown(250, 250), b);
    EXPECT_EQ(simctl::rightMouseUp(250, 250), b);
    // The right down and up arrive as statuses 1 and 3, so the last record is the release.
    EXPECT_EQ(above.heard.back(), (Heard{"right", 250, 250, 3, plugin}));

    above.wheelResult = 0;
    // above declines the wheel, so a below gets it. 50,300 lies only inside a, and 900,900 lies in
    // neither window.
    EXPECT_EQ(simctl::scrollWheel(250, 260, 1, -2), a);
    EXPECT_EQ(below.heard.back(), (Heard{"wheel", 250, 260, 98, plugin}));
    EXPECT_EQ(simctl::scrollWheel(50, 300, 0, 3), a);
    EXPECT_EQ(simctl::scrollWheel(900, 900, 0, 3), nullptr);

    above.cursor = xplm_CursorHidden;
    // moveMouse returns the chosen cursor: above's hidden cursor, then below's arrow at 50,550,
    // then the simulator's default where no window lies.
    EXPECT_EQ(simctl::moveMouse(300, 300), xplm_CursorHidden);
    EXPECT_EQ(simctl::moveMouse(50, 550), xplm_CursorArrow);
    EXPECT_EQ(simctl::moveMouse(900, 900), xplm_CursorDefault);
    XPLMSetWindowIsVisible(b, 0);
    // With b hidden, 300,300 falls to a and its arrow.
    EXPECT_EQ(simctl::moveMouse(300, 300), xplm_CursorArrow) << "a hidden window takes no events";
}

TEST_F(StandinWindowsTest, FocusedWindowTakesKeysAndHearsWhenItLosesTheFocus) {
    Probe first, second;
    auto a = make(first, 0, 600, 400, 200);
    auto b = make(second, 500, 600, 900, 200);
    // typeKey returns true when the key goes on to the simulator and false when a focused window
    // takes it.
    EXPECT_TRUE(simctl::typeKey('x', xplm_DownFlag, 'X')) << "without focus keys go on to the simulator";
    EXPECT_TRUE(first.heard.empty());

    XPLMTakeKeyboardFocus(a);
    EXPECT_EQ(XPLMHasKeyboardFocus(a), 1);
    EXPECT_FALSE(simctl::typeKey('q', xplm_DownFlag | xplm_ShiftFlag, 'Q'));
    // The focused window's record carries key q, virtual key Q and the flags as its value.
    EXPECT_EQ(first.heard.back(), (Heard{"key", 'q', 'Q', xplm_DownFlag | xplm_ShiftFlag, plugin}));

    XPLMTakeKeyboardFocus(b);
    // Moving focus calls the old holder's key callback with losing set, and that gives the "lost"
    // record.
    EXPECT_EQ(first.heard.back().what, "lost");
    EXPECT_EQ(simctl::keyboardFocus(), b);
    XPLMTakeKeyboardFocus(nullptr);
    EXPECT_EQ(second.heard.back().what, "lost");
    EXPECT_EQ(simctl::keyboardFocus(), nullptr);
    // With no window focused, a query for null answers 1.
    EXPECT_EQ(XPLMHasKeyboardFocus(nullptr), 1) << "the simulator itself has the focus";
}

TEST_F(StandinWindowsTest, BringingToFrontChangesTheOrder) {
    Probe below, above;
    make(below, 0, 600, 400, 200);
    make(above, 200, 500, 600, 100);
    // windows() lists from bottom to top, so the later window comes last.
    EXPECT_EQ(simctl::windows(), (std::vector<XPLMWindowID>{below.id, above.id}));
    XPLMBringWindowToFront(below.id);
    EXPECT_EQ(XPLMIsWindowInFront(below.id), 1);
    EXPECT_EQ(XPLMIsWindowInFront(above.id), 0);
    EXPECT_EQ(simctl::windows(), (std::vector<XPLMWindowID>{above.id, below.id}));
    simctl::frame();
    // No GL area was enabled, so the frame calls no draw callback.
    EXPECT_TRUE(below.heard.empty()) << "without the GL area nothing is drawn";
}

// The simulator takes no null callback; only an older, shorter block may lack the right-click one.
TEST_F(StandinWindowsTest, NullCallbacksAreRefusedAsTheCallersFault) {
    Probe p;
    auto full = [&] { return probeParams(p, 0, 100, 100, 0); };
    using Blank = void (*)(XPLMCreateWindow_t&);
    // Each entry nulls one callback of a complete block. Each refused creation returns null and
    // adds one thread fault, tallied in faults.
    const std::vector<std::pair<const char*, Blank>> blanks{
        {"draw", [](XPLMCreateWindow_t& b) { b.drawWindowFunc = nullptr; }},
        {"mouse click", [](XPLMCreateWindow_t& b) { b.handleMouseClickFunc = nullptr; }},
        {"key", [](XPLMCreateWindow_t& b) { b.handleKeyFunc = nullptr; }},
        {"cursor", [](XPLMCreateWindow_t& b) { b.handleCursorFunc = nullptr; }},
        {"mouse wheel", [](XPLMCreateWindow_t& b) { b.handleMouseWheelFunc = nullptr; }},
        {"right click", [](XPLMCreateWindow_t& b) { b.handleRightClickFunc = nullptr; }},
    };
    int faults = 0;
    for (const auto& [name, blank] : blanks) {
        auto params = full();
        blank(params);
        EXPECT_EQ(XPLMCreateWindowEx(&params), nullptr) << name;
        EXPECT_EQ(simctl::threadFaults(), ++faults) << name;
    }
    EXPECT_TRUE(simctl::windows().empty());

    auto older = full();
    // A structSize that ends at the right-click field marks a block without that field, so its
    // null right-click is not counted as missing.
    older.structSize = static_cast<int>(offsetof(XPLMCreateWindow_t, handleRightClickFunc));
    older.handleRightClickFunc = nullptr;
    const auto id = XPLMCreateWindowEx(&older);
    EXPECT_NE(id, nullptr) << "the older block has no right-click callback to give";
    // Lacking a right-click callback, the window takes no right press, and no fault is added.
    EXPECT_EQ(simctl::rightMouseDown(50, 50), nullptr) << "right clicks reach the simulator";
    EXPECT_EQ(simctl::threadFaults(), faults);
    // The reset also clears the faults counted here, which TearDown expects to be zero.
    simctl::reset();
}

TEST_F(StandinWindowsTest, TheDefaultCursorLeavesTheChoiceToTheWindowsBelow) {
    Probe below, above;
    make(below, 0, 600, 400, 200);
    make(above, 200, 500, 600, 100);
    above.cursor = xplm_CursorDefault;
    // above answers default, so the search goes on to below, whose arrow is used. Each window
    // heard the query once.
    EXPECT_EQ(simctl::moveMouse(300, 300), xplm_CursorArrow) << "the window below decides";
    EXPECT_EQ(above.heard, (std::vector<Heard>{{"cursor", 300, 300, 0, plugin}}));
    EXPECT_EQ(below.heard, (std::vector<Heard>{{"cursor", 300, 300, 0, plugin}}));
    below.cursor = xplm_CursorDefault;
    // When every window answers default, the simulator's default cursor is returned.
    EXPECT_EQ(simctl::moveMouse(310, 310), xplm_CursorDefault) << "then the simulator";
    EXPECT_EQ(below.heard.size(), 2u);
    above.cursor = xplm_CursorHidden;
    below.heard.clear();
    EXPECT_EQ(simctl::moveMouse(320, 320), xplm_CursorHidden);
    // above's hidden cursor ends the search before below is asked.
    EXPECT_TRUE(below.heard.empty()) << "a window that chose a cursor ends the search";
}

// Decorations 2 and 3 stop clicks in their bounds: the press stays with the window, whose handler then
// hears the drags and the release; nothing below or in the simulator sees the gesture.
TEST_F(StandinWindowsTest, SelfDecoratedWindowsLetNoClickThroughTheirBounds) {
    // Even with clicks declined, the window keeps the press, and the drag and release at 100,550,
    // outside its bounds, stay with it.
    for (const auto decoration : {xplm_WindowDecorationSelfDecorated, xplm_WindowDecorationSelfDecoratedResizable}) {
        SCOPED_TRACE(decoration);
        Probe below, above;
        make(below, 0, 600, 400, 200);
        const auto id = make(above, 200, 500, 600, 100, true, decoration);
        above.clickResult = 0;
        EXPECT_EQ(simctl::mouseDown(300, 300), id);
        EXPECT_EQ(simctl::mouseDrag(100, 550), id);
        EXPECT_EQ(simctl::mouseUp(100, 550), id);
        EXPECT_EQ(simctl::rightMouseDown(300, 300), id);
        EXPECT_EQ(simctl::rightMouseUp(300, 300), id);
        EXPECT_EQ(above.heard, (std::vector<Heard>{{"click", 300, 300, 1, plugin},
                                                   {"click", 100, 550, 2, plugin},
                                                   {"click", 100, 550, 3, plugin},
                                                   {"right", 300, 300, 1, plugin},
                                                   {"right", 300, 300, 3, plugin}}));
        EXPECT_TRUE(below.heard.empty());
        // 100,550 is outside the self-decorated window but inside below, so below gets that press.
        EXPECT_EQ(simctl::mouseDown(100, 550), below.id) << "outside it the window below is reached";
        simctl::mouseUp(100, 550);
        // Both windows are destroyed so that the next decoration starts with none from this loop.
        XPLMDestroyWindow(below.id);
        XPLMDestroyWindow(id);
    }
    Probe below, plain;
    make(below, 0, 600, 400, 200);
    make(plain, 200, 500, 600, 100);
    plain.clickResult = 0;
    // With the same layout and no decoration, the declined press falls to the window below.
    EXPECT_EQ(simctl::mouseDown(300, 300), below.id) << "an undecorated window lets the press through";
}

// Decoration 3 gets the simulator's resize handles just outside its edges; the window's handler hears
// nothing of a resize, and decoration 2 has no handles.
TEST_F(StandinWindowsTest, ResizableSelfDecoratedWindowsResizeByHandlesOutsideTheirEdges) {
    Probe p;
    // The presses start just outside the edges: 503 is 3 past right 500, 95,605 is 5 out from the
    // top-left corner, and 194 is 6 below bottom 200.
    const auto id = make(p, 100, 600, 500, 200, true, xplm_WindowDecorationSelfDecoratedResizable);
    XPLMSetWindowResizingLimits(id, 200, 100, 1000, 1000);
    auto rect = [&] {
        auto s = simctl::windowState(id);
        return std::vector<int>{s.left, s.top, s.right, s.bottom};
    };
    struct Case {
        const char* what;
        int fromX, fromY;
        std::vector<std::pair<int, int>> path;
        std::vector<int> expected;
    };
    // Each case starts from the previous rectangle. Going from 503 to 553 moves right by 50, to
    // 550. Dragging left to 500 would leave 45 wide, so left stops at 550 - 200 = 350. Dragging
    // the top to 100 stops at 156 + 100 = 256.
    for (const auto& c : std::vector<Case>{
             {"right edge, two drags", 503, 400, {{530, 410}, {553, 380}}, {100, 600, 550, 200}},
             {"top-left corner", 95, 605, {{45, 655}}, {50, 650, 550, 200}},
             {"bottom edge", 300, 194, {{300, 150}}, {50, 650, 550, 156}},
             {"left edge held to the minimum width", 45, 400, {{500, 400}}, {350, 650, 550, 156}},
             {"top edge held to the minimum height", 400, 656, {{400, 100}}, {350, 256, 550, 156}},
         }) {
        EXPECT_EQ(simctl::dragMouse(c.fromX, c.fromY, c.path), id) << c.what;
        EXPECT_EQ(rect(), c.expected) << c.what;
    }
    EXPECT_TRUE(p.heard.empty()) << "the handles are the simulator's";
    // 557 lies 7 past the right edge at 550, beyond the handle, and the press reaches no window.
    EXPECT_EQ(simctl::mouseDown(557, 200), nullptr) << "beyond the handle";
    simctl::mouseUp(557, 200);
    // 552 is within the handle's reach, yet a right press there returns no window.
    EXPECT_EQ(simctl::rightMouseDown(552, 200), nullptr) << "the right button resizes nothing";
    simctl::rightMouseUp(552, 200);

    Probe fixedSize;
    const auto fixed = make(fixedSize, 700, 600, 900, 400, true, xplm_WindowDecorationSelfDecorated);
    // 903 is 3 past the right edge at 900, where decoration 3 would offer a handle. Here the press
    // finds nothing and the right edge stays at 900.
    EXPECT_EQ(simctl::mouseDown(903, 500), nullptr) << "decoration 2 has no handles";
    simctl::mouseUp(903, 500);
    EXPECT_EQ(simctl::windowState(fixed).right, 900);
}

}  // namespace
