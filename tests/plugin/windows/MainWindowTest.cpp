// The main window in the stand-in simulator with the stand-in UI engine, on every placement of the
// screen: messages from the UI application through the engine to the disk and back, the layouts as the
// simulator's window shows them, input routing to the camera and the UI application, and leave
// detection.
#include "tests/plugin/windows/MainWindowFixture.h"

#include <simctl/camera.h>
#include <simctl/keys.h>
#include <simctl/screen.h>
#include <simctl/windows.h>

using namespace quorin;
using namespace quorin::test;
namespace fs = std::filesystem;

namespace {

using Strings = std::vector<std::string>;
using Ints = std::vector<int>;

class MainWindowTest : public MainWindowFixture {
protected:
    void frames(int count) {
        for (int i = 0; i < count; ++i)
            frame();
    }
};

}  // namespace

TEST_P(MainWindowTest, SavedViewPointRoadThroughTheEngine) {
    camera->setControllerPosition({0.5f, 1.25f, -2.0f, -10.0f, 90.0f, 0.0f, 1.0f});
    window->setAircraftId("b738");
    EXPECT_EQ(fromUi(), Strings{R"({"messageType":"menuStructure","payload":{"Exterior":[],"Interior":[],"World":[]}})"});

    tavloctl::sendJson(engine(), R"({"messageType":"saveCameraViewPoint","payload":{"viewingMode":"interior","name":"Captain"}})");
    frame();
    const fs::path file = userPresets() / "b738" / "interior" / "Captain.json";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(nlohmann::json::parse(readText(file)).at("viewType"), "static");
    EXPECT_EQ(fromUi(), (Strings{
        R"({"messageType":"menuStructure","payload":{"Exterior":[],"Interior":["Captain"],"World":[]}})",
        R"({"messageType":"selectTab","payload":{"tabName":"Captain"}})"}));

    auto reply = tavloctl::sendJson(engine(), R"({"messageType":"checkIsUserPreset","payload":{"viewingMode":"interior","name":"Captain"}})");
    frame();
    tavloctl::flush(engine());
    ASSERT_TRUE(reply.get());
    EXPECT_EQ(tavloctl::text(*reply.get()), R"({"result":true})");
}

TEST_P(MainWindowTest, MessagesOnOtherChannelsAndMalformedOnesChangeNothing) {
    tavloctl::send(engine(), "quorin/other", bytes(R"({"messageType":"setWindowVisible","payload":{"visible":false}})"));
    tavloctl::sendJson(engine(), R"({"messageType":"setWindowVisible","payload":{"visible":"no"}})");
    tavloctl::sendJson(engine(), "{not json");
    frame();
    EXPECT_TRUE(window->isVisible());
    fromUiApplication(R"({"messageType":"setWindowVisible","payload":{"visible":false}})");
    EXPECT_FALSE(window->isVisible());
}

TEST_P(MainWindowTest, TheFirstFrameDocksTheBarAndTheMenuExpandsIt) {
    frame();
    EXPECT_EQ(placed(), (Ints{0, 1030, 1920, 930}));
    fromUiApplication(R"({"messageType":"setMenuExtended"})");
    EXPECT_EQ(placed(), (Ints{0, 1030, 1920, 430}));
    EXPECT_EQ(fromUi(), Strings{R"({"messageType":"setCinemaMode","payload":{"enabled":false}})"});
    // A new screen size docks it again.
    simctl::setScreenSize(2560, 1440);
    frame();
    EXPECT_EQ(placed(), (Ints{0, 1390, 2560, 790}));
}

TEST_P(MainWindowTest, LeavingTheWindowSendsOneBlur) {
    frame();
    struct Step {
        int x, y;
        bool blur;
    };
    const Step steps[] = {{500, 1000, false}, {500, 500, true}, {600, 400, false}, {700, 980, false}, {700, 10, true},
                          {0, 930, false},    {1920, 1030, false}, {-1, 1000, true}};
    for (const Step& s : steps) {
        simctl::setMouseLocation(gx(s.x), gy(s.y));
        frame();
        EXPECT_EQ(fromUi(), s.blur ? Strings{R"({"messageType":"windowBlur"})"} : Strings{}) << s.x << ", " << s.y;
    }
}

TEST_P(MainWindowTest, ADragMovesTheWindowOnlyAfterTheUiArmedIt) {
    frame();
    dragMouse(100, 1000, {{150, 990}});
    EXPECT_EQ(placed(), (Ints{0, 1030, 1920, 930}));
    EXPECT_EQ(fromUi(), Strings{R"({"messageType":"disableTapDown"})"});

    mouseDown(100, 1000);
    fromUiApplication(R"({"messageType":"onRootGesture","payload":{"event":"tapDown"}})");
    mouseDrag(150, 990);
    mouseUp(150, 990);
    EXPECT_EQ(placed(), (Ints{50, 1020, 1970, 920}));
    EXPECT_EQ(fromUi(), Strings{R"({"messageType":"disableTapDown"})"});
}

