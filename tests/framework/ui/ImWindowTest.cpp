// Immediate-mode windows in the stand-in simulator with Mesa: Dear ImGui content drawn by our renderer
// (pixels read back), its clipping, and the simulator's mouse, wheel and keys reaching the context.
#include "framework/ui/ImWindow.h"

#include "tests/plugin/camera/LogCapture.h"
#include "tests/support/PlacedScreen.h"
#include "tests/support/TempDir.h"

#include <XPLMDisplay.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <simctl/gl.h>
#include <simctl/keys.h>
#include <simctl/screen.h>
#include <simctl/sim.h>
#include <simctl/windows.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using yarlo::ui::ImWindow;

class ContentWindow : public ImWindow {
public:
    explicit ContentWindow(std::function<void()> content, int width = 200, int height = 100)
        : ImWindow(width, height, 0, false), content(std::move(content)) {}
    void doBuild() override { content(); }
    ImGuiIO& io() {
        ImGui::SetCurrentContext(getContext());
        return ImGui::GetIO();
    }
    using ImWindow::getContext;

    std::function<void()> content;
};

// Every case runs on each placement of the screen (tests/support/PlacedScreen.h): positions are boxels
// from the screen's corner. At a UI scale of 2 the clip rectangles become scissor boxes in pixels.
class ImWindowTest : public quorin::test::PlacedScreenTest {
protected:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;

    void SetUp() override {
        simctl::reset();
        simctl::setSystemRoot(root.path());
        placeScreen(kWidth, kHeight);
        ASSERT_TRUE(simctl::gl::enable()) << "no Mesa OpenGL context";
        simctl::gl::setClearColor(0, 0, 0, 1);
    }
    void TearDown() override {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(simctl::threadFaults(), 0);
    }
    // Places the window with its top-left corner at (left, top).
    void place(ImWindow& w, int left, int top, int width, int height) const {
        setGeometry(w.getXWindow(), left, top, left + width, top - height);
    }
    std::vector<int> rgb(int x, int y) const {
        const auto p = pixel(x, y);
        return {p.r, p.g, p.b};
    }

    quorin::test::TempDir root{"quorin-imwindow"};
    quorin::test::LogCapture log;
};

TEST_P(ImWindowTest, ContentIsDrawnTopDownInsideTheWindowOverItsBackground) {
    ContentWindow window([] {
        ImGui::SetCursorPos(ImVec2(10, 10));
        ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(1, 0, 0, 1));
        ImGui::Button("##red", ImVec2(50, 20));
        ImGui::PopStyleColor();
    });
    place(window, 100, 250, 200, 100);
    simctl::frame();
    // The button sits 10 to 60 boxels right of the left edge and 10 to 30 below the top.
    EXPECT_EQ(rgb(135, 230), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(rgb(135, 170), (std::vector<int>{232, 232, 232})) << "window background below the button";
    EXPECT_EQ(rgb(135, 160), (std::vector<int>{232, 232, 232}));
    EXPECT_EQ(rgb(99, 200), (std::vector<int>{0, 0, 0})) << "left of the window";
    EXPECT_EQ(rgb(200, 251), (std::vector<int>{0, 0, 0})) << "above the window";

    // Moved by the simulator: the content follows at the next draw.
    place(window, 10, 120, 200, 100);
    simctl::frame();
    EXPECT_EQ(rgb(45, 100), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(rgb(135, 230), (std::vector<int>{0, 0, 0}));
}

TEST_P(ImWindowTest, DrawingIsClippedToTheWindow) {
    ContentWindow window([] {
        // The foreground list is clipped to the whole display, that is the window's rectangle.
        ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(-500, -500), ImVec2(2000, 2000), IM_COL32(0, 0, 255, 255));
    });
    place(window, 100, 250, 200, 100);
    simctl::frame();
    for (auto [x, y] : std::vector<std::pair<int, int>>{{100, 249}, {299, 150}, {200, 200}})
        EXPECT_EQ(rgb(x, y), (std::vector<int>{0, 0, 255})) << x << "," << y;
    for (auto [x, y] : std::vector<std::pair<int, int>>{{99, 200}, {301, 200}, {200, 252}, {200, 148}, {0, 0}})
        EXPECT_EQ(rgb(x, y), (std::vector<int>{0, 0, 0})) << x << "," << y;
}

