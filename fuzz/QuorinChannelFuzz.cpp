// Messages of the UI application on the "quorin" channel, one a line, handled by the channel with the
// real camera, preset, cinema and overlay stores in the stand-in simulator, one frame after each. Every
// input starts from the same fresh plug-in folders, which lie in the scratch folder.
#include "fuzz/FuzzSupport.h"
#include "framework/core/env/XpEnvironment.h"
#include "plugin/camera/Camera.h"
#include "plugin/camera/CinemaPresets.h"
#include "plugin/presets/Overlays.h"
#include "plugin/presets/Presets.h"
#include "plugin/windows/MainWindowLayout.h"
#include "plugin/windows/QuorinChannel.h"

#include <XPLMProcessing.h>
#include <nlohmann/json.hpp>
#include <simctl/camera.h>
#include <simctl/localframe.h>
#include <simctl/sim.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace quorin;
using quorin::fuzz::scratch;

// The main window and the application object: records what it is asked and keeps what it is given.
class Window : public QuorinChannel::Host, public MainWindowLayout::Surface {
public:
    // Notifications pushed to the UI application pile up here, and each is checked as a typed JSON
    // object only after the last message and the two closing calls.
    void sendMessage(const std::string& text) override { sent.push_back(text); }
    // Only the view name is recorded, so this call list holds view names alongside method names.
    void pushInteriorScene(const std::string& viewName, ViewingMode) override { calls.push_back(viewName); }
    void clearScenes() override { calls.emplace_back("clearScenes"); }
    void pushCameraControlScene() override { calls.emplace_back("pushCameraControlScene"); }
    void popScene() override { calls.emplace_back("popScene"); }
    void requestInputFocus(bool) override { calls.emplace_back("requestInputFocus"); }
    void setVisible(bool) override { calls.emplace_back("setVisible"); }
    void armDrag() override { calls.emplace_back("armDrag"); }
    // Overlay windows count as shown for a view only while at least one is open and the most
    // recently opened one named that view; closing them all makes this false for every view.
    bool showsOverlayWindowsOf(const std::string& viewName) override {
        return !overlayWindows.empty() && overlaysView == viewName;
    }
    // Returns the count after adding, so windows get 1, 2, 3 and so on; after closeOverlayWindows
    // the numbering starts again at 1.
    int openOverlayWindow(const Overlays::Region& region, const std::string& viewName) override {
        overlayWindows.push_back(region);
        overlaysView = viewName;
        return static_cast<int>(overlayWindows.size());
    }
    void closeOverlayWindows() override { overlayWindows.clear(); }
    std::pair<int, int> getMouseLocation() override { return {600, 800}; }
    // The clipboard text ends in the byte 0xff, which is not valid UTF-8 on its own, so a paste
    // hands the channel such bytes.
    std::string getClipboard() override { return "clip\xff"; }
    void exitAndUpdate() override { calls.emplace_back("exitAndUpdate"); }
    const std::string& getAircraftId() override { return aircraftId; }
    const std::string& getAirportIcao() override { return airportIcao; }

    MainWindowLayout::Rect getScreenBounds() override { return {0, 1080, 1920, 0}; }
    MainWindowLayout::Rect getWindowGeometry() override { return window; }
    void placeWindow(const MainWindowLayout::Rect& geometry) override { window = geometry; }
    MainWindowLayout::Rect getRegion() override { return region; }
    void setRegion(const MainWindowLayout::Rect& value) override { region = value; }
    void setRegionMode(MainWindowLayout::RegionMode) override {}
    // False before the session sets the camera and after its destructor resets it.
    bool isCameraControlEnabled() override { return camera && camera->getControlEnabled(Camera::edit); }

    // Shares the session's camera; it is set before the channel is built and reset in the
    // destructor before the session drops its own pointer.
    std::shared_ptr<Camera> camera;
    std::vector<std::string> sent;
    std::vector<std::string> calls;
    std::vector<Overlays::Region> overlayWindows;
    std::string overlaysView;
    // The layout reads and rewrites this through getWindowGeometry and placeWindow, so it carries
    // geometry from one message to the next.
    MainWindowLayout::Rect window{0, 1030, 1920, 930};
    MainWindowLayout::Rect region{0, 0, 0, 0};
    std::string aircraftId = "A321";
    std::string airportIcao = "EGLG";
};

