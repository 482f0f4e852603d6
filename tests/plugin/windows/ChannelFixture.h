/*
 * Builds a test harness in which a QuorinChannel runs against a real Camera, Presets,
 * CinemaPresets and Overlays, while one RecordingWindow serves as both the channel's Host and the
 * layout's Surface. Outgoing messages land in `sent`, or go to `forward` when it is set. Window
 * operations are appended as text to `calls`, and placements and region changes overwrite fields
 * the tests read back. SetUp depends on its order: the simulator is reset and the plug-in made
 * current before XpEnvironment is built, and the camera exists before the channel that shares it.
 * A registered flight loop advances the camera on every simulated frame.
 */
#pragma once
// The quorin channel with the real camera, preset, cinema and overlay stores in the stand-in
// simulator, and a main window played by a recorder: what the channel sends, which window
// operations it asks for, and where the layout puts the window and its region.
#include "framework/core/env/XpEnvironment.h"
#include "plugin/camera/Camera.h"
#include "plugin/camera/CinemaPresets.h"
#include "plugin/presets/Overlays.h"
#include "plugin/presets/Presets.h"
#include "plugin/windows/MainWindowLayout.h"
#include "plugin/windows/QuorinChannel.h"
#include "tests/plugin/camera/SimAircraft.h"
#include "tests/support/TempDir.h"

#include <XPLMProcessing.h>
#include <simctl/localframe.h>
#include <simctl/sim.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace quorin::test {

// 1/64 is a power of two, so 64 frames add up to exactly 1.0 second with no rounding error.
inline constexpr double kChannelFramePeriod = 1.0 / 64.0;

// The main window's part: records everything the channel and the layout ask of it.
class RecordingWindow : public QuorinChannel::Host, public MainWindowLayout::Surface {
public:
    // One record per openOverlayWindow call, kept until closeOverlayWindows clears them all.
    struct OverlayWindow {
        int id;
        Overlays::Region region;
        std::string viewName;
    };

    // A message is either forwarded or stored, never both, so a test reading `sent` sees nothing
    // while `forward` is set.
    void sendMessage(const std::string& text) override {
        if (forward)
            forward(text);
        else
            sent.push_back(text);
    }
    // The viewing mode is recorded as its integer value, so expected strings must use the enum's
    // numbers.
    void pushInteriorScene(const std::string& viewName, ViewingMode mode) override {
        calls.push_back("pushInteriorScene " + viewName + " " + std::to_string(static_cast<int>(mode)));
    }
    void clearScenes() override { calls.push_back("clearScenes"); }
    void pushCameraControlScene() override { calls.push_back("pushScene cameraControl"); }
    void popScene() override { calls.push_back("popScene"); }
    void requestInputFocus(bool take) override { calls.push_back(std::string("requestInputFocus ") + (take ? "1" : "0")); }
    void setVisible(bool visible) override { calls.push_back(std::string("setVisible ") + (visible ? "1" : "0")); }
    void armDrag() override { calls.push_back("armDrag"); }
    // Returns false when no overlay window is open, even though all_of alone would return true on
    // an empty list; otherwise every open window must belong to viewName.
    bool showsOverlayWindowsOf(const std::string& viewName) override {
        return !overlayWindows.empty() &&
               std::all_of(overlayWindows.begin(), overlayWindows.end(),
                           [&](const OverlayWindow& window) { return window.viewName == viewName; });
    }
    // Ids start at 0 and are never reset, so after two opens and a close the next window gets id
    // 2.
    int openOverlayWindow(const Overlays::Region& region, const std::string& viewName) override {
        overlayWindows.push_back({nextOverlayId, region, viewName});
        return nextOverlayId++;
    }
    // Opening is tracked only in overlayWindows, but closing is also logged in calls.
    void closeOverlayWindows() override {
        calls.push_back("closeOverlayWindows");
        overlayWindows.clear();
    }
    std::pair<int, int> getMouseLocation() override { return mouse; }
    std::string getClipboard() override { return clipboard; }
    void exitAndUpdate() override { calls.push_back("exitAndUpdate"); }
    const std::string& getAircraftId() override { return aircraftId; }
    const std::string& getAirportIcao() override { return airportIcao; }

    MainWindowLayout::Rect getScreenBounds() override { return screen; }
    MainWindowLayout::Rect getWindowGeometry() override { return window; }
    // Counting placements lets a test tell whether the layout placed the window at all, even at an
    // unchanged geometry.
    void placeWindow(const MainWindowLayout::Rect& geometry) override {
        window = geometry;
        ++placements;
    }
    MainWindowLayout::Rect getRegion() override { return region; }
    void setRegion(const MainWindowLayout::Rect& value) override { region = value; }
    void setRegionMode(MainWindowLayout::RegionMode mode) override { regionMode = mode; }
    // False whenever no camera is attached. SetUp attaches one and TearDown detaches it.
    bool isCameraControlEnabled() override { return camera && camera->getControlEnabled(Camera::edit); }

    std::shared_ptr<Camera> camera;
    // When set, messages go there instead of into `sent`.
    std::function<void(const std::string&)> forward;
    std::vector<std::string> sent;
    std::vector<std::string> calls;
    std::vector<OverlayWindow> overlayWindows;
    int nextOverlayId = 0;
    // The window spans the screen's full 1920 width, and its second and fourth values differ by
    // 100.
    MainWindowLayout::Rect screen{0, 1080, 1920, 0};
    MainWindowLayout::Rect window{0, 1030, 1920, 930};
    // The region stays all zeros and the mode stays WholeWindow until the layout sets them.
    MainWindowLayout::Rect region{0, 0, 0, 0};
    MainWindowLayout::RegionMode regionMode = MainWindowLayout::WholeWindow;
    int placements = 0;
    std::pair<int, int> mouse{0, 0};
    std::string clipboard;
    // Used in SetUp for the loaded aircraft and airport, and as the aircraft folder name under the
    // user presets path.
    std::string aircraftId = "b738";
    std::string airportIcao = "EGLG";
};

class ChannelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears simulator state left by the previous test before anything else touches the
        // simulator.
        simctl::reset();
        simctl::setFramePeriod(kChannelFramePeriod);
        // Matches the airport position given to the camera and to the cinema presets below.
        simctl::setLocalReference(51.80, -0.16);
        simctl::setSystemRoot(dir.path() / "X-Plane");
        // The plug-in folder must exist before the plug-in is registered with its .xpl path and
        // made current, and both happen before XpEnvironment is constructed.
        std::filesystem::create_directories(pluginRoot() / "lin_x64");
        const auto id = simctl::addPlugin(
            {"Quorin", (pluginRoot() / "lin_x64" / "Quorin.xpl").string(), "tolvane.plugin.quorin", ""});
        simctl::setCurrentPlugin(id);
        placeAircraft({});
        environment = std::make_shared<XpEnvironment>();
        camera = std::make_shared<Camera>(environment);
        camera->setAirportPos(51.80f, -0.16f, 100.0f);
        presets = std::make_shared<Presets>(shippedPresets(), userPresets());
        cinema = std::make_shared<CinemaPresets>(cinemaFolder());
        cinema->setAirportPosition(51.80f, -0.16f, 100.0f);
        overlays = std::make_shared<Overlays>(dir.path() / "prefs" / "Quorin");
        window.camera = camera;
        channel = std::make_unique<QuorinChannel>(window, layout, camera, presets, cinema, overlays);
        presets->loadAircraft(window.aircraftId);
        // The two runways, placed after "Tower", make up the World menu list the channel reports.
        presets->loadAirport(window.airportIcao, {"RWY11", "RWY29"}, {});
        // A negative interval asks to be called every frame; the callback keeps that schedule by
        // returning -1.
        XPLMRegisterFlightLoopCallback(&ChannelFixture::flightLoop, -1.0f, this);
    }

    // Unregistering first stops flightLoop from using the camera while it is released. The channel
    // and the window's camera pointer are dropped before the fixture's own pointer.
    void TearDown() override {
        XPLMUnregisterFlightLoopCallback(&ChannelFixture::flightLoop, this);
        channel.reset();
        window.camera.reset();
        camera.reset();
        EXPECT_EQ(simctl::threadFaults(), 0);
    }

    std::filesystem::path pluginRoot() const { return dir.path() / "X-Plane" / "Resources" / "plugins" / "Quorin"; }
    std::filesystem::path shippedPresets() const { return pluginRoot() / "presets"; }
    std::filesystem::path userPresets() const { return dir.path() / "prefs" / "Quorin" / "presets"; }
    // Where the camera looks for the user's recording.
    std::filesystem::path cinemaFolder() const { return environment->getTempDirPath() / "cinema"; }

    // Sends one message as the UI application does; the replies it got.
    std::vector<std::string> receive(const std::string& text, const std::string& channelName = "quorin") {
        // Replies are collected only while processMessage runs, because the callback captures the
        // local vector by reference.
        std::vector<std::string> replies;
        channel->processMessage(channelName, text, [&](const std::string& reply) { replies.push_back(reply); });
        return replies;
    }

    // The messages sent since the last call.
    std::vector<std::string> takeSent() {
        std::vector<std::string> out;
        // Swapping leaves window.sent empty, so the next call returns only newer messages.
        out.swap(window.sent);
        return out;
    }

    static void frames(int count) {
        for (int i = 0; i < count; ++i)
            simctl::frame();
    }

    static std::string readFile(const std::filesystem::path& file) {
        // A missing or unreadable file yields an empty string rather than an error.
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static void writeFile(const std::filesystem::path& file, const std::string& text) {
        // Parent folders are created first, so a test can write into a folder that does not exist
        // yet.
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    // Every file under the folder, relative, with its content.
    std::map<std::string, std::string> filesUnder(const std::filesystem::path& folder) const {
        std::map<std::string, std::string> files;
        // A missing folder yields an empty map. Keys are relative paths, so snapshots of the same
        // folder taken at different times compare equal when nothing changed.
        if (!std::filesystem::exists(folder))
            return files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files[std::filesystem::relative(entry.path(), folder).string()] = readFile(entry.path());
        return files;
    }

    // Declared first so that it is built before, and destroyed after, every member whose files
    // live under it.
    TempDir dir{"quorin-channel"};
    std::shared_ptr<XpEnvironment> environment;
    std::shared_ptr<Camera> camera;
    std::shared_ptr<Presets> presets;
    std::shared_ptr<CinemaPresets> cinema;
    std::shared_ptr<Overlays> overlays;
    RecordingWindow window;
    // Must follow `window` in declaration order, because it is built from that already constructed
    // member.
    MainWindowLayout layout{window};
    std::unique_ptr<QuorinChannel> channel;

private:
    static float flightLoop(float elapsed, float, int, void* refcon) {
        // refcon is the fixture registered in SetUp, and elapsed is the simulated time passed to
        // the camera.
        static_cast<ChannelFixture*>(refcon)->camera->update(elapsed);
        return -1.0f;
    }
};

}  // namespace quorin::test