TEST_P(ImWindowTest, EachWindowOwnsItsContext) {
    int firstPresses = 0, secondPresses = 0;
    ContentWindow first([&] {
        if (ImGui::Button("first", ImVec2(100, 40)))
            ++firstPresses;
    });
    ContentWindow second([&] {
        if (ImGui::Button("second", ImVec2(100, 40)))
            ++secondPresses;
    });
    EXPECT_NE(first.getContext(), second.getContext());
    place(first, 0, 300, 200, 100);
    place(second, 200, 300, 200, 100);
    simctl::frame();
    // A click: press in one frame, release in the next.
    const int x = 200 + 20, y = 300 - 20;
    ASSERT_EQ(mouseDown(x, y), second.getXWindow());
    simctl::frame();
    mouseUp(x, y);
    simctl::frame();
    EXPECT_EQ(secondPresses, 1);
    EXPECT_EQ(firstPresses, 0);
    EXPECT_FALSE(first.io().MouseDown[0]);
}

TEST_P(ImWindowTest, MousePositionsMapToTheContextWithEdgesInside) {
    ContentWindow window([] {});
    place(window, 100, 250, 200, 100);
    simctl::frame();
    struct Case {
        int x, y;
        float cx, cy;
    };
    for (auto c : std::vector<Case>{{100, 250, 0, 0},
                                    {300, 150, 200, 100},
                                    {150, 200, 50, 50},
                                    {99, 200, -FLT_MAX, -FLT_MAX},
                                    {301, 200, -FLT_MAX, -FLT_MAX},
                                    {150, 251, -FLT_MAX, -FLT_MAX},
                                    {150, 149, -FLT_MAX, -FLT_MAX}}) {
        float cx = 0, cy = 0;
        window.translateToImguiSpace(gx(c.x), gy(c.y), cx, cy);
        EXPECT_EQ(cx, c.cx) << c.x << "," << c.y;
        EXPECT_EQ(cy, c.cy) << c.x << "," << c.y;
    }
    int bx = 0, by = 0;
    window.translateImguiToBoxel(10.9f, 20.5f, bx, by);
    // Truncated toward zero, also left of or below the desktop's origin.
    EXPECT_EQ(bx, static_cast<int>(std::trunc(gx(100) + 10.9)));
    EXPECT_EQ(by, static_cast<int>(std::trunc(gy(250) - 20.5)));

    EXPECT_EQ(moveMouse(150, 200), xplm_CursorDefault);
    EXPECT_EQ(window.io().MousePos.x, 50.0f);
    EXPECT_EQ(window.io().MousePos.y, 50.0f);
}

TEST_P(ImWindowTest, WheelAxesSetTheirOwnAmount) {
    ContentWindow window([] {});
    place(window, 100, 250, 200, 100);
    simctl::frame();
    EXPECT_EQ(scrollWheel(150, 200, 1, 3), window.getXWindow());
    EXPECT_EQ(window.io().MouseWheelH, 3.0f);
    EXPECT_EQ(window.io().MouseWheel, 0.0f);
    scrollWheel(150, 200, 0, -2);
    EXPECT_EQ(window.io().MouseWheel, -2.0f);
}

