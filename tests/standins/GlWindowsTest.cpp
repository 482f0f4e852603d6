// Windows drawn by the GL area: bottom to top after the draw callbacks, in boxels on the screen.
#include "tests/support/SimGl.h"
#include "tests/support/SimWindows.h"

#include <XPLMDisplay.h>
#include <XPLMPlugin.h>
#include <simctl/datarefs.h>
#include <simctl/windows.h>

#include <vector>

namespace {

struct Painter {
    float r, g, b;
    int draws = 0;
    XPLMPluginID caller = -1;
};

// Fills the window's rectangle with its colour in the simulator's boxel coordinates.
void paint(XPLMWindowID id, void* ref) {
    auto* p = static_cast<Painter*>(ref);
    ++p->draws;
    p->caller = XPLMGetMyID();
    int l, t, r, b;
    XPLMGetWindowGeometry(id, &l, &t, &r, &b);
    glColor4f(p->r, p->g, p->b, 1.0f);
    glBegin(GL_QUADS);
    glVertex2i(l, b);
    glVertex2i(r, b);
    glVertex2i(r, t);
    glVertex2i(l, t);
    glEnd();
}

class GlWindowsTest : public quorin::test::SimGlTest {
protected:
    XPLMWindowID make(Painter& p, int left, int top, int right, int bottom, bool visible = true) {
        auto params = quorin::test::quietWindowParams(left, top, right, bottom);
        params.visible = visible;
        params.drawWindowFunc = paint;
        params.refcon = &p;
        simctl::setCurrentPlugin(plugin);
        auto id = XPLMCreateWindowEx(&params);
        simctl::setCurrentPlugin(XPLM_PLUGIN_XPLANE);
        return id;
    }
    XPLMPluginID plugin = simctl::addPlugin({"Painter", "", "painter", ""});
};

TEST_F(GlWindowsTest, VisibleWindowsAreDrawnBottomToTopInBoxels) {
    Painter red{1, 0, 0}, green{0, 1, 0}, blue{0, 0, 1};
    make(red, 10, 100, 80, 20);
    make(green, 50, 110, 150, 60);
    make(blue, 0, 120, 160, 0, false);
    simctl::frame();
    EXPECT_EQ(red.draws, 1);
    EXPECT_EQ(green.draws, 1);
    EXPECT_EQ(blue.draws, 0);
    EXPECT_EQ(red.caller, plugin);
    auto px = [](int x, int y) {
        auto p = simctl::gl::windowPixel(x, y);
        return std::vector<int>{p.r, p.g, p.b};
    };
    EXPECT_EQ(px(15, 25), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(px(70, 70), (std::vector<int>{0, 255, 0})) << "the later window lies on top";
    EXPECT_EQ(px(145, 105), (std::vector<int>{0, 255, 0}));
    EXPECT_NE(px(5, 5), (std::vector<int>{0, 0, 255})) << "a hidden window is not drawn";

    XPLMBringWindowToFront(simctl::windows().front());
    simctl::frame();
    EXPECT_EQ(px(70, 70), (std::vector<int>{255, 0, 0}));
    // The matrices of window drawing map boxels onto the screen.
    EXPECT_EQ(simctl::getIntArray("sim/graphics/view/viewport"), (std::vector<int>{0, 0, kWidth, kHeight}));
}

// A popped-out window draws into its OS window and one in VR into its VR panel, each with its boxel
// rectangle mapped onto that surface; neither is drawn on the screen, and the screen's matrices are the
// view datarefs' again after the frame.
TEST_F(GlWindowsTest, PoppedOutAndVRWindowsAreDrawnOntoSurfacesOfTheirOwn) {
    simctl::setUiScale(2.0f);
    simctl::setInt("sim/graphics/VR/enabled", 1);
    struct Case {
        XPLMWindowPositioningMode mode;
        int width, height;   // of the surface, pixels
    };
    for (const auto& c : std::vector<Case>{{xplm_WindowPopOut, 80, 60}, {xplm_WindowVR, 40, 30}}) {
        SCOPED_TRACE(c.mode);
        Painter red{1, 0, 0};
        const auto id = make(red, 10, 40, 50, 10);
        XPLMSetWindowPositioningMode(id, c.mode, -1);
        simctl::frame();
        EXPECT_EQ(red.draws, 1);
        const auto surface = simctl::ownSurface(id);
        ASSERT_EQ(surface.width, c.width);
        ASSERT_EQ(surface.height, c.height);
        for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {c.width - 1, c.height - 1}, {c.width / 2, 3}}) {
            const auto p = surface.pixel(x, y);
            EXPECT_EQ((std::vector<int>{p.r, p.g, p.b, p.a}), (std::vector<int>{255, 0, 0, 255})) << x << "," << y;
        }
        EXPECT_NE(simctl::gl::windowPixel(60, 50).r, 255) << "not drawn on the screen";
        EXPECT_EQ(simctl::getIntArray("sim/graphics/view/viewport"), (std::vector<int>{0, 0, 2 * kWidth, 2 * kHeight}));

        XPLMSetWindowIsVisible(id, 0);
        simctl::frame();
        EXPECT_EQ(red.draws, 1) << "a hidden window is not drawn";
        EXPECT_TRUE(simctl::ownSurface(id).rgba.empty());
        XPLMSetWindowIsVisible(id, 1);
        XPLMSetWindowPositioningMode(id, xplm_WindowPositionFree, -1);
        simctl::frame();
        EXPECT_EQ(red.draws, 2);
        EXPECT_EQ(simctl::gl::windowPixel(60, 50).r, 255) << "back on the screen";
        EXPECT_TRUE(simctl::ownSurface(id).rgba.empty());
        XPLMDestroyWindow(id);
    }
}

