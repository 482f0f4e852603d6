// The region window: the engine's surface, drawing and mouse input limited to a rectangle of the screen
// or of the window, in the stand-in simulator with the stand-in engine.
#include "plugin/windows/TavloRegionWindow.h"

#include "tests/framework/ui/TavloTestSupport.h"
#include "tests/plugin/camera/LogCapture.h"
#include "tests/support/PlacedScreen.h"

#include <simctl/gl.h>
#include <simctl/screen.h>
#include <simctl/sim.h>
#include <simctl/windows.h>

#include <XPLMDisplay.h>
#include <epoxy/gl.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using quorin::test::Pointer;

using quorin::TavloRegionWindow;
using Mode = TavloRegionWindow::RegionMode;

using quorin::test::isTitleBand;


// Every case runs on each placement of the screen (tests/support/PlacedScreen.h): positions are boxels
// from the screen's corner.
class TavloRegionWindowTest : public quorin::test::PlacedScreenTest {
protected:
    // Each case starts from a reset simulator with the screen placed as this instance's parameter
    // says; without a Mesa OpenGL context the window cannot draw, so the case stops here rather
    // than failing later on pixel reads.
    void SetUp() override {
        simctl::reset();
        placeScreen(1920, 1080);
        ASSERT_TRUE(simctl::gl::enable()) << "no Mesa OpenGL context";
        // 400 × 300 at left 100, top 980, right 500, bottom 680.
        window = std::make_unique<TavloRegionWindow>(400, 300, xplm_WindowDecorationNone, files.assets(),
                                                     files.icuData(), nullptr);
        // The engine is fetched only after the validity check, so every tavloctl call in the cases
        // talks to the engine this window's binding owns.
        ASSERT_TRUE(window->isValid());
        engine = window->getTavloBinding()->getEngine();
    }
    // Checked after every case: a GL error left pending by drawing, or a thread fault the
    // simulator counted, fails the case even when its own expectations passed.
    void TearDown() override {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(simctl::threadFaults(), 0);
    }

    // Makes the window span the whole 1920 × 1080 screen, so a screen region can lie anywhere on
    // the screen and still be within the window.
    void coverTheScreen() { setGeometry(window->getXWindow(), 0, 1080, 1920, 0); }
    // A region of the screen, in the screen's boxels.
    void setScreenRegion(int left, int top, int right, int bottom) { window->setRegion(gx(left), gy(top), gx(right), gy(bottom)); }

    // Returns only the pointer events the engine received since the previous call, remembering in
    // seen how many were handed out; a call whose result is thrown away marks everything so far as
    // seen, which the cases use to skip events from their setup frames.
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
    // Count of the engine's pointer events already returned by newPointerEvents.
    std::size_t seen = 0;
};

TEST_P(TavloRegionWindowTest, AScreenRegionIsTheEnginesSurfaceAndAloneIsDrawn) {
    coverTheScreen();
    window->setRegionMode(Mode::ScreenRegion);
    setScreenRegion(200, 900, 600, 600);   // 400 × 300, the engine's size already
    const auto metrics = tavloctl::windowMetrics(engine).size();
    tavloctl::flush(engine);
    simctl::frame();
    // The region 200..600 by 600..900 matches the engine's 400 × 300, so drawing it sends no
    // metrics event.
    EXPECT_EQ(tavloctl::windowMetrics(engine).size(), metrics);
    // 895 is five boxels below the region's top at 900, where the engine's title band is drawn;
    // 905 lies above the region and 650 beyond its right edge at 600, so both show the simulator.
    EXPECT_TRUE(isTitleBand(pixel(300, 895)));
    EXPECT_FALSE(isTitleBand(pixel(300, 905))) << "above the region: the simulator's";
    EXPECT_FALSE(isTitleBand(pixel(650, 895))) << "beside the region";

    // Another size: one metrics event at the next draw, and a transparent region until the frame comes.
    tavloctl::holdFrames(engine);
    // With frames held, the new region 200..700 by 700..900 cannot be filled yet; two simulator
    // frames give the window time to send the metrics while still drawing nothing from the engine.
    setScreenRegion(200, 900, 700, 700);   // 500 × 200
    simctl::frame();
    simctl::frame();
    auto sent = tavloctl::windowMetrics(engine);
    // Exactly one metrics event for the size change, counted from the same-size baseline, although
    // two frames ran.
    ASSERT_EQ(sent.size(), metrics + 1);
    EXPECT_EQ(sent.back().width, 500u);
    EXPECT_EQ(sent.back().height, 200u);
    EXPECT_FALSE(isTitleBand(pixel(300, 895))) << "transparent while the frame is awaited";

    tavloctl::releaseFrames(engine);
    // Releasing lets the held frame through at the new width of 500; it still needs two simulator
    // frames before the window draws it.
    ASSERT_EQ(tavloctl::lastFrame(engine).width, 500u);
    simctl::frame();   // the frame goes into the buffer ring
    simctl::frame();   // and reaches the texture
    // x 650 is now inside the wider region (200..700) and 750 beyond it; the metrics count staying
    // at baseline plus one shows the later frames sent no repeat.
    EXPECT_TRUE(isTitleBand(pixel(650, 895)));
    EXPECT_FALSE(isTitleBand(pixel(750, 895)));
    EXPECT_EQ(tavloctl::windowMetrics(engine).size(), metrics + 1);
}

