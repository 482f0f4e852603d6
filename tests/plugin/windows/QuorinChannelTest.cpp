// The quorin channel: every request and notification with its exact JSON, the road of a saved view
// point and of a cinema recording, and malformed messages dropped without harm.
#include "tests/plugin/camera/LogCapture.h"
#include "tests/plugin/windows/ChannelFixture.h"

#include <simctl/camera.h>
#include <tavlo/channels.h>

#include <cmath>

using namespace quorin;
using namespace quorin::test;
namespace fs = std::filesystem;

namespace {

using Strings = std::vector<std::string>;

// Each test runs on ChannelFixture's members as used below: receive() delivers one message (on the
// "quorin" channel unless another is named) and returns the replies as strings, takeSent() returns
// the notifications sent since the last call and is also called just to throw them away, and
// window, layout, camera, overlays, presets and cinema are checked directly afterwards.
class QuorinChannelTest : public ChannelFixture {};

// The edit controller at a pose with exact binary fractions.
void poseController(Camera& camera) {
    // The order is {x, y, z, pitch, heading, roll, zoom}, as the saved JSON below shows: x 0.5, y
    // 1.25, z -2, pitch -10, heading 90, roll 0, zoom 1. Each of these values is exact as a float,
    // so the JSON text and the float comparisons can be matched exactly.
    camera.setControllerPosition({0.5f, 1.25f, -2.0f, -10.0f, 90.0f, 0.0f, 1.0f});
}

}  // namespace

// Keys come out in alphabetical order ("next" before "viewingMode"; "id", "type", "value"), and
// viewing modes are sent capitalised. A message with nothing to carry either has no payload at all
// (windowBlur, disableTapDown) or has {"empty":""} (refreshTab, setUpdateAvailable). The World
// list keeps the fixture's order Tower, RWY11, RWY29, so only object keys are sorted, never array
// items.
TEST_F(QuorinChannelTest, NotificationsAreCompactObjectsWithSortedKeys) {
    struct Case {
        std::function<void()> send;
        std::string text;
    };
    const Case cases[] = {
        {[&] { channel->sendIterateViewPoint(ViewingMode::exterior, true); },
         R"({"messageType":"iterateViewPoint","payload":{"next":true,"viewingMode":"Exterior"}})"},
        {[&] { channel->sendIterateViewPoint(ViewingMode::interior, false); },
         R"({"messageType":"iterateViewPoint","payload":{"next":false,"viewingMode":"Interior"}})"},
        {[&] { channel->sendUpdateCameraViewPoint(ViewingMode::interior, "Overhead panel"); },
         R"({"messageType":"updateCameraViewPoint","payload":{"name":"Overhead panel","viewingMode":"Interior"}})"},
        {[&] { channel->sendWindowBlurMessage(); }, R"({"messageType":"windowBlur"})"},
        {[&] { channel->sendSelectTabMessage("Wing"); }, R"({"messageType":"selectTab","payload":{"tabName":"Wing"}})"},
        {[&] { channel->sendRefreshTab(); }, R"({"messageType":"refreshTab","payload":{"empty":""}})"},
        {[&] { channel->sendApplyUIValueMessage("sliderControl", "left", 62.5); },
         R"({"messageType":"applyUIValue","payload":{"id":"left","type":"sliderControl","value":62.5}})"},
        {[&] { channel->sendSetCinemaMode(false); }, R"({"messageType":"setCinemaMode","payload":{"enabled":false}})"},
        {[&] { channel->sendDisableTapDown(); }, R"({"messageType":"disableTapDown"})"},
        {[&] { channel->sendSetUpdateAvailable(); }, R"({"messageType":"setUpdateAvailable","payload":{"empty":""}})"},
        {[&] { channel->sendMenuStructureMessage(); },
         R"({"messageType":"menuStructure","payload":{"Exterior":[],"Interior":[],"World":["Tower","RWY11","RWY29"]}})"},
    };
    // takeSent() runs after every send, so each case sees only the one message its lambda sent.
    for (const Case& c : cases) {
        c.send();
        EXPECT_EQ(takeSent(), Strings{c.text});
    }
}

TEST_F(QuorinChannelTest, SavedViewPointGoesToDiskAndBackToTheMenu) {
    poseController(*camera);
    // User presets are stored as <root>/<aircraft folder>/<lower-case mode>/<name>.json. The
    // fixture's aircraft folder here is "b738".
    const fs::path file = userPresets() / "b738" / "interior" / "Captain.json";

    // A save returns no reply. Its effects are the file on disk and two notifications: the rebuilt
    // menu, then a selectTab naming the new view.
    EXPECT_TRUE(receive(R"({"messageType":"saveCameraViewPoint","payload":{"viewingMode":"interior","name":"Captain"}})").empty());
    ASSERT_TRUE(fs::exists(file));
    const auto saved = nlohmann::json::parse(readFile(file));
    // An interior view saved without properties gets viewType "static". Every pose value comes
    // from poseController.
    EXPECT_EQ(saved, nlohmann::json::parse(
                         R"({"heading":90.0,"pitch":-10.0,"roll":0.0,"viewType":"static","x":0.5,"y":1.25,"z":-2.0,"zoom":1.0})"));
    EXPECT_EQ(takeSent(), (Strings{
        R"({"messageType":"menuStructure","payload":{"Exterior":[],"Interior":["Captain"],"World":["Tower","RWY11","RWY29"]}})",
        R"({"messageType":"selectTab","payload":{"tabName":"Captain"}})"}));

    // Viewing modes are matched without regard to case: "Interior" finds the preset that was saved
    // as "interior".
    EXPECT_EQ(receive(R"({"messageType":"checkIsUserPreset","payload":{"viewingMode":"Interior","name":"Captain"}})"),
              Strings{R"({"result":true})"});
    EXPECT_EQ(receive(R"({"messageType":"checkIsUserPreset","payload":{"viewingMode":"interior","name":"Nobody"}})"),
              Strings{R"({"result":false})"});
    EXPECT_EQ(receive(R"({"messageType":"getCameraViewPoint","payload":{"viewingMode":"interior","name":"Captain"}})"),
              Strings{R"({"result":{"heading":90.0,"pitch":-10.0,"roll":0.0,"viewType":"static","x":0.5,"y":1.25,"z":-2.0,"zoom":1.0}})"});

    // Selecting it: cinema off, the view taken, the interior scene shown, the layout not a world bar.
    receive(R"({"messageType":"setCameraViewPoint","payload":{"viewingMode":"interior","name":"Captain"}})");
    // setCinemaMode false is the only notification sent when a view is selected.
    EXPECT_EQ(takeSent(), Strings{R"({"messageType":"setCinemaMode","payload":{"enabled":false}})"});
    EXPECT_EQ(camera->getViewingMode(), ViewingMode::interior);
    EXPECT_EQ(camera->getViewPointName(), "Captain");
    EXPECT_EQ(camera->getViewPoint()->x, 0.5f);
    // The fake window records each call as text. "pushInteriorScene Captain 1" is the only scene
    // call for an interior selection.
    EXPECT_EQ(window.calls, Strings{"pushInteriorScene Captain 1"});
    EXPECT_FALSE(layout.isWorldViewSelected());

    // New properties: saved and handed to the camera's current view.
    poseController(*camera);
    // The controller is moved to x 3, heading 45, so the checks below can tell whether the pose
    // was taken when updatePosition is true.
    camera->setControllerPosition({3.0f, 1.0f, 0.0f, 0.0f, 45.0f, 0.0f, 1.0f});
    receive(R"({"messageType":"updateCameraViewPointProperties","payload":{"viewingMode":"interior","name":"Captain",)"
            R"("updatePosition":true,"properties":{"viewType":"human","breathing":{"intensity":0.25}}}})");
    // The file keeps its pose keys and gets the new properties added. The nested
    // breathing.intensity object is stored as given.
    const auto updated = nlohmann::json::parse(readFile(file));
    EXPECT_EQ(updated.at("viewType"), "human");
    EXPECT_EQ(updated.at("breathing").at("intensity"), 0.25);
    EXPECT_EQ(updated.at("x"), 3.0);
    EXPECT_EQ(updated.at("heading"), 45.0);
    // The update also reaches the camera's current view, because "Captain" is selected.
    // viewPointAs returns null when the view point is not an InteriorViewPoint.
    const auto current = viewPointAs<InteriorViewPoint>(camera->getViewPoint());
    ASSERT_TRUE(current);
    EXPECT_EQ(current->viewType, InteriorViewPoint::human);
    EXPECT_EQ(current->breathingIntensity, 0.25f);

    // Removed: gone from disk and menu, the tab refreshed.
    receive(R"({"messageType":"removeCameraViewPoint","payload":{"viewingMode":"interior","name":"Captain"}})");
    // Removing a view deletes the file, then sends the rebuilt menu and a refreshTab (the save
    // sent a selectTab instead).
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(takeSent(), (Strings{
        R"({"messageType":"menuStructure","payload":{"Exterior":[],"Interior":[],"World":["Tower","RWY11","RWY29"]}})",
        R"({"messageType":"refreshTab","payload":{"empty":""}})"}));
    // Removing again fails: nothing is sent.
    receive(R"({"messageType":"removeCameraViewPoint","payload":{"viewingMode":"interior","name":"Captain"}})");
    // A second remove of a missing view sends neither the menu nor a refreshTab.
    EXPECT_TRUE(takeSent().empty());
}