// Each case places the screen and draws one window; its boxel rectangle must land on the pixels that the
// scale and the screen's corner give, and the view datarefs must say so.
TEST_F(GlWindowsTest, WindowsAreDrawnInGlobalBoxelsOntoThePixelsOfTheScaledScreen) {
    struct Case {
        int originX, originY;
        float scale;
    };
    for (const auto& c : std::vector<Case>{{0, 0, 1.0f}, {0, 0, 2.0f}, {-300, 40, 1.0f}, {-300, 40, 2.0f}}) {
        SCOPED_TRACE(testing::Message() << c.originX << "," << c.originY << " x" << c.scale);
        simctl::reset();
        simctl::setScreenSize(kWidth, kHeight);
        simctl::setDesktopOrigin(c.originX, c.originY);
        simctl::setUiScale(c.scale);
        ASSERT_TRUE(simctl::gl::enable());
        Painter red{1, 0, 0};
        // 40 x 30 boxels, 20 boxels in from the screen's left and 10 up from its bottom.
        const int l = c.originX + 20, b = c.originY + 10;
        make(red, l, b + 30, l + 40, b);
        simctl::frame();
        ASSERT_EQ(red.draws, 1);
        const auto s = c.scale;
        const int pw = static_cast<int>(kWidth * s), ph = static_cast<int>(kHeight * s);
        EXPECT_EQ(simctl::getIntArray("sim/graphics/view/viewport"), (std::vector<int>{0, 0, pw, ph}));
        EXPECT_EQ(simctl::getInt("sim/graphics/view/window_width"), pw);
        EXPECT_EQ(simctl::getInt("sim/graphics/view/window_height"), ph);
        const auto projection = simctl::getFloatArray("sim/graphics/view/projection_matrix");
        // The screen's bottom-left boxel corner is the viewport's corner (-1, -1).
        EXPECT_NEAR(projection[0] * c.originX + projection[12], -1.0f, 1e-5f);
        EXPECT_NEAR(projection[5] * c.originY + projection[13], -1.0f, 1e-5f);
        auto isRed = [](int x, int y) {
            auto p = simctl::gl::windowPixel(x, y);
            return p.r == 255 && p.g == 0 && p.b == 0;
        };
        const int px = static_cast<int>(20 * s), py = static_cast<int>(10 * s);
        const int pr = static_cast<int>(60 * s), pt = static_cast<int>(40 * s);
        EXPECT_TRUE(isRed(px, py));
        EXPECT_TRUE(isRed(pr - 1, pt - 1));
        EXPECT_FALSE(isRed(px - 1, py));
        EXPECT_FALSE(isRed(px, py - 1));
        EXPECT_FALSE(isRed(pr, pt - 1));
        EXPECT_FALSE(isRed(pr - 1, pt));
    }
}

}  // namespace