TEST_P(MainWindowTest, SliderValueGoesToTheUiEveryFrameWhileAsked) {
    camera->setSliderValue("left", 40.0);
    window->applyValueToUI(1, true);
    frame();
    frame();
    const auto sent = fromUi();
    ASSERT_EQ(sent.size(), 2u);
    for (const auto& text : sent) {
        const auto message = nlohmann::json::parse(text);
        EXPECT_EQ(message.at("messageType"), "applyUIValue");
        EXPECT_EQ(message.at("payload").at("id"), "left");
        EXPECT_EQ(message.at("payload").at("type"), "sliderControl");
        EXPECT_NEAR(message.at("payload").at("value").get<double>(), 40.0, 1e-4);
    }
    window->applyValueToUI(1, false);
    window->applyValueToUI(1, false);
    frame();
    EXPECT_TRUE(fromUi().empty());
}

// A key typed into the main window reaches the camera (the arrow keys move the edited camera) and the
// UI application (its focused text field).
TEST_P(MainWindowTest, KeysReachTheCameraAndTheUiApplication) {
    frame();
    fromUiApplication(R"({"messageType":"setCameraControlEnabled","payload":{"enabled":true,"actionCam":false,"selectedMode":"World"}})");
    ASSERT_EQ(simctl::keyboardFocus(), window->getXWindow());
    tavloctl::focusTextField(engine(), {false, "TextInputAction.done", "ab", 1, 1});
    frame();

    EXPECT_FALSE(simctl::typeKey('x', xplm_DownFlag, 'X')) << "the focused window takes the key";
    const float startX = camera->getControllerPosition().x;
    simctl::typeKey(0, xplm_DownFlag, static_cast<char>(XPLM_VK_LEFT));
    frames(30);
    const float heldX = camera->getControllerPosition().x;
    EXPECT_LT(heldX, startX - 0.5f) << "moved left (west) while the key was held";
    simctl::typeKey(0, xplm_UpFlag, static_cast<char>(XPLM_VK_LEFT));
    frame();
    const float releasedX = camera->getControllerPosition().x;
    frames(10);
    EXPECT_EQ(camera->getControllerPosition().x, releasedX) << "stopped at the release";

    tavloctl::flush(engine());
    const auto field = tavloctl::textField(engine());
    EXPECT_EQ(field.text, "axb");
    EXPECT_EQ(field.selectionBase, 1) << "the left arrow moved the cursor back over the x";
}

// In the expanded layout a right-button gesture beside the menu turns the free world camera; its
// release reaches the camera even though the window takes it.
TEST_P(MainWindowTest, TheRightButtonsReleaseReachesTheCamera) {
    frame();
    fromUiApplication(R"({"messageType":"setMenuExtended"})");
    auto free = std::make_shared<WorldViewPoint>();
    free->viewType = WorldViewPoint::free;
    camera->setViewPoint(ViewingMode::world, "Walk", free);
    frame();
    const auto heading = [] { return simctl::drawnCamera().heading; };

    // Beside the centred menu (455 to 1465), inside the window (1030 down to 430).
    EXPECT_EQ(rightMouseDown(100, 800), window->getXWindow());
    rightMouseDrag(300, 800);
    frame();
    const float turning = heading();
    frames(10);
    EXPECT_GT(heading(), turning + 1.0f) << "the drag turns the camera";
    EXPECT_EQ(rightMouseUp(300, 800), window->getXWindow());
    frame();
    const float released = heading();
    frames(10);
    EXPECT_FLOAT_EQ(heading(), released) << "the release ended the turn";
}

// The simulator takes the camera back from a world view: the bar collapses where the user dragged
// the world-view bar, and is as wide as the screen.
TEST_P(MainWindowTest, TakingTheCameraBackFromAWorldViewCollapsesTheBarWhereItWas) {
    frame();
    fromUiApplication(R"({"messageType":"setCameraViewPoint","payload":{"viewingMode":"world","name":"Tower"}})");
    ASSERT_EQ(window->getLayout().getLayoutState(), MainWindowLayout::worldView);
    EXPECT_EQ(placed(), (Ints{0, 1080, 1920, 0})) << "the world view's window covers the screen";

    // The bar dragged 40 right and 100 down.
    mouseDown(100, 1000);
    fromUiApplication(R"({"messageType":"onRootGesture","payload":{"event":"tapDown"}})");
    mouseDrag(140, 900);
    mouseUp(140, 900);
    EXPECT_EQ(placed(), (Ints{0, 1080, 1920, 0}));

    window->onCameraTakeOver();
    EXPECT_EQ(window->getLayout().getLayoutState(), MainWindowLayout::collapsed);
    EXPECT_FALSE(window->getLayout().isWorldViewSelected());
    EXPECT_EQ(placed(), (Ints{40, 930, 1960, 830}));
}

INSTANTIATE_TEST_SUITE_P(Screens, MainWindowTest, ::testing::ValuesIn(quorin::test::kScreenPlacements),
                         quorin::test::placementName);
