/*
 * Serves the UI's JSON messages on one named channel and sends it messages back. processMessage
 * parses an incoming text and checks its type, then dispatch applies it to the camera, the layout,
 * the view and cinema presets, the overlay store or the host. Query types answer through the reply
 * callback as {"result": …}. The send methods wrap a payload in the same type-and-payload envelope
 * and hand the text to the host. A message that fails parsing or lacks a text type is ignored
 * silently. Any exception raised while dispatching, including a field that Payload rejects, is
 * logged with the type name.
 */
#include "plugin/windows/QuorinChannel.h"

#include "framework/core/logger/LogService.h"
#include "framework/core/util/PathComponent.h"
#include "plugin/camera/Camera.h"
#include "plugin/camera/CinemaPresets.h"
#include "plugin/camera/ViewPoint.h"
#include "plugin/presets/Presets.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace quorin {
namespace {

using nlohmann::json;
using yarlo::logger::LogService;

constexpr const char* kTag = "quorin:channel";

// A message that the channel drops: a field is missing or of another kind, or a value is unusable.
class DroppedMessage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Texts out are always valid UTF-8: invalid bytes (clipboard text in another encoding, say) are
// replaced.
std::string serialise(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// Reads the payload's fields, dropping the message when one is missing or of another kind.
class Payload {
public:
    // Holds a pointer into message, which must outlive the Payload. Each type that reads fields
    // builds one, so for those types a missing or non-object payload drops the message. Types that
    // build none need no payload.
    explicit Payload(const json& message) {
        const auto found = message.find(QuorinChannel::kPayloadKey);
        if (found == message.end() || !found->is_object())
            throw DroppedMessage("the payload is missing or not an object");
        payload = &*found;
    }

    // Null when the key is absent; used for optional fields such as updatePosition.
    const json* find(const char* key) const {
        const auto found = payload->find(key);
        return found == payload->end() ? nullptr : &*found;
    }

    const json& get(const char* key) const {
        const json* value = find(key);
        if (!value)
            throw DroppedMessage(fmt::format("\"{}\" is missing", key));
        return *value;
    }

    std::string text(const char* key) const {
        const json& value = get(key);
        if (!value.is_string())
            throw DroppedMessage(fmt::format("\"{}\" is not a text", key));
        return value.get<std::string>();
    }

    bool flag(const char* key) const {
        const json& value = get(key);
        if (!value.is_boolean())
            throw DroppedMessage(fmt::format("\"{}\" is not a flag", key));
        return value.get<bool>();
    }

    // Integers pass too and are converted to double. A non-finite value is rejected before it
    // reaches the camera, layout or presets.
    double number(const char* key) const {
        const json& value = get(key);
        if (!value.is_number())
            throw DroppedMessage(fmt::format("\"{}\" is not a number", key));
        const double number = value.get<double>();
        if (!std::isfinite(number))
            throw DroppedMessage(fmt::format("\"{}\" is not finite", key));
        return number;
    }

    // A float such as 1.0 is not an integer here and drops the message. An unsigned value above
    // the signed maximum, e.g. 9223372036854775808, is out of range.
    long long integer(const char* key) const {
        const json& value = get(key);
        if (value.is_number_unsigned()) {
            if (value.get<unsigned long long>() > static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
                throw DroppedMessage(fmt::format("\"{}\" is out of range", key));
            return static_cast<long long>(value.get<unsigned long long>());
        }
        if (!value.is_number_integer())
            throw DroppedMessage(fmt::format("\"{}\" is not an integer", key));
        return value.get<long long>();
    }

    ViewingMode mode() const { return Camera::convertStringToViewingMode(text("viewingMode")); }

    // A view name that becomes a preset's file name.
    std::string viewName() const {
        // The name becomes a preset's file name, so it must pass isPlainPathComponent; otherwise
        // the message is dropped.
        std::string name = text("name");
        if (!yarlo::util::isPlainPathComponent(name))
            throw DroppedMessage("the view name is not one plain file name");
        return name;
    }

private:
    const json* payload = nullptr;
};

// A view point of the mode's kind, with its default settings and the given pose.
std::shared_ptr<ViewPoint> newViewPoint(ViewingMode mode, const ViewPoint& pose) {
    // The concrete subclass supplies the mode's default settings, and a mode without its own kind
    // gets a plain ViewPoint. Only the seven pose fields come from pose.
    std::shared_ptr<ViewPoint> viewPoint;
    switch (mode) {
    case ViewingMode::interior:
        viewPoint = std::make_shared<InteriorViewPoint>();
        break;
    case ViewingMode::exterior:
        viewPoint = std::make_shared<ExteriorViewPoint>();
        break;
    case ViewingMode::world:
        viewPoint = std::make_shared<WorldViewPoint>();
        break;
    default:
        viewPoint = std::make_shared<ViewPoint>();
        break;
    }
    viewPoint->x = pose.x, viewPoint->y = pose.y, viewPoint->z = pose.z;
    viewPoint->heading = pose.heading, viewPoint->pitch = pose.pitch, viewPoint->roll = pose.roll;
    viewPoint->zoom = pose.zoom;
    return viewPoint;
}

// Copies the same seven pose fields as newViewPoint and leaves every other setting of to
// unchanged.
void copyPose(const ViewPoint& from, ViewPoint& to) {
    to.x = from.x, to.y = from.y, to.z = from.z;
    to.heading = from.heading, to.pitch = from.pitch, to.roll = from.roll;
    to.zoom = from.zoom;
}

// The view point's JSON as its mode's kind; null when it is of another kind.
json viewPointJson(ViewingMode mode, const std::shared_ptr<ViewPoint>& viewPoint) {
    // Stays null when viewPointAs finds the view point to be of another kind, so the answer then
    // carries null.
    json result;
    switch (mode) {
    case ViewingMode::interior:
        if (const auto vp = viewPointAs<InteriorViewPoint>(viewPoint))
            result = *vp;
        break;
    case ViewingMode::exterior:
        if (const auto vp = viewPointAs<ExteriorViewPoint>(viewPoint))
            result = *vp;
        break;
    case ViewingMode::world:
        if (const auto vp = viewPointAs<WorldViewPoint>(viewPoint))
            result = *vp;
        break;
    default:
        to_json(result, *viewPoint);
        break;
    }
    return result;
}

}  // namespace

// host and layout are held by reference and must outlive the channel.
QuorinChannel::QuorinChannel(Host& host, MainWindowLayout& layout, std::shared_ptr<Camera> camera,
                             std::shared_ptr<Presets> presets, std::shared_ptr<CinemaPresets> cinemaPresets,
                             std::shared_ptr<Overlays> overlays)
    : host(host),
      layout(layout),
      camera(std::move(camera)),
      presets(std::move(presets)),
      cinemaPresets(std::move(cinemaPresets)),
      overlays(std::move(overlays)) {}

// Parsing with exceptions off yields a discarded value instead of throwing. Steps that dispatch
// completed before an exception are not undone; the error is only logged.
void QuorinChannel::processMessage(std::string_view channel, std::string_view bytes, const Reply& reply) {
    if (channel != kChannelName)
        return;
    const json message = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (message.is_discarded() || !message.is_object())
        return;
    const auto type = message.find(kMessageTypeKey);
    if (type == message.end() || !type->is_string())
        return;
    const std::string typeName = type->get<std::string>();
    try {
        dispatch(typeName, message, reply);
    } catch (const std::exception& e) {
        LogService::getInstance().log(LogService::error, kTag, "Dropped the message \"{}\": {}", typeName, e.what());
    }
}

// A stored preset for the current aircraft and airport comes first. Only world mode falls back to
// a generated view point; otherwise the result can be null.
std::shared_ptr<ViewPoint> QuorinChannel::findViewPoint(ViewingMode mode, const std::string& name) {
    auto viewPoint = presets->getViewPoint(mode, name, host.getAircraftId(), host.getAirportIcao());
    if (!viewPoint && mode == ViewingMode::world)
        viewPoint = camera->generateWorldViewPoint(name);
    return viewPoint;
}

// A type not listed below has no effect.
void QuorinChannel::dispatch(const std::string& type, const json& message, const Reply& reply) {
    static constexpr std::string_view kMessageTypeSetCameraViewPoint = "setCameraViewPoint";
    static constexpr std::string_view kMessageTypeSetMenuExtended = "setMenuExtended";
    static constexpr std::string_view kMessageTypeSetCameraControlEnabled = "setCameraControlEnabled";
    static constexpr std::string_view kMessageTypeSetThumbControlValues = "setThumbControlValues";
    static constexpr std::string_view kMessageTypeSetSliderControlValue = "setSliderControlValue";
    static constexpr std::string_view kMessageTypeAcceptCameraControl = "acceptCameraControl";
    static constexpr std::string_view kMessageTypeSaveCameraViewPoint = "saveCameraViewPoint";
    static constexpr std::string_view kMessageTypeRemoveCameraViewPoint = "removeCameraViewPoint";
    static constexpr std::string_view kMessageTypeCheckIsUserPreset = "checkIsUserPreset";
    static constexpr std::string_view kMessageTypeGetCameraViewPoint = "getCameraViewPoint";
    static constexpr std::string_view kMessageTypeUpdateCameraViewPointProperties = "updateCameraViewPointProperties";
    static constexpr std::string_view kMessageTypeManageOverlays = "manageOverlays";
    static constexpr std::string_view kMessageTypeAddOverlay = "addOverlay";
    static constexpr std::string_view kMessageTypeGetOverlaysShared = "getOverlaysShared";
    static constexpr std::string_view kMessageTypeSetOverlaysShared = "setOverlaysShared";
    static constexpr std::string_view kMessageTypeSetCinemaMode = "setCinemaMode";
    static constexpr std::string_view kMessageTypeOnRootGesture = "onRootGesture";
    static constexpr std::string_view kMessageTypeSetUpdateFormEnabled = "setUpdateFormEnabled";
    static constexpr std::string_view kMessageTypeGetClipboardValue = "getClipboardValue";
    static constexpr std::string_view kMessageTypeSetWindowVisible = "setWindowVisible";
    static constexpr std::string_view kMessageTypeSetWindowWidth = "setWindowWidth";
    static constexpr std::string_view kMessageTypeSaveCinemaSlot = "saveCinemaSlot";
    static constexpr std::string_view kMessageTypeSetCinemaSpace = "setCinemaSpace";
    static constexpr std::string_view kMessageTypeRemoveCinemaTempFiles = "removeCinemaTempFiles";
    static constexpr std::string_view kMessageTypeSetCinemaDuration = "setCinemaDuration";
    static constexpr std::string_view kMessageTypeExitAndUpdate = "exitAndUpdate";

    // Only the query types call answer; every other type sends no reply.
    const auto answer = [&](const json& result) { reply(serialise(json{{"result", result}})); };
    const std::string& aircraftId = host.getAircraftId();
    const std::string& airportIcao = host.getAirportIcao();

    // An unknown view leaves everything unchanged. Cinema mode is stopped and the UI told so. The
    // world-view flag is set before updateFullScreen so that the layout can pick the world-view
    // bar. Interior and exterior views push a scene; every other mode clears the scenes.
    if (type == kMessageTypeSetCameraViewPoint) {
        const Payload payload(message);
        const ViewingMode mode = payload.mode();
        const std::string name = payload.viewName();
        const auto viewPoint = findViewPoint(mode, name);
        if (!viewPoint)
            return;
        camera->setCinemaMode(false, CinemaCameraController::play);
        sendSetCinemaMode(false);
        camera->setViewPoint(mode, name, viewPoint);
        layout.setWorldViewSelected(mode == ViewingMode::world);
        layout.updateFullScreen();
        if (mode == ViewingMode::interior || mode == ViewingMode::exterior)
            host.pushInteriorScene(name, mode);
        else
            host.clearScenes();
    } else if (type == kMessageTypeSetMenuExtended) {
        // The message carries no payload, so each one flips the menu. Cinema mode stops only when
        // the menu opens.
        layout.toggleMenuExtended();
        layout.updateFullScreen();
        if (layout.isMenuExtended()) {
            camera->setCinemaMode(false, CinemaCameraController::play);
            sendSetCinemaMode(false);
        }
    } else if (type == kMessageTypeSetCameraControlEnabled) {
        // All three fields are read before anything changes, so a malformed message leaves no
        // partial effect.
        const Payload payload(message);
        const bool enabled = payload.flag("enabled");
        const bool actionCam = payload.flag("actionCam");
        const std::string selectedMode = payload.text("selectedMode");
        host.requestInputFocus(enabled);
        camera->setControlEnabled(enabled, actionCam ? Camera::model : Camera::edit, selectedMode);
        // The layout is updated after the camera because it picks its state partly from whether
        // the camera control is enabled.
        layout.updateFullScreen();
        // Scenes are pushed or popped only for the action cam.
        if (actionCam) {
            if (enabled)
                host.pushCameraControlScene();
            else
                host.popScene();
        }
    } else if (type == kMessageTypeSetThumbControlValues) {
        const Payload payload(message);
        const std::string id = payload.text("id");
        const double horizontal = payload.number("horizontal");
        const double vertical = payload.number("vertical");
        camera->setThumbValues(id, horizontal, vertical);
    } else if (type == kMessageTypeSetSliderControlValue) {
        const Payload payload(message);
        const std::string id = payload.text("id");
        const double value = payload.number("value");
        camera->setSliderValue(id, value);
    } else if (type == kMessageTypeAcceptCameraControl) {
        const Payload payload(message);
        const std::string modeText = payload.text("viewingMode");
        const ViewingMode mode = Camera::convertStringToViewingMode(modeText);
        // Unlike the other types, an unrecognised mode is ignored quietly rather than logged.
        if (mode == ViewingMode::notSet)
            return;
        // The controller's pose is stored under a fixed prefix plus the mode text, e.g. "exterior"
        // gives "$tmp_exterior". It goes only to the camera, not to the presets.
        camera->setViewPoint(mode, "$tmp_" + modeText, newViewPoint(mode, camera->getControllerViewPoint(mode)));
    } else if (type == kMessageTypeSaveCameraViewPoint) {
        const Payload payload(message);
        const ViewingMode mode = payload.mode();
        const std::string name = payload.viewName();
        // A fresh view point with default settings and the controller's pose. On a successful save
        // the UI gets the new menu, then the new view's tab.
        const auto viewPoint = newViewPoint(mode, camera->getControllerViewPoint(mode));
        if (presets->saveViewPoint(mode, viewPoint, name, aircraftId, airportIcao)) {
            sendMenuStructureMessage();
            sendSelectTabMessage(name);
        }
    } else if (type == kMessageTypeRemoveCameraViewPoint) {
        const Payload payload(message);
        const ViewingMode mode = payload.mode();
        const std::string name = payload.viewName();
        // After a removal the menu is resent and the current tab refreshed; a failed removal sends
        // nothing.
        if (presets->removeViewPoint(mode, name, aircraftId, airportIcao)) {
            sendMenuStructureMessage();
            sendRefreshTab();
        }
    } else if (type == kMessageTypeCheckIsUserPreset) {
        const Payload payload(message);
        const ViewingMode mode = payload.mode();
        const std::string name = payload.viewName();
        answer(presets->checkIsUserPreset(mode, name, aircraftId, airportIcao));
    } else if (type == kMessageTypeGetCameraViewPoint) {
        const Payload payload(message);
        const ViewingMode mode = payload.mode();
        const std::string name = payload.viewName();
        const auto viewPoint = findViewPoint(mode, name);
        answer(viewPoint ? viewPointJson(mode, viewPoint) : json());
    } else if (type == kMessageTypeUpdateCameraViewPointProperties) {
        const Payload payload(message);
        const ViewingMode mode = payload.mode();
        const std::string name = payload.viewName();
        // updatePosition is optional and counts as false when absent. Its kind and that of
        // properties are checked before any change is made.
        const json* updatePosition = payload.find("updatePosition");
        if (updatePosition && !updatePosition->is_boolean())
            throw DroppedMessage("\"updatePosition\" is not a flag");
        const json& properties = payload.get("properties");
        if (!properties.is_object())
            throw DroppedMessage("\"properties\" is not an object");
        const auto viewPoint = findViewPoint(mode, name);
        if (!viewPoint)
            return;
        // The pose is copied first, so properties apply on top of the new pose. The camera is
        // updated by name before the save, so a failed save is logged but the camera keeps the
        // change.
        if (updatePosition && updatePosition->get<bool>())
            copyPose(camera->getControllerViewPoint(mode), *viewPoint);
        viewPoint->update(properties);
        camera->updateViewPoint(mode, name, properties);
        if (!presets->saveViewPoint(mode, viewPoint, name, aircraftId, airportIcao))
            LogService::getInstance().log(LogService::error, kTag, "The view \"{}\" could not be saved", name);
    } else if (type == kMessageTypeManageOverlays) {
        const Payload payload(message);
        // Turning overlays off closes every overlay window, whatever the viewing mode.
        if (!payload.flag("enabled")) {
            host.closeOverlayWindows();
            return;
        }
        if (camera->getViewingMode() != ViewingMode::interior)
            return;
        // One set of windows, the current view's: it stays when it is open; another view's goes.
        const std::string viewName = camera->getViewPointName();
        if (host.showsOverlayWindowsOf(viewName))
            return;
        host.closeOverlayWindows();
        auto* regions = overlays->getRegions(viewName);
        if (!regions)
            return;
        // Each region takes the id of its newly opened window, so the store can later match saves
        // from that window.
        for (Overlays::Region& region : *regions)
            region.id = host.openOverlayWindow(region, viewName);
    } else if (type == kMessageTypeAddOverlay) {
        const Payload payload(message);
        const std::string name = payload.text("name");
        // The name is read, and so checked, before the mode test; outside interior views nothing
        // is opened.
        if (camera->getViewingMode() != ViewingMode::interior)
            return;
        // Centred on the screen, in global boxels as the overlay windows' geometry.
        const auto [left, top, right, bottom] = host.getScreenBounds();
        Overlays::Region region;
        region.title = name;
        // A 400-boxel square centred on the screen. Example: bounds left 0, top 1080, right 1920,
        // bottom 0 give left 760, right 1160, bottom 340, top 740.
        region.left = left + static_cast<int>(static_cast<float>(right - left - 400) * 0.5f);
        region.bottom = bottom + static_cast<int>(static_cast<float>(top - bottom - 400) * 0.5f);
        region.right = region.left + 400;
        region.top = region.bottom + 400;
        const std::string viewName = camera->getViewPointName();
        const int id = host.openOverlayWindow(region, viewName);
        // The region is stored under the id of the window just opened. If save throws, the window
        // stays open and the error is logged.
        overlays->createOrUpdateRegion(viewName, id, name, region.left, region.top, region.right, region.bottom);
        overlays->save();
    } else if (type == kMessageTypeGetOverlaysShared) {
        answer(overlays->getShared());
    } else if (type == kMessageTypeSetOverlaysShared) {
        const Payload payload(message);
        const bool enabled = payload.flag("enabled");
        // The shared flag changes only in an interior view; elsewhere the message has no effect.
        if (camera->getViewingMode() == ViewingMode::interior)
            overlays->setShared(enabled, camera->getViewPointName());
    } else if (type == kMessageTypeSetCinemaMode) {
        const Payload payload(message);
        const bool enabled = payload.flag("enabled");
        const std::string edit = payload.text("edit");
        // Any edit text other than "world" or "aircraft" selects play.
        const auto editMode = edit == "world"      ? CinemaCameraController::editWorld
                              : edit == "aircraft" ? CinemaCameraController::editAircraft
                                                   : CinemaCameraController::play;
        camera->setCinemaMode(enabled, editMode);
    } else if (type == kMessageTypeOnRootGesture) {
        const Payload payload(message);
        // Any other event value is ignored.
        if (payload.text("event") == "tapDown")
            host.armDrag();
    } else if (type == kMessageTypeSetUpdateFormEnabled) {
        const Payload payload(message);
        layout.setUpdateFormEnabled(payload.flag("enabled"));
        layout.updateFullScreen();
    } else if (type == kMessageTypeGetClipboardValue) {
        answer(host.getClipboard());
    } else if (type == kMessageTypeSetWindowVisible) {
        const Payload payload(message);
        host.setVisible(payload.flag("visible"));
    } else if (type == kMessageTypeSetWindowWidth) {
        const Payload payload(message);
        // The range check precedes the cast because converting an out-of-range double to int is
        // undefined. Example: 1000.7 gives 1080. setContentWidth keeps at least minContentWidth,
        // so 900 gives 980, which becomes 1010.
        const double width = std::trunc(payload.number("width") + 80.0);
        if (width > std::numeric_limits<int>::max() || width < std::numeric_limits<int>::min())
            throw DroppedMessage("\"width\" is out of range");
        layout.setContentWidth(static_cast<int>(width));
    } else if (type == kMessageTypeSaveCinemaSlot) {
        const Payload payload(message);
        // A recording has a start and an end key frame.
        const long long slot = payload.integer("index");
        // Only 1 and 2 are accepted; 3 or 1.0 drops the message.
        if (slot != 1 && slot != 2)
            throw DroppedMessage("\"index\" names no key frame");
        cinemaPresets->saveViewPoint(static_cast<int>(slot));
    } else if (type == kMessageTypeSetCinemaSpace) {
        const Payload payload(message);
        // Any text other than "world" selects the aircraft space.
        cinemaPresets->setSpace(payload.text("space") == "world" ? CinemaPresets::world : CinemaPresets::aircraft);
    } else if (type == kMessageTypeRemoveCinemaTempFiles) {
        cinemaPresets->removeTempFiles();
    } else if (type == kMessageTypeSetCinemaDuration) {
        const Payload payload(message);
        const double duration = payload.number("duration");
        // A duration whose whole part is 10 removes the cinema data instead of saving it: 10.4
        // removes, 9.99 saves. Because trunc moves towards zero, -10.5 gives -10 and saves.
        if (std::trunc(duration) == 10.0) {
            cinemaPresets->removeData();
            return;
        }
        // Checked before the narrowing to float: 1e39 drops the message. Only the duration is set;
        // the rest of the data keeps its defaults.
        if (std::fabs(duration) > std::numeric_limits<float>::max())
            throw DroppedMessage("\"duration\" is out of range");
        CinemaData data;
        data.duration = static_cast<float>(duration);
        cinemaPresets->saveData(data);
    } else if (type == kMessageTypeExitAndUpdate) {
        host.exitAndUpdate();
    }
}

// The payload key is omitted when payload is null. Invalid UTF-8 in texts is replaced during
// serialisation.
void QuorinChannel::send(const std::string& type, const json* payload) {
    json message{{kMessageTypeKey, type}};
    if (payload)
        message[kPayloadKey] = *payload;
    host.sendMessage(serialise(message));
}

void QuorinChannel::sendMenuStructureMessage() {
    const json payload = presets->getJson();
    send("menuStructure", &payload);
}

void QuorinChannel::sendIterateViewPoint(ViewingMode mode, bool next) {
    const json payload{{"next", next}, {"viewingMode", Camera::convertViewingModeToString(mode)}};
    send("iterateViewPoint", &payload);
}

void QuorinChannel::sendUpdateCameraViewPoint(ViewingMode mode, const std::string& viewName) {
    const json payload{{"name", viewName}, {"viewingMode", Camera::convertViewingModeToString(mode)}};
    send("updateCameraViewPoint", &payload);
}

void QuorinChannel::sendWindowBlurMessage() { send("windowBlur", nullptr); }

void QuorinChannel::sendSelectTabMessage(const std::string& tabName) {
    const json payload{{"tabName", tabName}};
    send("selectTab", &payload);
}

void QuorinChannel::sendRefreshTab() {
    // Carries a placeholder object, whereas windowBlur and disableTapDown send no payload.
    const json payload{{"empty", ""}};
    send("refreshTab", &payload);
}

void QuorinChannel::sendApplyUIValueMessage(const std::string& type, const std::string& id, double value) {
    const json payload{{"id", id}, {"type", type}, {"value", value}};
    send("applyUIValue", &payload);
}

void QuorinChannel::sendSetCinemaMode(bool enabled) {
    const json payload{{"enabled", enabled}};
    send("setCinemaMode", &payload);
}

void QuorinChannel::sendDisableTapDown() { send("disableTapDown", nullptr); }

void QuorinChannel::sendSetUpdateAvailable() {
    const json payload{{"empty", ""}};
    send("setUpdateAvailable", &payload);
}

// Only interior views have overlay regions to test against the mouse.
void QuorinChannel::activateOverlayView() {
    if (camera->getViewingMode() != ViewingMode::interior)
        return;
    const auto [x, y] = host.getMouseLocation();
    const auto* regions = overlays->getRegions(camera->getViewPointName());
    if (!regions)
        return;
    // Regions are tested in store order with inclusive edges; the first region that holds the
    // point ends the search. Example: a region spanning x 760–1160 and y 340–740 holds (1160,
    // 500). An untitled region that holds the point sends nothing yet still stops the search.
    for (const Overlays::Region& region : *regions) {
        if (region.left <= x && x <= region.right && region.bottom <= y && y <= region.top) {
            if (!region.title.empty())
                sendUpdateCameraViewPoint(ViewingMode::interior, region.title);
            return;
        }
    }
}

}  // namespace quorin
