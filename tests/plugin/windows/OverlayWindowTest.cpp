// Overlay windows in the stand-in simulator with Mesa: drawn by Dear ImGui (pixels read back), moved
// and resized by the mouse within their limits, stored on release, deleted by their button, and
// passing the mouse on to the main window.
#include "plugin/windows/OverlayWindow.h"

#include "framework/ui/FloatingWindow.h"
#include "plugin/presets/Overlays.h"
#include "tests/plugin/camera/LogCapture.h"
#include "tests/support/PlacedScreen.h"
#include "tests/support/TempDir.h"

#include <simctl/gl.h>
#include <simctl/screen.h>
#include <simctl/sim.h>
#include <simctl/windows.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using quorin::OverlayWindow;
using quorin::Overlays;

// Plays the main window: records what the overlay window passes on, in boxels from the screen's corner.
struct MainWindowDouble : yarlo::ui::FloatingWindow {
    struct Click {
        int x, y, status;
        bool external;
        bool operator==(const Click&) const = default;
    };
    MainWindowDouble() : FloatingWindow(50, 50, 0) { setVisible(false); }
    bool onClick(int x, int y, int status) override {
        clicks.push_back({x - screenLeft, y - screenBottom, status, external});
        return true;
    }
    int onCursor(int, int) override {
        ++cursors;
        return 0;
    }
    void setExternalClick(bool on) { external = on; }

    std::vector<Click> clicks;
    int cursors = 0;
    bool external = false;
    int screenLeft = 0, screenBottom = 0;
};

std::vector<int> rgb(simctl::gl::Rgba p) { return {p.r, p.g, p.b}; }

bool near(const std::vector<int>& a, const std::vector<int>& b, int tolerance = 3) {
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i] - b[i]) > tolerance)
            return false;
    return true;
}

// Every case runs on each placement of the screen (tests/support/PlacedScreen.h): positions are boxels
// from the screen's corner.
class OverlayWindowTest : public quorin::test::PlacedScreenTest {
protected:
    // The window covers 200..800 x 200..600; its buttons lie in the band 600..560, the delete button
    // at 730..790.
    static constexpr int kLeft = 200, kTop = 600, kRight = 800, kBottom = 200;

    void SetUp() override {
        simctl::reset();
        simctl::setSystemRoot(root.path());
        placeScreen(1024, 768);
        ASSERT_TRUE(simctl::gl::enable()) << "no Mesa OpenGL context";
        simctl::gl::setClearColor(0, 0, 0, 1);
        const auto fonts = root.path() / "Resources" / "fonts";
        std::filesystem::create_directories(fonts);
        std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", fonts / "Roboto-Regular.ttf");
        // A red trash icon.
        std::vector<unsigned char> red(4 * 4 * 4);
        for (std::size_t i = 0; i < red.size(); i += 4) {
            red[i] = 255;
            red[i + 3] = 255;
        }
        ASSERT_NE(stbi_write_png((icons / "trash.png").c_str(), 4, 4, 4, red.data(), 16), 0);
        main = std::make_shared<MainWindowDouble>();
        main->screenLeft = placement().left;
        main->screenBottom = placement().bottom;
    }
    void TearDown() override { EXPECT_EQ(simctl::threadFaults(), 0); }

    std::unique_ptr<OverlayWindow> makeWindow(const std::string& title) {
        auto window = std::make_unique<OverlayWindow>(icons.path(), main, overlays);
        window->setTitle(title);
        window->setViewName("Pilot");
        setGeometry(window->getXWindow(), kLeft, kTop, kRight, kBottom);
        simctl::frame();
        simctl::frame();   // measured at the title's font scale from the second frame on
        return window;
    }
    std::vector<int> geometry(const OverlayWindow& window) const { return PlacedScreenTest::geometry(window.getXWindow()); }
    std::vector<int> rgb(int x, int y) const { return ::rgb(pixel(x, y)); }
    // The stored regions of the view, read back from the file.
    std::vector<std::vector<int>> storedRegions() {
        Overlays stored(prefs.path());
        stored.load();
        std::vector<std::vector<int>> result;
        if (auto* regions = stored.getRegions("Pilot"))
            for (const auto& r : *regions)
                result.push_back(fromGlobal(r.left, r.top, r.right, r.bottom));
        return result;
    }
    // A click that Dear ImGui sees: the press and the release in frames of their own.
    void click(int x, int y) const {
        mouseDown(x, y);
        simctl::frame();
        mouseUp(x, y);
        simctl::frame();
    }

