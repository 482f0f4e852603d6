#pragma once
// The simulator window that shows the plug-in's UI application, docked at the top of the screen. It
// speaks the "quorin" channel with the UI application, picks one of four layouts, shares mouse, wheel
// and key input between the camera and the UI application, follows the current airport and drives
// the camera and the models renderer once per frame.
//
// Main thread only. Made with std::make_shared (the renderer's scene callbacks hold it weakly).
#include "plugin/camera/Camera.h"
#include "plugin/windows/AirportTracker.h"
#include "plugin/windows/EngineChannel.h"
#include "plugin/windows/MainWindowApplication.h"
#include "plugin/windows/MainWindowLayout.h"
#include "plugin/windows/QuorinChannel.h"
#include "plugin/windows/TavloRegionWindow.h"
#include "plugin/windows/WindowMover.h"

#include <tavlo/embedder.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace yarlo {
class AirportDb;
namespace gfx {
class Texture;
}
}  // namespace yarlo

namespace quorin {

class CinemaPresets;
class Overlays;
class Presets;

class MainWindow : public TavloRegionWindow,
                   public std::enable_shared_from_this<MainWindow>,
                   private QuorinChannel::Host,
                   private MainWindowLayout::Surface {
public:
    static constexpr const char* kChannelName = QuorinChannel::kChannelName;
    static constexpr double invalidCoordinate = AirportTracker::kInvalidCoordinate;

    MainWindow(int width, int height, int decoration, const std::filesystem::path& assetsPath,
               const std::filesystem::path& icuDataPath, std::shared_ptr<yarlo::gfx::Texture> loadingTexture,
               std::shared_ptr<MainWindowApplication> application, std::shared_ptr<Camera> camera,
               std::shared_ptr<Presets> presets, std::shared_ptr<CinemaPresets> cinemaPresets,
               std::shared_ptr<yarlo::AirportDb> airportDb, std::shared_ptr<Overlays> overlays);
    ~MainWindow() override;

    // The per-frame update, from the flight loop.
    void update(float elapsed) override;

    void setAircraftId(const std::string& id);
    void pushInteriorScene(const std::string& viewName, Camera::ViewingMode mode) override;
    // The simulator's own view took the camera back.
    void onCameraTakeOver();
    // Bit value 1: send the left slider's value to the UI every frame.
    void applyValueToUI(char bits, bool set);
    // Clicks forwarded by an overlay window: drags do not move the main window.
    void setExternalClick(bool external) { externalClick = external; }
    void updateFullScreen() { layout.updateFullScreen(); }
    void updateWindowGeometry(bool onlyOnScreenChange) { layout.updateWindowGeometry(onlyOnScreenChange); }

    // The channel's operations for commands and the application object.
    void processTavloMessage(const TavloPlatformMessage* message);
    void sendTavloMessage(const std::string& text);
    void replyTavloMessage(const std::string& text, const TavloPlatformMessageResponseHandle* handle);
    void sendMenuStructureMessage() { channel.sendMenuStructureMessage(); }
    void iterateViewPoint(Camera::ViewingMode mode, bool next) { channel.sendIterateViewPoint(mode, next); }
    void activateOverlayView() { channel.activateOverlayView(); }
    void setUpdateAvailable() { channel.sendSetUpdateAvailable(); }

    const std::string& getAircraftId() override { return aircraftId; }
    const std::string& getAirportIcao() override { return tracker.getCurrentAirportIcao(); }
    const MainWindowLayout& getLayout() const { return layout; }

    // Shows or hides the window (also the channel's "setWindowVisible").
    void setVisible(bool visible) override { TavloRegionWindow::setVisible(visible); }

    bool onClick(int x, int y, int status) override;
    bool onRightClick(int x, int y, int status) override;
    void onKey(char key, int flags, char virtualKey, bool losingFocus) override;
    bool onMouseWheel(int x, int y, int wheel, int clicks) override;

private:
    void onInteriorViewPicked(const std::string& name, const std::shared_ptr<ViewPoint>& viewPoint,
                              Camera::ViewingMode mode);

    // The channel's host.
    void sendMessage(const std::string& text) override { sendTavloMessage(text); }
    void clearScenes() override;
    void pushCameraControlScene() override;
    void popScene() override;
    void requestInputFocus(bool take) override { TavloRegionWindow::requestInputFocus(take); }
    void armDrag() override { dragArmed = true; }
    bool showsOverlayWindowsOf(const std::string& viewName) override;
    int openOverlayWindow(const Overlays::Region& region, const std::string& viewName) override;
    void closeOverlayWindows() override;
    std::pair<int, int> getMouseLocation() override;
    std::string getClipboard() override;
    void exitAndUpdate() override;

    // The layout's surface (the screen's bounds also serve the channel).
    MainWindowLayout::Rect getScreenBounds() override;
    MainWindowLayout::Rect getWindowGeometry() override;
    void placeWindow(const MainWindowLayout::Rect& geometry) override;
    MainWindowLayout::Rect getRegion() override { return region; }
    void setRegion(const MainWindowLayout::Rect& value) override;
    void setRegionMode(MainWindowLayout::RegionMode mode) override;
    bool isCameraControlEnabled() override { return camera->getControlEnabled(Camera::edit); }

    WindowMover& moverFor();

    std::shared_ptr<MainWindowApplication> application;
    std::shared_ptr<Camera> camera;
    std::shared_ptr<Presets> presets;
    std::shared_ptr<CinemaPresets> cinemaPresets;
    std::shared_ptr<yarlo::AirportDb> airportDb;
    std::shared_ptr<Overlays> overlays;
    MainWindowLayout layout{*this};
    QuorinChannel channel;
    AirportTracker tracker;
    std::unique_ptr<EngineChannel> engineChannel;
    bool mouseInside = false;
    std::string aircraftId;
    char applyValueFlags = 0;
    bool dragArmed = false;
    WindowMover windowMover;
    WindowMover regionMover;
    bool externalClick = false;
    MainWindowLayout::Rect region{0, 0, 0, 0};
    MainWindowLayout::RegionMode regionMode = MainWindowLayout::WholeWindow;
};

}  // namespace quorin