// All per-input files lie below this folder, which each Session removes first; the shipped presets
// lie outside it, so they are copied once and survive.
fs::path sessionFolder() { return scratch() / "session"; }
fs::path pluginRoot() { return sessionFolder() / "X-Plane" / "Resources" / "plugins" / "Quorin"; }
fs::path preferences() { return sessionFolder() / "X-Plane" / "Output" / "preferences" / "Quorin"; }
fs::path userPresets() { return preferences() / "presets"; }
fs::path shippedPresets() { return scratch() / "shipped"; }

// The plug-in as the main window sets it up, over fresh folders.
class Session {
public:
    // Order matters: old files go and the simulator is reset before any plug-in object exists, and
    // overlays.json is written before Overlays loads it.
    Session() {
        std::error_code ec;
        fs::remove_all(sessionFolder(), ec);
        simctl::reset();
        simctl::setFramePeriod(1.0 / 64.0);
        simctl::setLocalReference(51.80, -0.16);
        simctl::setSystemRoot(sessionFolder() / "X-Plane");
        fs::create_directories(pluginRoot() / "lin_x64");
        simctl::setCurrentPlugin(simctl::addPlugin(
            {"Quorin", (pluginRoot() / "lin_x64" / "Quorin.xpl").string(), "tolvane.plugin.quorin", ""}));
        // One shared region and one for "Pilot", so overlay messages have regions to show, change
        // and save from the first line.
        quorin::fuzz::writeFile(preferences() / "overlays.json",
                                R"({"*shared*":[{"bottom":300,"left":10,"right":200,"title":"Radio","top":100}],)"
                                R"("Pilot":[{"bottom":700,"left":500,"right":700,"title":"Center","top":900}]})");

        // The camera and the cinema store both need the environment, so it is made first.
        environment = std::make_shared<XpEnvironment>();
        camera = std::make_shared<Camera>(environment);
        camera->setAirportPos(51.80f, -0.16f, 100.0f);
        presets = std::make_shared<Presets>(shippedPresets(), userPresets());
        // checkWrittenFiles accepts recordings only below pluginRoot()/"temp", so the
        // environment's temporary folder is expected to lie there.
        cinema = std::make_shared<CinemaPresets>(environment->getTempDirPath() / "cinema");
        cinema->setAirportPosition(51.80f, -0.16f, 100.0f);
        overlays = std::make_shared<Overlays>(preferences());
        overlays->load();
        // Set before the channel exists, so isCameraControlEnabled answers from the real camera
        // from the start.
        window.camera = camera;
        // layout is declared after window and channel last, so both references are to fully built
        // members.
        channel = std::make_unique<QuorinChannel>(window, layout, camera, presets, cinema, overlays);
        presets->loadAircraft(window.aircraftId);
        presets->loadAirport(window.airportIcao, {"RWY11", "RWY29"}, {});
        // An interval of -1 asks for a call on the next flight loop, and flightLoop returns -1
        // again, so the camera updates once per frame.
        XPLMRegisterFlightLoopCallback(&Session::flightLoop, -1.0f, this);
    }

    // Unregistering comes first so no frame can call flightLoop on a session being torn down.
    ~Session() {
        XPLMUnregisterFlightLoopCallback(&Session::flightLoop, this);
        channel.reset();
        window.camera.reset();
        camera.reset();
    }

    // The flight loop is registered with this object's address as refcon, so a copy or assignment
    // would leave it pointing at the wrong object.
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    std::shared_ptr<XpEnvironment> environment;
    std::shared_ptr<Camera> camera;
    std::shared_ptr<Presets> presets;
    std::shared_ptr<CinemaPresets> cinema;
    std::shared_ptr<Overlays> overlays;
    Window window;
    MainWindowLayout layout{window};
    std::unique_ptr<QuorinChannel> channel;

private:
    // refcon is the Session that registered; the camera advances by the elapsed time the simulator
    // passes in.
    static float flightLoop(float elapsed, float, int, void* refcon) {
        static_cast<Session*>(refcon)->camera->update(elapsed);
        return -1.0f;
    }
};

