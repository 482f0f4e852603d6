#pragma once
// The plug-in's end of the "quorin" platform channel: the UI application's requests carried out on
// the camera, the preset and cinema stores, the overlay regions and the main window's layout, the
// replies to its queries, and the notifications the plug-in sends it. Every message is one JSON
// object {"messageType": type, "payload": data}, written compactly with its keys in ascending order.
//
// A message that is not a JSON object, names no known type, lacks a field or carries a field of
// another kind, or names a view that cannot be one file name, is dropped (logged when it names a
// known type): nothing changes and no result goes back. The engine's end answers every request that
// got no answer here with kNoResult.
//
// Main thread only.
#include "plugin/camera/ViewingMode.h"
#include "plugin/presets/Overlays.h"
#include "plugin/windows/MainWindowLayout.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace quorin {

class Camera;
class CinemaPresets;
class Presets;

class QuorinChannel {
public:
    static constexpr const char* kChannelName = "quorin";
    static constexpr const char* kMessageTypeKey = "messageType";
    static constexpr const char* kPayloadKey = "payload";
    // The answer to a request that has no result, or was dropped.
    static constexpr const char* kNoResult = R"({"result":null})";

    // What the channel needs of the main window and the application object.
    class Host {
    public:
        virtual ~Host() = default;
        // Hands one message to the UI application.
        virtual void sendMessage(const std::string& text) = 0;
        virtual void pushInteriorScene(const std::string& viewName, ViewingMode mode) = 0;
        virtual void clearScenes() = 0;
        virtual void pushCameraControlScene() = 0;
        virtual void popScene() = 0;
        virtual void requestInputFocus(bool take) = 0;
        virtual void setVisible(bool visible) = 0;
        // The UI application reported a press on its root area: the next drag moves the window.
        virtual void armDrag() = 0;
        // Overlay windows are open, and all of them are the view's.
        virtual bool showsOverlayWindowsOf(const std::string& viewName) = 0;
        // Opens an overlay window over the rectangle, titled and tied to the view; its id.
        virtual int openOverlayWindow(const Overlays::Region& region, const std::string& viewName) = 0;
        virtual void closeOverlayWindows() = 0;
        // The main screen's bounds on the desktop (left, top, right, bottom) in global boxels.
        virtual MainWindowLayout::Rect getScreenBounds() = 0;
        // The mouse position in the simulator's window coordinates.
        virtual std::pair<int, int> getMouseLocation() = 0;
        virtual std::string getClipboard() = 0;
        // Hands over to the updater program.
        virtual void exitAndUpdate() = 0;
        // The user's aircraft and the airport in force, for the preset store.
        virtual const std::string& getAircraftId() = 0;
        virtual const std::string& getAirportIcao() = 0;
    };

    // Answers one incoming message.
    using Reply = std::function<void(const std::string& text)>;

    QuorinChannel(Host& host, MainWindowLayout& layout, std::shared_ptr<Camera> camera, std::shared_ptr<Presets> presets,
                  std::shared_ptr<CinemaPresets> cinemaPresets, std::shared_ptr<Overlays> overlays);

    // One incoming platform message: its channel, its bytes and the way to reply to it.
    void processMessage(std::string_view channel, std::string_view bytes, const Reply& reply);

    // Notifications.
    void sendMenuStructureMessage();
    void sendIterateViewPoint(ViewingMode mode, bool next);
    void sendUpdateCameraViewPoint(ViewingMode mode, const std::string& viewName);
    void sendWindowBlurMessage();
    void sendSelectTabMessage(const std::string& tabName);
    void sendRefreshTab();
    void sendApplyUIValueMessage(const std::string& type, const std::string& id, double value);
    void sendSetCinemaMode(bool enabled);
    void sendDisableTapDown();
    void sendSetUpdateAvailable();

    // The interior view whose overlay region lies under the mouse becomes the UI's current view.
    void activateOverlayView();

private:
    void dispatch(const std::string& type, const nlohmann::json& message, const Reply& reply);
    void send(const std::string& type, const nlohmann::json* payload);
    std::shared_ptr<class ViewPoint> findViewPoint(ViewingMode mode, const std::string& name);

    Host& host;
    MainWindowLayout& layout;
    std::shared_ptr<Camera> camera;
    std::shared_ptr<Presets> presets;
    std::shared_ptr<CinemaPresets> cinemaPresets;
    std::shared_ptr<Overlays> overlays;
};

}  // namespace quorin