// The default viewType depends on the mode: "static" for exterior, "fixed" for world. World views
// are filed under the airport folder (here "EGLG") with no mode subfolder, while exterior views go
// under the aircraft.
TEST_F(QuorinChannelTest, SavedViewsOfEachModeHaveTheirKindsDefaults) {
    poseController(*camera);
    struct Case {
        const char* mode;
        fs::path file;
        const char* viewType;
    };
    const Case cases[] = {
        {"Exterior", userPresets() / "b738" / "exterior" / "Tail.json", "static"},
        {"WORLD", userPresets() / "EGLG" / "Tail.json", "fixed"},
    };
    for (const Case& c : cases) {
        receive(std::string(R"({"messageType":"saveCameraViewPoint","payload":{"viewingMode":")") + c.mode +
                R"(","name":"Tail"}})");
        ASSERT_TRUE(fs::exists(c.file)) << c.mode;
        EXPECT_EQ(nlohmann::json::parse(readFile(c.file)).at("viewType"), c.viewType) << c.mode;
        // Each save sends exactly two notifications, the menu and selectTab. They are drained here
        // so the next case starts empty.
        EXPECT_EQ(takeSent().size(), 2u) << c.mode;
    }
    // No mode: a plain view point in the user root, in no list.
    receive(R"({"messageType":"saveCameraViewPoint","payload":{"viewingMode":"sideways","name":"Tail"}})");
    // With an unknown mode the view is written straight into the user root as a plain view point,
    // with no viewType key.
    EXPECT_EQ(nlohmann::json::parse(readFile(userPresets() / "Tail.json")).count("viewType"), 0u);
    // This menu still holds the two Tail views saved above: one in Exterior, and one in World
    // appended after the fixture's three entries. The root-level Tail appears in no list, yet the
    // menu and selectTab are still sent.
    EXPECT_EQ(takeSent(), (Strings{
        R"({"messageType":"menuStructure","payload":{"Exterior":["Tail"],"Interior":[],"World":["Tower","RWY11","RWY29","Tail"]}})",
        R"({"messageType":"selectTab","payload":{"tabName":"Tail"}})"}));
}

TEST_F(QuorinChannelTest, MissingViewsOfInteriorAndWorld) {
    // A missing interior preset gives {"result":null}, not an empty reply list.
    EXPECT_EQ(receive(R"({"messageType":"getCameraViewPoint","payload":{"viewingMode":"interior","name":"Nobody"}})"),
              Strings{R"({"result":null})"});
    // A world view without a preset is generated: the tower stand-in 5 m above the reference point.
    const auto replies = receive(R"({"messageType":"getCameraViewPoint","payload":{"viewingMode":"world","name":"Tower"}})");
    ASSERT_EQ(replies.size(), 1u);
    const auto tower = nlohmann::json::parse(replies[0]).at("result");
    // The generated Tower view has viewType "followAircraft" and y 5 within 1e-3.
    EXPECT_EQ(tower.at("viewType"), "followAircraft");
    EXPECT_NEAR(tower.at("y").get<double>(), 5.0, 1e-3);

    // Selecting an interior view without a preset changes nothing.
    layout.toggleMenuExtended();
    // The menu is opened and laid out, then the placement count is recorded, so any re-layout
    // caused by the failed selection would show.
    layout.updateFullScreen();
    const auto placements = window.placements;
    // "Nobody" has no exterior preset, so nothing may change: no cinema notification, no window
    // call, no viewing mode, no placement.
    receive(R"({"messageType":"setCameraViewPoint","payload":{"viewingMode":"exterior","name":"Nobody"}})");
    EXPECT_TRUE(takeSent().empty());
    EXPECT_TRUE(window.calls.empty());
    // The camera starts in ViewingMode::notSet and stays there after the failed selection.
    EXPECT_EQ(camera->getViewingMode(), ViewingMode::notSet);
    EXPECT_EQ(window.placements, placements);

    // The generated tower view becomes the camera's view: a world view, scenes cleared, world bar.
    layout.toggleMenuExtended();
    // The menu was closed just before this. Selecting the generated Tower view switches the layout
    // to the world bar.
    receive(R"({"messageType":"setCameraViewPoint","payload":{"viewingMode":"world","name":"Tower"}})");
    EXPECT_EQ(camera->getViewingMode(), ViewingMode::world);
    EXPECT_EQ(camera->getViewPointName(), "Tower");
    // A world view clears the scenes instead of pushing one, unlike the interior case in the
    // previous test.
    EXPECT_EQ(window.calls, Strings{"clearScenes"});
    EXPECT_TRUE(layout.isWorldViewSelected());
    EXPECT_EQ(layout.getLayoutState(), MainWindowLayout::worldView);
    // The window's region mode follows the world layout as ScreenRegion.
    EXPECT_EQ(window.regionMode, MainWindowLayout::ScreenRegion);
}

