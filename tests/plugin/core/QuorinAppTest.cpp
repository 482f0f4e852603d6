// The application object's lifecycle in the stand-in simulator with the stand-in engine: the steps of
// a loaded aircraft, the update check's answer reaching the UI application, the overlay windows it keeps
// and what the stop removes.
#include "plugin/render/InteriorScene.h"
#include "plugin/render/ModelsRenderer.h"
#include "tests/plugin/core/QuorinAppFixture.h"

#include <simctl/planes.h>
#include <simctl/windows.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;
using quorin::Camera;
using quorin::Quorin;
using Strings = std::vector<std::string>;

namespace {

Strings sorted(const nlohmann::json& names) {
    auto list = names.get<Strings>();
    std::sort(list.begin(), list.end());
    return list;
}

class QuorinAppTest : public quorin::test::QuorinAppFixture {
protected:
    // The overlay windows: every window but the main one.
    std::vector<XPLMWindowID> overlayWindows() const {
        std::vector<XPLMWindowID> found;
        for (const auto window : simctl::windows())
            if (window != mainWindow()->getXWindow())
                found.push_back(window);
        return found;
    }
};

}  // namespace

// A loaded user aircraft: its id (the file name without ".acf"), its presets sent to the UI application,
// the interior scene of its views shown, and the layout back from a world view.
TEST_F(QuorinAppTest, ALoadedAircraftIsTakenOverStepByStep) {
    const fs::path acf = dir.path() / "X-Plane" / "Aircraft" / "A321" / "A321.acf";
    fs::create_directories(acf.parent_path());
    fs::copy_file(fs::path(QUORIN_REALDATA_DIR) / "acf" / "A321.acf", acf);
    simctl::setUserAircraftModel(acf);
    fromUi(R"({"messageType":"setCameraViewPoint","payload":{"viewingMode":"world","name":"Tower"}})");
    ASSERT_EQ(mainWindow()->getLayout().getLayoutState(), quorin::MainWindowLayout::worldView);
    ASSERT_EQ(app->getModelsRenderer()->stackSize(), 0u);

    app->onAircraftLoaded();
    EXPECT_EQ(mainWindow()->getAircraftId(), "A321");
    const auto menus = sent();
    ASSERT_EQ(menus.size(), 1u);
    const auto menu = nlohmann::json::parse(menus.front());
    EXPECT_EQ(menu.at("messageType"), "menuStructure");
    // The shipped presets, in the order the folder lists them.
    EXPECT_EQ(sorted(menu.at("payload").at("Exterior")), (Strings{"Back", "Front", "Left", "Right"}));
    EXPECT_EQ(sorted(menu.at("payload").at("Interior")), (Strings{"Center", "LookLeft", "LookRight", "Pilot"}));
    EXPECT_EQ(menu.at("payload").at("World"), nlohmann::json::array());
    EXPECT_EQ(app->getModelsRenderer()->stackSize(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<quorin::InteriorScene>(app->getModelsRenderer()->topScene()));
    EXPECT_FALSE(mainWindow()->getLayout().isWorldViewSelected());
    EXPECT_EQ(mainWindow()->getLayout().getLayoutState(), quorin::MainWindowLayout::collapsed);

    // An aircraft file whose name cannot name one folder: no presets for it. Names that only another
    // system cannot store are ids like any other here.
    simctl::setUserAircraftModel(dir.path() / "X-Plane" / "Aircraft" / "b7\\38.acf");
    app->onAircraftLoaded();
    EXPECT_EQ(mainWindow()->getAircraftId(), "");
    EXPECT_EQ(sent(), Strings{R"({"messageType":"menuStructure","payload":{"Exterior":[],"Interior":[],"World":[]}})"});
    EXPECT_EQ(log.with("cannot name a folder; no presets are used for it").size(), 1u);
    for (const char* id : {"CON", "b7:38"}) {
        simctl::setUserAircraftModel(dir.path() / "X-Plane" / "Aircraft" / (std::string(id) + ".acf"));
        app->onAircraftLoaded();
        EXPECT_EQ(mainWindow()->getAircraftId(), id);
    }
}

// The update check of each enable: the UI application offers the update only when the manifest names a
// newer build.
TEST_F(QuorinAppTest, TheUiHearsOfAnUpdateOnlyWhenThereIsOne) {
    struct Case {
        const char* manifest;
        bool probeAnswers;
        bool offered;
    };
    const Case cases[] = {{R"({"buildNumber": 3})", true, true},
                          {R"({"buildNumber": 2})", true, false},
                          {R"({"buildNumber": 1})", true, false},
                          {R"({"buildNumber": 3})", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.manifest);
        quorin::test::LoopbackHttpServer server([&](const std::string& path) {
            if (path == "/api/dev/apicheck")
                return quorin::test::LoopbackHttpServer::response(c.probeAnswers ? 200 : 503, "-", {}, "ok");
            return quorin::test::LoopbackHttpServer::response(200, "OK", {"Content-Type: application/json"}, c.manifest);
        });
        disable();
        sentAfterFrame();
        app->setUpdateAddresses({server.url("/api/dev/apicheck"), server.url("/quorin/current.json")});
        enable();
        EXPECT_EQ(sent(), c.offered ? Strings{R"({"messageType":"setUpdateAvailable","payload":{"empty":""}})"} : Strings{});
    }
}

// Switching interior views shows the new view's overlay windows in place of the old view's; the same view
// keeps its one set.
TEST_F(QuorinAppTest, OverlayWindowsFollowTheInteriorView) {
    const auto select = [&](const char* view) {
        camera()->setViewPoint(Camera::ViewingMode::interior, view, std::make_shared<quorin::InteriorViewPoint>());
    };
    select("Captain");
    fromUi(R"({"messageType":"addOverlay","payload":{"name":"Radio"}})");
    ASSERT_EQ(overlayWindows().size(), 1u);
    struct Step {
        const char* view;
        std::size_t windows;
    };
    for (const Step& step : {Step{"Captain", 1}, Step{"First Officer", 0}, Step{"Captain", 1}, Step{"Captain", 1}}) {
        select(step.view);
        fromUi(R"({"messageType":"manageOverlays","payload":{"enabled":true}})");
        EXPECT_EQ(overlayWindows().size(), step.windows) << step.view;
    }
}

// On a screen away from the desktop's origin at a UI scale of 2 a new overlay is centred on the screen,
// in the boxels the windows are placed in.
TEST_F(QuorinAppTest, ANewOverlayIsCentredOnAScaledScreenAwayFromTheOrigin) {
    simctl::setDesktopOrigin(2560, -360);
    simctl::setUiScale(2.0f);
    camera()->setViewPoint(Camera::ViewingMode::interior, "Captain", std::make_shared<quorin::InteriorViewPoint>());
    fromUi(R"({"messageType":"addOverlay","payload":{"name":"Radio"}})");
    const auto windows = overlayWindows();
    ASSERT_EQ(windows.size(), 1u);
    const auto state = simctl::windowState(windows.front());
    EXPECT_EQ((std::vector<int>{state.left, state.top, state.right, state.bottom}),
              (std::vector<int>{3320, 380, 3720, -20}));
}

// The stop releases the main window with its UI engine, overlay windows open or not, and removes the
// cinema recordings from the temporary folder.
TEST_F(QuorinAppTest, TheStopReleasesTheWindowsAndRemovesTheRecordings) {
    camera()->setViewPoint(Camera::ViewingMode::interior, "Captain", std::make_shared<quorin::InteriorViewPoint>());
    fromUi(R"({"messageType":"addOverlay","payload":{"name":"Radio"}})");
    fromUi(R"({"messageType":"setCinemaSpace","payload":{"space":"world"}})");
    fromUi(R"({"messageType":"saveCinemaSlot","payload":{"index":1}})");
    const fs::path recordings = app->getEnvironment()->getTempDirPath() / "cinema";
    ASSERT_TRUE(fs::exists(recordings / "wrld" / "cinema1-1.json"));
    ASSERT_EQ(overlayWindows().size(), 1u);

    disable();
    app->onStop();
    EXPECT_EQ(tavloctl::liveEngineCount(), 0u);
    EXPECT_FALSE(Quorin::mainWindow);
    EXPECT_FALSE(app->getAirportDb());
    EXPECT_FALSE(app->getModelsRenderer());
    EXPECT_FALSE(fs::exists(recordings));
    app.reset();
    EXPECT_TRUE(simctl::windows().empty());
}