    quorin::test::TempDir root{"quorin-overlay-root"};
    quorin::test::TempDir icons{"quorin-overlay-icons"};
    quorin::test::TempDir prefs{"quorin-overlay-prefs"};
    quorin::test::LogCapture log;
    std::shared_ptr<MainWindowDouble> main;
    std::shared_ptr<Overlays> overlays = std::make_shared<Overlays>(prefs.path());
};

TEST_P(OverlayWindowTest, DrawsTheTranslucentWindowTheTitleAndTheDeleteIcon) {
    auto window = makeWindow("Cockpit");
    EXPECT_TRUE(near(rgb(500, 300), {18, 61, 106})) << "translucent blue over the scene";
    EXPECT_EQ(rgb(760, 575), (std::vector<int>{255, 0, 0})) << "the trash icon on the delete button";
    EXPECT_EQ(rgb(199, 300), (std::vector<int>{0, 0, 0}));

    // Title button: light pixels centred on the window, with dark text in it.
    auto pixels = screenPixels();
    auto at = [&](int x, int y) { return ::rgb(pixels.at(x, y)); };
    auto lightSpan = [&](int y) {
        int first = -1, last = -1;
        for (int x = kLeft; x < kRight - 70; ++x)
            if (at(x, y)[0] > 130) {
                if (first < 0)
                    first = x;
                last = x;
            }
        return std::pair{first, last};
    };
    auto [first, last] = lightSpan(kTop - 28);
    ASSERT_GT(first, 0);
    EXPECT_NEAR((first + last) / 2.0, (kLeft + kRight) / 2.0, 2.0) << "centred";
    int dark = 0;
    for (int x = first; x <= last; ++x)
        for (int y = kTop - 45; y <= kTop - 10; ++y)
            if (auto p = at(x, y); p[0] < 60 && p[1] < 60 && p[2] < 60)
                ++dark;
    EXPECT_GT(dark, 30) << "the title's text";
    const int shortWidth = last - first;

    window->setTitle("A title far wider than the window has room for, so it is cut to the window");
    simctl::frame();
    simctl::frame();
    pixels = screenPixels();
    auto [wideFirst, wideLast] = lightSpan(kTop - 28);
    EXPECT_NEAR(wideLast - wideFirst, 600 - 160, 2) << "w - 160";
    EXPECT_GT(wideLast - wideFirst, shortWidth);
    const auto shots = std::filesystem::path(QUORIN_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(shots);
    EXPECT_TRUE(simctl::gl::writeWindowPng(shots / (std::string("overlay_window_") + placement().name + ".png")));
}

TEST_P(OverlayWindowTest, DraggingMovesTheWindowAndTheReleaseStoresIt) {
    auto window = makeWindow("Cockpit");
    EXPECT_EQ(dragMouse(400, 400, {{430, 390}, {450, 380}}), window->getXWindow());
    EXPECT_EQ(geometry(*window), (std::vector<int>{250, 580, 850, 180}));
    EXPECT_EQ(storedRegions(), (std::vector<std::vector<int>>{{250, 580, 850, 180}}));
    EXPECT_EQ(main->clicks, (std::vector<MainWindowDouble::Click>{
                                {400, 400, 1, true}, {430, 390, 2, true}, {450, 380, 2, true}, {450, 380, 3, true}}));
    EXPECT_FALSE(main->external) << "cleared after the release";
}

TEST_P(OverlayWindowTest, EdgesResizeWithinTheMinimumAndTheMoverStaysOut) {
    auto window = makeWindow("Cockpit");
    dragMouse(795, 400, {{300, 400}});
    EXPECT_EQ(geometry(*window), (std::vector<int>{200, 600, 500, 200})) << "300 boxels at least";
    dragMouse(350, 205, {{350, 100}});
    EXPECT_EQ(geometry(*window), (std::vector<int>{200, 600, 500, 95}));
    dragMouse(350, 100, {{350, 550}});
    EXPECT_EQ(geometry(*window), (std::vector<int>{200, 600, 500, 500})) << "100 boxels at least";
    EXPECT_EQ(storedRegions(), (std::vector<std::vector<int>>{{200, 600, 500, 500}}));
}

TEST_P(OverlayWindowTest, TheTitleButtonTakesThePressAndChangesNothing) {
    auto window = makeWindow("Cockpit");
    click(500, 580);
    EXPECT_EQ(geometry(*window), (std::vector<int>{kLeft, kTop, kRight, kBottom}));
    EXPECT_TRUE(main->clicks.empty());
    EXPECT_FALSE(std::filesystem::exists(prefs.path() / "overlays.json"));
    EXPECT_TRUE(window->isInWidgetsRegion(gx(500), gy(560)));
    EXPECT_FALSE(window->isInWidgetsRegion(gx(500), gy(559)));
}

// A gesture whose press went to a button stays with the buttons when the mouse leaves them: the window
// does not move (the mover still holds the last point of an earlier drag), nothing is stored and the
// main window hears nothing of it.
TEST_P(OverlayWindowTest, AGestureThatStartsOnAButtonStaysWithTheButtons) {
    struct Case {
        const char* button;
        int x, y;   // on the button of the window moved by (50, -20)
    };
    for (const auto& c : std::vector<Case>{{"title", 550, 570}, {"delete", 810, 570}}) {
        auto window = makeWindow("Cockpit");
        dragMouse(400, 400, {{450, 380}});
        const auto moved = geometry(*window);
        ASSERT_EQ(moved, (std::vector<int>{250, 580, 850, 180})) << c.button;
        const auto stored = storedRegions();
        main->clicks.clear();
        simctl::frame();
        ASSERT_TRUE(window->isInWidgetsRegion(gx(c.x), gy(c.y))) << c.button;
        mouseDown(c.x, c.y);
        simctl::frame();
        mouseDrag(c.x, 510);
        simctl::frame();
        mouseDrag(c.x - 100, 450);
        mouseUp(c.x - 100, 450);
        simctl::frame();
        EXPECT_EQ(geometry(*window), moved) << c.button;
        EXPECT_EQ(storedRegions(), stored) << c.button;
        EXPECT_TRUE(main->clicks.empty()) << c.button;
        EXPECT_FALSE(main->external) << c.button;
        EXPECT_TRUE(window->isVisible()) << "a press on delete released elsewhere deletes nothing";
    }
}

TEST_P(OverlayWindowTest, TheDeleteButtonRemovesTheRegionAndHidesTheWindow) {
    auto window = makeWindow("Cockpit");
    dragMouse(400, 400, {{400, 410}});
    ASSERT_EQ(storedRegions().size(), 1u);
    click(760, 580);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(storedRegions().empty());
    EXPECT_TRUE(main->clicks.size() == 3u) << "the button's clicks stay with the overlay window";
}

TEST_P(OverlayWindowTest, CursorOverTheWindowReachesTheMainWindowExceptOnButtonsAndEdges) {
    auto window = makeWindow("Cockpit");
    EXPECT_EQ(moveMouse(400, 400), 0);
    EXPECT_EQ(main->cursors, 1);
    moveMouse(500, 580);   // title button
    moveMouse(760, 580);   // delete button
    EXPECT_EQ(main->cursors, 1);
    EXPECT_EQ(moveMouse(795, 400), 0) << "Linux keeps the simulator's cursor at the edges too";
}

// The overlay window does not keep the main window alive; once it is gone the events stay with the
// overlay window.
TEST_P(OverlayWindowTest, DoesNotKeepTheMainWindowAlive) {
    auto window = makeWindow("Cockpit");
    std::weak_ptr<MainWindowDouble> weak = main;
    main.reset();
    EXPECT_TRUE(weak.expired());
    dragMouse(400, 400, {{420, 420}});
    EXPECT_EQ(geometry(*window), (std::vector<int>{220, 620, 820, 220}));
    EXPECT_EQ(moveMouse(400, 400), 0);
}

// A store that cannot be saved: the release is still handled and the failure is logged by the window.
TEST_P(OverlayWindowTest, AFailedSaveIsLoggedInsideTheMouseCallback) {
    const auto blocker = prefs.path() / "file";
    std::ofstream(blocker) << "not a folder";
    overlays = std::make_shared<Overlays>(blocker / "Quorin");
    auto window = makeWindow("Cockpit");
    dragMouse(400, 400, {{410, 400}});
    EXPECT_EQ(geometry(*window), (std::vector<int>{210, 600, 810, 200}));
    EXPECT_FALSE(main->external);
    EXPECT_EQ(log.linesWith("Cannot save the overlays").size(), 1u);
    EXPECT_TRUE(log.linesWith("Exception caught").empty());
    auto* regions = overlays->getRegions("Pilot");
    ASSERT_NE(regions, nullptr);
    EXPECT_EQ(regions->front().left, gx(210)) << "kept in the store's memory";
}

TEST_P(OverlayWindowTest, WindowsTakeIncreasingIds) {
    auto first = makeWindow("One");
    auto second = makeWindow("Two");
    EXPECT_GE(first->getId(), 0);
    EXPECT_EQ(second->getId(), first->getId() + 1);
}

INSTANTIATE_TEST_SUITE_P(Screens, OverlayWindowTest, ::testing::ValuesIn(quorin::test::kScreenPlacements),
                         quorin::test::placementName);

}  // namespace