TEST_F(QuorinChannelTest, MenuToggleReLaysOutAndStopsCinemaWhenOpening) {
    // The first toggle opens the menu (expanded) and stops the cinema. The second closes it
    // (collapsed) and sends nothing. Only opening sends setCinemaMode false.
    receive(R"({"messageType":"setMenuExtended"})");
    EXPECT_EQ(layout.getLayoutState(), MainWindowLayout::expanded);
    EXPECT_EQ(takeSent(), Strings{R"({"messageType":"setCinemaMode","payload":{"enabled":false}})"});
    receive(R"({"messageType":"setMenuExtended"})");
    EXPECT_EQ(layout.getLayoutState(), MainWindowLayout::collapsed);
    EXPECT_TRUE(takeSent().empty());
    // Each toggle re-lays out once, so two toggles give two placements.
    EXPECT_EQ(window.placements, 2);

    // setUpdateFormEnabled moves the layout like the menu does: true expands it, false collapses
    // it.
    receive(R"({"messageType":"setUpdateFormEnabled","payload":{"enabled":true}})");
    EXPECT_EQ(layout.getLayoutState(), MainWindowLayout::expanded);
    receive(R"({"messageType":"setUpdateFormEnabled","payload":{"enabled":false}})");
    EXPECT_EQ(layout.getLayoutState(), MainWindowLayout::collapsed);
}

TEST_F(QuorinChannelTest, WindowWidthKeepsTheMinimumAndCentresTheRegion) {
    struct Case {
        const char* width;
        int contentWidth;
        MainWindowLayout::Rect region;
    };
    // The content width is the given width truncated to an integer plus 80, as long as that is not
    // below 1010: 900 gives 980, so the width stays 1010. 1000.9 becomes 1000 and gives 1080, and
    // the region {420, 600, 1500, 0} centres it, because (1920 − 1080) / 2 = 420 and 420 + 1080 =
    // 1500. For 1241 the width is 1321, and (1920 − 1321) / 2 = 299.5 is truncated to 299, so the
    // right edge is 299 + 1321 = 1620.
    const Case cases[] = {
        {"900", 1010, {0, 0, 0, 0}},            // 980 is below the minimum: the width stays
        {"1000.9", 1080, {420, 600, 1500, 0}},
        {"1000", 1080, {420, 600, 1500, 0}},    // the same width again
        {"1241", 1321, {299, 600, 1620, 0}},
    };
    for (const Case& c : cases) {
        // The width goes in as raw JSON number text, so "1000.9" tests a fractional value.
        receive(std::string(R"({"messageType":"setWindowWidth","payload":{"width":)") + c.width + "}}");
        EXPECT_EQ(layout.getContentWidth(), c.contentWidth) << c.width;
        EXPECT_EQ(window.region, c.region) << c.width;
    }
}

TEST_F(QuorinChannelTest, CameraControlFocusScenesAndLayout) {
    receive(R"({"messageType":"setCameraControlEnabled","payload":{"enabled":true,"actionCam":false,"selectedMode":"Interior"}})");
    // Enabling control turns on the camera's edit control and switches the layout to the control
    // panel. Disabling it returns the layout to collapsed.
    EXPECT_TRUE(camera->getControlEnabled(Camera::edit));
    EXPECT_EQ(layout.getLayoutState(), MainWindowLayout::controlPanel);
    receive(R"({"messageType":"setThumbControlValues","payload":{"id":"left","horizontal":0.5,"vertical":-1}})");
    // The slider value 75 is stored as given and read back by name.
    receive(R"({"messageType":"setSliderControlValue","payload":{"id":"left","value":75}})");
    EXPECT_EQ(camera->getSliderValue("left"), 75.0);
    receive(R"({"messageType":"setCameraControlEnabled","payload":{"enabled":false,"actionCam":false,"selectedMode":"Interior"}})");
    EXPECT_EQ(layout.getLayoutState(), MainWindowLayout::collapsed);
    // Without actionCam the window gets only focus requests, 1 on enable and 0 on disable, and no
    // scene change.
    EXPECT_EQ(window.calls, (Strings{"requestInputFocus 1", "requestInputFocus 0"}));

    window.calls.clear();
    receive(R"({"messageType":"setCameraControlEnabled","payload":{"enabled":true,"actionCam":true,"selectedMode":"Exterior"}})");
    receive(R"({"messageType":"setCameraControlEnabled","payload":{"enabled":false,"actionCam":true,"selectedMode":"Exterior"}})");
    // With actionCam the cameraControl scene is pushed after focus is taken and popped after focus
    // is released, in that order.
    EXPECT_EQ(window.calls,
              (Strings{"requestInputFocus 1", "pushScene cameraControl", "requestInputFocus 0", "popScene"}));
    EXPECT_EQ(layout.getLayoutState(), MainWindowLayout::collapsed);
}

TEST_F(QuorinChannelTest, AcceptedControlBecomesATemporaryView) {
    poseController(*camera);
    receive(R"({"messageType":"acceptCameraControl","payload":{"viewingMode":"INTERIOR"}})");
    // An accepted control becomes a view named "$tmp_" followed by the mode exactly as the message
    // wrote it, here "INTERIOR". Its pose is the controller's, and its viewType is staticView.
    EXPECT_EQ(camera->getViewPointName(), "$tmp_INTERIOR");
    EXPECT_EQ(camera->getViewingMode(), ViewingMode::interior);
    const auto vp = viewPointAs<InteriorViewPoint>(camera->getViewPoint());
    ASSERT_TRUE(vp);
    EXPECT_EQ(vp->x, 0.5f);
    EXPECT_EQ(vp->heading, 90.0f);
    EXPECT_EQ(vp->viewType, InteriorViewPoint::staticView);

    receive(R"({"messageType":"acceptCameraControl","payload":{"viewingMode":"nowhere"}})");
    // An unknown mode leaves the earlier temporary view in place.
    EXPECT_EQ(camera->getViewPointName(), "$tmp_INTERIOR");
}