// At 975, five boxels below the window's top at 980, the engine's title band shows in the mode the
// window starts in; an idle draw must repeat exactly the same pixels.
TEST_P(TavloRegionWindowTest, AFrameThatComesAfterIdleDrawsReachesTheScreen) {
    for (int i = 0; i < 5; ++i)   // the engine draws nothing new: the same frame stays on screen
        simctl::frame();
    EXPECT_TRUE(isTitleBand(pixel(300, 975)));
    const auto idle = simctl::gl::readWindowPixels();
    simctl::frame();
    EXPECT_EQ(simctl::gl::readWindowPixels(), idle);

    // A new status line makes the engine draw after the idle frames; two frames bring it on
    // screen, and three more show the changed image then stays unchanged.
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

// Positions sent to the engine are measured from the region's left and top: the press at 250,850
// arrives as 250 − 200 = 50 and 900 − 850 = 50.
TEST_P(TavloRegionWindowTest, InAScreenRegionOnlyTheRegionTakesTheMouseInRegionPositions) {
    coverTheScreen();
    window->setRegionMode(Mode::ScreenRegion);
    setScreenRegion(200, 900, 600, 600);
    simctl::frame();
    newPointerEvents();

    // A press outside the region is not the window's (nullptr), and neither it nor its release
    // reaches the engine.
    EXPECT_EQ(mouseDown(1000, 100), nullptr) << "outside the region: the simulator's";
    mouseUp(1000, 100);
    EXPECT_TRUE(newPointerEvents().empty());
    EXPECT_EQ(mouseDown(250, 850), window->getXWindow());
    mouseDrag(260, 840);
    // Once a press started inside, its release goes to the engine wherever it lands, here as 1000
    // − 200 = 800 and 900 − 100 = 800, with no buttons held.
    mouseUp(1000, 100);   // released outside the region
    EXPECT_EQ(newPointerEvents(), (std::vector<Pointer>{{kTavloPointerDown, 50, 50, 1},
                                                         {kTavloPointerMove, 60, 60, 1},
                                                         {kTavloPointerUp, 800, 800, 0}}));

    // The right button is reported as buttons 2; its press is taken but its release returns false
    // so the simulator also sees it, though the engine still gets the up event at 100, 200.
    EXPECT_TRUE(window->onRightClick(gx(300), gy(700), xplm_MouseDown));
    EXPECT_FALSE(window->onRightClick(gx(300), gy(700), xplm_MouseUp)) << "sent, and passed on";
    EXPECT_EQ(newPointerEvents(), (std::vector<Pointer>{{kTavloPointerDown, 100, 200, 2},
                                                         {kTavloPointerUp, 100, 200, 0}}));

    // Hovering inside gives the default cursor and a hover event at 210 − 200 = 10, 900 − 890 =
    // 10; moving outside to x 700 gives no event.
    EXPECT_EQ(moveMouse(210, 890), xplm_CursorDefault);
    moveMouse(700, 890);
    EXPECT_EQ(newPointerEvents(), (std::vector<Pointer>{{kTavloPointerHover, 10, 10, 0}}));
}

// In a window region the engine's positions are measured from the window's left and top, not the
// region's: the press at 200,800 arrives as 200 − 100 = 100 and 980 − 800 = 180.
TEST_P(TavloRegionWindowTest, InAWindowRegionClicksOutsideItReachTheEngineOnlyAsReleases) {
    window->setRegionMode(Mode::WindowRegion);
    window->setRegion(50, 250, 350, 50);   // from the window's left and bottom edges
    simctl::frame();
    newPointerEvents();

    // 120,700 is inside the window but left of the region's 150, so the press is not taken.
    EXPECT_EQ(mouseDown(120, 700), nullptr);
    mouseUp(120, 700);
    EXPECT_EQ(mouseDown(200, 800), window->getXWindow());
    // A release outside the region after a press inside is still taken, and reaches the engine as
    // 20, 280.
    EXPECT_EQ(mouseUp(120, 700), window->getXWindow());
    EXPECT_EQ(newPointerEvents(), (std::vector<Pointer>{{kTavloPointerDown, 100, 180, 1},
                                                         {kTavloPointerUp, 20, 280, 0}}));
    EXPECT_EQ(moveMouse(120, 700), xplm_CursorDefault);
    EXPECT_TRUE(newPointerEvents().empty()) << "no hover outside the region";
}

// A screen region's edges belong to it; one boxel beyond is the simulator's.
TEST_P(TavloRegionWindowTest, AScreenRegionsEdgesAreInside) {
    coverTheScreen();
    window->setRegionMode(Mode::ScreenRegion);
    setScreenRegion(200, 900, 600, 600);
    simctl::frame();
    newPointerEvents();
    struct Case {
        int x, y;
        bool inside;
    };
    // All four corners are inside, and each point one boxel beyond an edge is outside; inside
    // cases expect a down and an up at the same region position, outside cases no events.
    for (const auto& c : std::vector<Case>{{200, 900, true},
                                           {600, 600, true},
                                           {200, 600, true},
                                           {600, 900, true},
                                           {199, 750, false},
                                           {601, 750, false},
                                           {400, 901, false},
                                           {400, 599, false}}) {
        // Names the position in failure output, since every case shares the same expectations.
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(mouseDown(c.x, c.y), c.inside ? window->getXWindow() : nullptr);
        mouseUp(c.x, c.y);
        const std::vector<Pointer> expected{{kTavloPointerDown, c.x - 200.0, 900.0 - c.y, 1},
                                            {kTavloPointerUp, c.x - 200.0, 900.0 - c.y, 0}};
        EXPECT_EQ(newPointerEvents(), c.inside ? expected : std::vector<Pointer>{});
    }
}

// A window region is measured from the window's left and bottom edges: each press below lies in it by
// one reading and outside it by the other (the region taken as screen boxels), or on its edges.
TEST_P(TavloRegionWindowTest, AWindowRegionIsMeasuredFromTheWindowsEdges) {
    window->setRegionMode(Mode::WindowRegion);
    window->setRegion(50, 250, 350, 50);   // the window's 150..450 by 730..930
    simctl::frame();
    newPointerEvents();
    struct Case {
        int x, y;
        bool inside;
    };
    // Inside cases lie within the window's 150..450 by 730..930.
    for (const auto& c : std::vector<Case>{{420, 800, true},
                                           {120, 800, false},
                                           {200, 740, true},
                                           {200, 720, false},
                                           {150, 730, true},
                                           {450, 930, true},
                                           {149, 800, false},
                                           {451, 800, false},
                                           {300, 729, false},
                                           {300, 931, false}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(mouseDown(c.x, c.y), c.inside ? window->getXWindow() : nullptr);
        mouseUp(c.x, c.y);
        const auto events = newPointerEvents();
        // Two events for a press inside means its release reached the engine too; a press outside
        // yields none.
        ASSERT_EQ(events.size(), c.inside ? 2u : 0u);
        if (c.inside) {
            // Window-relative position: 420,800 arrives as 420 − 100 = 320 and 980 − 800 = 180.
            EXPECT_EQ(events.front(), (Pointer{kTavloPointerDown, c.x - 100.0, 980.0 - c.y, 1}));
        }
    }
}

// With no region mode set, a release at 900,200, outside the window's 100..500 by 680..980, still
// belongs to the window and ends the press as 800, 780; with no button held afterwards the mouse
// state maps to hover.
TEST_P(TavloRegionWindowTest, InTheWholeWindowAReleaseOutsideTheContentStillEndsThePress) {
    simctl::frame();
    newPointerEvents();
    EXPECT_EQ(mouseDown(200, 800), window->getXWindow());
    EXPECT_EQ(mouseUp(900, 200), window->getXWindow());
    EXPECT_EQ(newPointerEvents(), (std::vector<Pointer>{{kTavloPointerDown, 100, 180, 1},
                                                         {kTavloPointerUp, 800, 780, 0}}));
    EXPECT_EQ(window->getTavloPhaseFromMouseState(), kTavloPointerHover);
}

// Runs each case once per screen placement in kScreenPlacements, named by placementName.
INSTANTIATE_TEST_SUITE_P(Screens, TavloRegionWindowTest, ::testing::ValuesIn(quorin::test::kScreenPlacements),
                         quorin::test::placementName);

}  // namespace