// What goes to the UI application is one JSON object; a notification names its type.
void checkSent(const std::string& text, bool notification) {
    // Parsing without exceptions turns invalid text into a discarded value, which is not an
    // object, so the check fails instead of throwing.
    const auto message = nlohmann::json::parse(text, nullptr, false);
    FUZZ_CHECK(message.is_object());
    if (notification) {
        const auto type = message.find(QuorinChannel::kMessageTypeKey);
        FUZZ_CHECK(type != message.end() && type->is_string());
    } else {
        // A reply must be exactly {"result": ...} with no other key.
        FUZZ_CHECK(message.size() == 1 && message.contains("result"));
    }
}

// The camera the simulator is given is a camera.
void checkDrawnCamera() {
    // The drawn camera is only checked while the plug-in holds camera control.
    if (!simctl::cameraControlled())
        return;
    const XPLMCameraPosition_t drawn = simctl::drawnCamera();
    for (const float value : {drawn.x, drawn.y, drawn.z, drawn.heading, drawn.pitch, drawn.roll, drawn.zoom})
        FUZZ_CHECK(std::isfinite(value));
}

bool liesUnder(const fs::path& file, const fs::path& folder) {
    // Purely textual: "/s/p/a.json" under "/s/p" gives "a.json", a path outside starts with "..",
    // and paths with different roots give an empty path.
    const auto relative = file.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

// What the messages write stays in its place: saved views (".json" files) in the user's preset folder,
// the overlay regions in "overlays.json", recordings in the plug-in's temporary folder.
void checkWrittenFiles() {
    const fs::path temp = pluginRoot() / "temp";
    std::error_code ec;
    // The error_code form ends the walk quietly at the first unreadable or vanished entry instead
    // of throwing.
    for (auto it = fs::recursive_directory_iterator(sessionFolder(), ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file())
            continue;
        const fs::path& file = it->path();
        // Any other regular file below the session folder, including one in the plug-in folder
        // outside "temp", fails the check.
        FUZZ_CHECK((liesUnder(file, userPresets()) && file.extension() == ".json") ||
                   file == preferences() / "overlays.json" || liesUnder(file, temp));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fs::create_directories(shippedPresets());
    // Runs once per process; the copy lies outside the session folder, so no Session removes it.
    fs::copy(QUORIN_PACKAGE_DIR "/presets", shippedPresets(), fs::copy_options::recursive);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Each input gets a fresh session over fresh folders, torn down when the function returns.
    Session session;
    std::string_view input = quorin::fuzz::bytes(data, size);
    while (!input.empty()) {
        // "a\n\nb" gives the messages "a", "" and "b"; "a\n" gives only "a", because an empty rest
        // ends the loop.
        const auto end = input.find('\n');
        const std::string_view line = input.substr(0, end);
        input = end == std::string_view::npos ? std::string_view{} : input.substr(end + 1);

        std::vector<std::string> replies;
        session.channel->processMessage(QuorinChannel::kChannelName, line,
                                        [&](const std::string& reply) { replies.push_back(reply); });
        // A message may go unanswered but never gets more than one reply.
        FUZZ_CHECK(replies.size() <= 1);
        for (const auto& reply : replies)
            checkSent(reply, false);
        // One frame after every message lets the camera's flight loop run before the drawn camera
        // is checked.
        simctl::frame();
        checkDrawnCamera();
    }
    // These run even for an empty input, so every input ends with at least these notifications to
    // check.
    session.channel->activateOverlayView();
    session.channel->sendMenuStructureMessage();
    for (const auto& text : session.window.sent)
        checkSent(text, true);
    checkWrittenFiles();
    FUZZ_CHECK(simctl::threadFaults() == 0);
    return 0;
}