TEST_F(QuorinChannelTest, OverlaysOnlyInInteriorViewsAndOneSetOfWindows) {
    // Exterior view: nothing.
    camera->setViewPoint(ViewingMode::exterior, "Tail", std::make_shared<ExteriorViewPoint>());
    receive(R"({"messageType":"addOverlay","payload":{"name":"Radio"}})");
    receive(R"({"messageType":"setOverlaysShared","payload":{"enabled":true}})");
    // In an exterior view both requests are ignored: no overlay window, shared stays false, and no
    // overlays.json is written.
    EXPECT_TRUE(window.overlayWindows.empty());
    EXPECT_FALSE(overlays->getShared());
    EXPECT_FALSE(fs::exists(dir.path() / "prefs" / "Quorin" / "overlays.json"));

    camera->setViewPoint(ViewingMode::interior, "Captain", std::make_shared<InteriorViewPoint>());
    receive(R"({"messageType":"addOverlay","payload":{"name":"Radio"}})");
    // On an interior view addOverlay opens one window at once.
    ASSERT_EQ(window.overlayWindows.size(), 1u);
    const auto& added = window.overlayWindows[0];
    // Centred on the 1920 x 1080 screen, 400 square.
    EXPECT_EQ(added.region.left, 760);
    // A 400 square centred on 1920 x 1080 spans left (1920 − 400) / 2 = 760 to right 1160, and
    // bottom (1080 − 400) / 2 = 340 to top 740.
    EXPECT_EQ(added.region.bottom, 340);
    EXPECT_EQ(added.region.right, 1160);
    EXPECT_EQ(added.region.top, 740);
    EXPECT_EQ(added.region.title, "Radio");
    EXPECT_EQ(added.viewName, "Captain");
    // The new region is written to prefs/Quorin/overlays.json, and its title appears in the stored
    // JSON.
    const auto stored = nlohmann::json::parse(readFile(dir.path() / "prefs" / "Quorin" / "overlays.json"));
    EXPECT_NE(stored.dump().find("Radio"), std::string::npos);

    // Mouse over the region: its title names the view to activate.
    window.mouse = {800, 400};
    // (800, 400) falls inside 760..1160 by 340..740, so the region titled "Radio" is sent as an
    // interior view name. (100, 400) is outside, and nothing is sent.
    channel->activateOverlayView();
    EXPECT_EQ(takeSent(), Strings{R"({"messageType":"updateCameraViewPoint","payload":{"name":"Radio","viewingMode":"Interior"}})"});
    window.mouse = {100, 400};
    channel->activateOverlayView();
    EXPECT_TRUE(takeSent().empty());

    // Overlays start unshared. Once in an interior view, the same setOverlaysShared that was
    // ignored before now takes effect.
    EXPECT_EQ(receive(R"({"messageType":"getOverlaysShared"})"), Strings{R"({"result":false})"});
    receive(R"({"messageType":"setOverlaysShared","payload":{"enabled":true}})");
    EXPECT_EQ(receive(R"({"messageType":"getOverlaysShared"})"), Strings{R"({"result":true})"});

    // Managing overlays while the windows are open opens no second set; closing them and opening
    // again shows one window per region, each region tied to its window.
    receive(R"({"messageType":"manageOverlays","payload":{"enabled":true}})");
    // Enabling management while the window is already open adds no second window.
    EXPECT_EQ(window.overlayWindows.size(), 1u);
    receive(R"({"messageType":"manageOverlays","payload":{"enabled":false}})");
    EXPECT_TRUE(window.overlayWindows.empty());
    receive(R"({"messageType":"manageOverlays","payload":{"enabled":true}})");
    ASSERT_EQ(window.overlayWindows.size(), 1u);
    EXPECT_EQ(window.overlayWindows[0].region.title, "Radio");
    EXPECT_EQ(window.overlayWindows[0].region.left, 760);
    // After closing and reopening, the stored region for "Captain" carries the id of the window
    // that now shows it.
    EXPECT_EQ((*overlays->getRegions("Captain"))[0].id, window.overlayWindows[0].id);
}

// A new overlay is centred on the screen, wherever the screen lies on the desktop (global boxels).
TEST_F(QuorinChannelTest, ANewOverlayIsCentredOnTheScreen) {
    // Each case moves the fake screen. The expected box is 400 square and centred on that screen's
    // midpoint, in {left, top, right, bottom} order. For {-1366, 1008, 0, 240} the midpoint is
    // (-683, 624), which gives -883, 824, -483, 424. For {2560, 1080, 4480, -360} it is (3520,
    // 360), which gives 3320, 560, 3720, 160.
    camera->setViewPoint(ViewingMode::interior, "Captain", std::make_shared<InteriorViewPoint>());
    struct Case {
        MainWindowLayout::Rect screen;
        int left, top, right, bottom;
    };
    const Case cases[] = {
        {{0, 1080, 1920, 0}, 760, 740, 1160, 340},
        {{-1366, 1008, 0, 240}, -883, 824, -483, 424},
        {{2560, 1080, 4480, -360}, 3320, 560, 3720, 160},
    };
    for (const Case& c : cases) {
        window.screen = c.screen;
        // The window list is cleared before each case so the single window checked is the one just
        // added.
        window.overlayWindows.clear();
        receive(R"({"messageType":"addOverlay","payload":{"name":"Radio"}})");
        ASSERT_EQ(window.overlayWindows.size(), 1u);
        const auto& region = window.overlayWindows[0].region;
        EXPECT_EQ((std::vector<int>{region.left, region.top, region.right, region.bottom}),
                  (std::vector<int>{c.left, c.top, c.right, c.bottom}));
    }
}

// Another interior view's regions replace the open windows of the view before; the same view keeps
// its one set.
TEST_F(QuorinChannelTest, ASwitchOfInteriorViewShowsTheNewViewsOverlays) {
    // The arguments are view, region id, title, then left, top, right, bottom. "Captain" gets one
    // region and "First Officer" gets two.
    overlays->createOrUpdateRegion("Captain", 100, "Radio", 10, 300, 210, 100);
    overlays->createOrUpdateRegion("First Officer", 101, "FMC", 1500, 500, 1700, 200);
    overlays->createOrUpdateRegion("First Officer", 102, "Clock", 1710, 500, 1800, 400);
    // Each open window is listed as "view: title" in window order, so the checks also cover the
    // order regions open in.
    const auto openTitles = [&] {
        Strings titles;
        for (const auto& open : window.overlayWindows)
            titles.push_back(open.viewName + ": " + open.region.title);
        return titles;
    };
    struct Step {
        const char* view;
        Strings open;
    };
    // Repeating a view keeps its single set of windows. Switching views replaces the windows with
    // the new view's regions. "Cabin" has no regions, so every window closes.
    const Step steps[] = {
        {"Captain", {"Captain: Radio"}},
        {"Captain", {"Captain: Radio"}},
        {"First Officer", {"First Officer: FMC", "First Officer: Clock"}},
        {"First Officer", {"First Officer: FMC", "First Officer: Clock"}},
        {"Captain", {"Captain: Radio"}},
        {"Cabin", {}},
    };
    for (const Step& step : steps) {
        camera->setViewPoint(ViewingMode::interior, step.view, std::make_shared<InteriorViewPoint>());
        receive(R"({"messageType":"manageOverlays","payload":{"enabled":true}})");
        EXPECT_EQ(openTitles(), step.open) << step.view;
    }
}