// A text field takes the keyboard: the window asks for the focus, typed characters land in the text,
// control and up events add none, and when the field lets go the focus and every held key go too.
TEST_P(ImWindowTest, TextInputTakesAndReleasesTheKeyboardFocus) {
    std::string text(64, '\0');
    bool wantField = true, focus = true;
    ContentWindow window([&] {
        if (!wantField)
            return;
        if (focus)
            ImGui::SetKeyboardFocusHere();
        focus = false;
        ImGui::InputText("##field", text.data(), text.size());
    });
    place(window, 100, 250, 200, 100);
    // The field is focused at the second frame and asks for text input from the third.
    for (int i = 0; i < 3; ++i)
        simctl::frame();
    ASSERT_EQ(simctl::keyboardFocus(), window.getXWindow());

    simctl::typeKey('h', xplm_DownFlag, 'H');
    simctl::typeKey('i', xplm_DownFlag, 'I');
    simctl::typeKey('b', xplm_DownFlag | xplm_ControlFlag, 'B');
    EXPECT_TRUE(window.io().KeysDown['B']);
    EXPECT_TRUE(window.io().KeyCtrl);
    simctl::typeKey('b', xplm_UpFlag, 'B');
    EXPECT_FALSE(window.io().KeysDown['B']);
    simctl::typeKey('q', xplm_DownFlag | xplm_OptionAltFlag, 'Q');
    simctl::typeKey(static_cast<char>(0xE9), xplm_DownFlag, static_cast<char>(0xC0));   // a byte above 0x7F
    EXPECT_TRUE(window.io().KeysDown[0xC0]) << "the virtual key is an unsigned index";
    simctl::frame();
    EXPECT_EQ(std::string(text.c_str()), "hi");

    wantField = false;
    for (int i = 0; i < 2; ++i)
        simctl::frame();
    EXPECT_EQ(simctl::keyboardFocus(), nullptr);
    EXPECT_FALSE(window.io().KeysDown['Q']);
    EXPECT_FALSE(window.io().KeysDown[0xC0]);
    EXPECT_FALSE(window.io().KeyAlt);
}

// Whatever the content throws while a frame is built is logged; the frame still ends and is drawn.
TEST_P(ImWindowTest, ContentThatThrowsIsLoggedAndTheWindowKeepsDrawing) {
    int mode = 0;
    ContentWindow window([&] {
        ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0, 1, 0, 1));
        ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 0.0f);
        if (mode == 1)
            throw std::runtime_error("content broke");
        if (mode == 2)
            throw 7;
        ImGui::SetCursorPos(ImVec2(10, 10));
        ImGui::Button("##green", ImVec2(50, 20));
        ImGui::PopStyleVar();
        ImGui::PopStyleColor();
    });
    place(window, 100, 250, 200, 100);
    for (int m : {1, 2, 1}) {
        mode = m;
        simctl::frame();
        EXPECT_EQ(rgb(135, 200), (std::vector<int>{232, 232, 232}));
    }
    mode = 0;
    simctl::frame();
    EXPECT_EQ(rgb(135, 230), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(log.linesWith("ImWindow: Exception in GUI: content broke").size(), 2u);
    EXPECT_EQ(log.linesWith("ImWindow: Exception in GUI: unknown exception").size(), 1u);
}

TEST_P(ImWindowTest, TheFontComesFromTheSimulatorsFolderAt18Pixels) {
    float defaultSize = 0;
    {
        ContentWindow window([&] { defaultSize = ImGui::GetFontSize(); });
        simctl::frame();
    }
    EXPECT_EQ(defaultSize, 13.0f) << "without the font file Dear ImGui's own font is used";

    const auto fonts = root.path() / "Resources" / "fonts";
    std::filesystem::create_directories(fonts);
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", fonts / "Roboto-Regular.ttf");
    float size = 0;
    ContentWindow window([&] { size = ImGui::GetFontSize(); });
    simctl::frame();
    EXPECT_EQ(size, 18.0f);
    GLint format = 0;
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::intptr_t>(window.io().Fonts->TexID)));
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_TRUE(format == GL_ALPHA || format == GL_ALPHA8) << "the atlas is uploaded as alpha, not " << format;
}

INSTANTIATE_TEST_SUITE_P(Screens, ImWindowTest, ::testing::ValuesIn(quorin::test::kScreenPlacements),
                         quorin::test::placementName);

}  // namespace
