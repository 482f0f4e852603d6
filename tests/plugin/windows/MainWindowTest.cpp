// The main window in the stand-in simulator with the stand-in UI engine: messages from the UI
// application through the engine to the disk and back, the layouts as the simulator's window shows
// them, input routing, leave detection and the release at the stop.
#include "tests/plugin/windows/MainWindowFixture.h"

#include <simctl/screen.h>
#include <simctl/windows.h>

using namespace quorin;
using namespace quorin::test;
namespace fs = std::filesystem;

namespace {

using Strings = std::vector<std::string>;
using Rect = MainWindowLayout::Rect;

Rect geometry(XPLMWindowID window) {
    const auto state = simctl::windowState(window);
    return {state.left, state.top, state.right, state.bottom};
}

class MainWindowTest : public MainWindowFixture {};

}  // namespace

TEST_F(MainWindowTest, SavedViewPointRoadThroughTheEngine) {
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

TEST_F(MainWindowTest, MessagesOnOtherChannelsAndMalformedOnesChangeNothing) {
    tavloctl::send(engine(), "quorin/other", bytes(R"({"messageType":"setWindowVisible","payload":{"visible":false}})"));
    tavloctl::sendJson(engine(), R"({"messageType":"setWindowVisible","payload":{"visible":"no"}})");
    tavloctl::sendJson(engine(), "{not json");
    frame();
    EXPECT_TRUE(window->isVisible());
    tavloctl::sendJson(engine(), R"({"messageType":"setWindowVisible","payload":{"visible":false}})");
    frame();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindowTest, TheFirstFrameDocksTheBarAndTheMenuExpandsIt) {
    frame();
    EXPECT_EQ(geometry(window->getXWindow()), (Rect{0, 1030, 1920, 930}));
    tavloctl::sendJson(engine(), R"({"messageType":"setMenuExtended"})");
    frame();
    EXPECT_EQ(geometry(window->getXWindow()), (Rect{0, 1030, 1920, 430}));
    EXPECT_EQ(fromUi(), Strings{R"({"messageType":"setCinemaMode","payload":{"enabled":false}})"});
    // A new screen size docks it again.
    simctl::setScreenSize(2560, 1440);
    frame();
    EXPECT_EQ(geometry(window->getXWindow()), (Rect{0, 1390, 2560, 790}));
}

TEST_F(MainWindowTest, LeavingTheWindowSendsOneBlur) {
    frame();
    struct Step {
        int x, y;
        bool blur;
    };
    const Step steps[] = {{500, 1000, false}, {500, 500, true}, {600, 400, false}, {700, 980, false}, {700, 10, true}};
    for (const Step& s : steps) {
        simctl::setMouseLocation(s.x, s.y);
        frame();
        EXPECT_EQ(fromUi(), s.blur ? Strings{R"({"messageType":"windowBlur"})"} : Strings{}) << s.x << ", " << s.y;
    }
}

TEST_F(MainWindowTest, ADragMovesTheWindowOnlyAfterTheUiArmedIt) {
    frame();
    simctl::dragMouse(100, 1000, {{150, 990}});
    EXPECT_EQ(geometry(window->getXWindow()), (Rect{0, 1030, 1920, 930}));
    EXPECT_EQ(fromUi(), Strings{R"({"messageType":"disableTapDown"})"});

    simctl::mouseDown(100, 1000);
    tavloctl::sendJson(engine(), R"({"messageType":"onRootGesture","payload":{"event":"tapDown"}})");
    frame();
    simctl::mouseDrag(150, 990);
    simctl::mouseUp(150, 990);
    EXPECT_EQ(geometry(window->getXWindow()), (Rect{50, 1020, 1970, 920}));
    EXPECT_EQ(fromUi(), Strings{R"({"messageType":"disableTapDown"})"});
}

TEST_F(MainWindowTest, SliderValueGoesToTheUiEveryFrameWhileAsked) {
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