TEST_F(QuorinChannelTest, SmallRequests) {
    struct Case {
        std::string message;
        Strings calls;
    };
    // A tapDown gesture arms a drag and a tapUp does nothing. setWindowVisible passes its flag on
    // as 1 or 0. An unknown messageType is ignored.
    const Case cases[] = {
        {R"({"messageType":"onRootGesture","payload":{"event":"tapDown"}})", {"armDrag"}},
        {R"({"messageType":"onRootGesture","payload":{"event":"tapUp"}})", {}},
        {R"({"messageType":"setWindowVisible","payload":{"visible":true}})", {"setVisible 1"}},
        {R"({"messageType":"setWindowVisible","payload":{"visible":false}})", {"setVisible 0"}},
        {R"({"messageType":"exitAndUpdate"})", {"exitAndUpdate"}},
        {R"({"messageType":"noSuchMessage","payload":{}})", {}},
        // A known message on another channel.
        {R"({"messageType":"setWindowVisible","payload":{"visible":true}})", {}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        window.calls.clear();
        // Only the last case is sent on the text-input channel. The same setWindowVisible that
        // made a call on "quorin" must make none there. No case returns a reply.
        EXPECT_TRUE(receive(cases[i].message, i + 1 == std::size(cases) ? tavlo::textinput::kChannel : "quorin").empty());
        EXPECT_EQ(window.calls, cases[i].calls) << cases[i].message;
    }
    // No case sends a notification either.
    EXPECT_TRUE(takeSent().empty());
}

TEST_F(QuorinChannelTest, ClipboardReplyIsValidUtf8) {
    // The lone byte 0xE9 is not valid UTF-8. The reply must replace it with the three-byte U+FFFD
    // replacement character and pass the valid two-byte "é" sequences unchanged.
    window.clipboard = "Caf\xe9 \xc3\xa9t\xc3\xa9";   // a Latin-1 byte among UTF-8
    const auto replies = receive(R"({"messageType":"getClipboardValue"})");
    EXPECT_EQ(replies, Strings{"{\"result\":\"Caf\xef\xbf\xbd \xc3\xa9t\xc3\xa9\"}"});
}

TEST_F(QuorinChannelTest, CinemaRecordingSavedAndPlayedBack) {
    // The camera reports the end of playback only through this callback. Wiring it to
    // sendSetCinemaMode(false) is what lets the preview below be seen ending.
    camera->cinemaEndCallback = [&] { channel->sendSetCinemaMode(false); };
    // World-space key frames go to the "wrld" subfolder of the cinema folder.
    const fs::path folder = cinemaFolder() / "wrld";
    receive(R"({"messageType":"setCinemaSpace","payload":{"space":"world"}})");
    glm::dvec3 airport;
    // XPLMWorldToLocal converts latitude, longitude and elevation into local coordinates. The key
    // frames are placed relative to this point.
    XPLMWorldToLocal(51.80f, -0.16f, 100.0f, &airport.x, &airport.y, &airport.z);
    simctl::setSimulatorCamera({static_cast<float>(airport.x), static_cast<float>(airport.y + 50.0),
                                static_cast<float>(airport.z), 0.0f, 0.0f, 0.0f, 1.0f});
    // A frame runs after moving the simulator camera so that the slot saved next records this
    // pose.
    simctl::frame();
    // Slot n is written as cinema1-n.json. Slot 2 is 64 m further along x and turned to heading
    // 90.
    receive(R"({"messageType":"saveCinemaSlot","payload":{"index":1}})");
    simctl::setSimulatorCamera({static_cast<float>(airport.x + 64.0), static_cast<float>(airport.y + 50.0),
                                static_cast<float>(airport.z), 0.0f, 90.0f, 0.0f, 1.0f});
    simctl::frame();
    receive(R"({"messageType":"saveCinemaSlot","payload":{"index":2}})");
    EXPECT_TRUE(fs::exists(folder / "cinema1-1.json"));
    EXPECT_TRUE(fs::exists(folder / "cinema1-2.json"));

    struct Duration {
        const char* value;
        const char* file;   // the data file's text afterwards, empty when there is none
    };
    // After each duration the data file is checked: 9.99, 11 and 1 are written with their value.
    // 10.7 writes no file, and 10 leaves none behind even though 11 had just written one.
    const Duration durations[] = {{"10.7", ""}, {"9.99", R"({"duration":9.99})"}, {"11", R"({"duration":11.0})"},
                                  {"10", ""}, {"1", R"({"duration":1.0})"}};
    for (const Duration& d : durations) {
        receive(std::string(R"({"messageType":"setCinemaDuration","payload":{"duration":)") + d.value + "}}");
        const fs::path data = folder / "cinema1-data.json";
        // An empty file text marks the cases where no data file may exist.
        if (*d.file) {
            ASSERT_TRUE(fs::exists(data)) << d.value;
            const auto text = nlohmann::json::parse(readFile(data));
            EXPECT_NEAR(text.at("duration").get<double>(), nlohmann::json::parse(d.file).at("duration").get<double>(), 1e-6)
                << d.value;
        } else {
            EXPECT_FALSE(fs::exists(data)) << d.value;
        }
    }

    // Preview: one second from the first key frame to the second, then the UI hears the end.
    receive(R"({"messageType":"setCinemaMode","payload":{"enabled":true,"edit":"world"}})");
    // The notifications from enabling the preview are discarded, so the checks below see only the
    // end notice.
    takeSent();
    // The duration is now 1 s. The numbers assume the first frame shows key frame 1 and each later
    // frame advances 1/64 of the path. After 32 frames that is 31/64 of the 64 m (31 m) and of the
    // 90° turn.
    frames(32);
    // The first frame shows the start: after 32 frames the camera has moved 31 of 64 metres.
    EXPECT_NEAR(simctl::drawnCamera().x, airport.x + 31.0, 0.05);
    EXPECT_NEAR(simctl::drawnCamera().y, airport.y + 50.0, 0.05);
    EXPECT_NEAR(simctl::drawnCamera().heading, 90.0 * 31.0 / 64.0, 0.05);
    // Halfway through the preview the end has not been announced.
    EXPECT_TRUE(takeSent().empty());
    // 40 more frames makes 72, past the 64 steps of the path, so the end callback has fired by
    // now.
    frames(40);
    EXPECT_EQ(takeSent(), Strings{R"({"messageType":"setCinemaMode","payload":{"enabled":false}})"});

    receive(R"({"messageType":"removeCinemaTempFiles"})");
    // removeCinemaTempFiles deletes the whole cinema folder, subfolders included.
    EXPECT_FALSE(fs::exists(cinemaFolder()));
}

TEST_F(QuorinChannelTest, MalformedMessagesAreDroppedWithoutHarm) {
    camera->setViewPoint(ViewingMode::interior, "Captain", std::make_shared<InteriorViewPoint>());
    // A 5000-character name is among the invalid names, along with names that are empty, contain
    // separators or "..", contain a NUL, carry a drive prefix, or are Windows device names such as
    // con and LPT1.
    const std::string bigName(5000, 'x');
    // The other entries are not an object, lack messageType or payload members, have members of
    // the wrong JSON type, or have numbers out of range (1e400, 1e300, an index above 2^64 − 1,
    // negative, fractional, or slot 3).
    const Strings messages = {
        "not json at all",
        "",
        "[1,2,3]",
        R"("saveCameraViewPoint")",
        "{}",
        R"({"messageType":5})",
        R"({"messageType":"saveCameraViewPoint"})",
        R"({"messageType":"saveCameraViewPoint","payload":"interior"})",
        R"({"messageType":"saveCameraViewPoint","payload":{"viewingMode":"interior"}})",
        R"({"messageType":"saveCameraViewPoint","payload":{"viewingMode":"interior","name":7}})",
        R"({"messageType":"saveCameraViewPoint","payload":{"viewingMode":1,"name":"Captain"}})",
        R"({"messageType":"saveCameraViewPoint","payload":{"viewingMode":"interior","name":"../../evil"}})",
        R"({"messageType":"saveCameraViewPoint","payload":{"viewingMode":"interior","name":"a/b"}})",
        R"({"messageType":"saveCameraViewPoint","payload":{"viewingMode":"interior","name":".."}})",
        R"({"messageType":"saveCameraViewPoint","payload":{"viewingMode":"interior","name":""}})",
        R"({"messageType":"saveCameraViewPoint","payload":{"viewingMode":"world","name":"x\u0000y"}})",
        R"({"messageType":"saveCameraViewPoint","payload":{"viewingMode":"interior","name":"C:Captain"}})",
        R"({"messageType":"saveCameraViewPoint","payload":{"viewingMode":"exterior","name":"con"}})",
        R"({"messageType":"saveCameraViewPoint","payload":{"viewingMode":"world","name":"LPT1.tower"}})",
        R"({"messageType":"saveCameraViewPoint","payload":{"viewingMode":"interior","name":")" + bigName + "\"}}",
        R"({"messageType":"checkIsUserPreset","payload":{"viewingMode":"interior"}})",
        R"({"messageType":"getCameraViewPoint","payload":{"viewingMode":"world","name":"..\\Tower"}})",
        R"({"messageType":"updateCameraViewPointProperties","payload":{"viewingMode":"world","name":"Tower","properties":"x"}})",
        R"({"messageType":"updateCameraViewPointProperties","payload":{"viewingMode":"world","name":"Tower","updatePosition":"yes","properties":{}}})",
        R"({"messageType":"updateCameraViewPointProperties","payload":{"viewingMode":"world","name":"Tower","properties":{"x":"far"}}})",
        R"({"messageType":"setCameraViewPoint","payload":{"viewingMode":"world","name":["Tower"]}})",
        R"({"messageType":"setCameraControlEnabled","payload":{"enabled":"true","actionCam":false,"selectedMode":"Interior"}})",
        R"({"messageType":"setCameraControlEnabled","payload":{"enabled":true,"selectedMode":"Interior"}})",
        R"({"messageType":"setThumbControlValues","payload":{"id":"left","horizontal":"0.5","vertical":0}})",
        R"({"messageType":"setSliderControlValue","payload":{"id":"left","value":1e400}})",
        R"({"messageType":"addOverlay","payload":{}})",
        R"({"messageType":"manageOverlays","payload":{"enabled":1}})",
        R"({"messageType":"setOverlaysShared","payload":{"enabled":null}})",
        R"({"messageType":"setCinemaMode","payload":{"enabled":true}})",
        R"({"messageType":"onRootGesture","payload":{"event":{}}})",
        R"({"messageType":"setUpdateFormEnabled","payload":{}})",
        R"({"messageType":"setWindowVisible","payload":{"visible":"no"}})",
        R"({"messageType":"setWindowWidth","payload":{"width":"wide"}})",
        R"({"messageType":"setWindowWidth","payload":{"width":1e300}})",
        R"({"messageType":"setWindowWidth","payload":{"width":-1e300}})",
        R"({"messageType":"saveCinemaSlot","payload":{"index":1e12}})",
        R"({"messageType":"saveCinemaSlot","payload":{"index":1000000000000}})",
        R"({"messageType":"saveCinemaSlot","payload":{"index":18446744073709551615}})",
        R"({"messageType":"saveCinemaSlot","payload":{"index":1.5}})",
        R"({"messageType":"saveCinemaSlot","payload":{"index":-1}})",
        R"({"messageType":"saveCinemaSlot","payload":{"index":3}})",
        R"({"messageType":"saveCinemaSlot","payload":{"index":"1"}})",
        R"({"messageType":"setCinemaSpace","payload":{"space":0}})",
        R"({"messageType":"setCinemaDuration","payload":{"duration":1e300}})",
        R"({"messageType":"setCinemaDuration","payload":{"duration":"5"}})",
        R"({"messageType":"acceptCameraControl","payload":{"viewingMode":false}})",
    };
    // A snapshot of every file under the test directory, taken before the batch. It must be
    // identical afterwards, so nothing was written, renamed or deleted.
    const auto before = filesUnder(dir.path());
    const auto sliderBefore = camera->getSliderValue("left");
    // No message may return a reply, send a notification or call the window.
    for (const std::string& message : messages) {
        EXPECT_TRUE(receive(message).empty()) << message;
        EXPECT_TRUE(takeSent().empty()) << message;
        EXPECT_TRUE(window.calls.empty()) << message;
    }
    EXPECT_EQ(filesUnder(dir.path()), before);
    EXPECT_TRUE(window.overlayWindows.empty());
    // Content width, layout, edit control, slider and current view must all still be at the values
    // they had before the batch.
    EXPECT_EQ(layout.getContentWidth(), MainWindowLayout::minContentWidth);
    EXPECT_EQ(layout.getLayoutState(), MainWindowLayout::collapsed);
    EXPECT_FALSE(camera->getControlEnabled(Camera::edit));
    EXPECT_EQ(camera->getSliderValue("left"), sliderBefore);
    EXPECT_EQ(camera->getViewPointName(), "Captain");
}

TEST_F(QuorinChannelTest, AFailedSaveOfNewPropertiesIsLogged) {
    // LogCapture collects the log lines written while it is alive. linesWith counts the lines that
    // contain the given text.
    LogCapture log;
    const std::string message =
        R"({"messageType":"updateCameraViewPointProperties","payload":{"viewingMode":"world","name":"Tower",)"
        R"("properties":{"viewType":"free"}}})";
    // A file stands where the airport's folder belongs.
    writeFile(userPresets() / "EGLG", "");
    // With a plain file where the folder EGLG should be, saving the Tower view fails and logs
    // exactly one line naming the view.
    receive(message);
    EXPECT_EQ(log.linesWith("The view \"Tower\" could not be saved").size(), 1u);
    // With the folder free the generated view is saved with its new type.
    fs::remove(userPresets() / "EGLG");
    receive(message);
    // Once the folder path is free, the generated Tower view is saved with the new viewType.
    EXPECT_EQ(nlohmann::json::parse(readFile(userPresets() / "EGLG" / "Tower.json")).at("viewType"), "free");
    // The successful retry adds no second failure line.
    EXPECT_EQ(log.linesWith("could not be saved").size(), 1u);
}

// What the requests do to the camera itself, not only what goes back to the UI application.
TEST_F(QuorinChannelTest, OpeningTheMenuAndSelectingAViewStopTheCinema) {
    // A minimal Captain preset on disk, so that selecting the interior "Captain" succeeds.
    writeFile(userPresets() / "b738" / "interior" / "Captain.json", R"({"x":0.5,"viewType":"static"})");
    struct Case {
        const char* message;
        bool stops;
    };
    // Opening the menu and any successful selection stop the cinema. The world "Tower" selection
    // succeeds through its generated view. Closing the menu, a missing view and the update form
    // leave the cinema running.
    const Case cases[] = {
        {R"({"messageType":"setMenuExtended"})", true},    // opens the menu
        {R"({"messageType":"setMenuExtended"})", false},   // closes it
        {R"({"messageType":"setCameraViewPoint","payload":{"viewingMode":"interior","name":"Captain"}})", true},
        {R"({"messageType":"setCameraViewPoint","payload":{"viewingMode":"world","name":"Tower"}})", true},
        {R"({"messageType":"setCameraViewPoint","payload":{"viewingMode":"interior","name":"Nobody"}})", false},
        {R"({"messageType":"setUpdateFormEnabled","payload":{"enabled":true}})", false},
    };
    for (const Case& c : cases) {
        // Cinema mode is switched on before each case and off after it, so every case starts from
        // the same state.
        camera->setCinemaMode(true, CinemaCameraController::play);
        ASSERT_TRUE(camera->getCinemaMode());
        takeSent();
        receive(c.message);
        EXPECT_EQ(camera->getCinemaMode(), !c.stops) << c.message;
        // A stop sends exactly one setCinemaMode false. A case that does not stop it sends
        // nothing.
        EXPECT_EQ(takeSent(), c.stops ? Strings{R"({"messageType":"setCinemaMode","payload":{"enabled":false}})"} : Strings{})
            << c.message;
        camera->setCinemaMode(false, CinemaCameraController::play);
    }
}

// "updatePosition" decides whether the saved view takes the edited camera's pose; the properties are
// applied in every case.
TEST_F(QuorinChannelTest, APoseUpdateTakesTheControllersPoseOnlyWhenAsked) {
    struct Case {
        const char* updatePosition;   // the member as written, empty when left out
        float x, heading;
    };
    // With updatePosition left out or false, the file keeps its own x 7 and heading 10. With true
    // it takes the controller's x 3 and heading 45. viewType and gimbal are written in all three
    // cases.
    const Case cases[] = {{"", 7.0f, 10.0f}, {R"("updatePosition":false,)", 7.0f, 10.0f}, {R"("updatePosition":true,)", 3.0f, 45.0f}};
    const fs::path file = userPresets() / "b738" / "exterior" / "Wing.json";
    for (const Case& c : cases) {
        // The file is rewritten before every case, so each starts from the same x and heading.
        writeFile(file, R"({"x":7,"heading":10,"viewType":"static"})");
        camera->setControllerPosition({3.0f, 1.0f, 0.0f, 0.0f, 45.0f, 0.0f, 1.0f});
        receive(std::string(R"({"messageType":"updateCameraViewPointProperties","payload":{"viewingMode":"exterior","name":"Wing",)") +
                c.updatePosition + R"("properties":{"viewType":"cam","gimbal":{"levelHorizon":80,"levelRoll":60}}}})");
        const auto saved = nlohmann::json::parse(readFile(file));
        EXPECT_EQ(saved.at("x").get<float>(), c.x) << c.updatePosition;
        EXPECT_EQ(saved.at("heading").get<float>(), c.heading) << c.updatePosition;
        EXPECT_EQ(saved.at("viewType"), "cam") << c.updatePosition;
        EXPECT_EQ(saved.at("gimbal").at("levelHorizon"), 80.0) << c.updatePosition;
    }
}

// The cinema's edit mode as the UI names it: "world" previews the world-space recording through the
// camera, "aircraft" the aircraft-space one through the pilot's head, anything else plays.
TEST_F(QuorinChannelTest, TheCinemaEditModeIsKeptAsNamed) {
    glm::dvec3 airport;
    XPLMWorldToLocal(51.80f, -0.16f, 100.0f, &airport.x, &airport.y, &airport.z);
    // Two key frames are saved in each space. World-space frames are 40 m along x from the airport
    // point; aircraft-space frames use x 1.5 measured from 0. saveViewPoint returns false on
    // failure.
    for (const auto space : {CinemaPresets::world, CinemaPresets::aircraft}) {
        cinema->setSpace(space);
        const float x = space == CinemaPresets::world ? 40.0f : 1.5f;
        const double base = space == CinemaPresets::world ? airport.x : 0.0;
        simctl::setSimulatorCamera({static_cast<float>(base + x), static_cast<float>(airport.y + 10.0),
                                    static_cast<float>(airport.z), 0.0f, 0.0f, 0.0f, 1.0f});
        simctl::frame();
        ASSERT_TRUE(cinema->saveViewPoint(1));
        ASSERT_TRUE(cinema->saveViewPoint(2));
    }
    struct Case {
        const char* edit;
        bool cameraControlled;
        float headX;   // the pilot's head, 99 when untouched
    };
    // "world" hands the drawn camera to the plugin at the world key frame (airport + 40).
    // "aircraft" moves the pilot's head to the aircraft key frame x 1.5. "play" and an empty name
    // do neither, so the head stays at 99.
    const Case cases[] = {{"world", true, 99.0f}, {"aircraft", false, 1.5f}, {"play", false, 99.0f}, {"", false, 99.0f}};
    for (const Case& c : cases) {
        // The head x is reset to 99 before each case, so any move by the cinema can be seen.
        simctl::setFloat("sim/graphics/view/pilots_head_x", 99.0f);
        receive(std::string(R"({"messageType":"setCinemaMode","payload":{"enabled":true,"edit":")") + c.edit + "\"}}");
        // Three frames let the cinema mode apply before the camera and head are read.
        frames(3);
        EXPECT_TRUE(camera->getCinemaMode()) << c.edit;
        EXPECT_EQ(simctl::cameraControlled(), c.cameraControlled) << c.edit;
        if (c.cameraControlled) {
            EXPECT_NEAR(simctl::drawnCamera().x, airport.x + 40.0, 1e-2) << c.edit;
        }
        EXPECT_NEAR(simctl::getFloat("sim/graphics/view/pilots_head_x"), c.headX, 1e-3) << c.edit;
        // Each case switches the cinema off again before the next one starts.
        receive(R"({"messageType":"setCinemaMode","payload":{"enabled":false,"edit":""}})");
        EXPECT_FALSE(camera->getCinemaMode()) << c.edit;
    }
}

// Overlay windows open for interior views only, whatever regions other views have.
TEST_F(QuorinChannelTest, OverlayWindowsOpenOnlyInInteriorViews) {
    // All three views get the same region, so only the viewing mode can explain why windows open
    // or not.
    for (const char* view : {"Tail", "Tower", "Captain"})
        overlays->createOrUpdateRegion(view, 1, "Radio", 10, 300, 210, 100);
    struct Case {
        ViewingMode mode;
        const char* view;
        std::size_t windows;
    };
    const Case cases[] = {{ViewingMode::exterior, "Tail", 0}, {ViewingMode::world, "Tower", 0},
                          {ViewingMode::interior, "Captain", 1}};
    for (const Case& c : cases) {
        // The view point's class matches its mode, so the check covers the mode and not a
        // mismatched view type.
        std::shared_ptr<ViewPoint> vp = c.mode == ViewingMode::interior ? std::shared_ptr<ViewPoint>(std::make_shared<InteriorViewPoint>())
                                        : c.mode == ViewingMode::exterior ? std::shared_ptr<ViewPoint>(std::make_shared<ExteriorViewPoint>())
                                                                          : std::shared_ptr<ViewPoint>(std::make_shared<WorldViewPoint>());
        camera->setViewPoint(c.mode, c.view, vp);
        receive(R"({"messageType":"manageOverlays","payload":{"enabled":true}})");
        EXPECT_EQ(window.overlayWindows.size(), c.windows) << c.view;
    }
}

// The reply for an exterior view holds the exterior view's own values, its effect settings included.
TEST_F(QuorinChannelTest, TheReplyForAnExteriorViewHoldsItsValues) {
    auto wing = std::make_shared<ExteriorViewPoint>();
    wing->x = -12.5f, wing->y = 2.25f, wing->z = 4.0f;
    wing->heading = 80.0f, wing->pitch = -7.5f, wing->roll = 1.5f, wing->zoom = 1.25f;
    wing->viewType = ExteriorViewPoint::cam;
    wing->levelHorizon = 20.0f, wing->levelRoll = 70.0f;
    // The arguments are mode, view point, name, aircraft folder and airport folder. The call
    // returns false if the save fails.
    ASSERT_TRUE(presets->saveViewPoint(ViewingMode::exterior, wing, "Wing", "b738", "EGLG"));
    const auto replies = receive(R"({"messageType":"getCameraViewPoint","payload":{"viewingMode":"exterior","name":"Wing"}})");
    ASSERT_EQ(replies.size(), 1u);
    // The reply must equal the JSON conversion of the saved view point member for member, its
    // effect settings included.
    EXPECT_EQ(nlohmann::json::parse(replies[0]), (nlohmann::json{{"result", *wing}}));
    EXPECT_EQ(nlohmann::json::parse(replies[0]).at("result").at("viewType"), "cam");
}

// The overlay view command asks for the view named by the first region under the mouse; a region
// without a title names none.
TEST_F(QuorinChannelTest, ARegionWithoutATitleActivatesNoView) {
    camera->setViewPoint(ViewingMode::interior, "Captain", std::make_shared<InteriorViewPoint>());
    // Both regions span y 300..500. The untitled region covers x 100..300 and "Radio" covers
    // 250..400, so they overlap on 250..300.
    overlays->createOrUpdateRegion("Captain", 1, "", 100, 500, 300, 300);
    overlays->createOrUpdateRegion("Captain", 2, "Radio", 250, 500, 400, 300);
    struct Case {
        std::pair<int, int> mouse;
        Strings sent;
    };
    // (260, 400) lies in both regions, and the untitled one, created first, decides, so nothing is
    // sent. (400, 300) is on Radio's right and bottom edges and still counts, so edges are
    // inclusive. (401, 300) is outside both.
    const Case cases[] = {
        {{150, 400}, {}},
        {{260, 400}, {}},   // in both: the first, untitled, decides
        {{350, 400}, {R"({"messageType":"updateCameraViewPoint","payload":{"name":"Radio","viewingMode":"Interior"}})"}},
        {{400, 300}, {R"({"messageType":"updateCameraViewPoint","payload":{"name":"Radio","viewingMode":"Interior"}})"}},
        {{401, 300}, {}},
    };
    for (const Case& c : cases) {
        window.mouse = c.mouse;
        channel->activateOverlayView();
        EXPECT_EQ(takeSent(), c.sent) << c.mouse.first << ", " << c.mouse.second;
    }
}

// The UI's thumbsticks and sliders move the edited camera (a world pose heading north, level): the left
// stick walks and strafes, the right one turns, the right slider lifts.
TEST_F(QuorinChannelTest, ThumbsticksAndSlidersMoveTheEditedCamera) {
    // Edit control is enabled in World mode, so the thumbsticks and sliders move the controller
    // pose.
    receive(R"({"messageType":"setCameraControlEnabled","payload":{"enabled":true,"actionCam":false,"selectedMode":"World"}})");
    struct Case {
        const char* message;
        const char* rest;   // the message that puts the control back at rest
        int x, y, z, heading, pitch;
    };
    // Each case names the sign expected for the change in x, y, z, heading and pitch. Left stick
    // horizontal +1 raises x and vertical −1 lowers z. Right stick horizontal −1 lowers heading
    // and vertical −1 raises pitch. The right slider at 100 raises y, and 50 is its rest. The
    // stick "middle" moves nothing.
    const Case cases[] = {
        {R"({"messageType":"setThumbControlValues","payload":{"id":"left","horizontal":1,"vertical":0}})",
         R"({"messageType":"setThumbControlValues","payload":{"id":"left","horizontal":0,"vertical":0}})", 1, 0, 0, 0, 0},
        {R"({"messageType":"setThumbControlValues","payload":{"id":"left","horizontal":0,"vertical":-1}})",
         R"({"messageType":"setThumbControlValues","payload":{"id":"left","horizontal":0,"vertical":0}})", 0, 0, -1, 0, 0},
        {R"({"messageType":"setThumbControlValues","payload":{"id":"right","horizontal":-1,"vertical":0}})",
         R"({"messageType":"setThumbControlValues","payload":{"id":"right","horizontal":0,"vertical":0}})", 0, 0, 0, -1, 0},
        {R"({"messageType":"setThumbControlValues","payload":{"id":"right","horizontal":0,"vertical":-1}})",
         R"({"messageType":"setThumbControlValues","payload":{"id":"right","horizontal":0,"vertical":0}})", 0, 0, 0, 0, 1},
        {R"({"messageType":"setSliderControlValue","payload":{"id":"right","value":100}})",
         R"({"messageType":"setSliderControlValue","payload":{"id":"right","value":50}})", 0, 1, 0, 0, 0},
        {R"({"messageType":"setThumbControlValues","payload":{"id":"middle","horizontal":1,"vertical":1}})",
         R"({"messageType":"setThumbControlValues","payload":{"id":"middle","horizontal":0,"vertical":0}})", 0, 0, 0, 0, 0},
    };
    // Changes within 1e-4 count as no change, so float noise does not fail a case.
    const auto sign = [](double delta) { return delta > 1e-4 ? 1 : delta < -1e-4 ? -1 : 0; };
    for (const Case& c : cases) {
        // The pose is reset before each case: 100 m up, facing north, level.
        camera->setControllerPosition({0.0f, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f});
        const auto before = camera->getControllerPosition();
        receive(c.message);
        frames(10);
        const auto after = camera->getControllerPosition();
        EXPECT_EQ((std::vector<int>{sign(after.x - before.x), sign(after.y - before.y), sign(after.z - before.z),
                                    sign(after.heading - before.heading), sign(after.pitch - before.pitch)}),
                  (std::vector<int>{c.x, c.y, c.z, c.heading, c.pitch}))
            << c.message;
        // One frame after the control returns to rest lets any last step finish. The five frames
        // after that must leave x, y and heading exactly where they were.
        receive(c.rest);
        frames(1);
        const auto rest = camera->getControllerPosition();
        frames(5);
        EXPECT_EQ(camera->getControllerPosition().x, rest.x) << c.rest;
        EXPECT_EQ(camera->getControllerPosition().y, rest.y) << c.rest;
        EXPECT_EQ(camera->getControllerPosition().heading, rest.heading) << c.rest;
    }
}

// The recording's space as the UI names it: "world" exactly, anything else the aircraft's.
TEST_F(QuorinChannelTest, TheCinemaSpaceDecidesWhereTheKeyFrameGoes) {
    struct Case {
        const char* space;
        const char* folder;
    };
    // Only the exact text "world" selects world space. "World", "" and "aircraft" all save into
    // "acft".
    for (const Case& c : {Case{"world", "wrld"}, Case{"aircraft", "acft"}, Case{"World", "acft"}, Case{"", "acft"}}) {
        // The cinema folder is emptied before each case, so the one-file count below sees only
        // this case's key frame.
        fs::remove_all(cinemaFolder());
        receive(std::string(R"({"messageType":"setCinemaSpace","payload":{"space":")") + c.space + "\"}}");
        receive(R"({"messageType":"saveCinemaSlot","payload":{"index":2}})");
        // filesUnder gives paths relative to the folder it is given. The key frame for slot 2 must
        // sit in the chosen space's subfolder.
        EXPECT_EQ(filesUnder(cinemaFolder()).count(std::string(c.folder) + "/cinema1-2.json"), 1u) << c.space;
        EXPECT_EQ(filesUnder(cinemaFolder()).size(), 1u) << c.space;
    }
}
