// The plug-in's commands, its handlers on the simulator's view commands, and the key sniffer.
#include "plugin/Quorin.h"

#include "framework/core/logger/LogService.h"
#include "plugin/camera/Camera.h"
#include "plugin/windows/MainWindow.h"

namespace quorin {
namespace {

using yarlo::logger::LogService;
constexpr const char* kTag = "plugin";

// Each row is one handled command. Its position is its index in commands, and for the plug-in's
// own commands also its CommandIndex value.
struct CommandSpec {
    const char* name;
    const char* description;   // null for the simulator's own commands, which are looked up
    // Whether the handler runs before the simulator's own handling. Only sim/view/default_view is
    // handled after it.
    bool before;
};

// The values follow kCommands' order: kToggleMainMenu is 0, kDefaultView 13 and kActivateOverlay
// 20. Every index from kFirstOtherView (21) to 32 is a watched simulator view command that reaches
// the default case.
enum CommandIndex : std::size_t {
    kToggleMainMenu, kMoveLeft, kMoveRight, kMoveForward, kMoveBackward, kMoveUp, kMoveDown,
    kLookUp, kLookDown, kLookLeft, kLookRight, kIncreaseSpeed, kDecreaseSpeed, kDefaultView,
    kNextInterior, kPrevInterior, kNextExterior, kPrevExterior, kNextWorld, kPrevWorld, kActivateOverlay,
    kFirstOtherView
};

// The array holds exactly kCommandCount rows. A new command needs a row here, a CommandIndex entry
// if it is handled by name, and a raised kCommandCount.
constexpr std::array<CommandSpec, Quorin::kCommandCount> kCommands = {{
    {"Quorin/ToggleMainMenu", "Show/Hide Main Menu", true},
    {"Quorin/Camera Control/MoveLeft", "Move left", true},
    {"Quorin/Camera Control/MoveRight", "Move right", true},
    {"Quorin/Camera Control/MoveForward", "Move forward", true},
    {"Quorin/Camera Control/MoveBackward", "Move backward", true},
    {"Quorin/Camera Control/MoveUp", "Move up", true},
    {"Quorin/Camera Control/MoveDown", "Move down", true},
    {"Quorin/Camera Control/LookUp", "Look up", true},
    {"Quorin/Camera Control/LookDown", "Look down", true},
    {"Quorin/Camera Control/LookLeft", "Look left", true},
    {"Quorin/Camera Control/LookRight", "Look right", true},
    {"Quorin/Camera Control/IncreaseMovementSpeed", "Increase movement speed", true},
    {"Quorin/Camera Control/DecreaseMovementSpeed", "Decrease movement speed", true},
    {"sim/view/default_view", nullptr, false},
    {"Quorin/Views/NextInteriorView", "Next interior view", true},
    {"Quorin/Views/PrevInteriorView", "Previous interior view", true},
    {"Quorin/Views/NextExteriorView", "Next exterior view", true},
    {"Quorin/Views/PrevExteriorView", "Previous exterior view", true},
    {"Quorin/Views/NextWorldView", "Next world view", true},
    {"Quorin/Views/PrevWorldView", "Previous world view", true},
    {"Quorin/Views/ActivateOverlayView", "Activate overlay view", true},
    {"sim/view/free_camera", nullptr, true},
    {"sim/view/forward_with_2d_panel", nullptr, true},
    {"sim/view/forward_with_hud", nullptr, true},
    {"sim/view/forward_with_nothing", nullptr, true},
    {"sim/view/linear_spot", nullptr, true},
    {"sim/view/still_spot", nullptr, true},
    {"sim/view/runway", nullptr, true},
    {"sim/view/circle", nullptr, true},
    {"sim/view/tower", nullptr, true},
    {"sim/view/ridealong", nullptr, true},
    {"sim/view/track_weapon", nullptr, true},
    {"sim/view/chase", nullptr, true},
}};

// Virtual keys and key flags of the simulator.
constexpr char kLeftArrow = 37, kUpArrow = 38, kRightArrow = 39, kDownArrow = 40;
// These equal the simulator's key-down and key-up flag bits (8 and 16), and the camera receives
// them as if from a real key.
constexpr XPLMKeyFlags kKeyDown = 8, kKeyUp = 16;
// The apply-value bit that keeps the UI's movement-speed slider updated while a speed command is held.
constexpr int kMovementSpeedBit = 1;

}  // namespace

// The plug-in's own commands are created, which defines them for the simulator; the simulator's
// commands are only looked up. A lookup that finds nothing leaves a null entry, which registration
// and unregistration both skip.
void Quorin::registerCommandHandlers() {
    for (std::size_t i = 0; i < kCommandCount; ++i)
        commands[i] = kCommands[i].description ? XPLMCreateCommand(kCommands[i].name, kCommands[i].description)
                                               : XPLMFindCommand(kCommands[i].name);
    for (std::size_t i = 0; i < kCommandCount; ++i)
        if (commands[i])
            XPLMRegisterCommandHandler(commands[i], &Quorin::commandHandler, kCommands[i].before ? 1 : 0, this);
    // This flag lets unregisterCommandHandlers return early when onDisable comes without a prior
    // registration.
    commandsRegistered = true;
}

// Each handler must be removed with the same callback, before flag and refcon it was registered
// with, which is why kCommands is read again here.
void Quorin::unregisterCommandHandlers() {
    if (!commandsRegistered)
        return;
    for (std::size_t i = 0; i < kCommandCount; ++i)
        if (commands[i])
            XPLMUnregisterCommandHandler(commands[i], &Quorin::commandHandler, kCommands[i].before ? 1 : 0, this);
    commandsRegistered = false;
}

// The handler finds the command's index by a linear scan over the 33 refs, and an unmatched
// command does nothing. It always returns 1, so the simulator's own handling of the watched view
// commands continues.
int Quorin::commandHandler(XPLMCommandRef command, XPLMCommandPhase phase, void* refcon) {
    try {
        auto* app = static_cast<Quorin*>(refcon);
        for (std::size_t i = 0; i < kCommandCount; ++i) {
            if (app->commands[i] == command) {
                app->handleCommand(i, phase);
                break;
            }
        }
    } catch (const std::exception& e) {
        LogService::getInstance().log(LogService::error, kTag, "Exception caught in a command handler: {}", e.what());
    } catch (...) {
        LogService::getInstance().log(LogService::error, kTag, "Unknown exception caught in a command handler");
    }
    return 1;
}

void Quorin::handleCommand(std::size_t index, XPLMCommandPhase phase) {
    // Only the begin and end phases act; the continue phase, sent repeatedly while a command is
    // held, is ignored.
    const bool begin = phase == xplm_CommandBegin;
    const bool end = phase == xplm_CommandEnd;
    if (!begin && !end)
        return;
    // A held move command acts as a pressed arrow key: key down on begin and key up on end.
    const XPLMKeyFlags keyFlags = begin ? kKeyDown : kKeyUp;
    switch (index) {
    case kToggleMainMenu:
        if (end)
            toggleWindowVisibility();
        return;
    case kMoveLeft: camera->onKey(keyFlags, kLeftArrow, false); return;
    case kMoveRight: camera->onKey(keyFlags, kRightArrow, false); return;
    case kMoveForward: camera->onKey(keyFlags, kUpArrow, false); return;
    case kMoveBackward: camera->onKey(keyFlags, kDownArrow, false); return;
    // The "right" slider rests at 50. Holding up pushes it to 100 and holding down to 0, and
    // release returns it to 50.
    case kMoveUp: camera->setSliderValue("right", begin ? 100.0 : 50.0); return;
    case kMoveDown: camera->setSliderValue("right", begin ? 0.0 : 50.0); return;
    case kLookUp: camera->setLookKey(begin, 1); return;
    case kLookDown: camera->setLookKey(begin, 2); return;
    case kLookLeft: camera->setLookKey(begin, 3); return;
    case kLookRight: camera->setLookKey(begin, 4); return;
    case kIncreaseSpeed:
        camera->setLookKey(begin, 5);
        // Both speed commands set the same UI bit while held and clear it on release.
        mainWindow->applyValueToUI(kMovementSpeedBit, begin);
        return;
    case kDecreaseSpeed:
        camera->setLookKey(begin, 6);
        mainWindow->applyValueToUI(kMovementSpeedBit, begin);
        return;
    // The default view is taken on begin, after the simulator has handled the command (it is the
    // one handler registered after). Other view changes act on end.
    case kDefaultView:
        if (begin)
            takeOverDefaultView();
        return;
    case kNextInterior: if (end) mainWindow->iterateViewPoint(Camera::ViewingMode::interior, true); return;
    case kPrevInterior: if (end) mainWindow->iterateViewPoint(Camera::ViewingMode::interior, false); return;
    case kNextExterior: if (end) mainWindow->iterateViewPoint(Camera::ViewingMode::exterior, true); return;
    case kPrevExterior: if (end) mainWindow->iterateViewPoint(Camera::ViewingMode::exterior, false); return;
    case kNextWorld: if (end) mainWindow->iterateViewPoint(Camera::ViewingMode::world, true); return;
    case kPrevWorld: if (end) mainWindow->iterateViewPoint(Camera::ViewingMode::world, false); return;
    case kActivateOverlay: if (end) mainWindow->activateOverlayView(); return;
    default:
        // One of the simulator's other view commands: the user takes the view back.
        if (begin)
            onCameraTakeOver();
        return;
    }
}

// The flag is read before setUseActionCamOnDefaultViewEnabled is called, so the push depends on
// the state left by earlier calls; Camera::setDefaultView clears that flag.
void Quorin::takeOverDefaultView() {
    camera->onInteriorCameraTakeOver();
    if (camera->getUseActionCamOnDefaultView())
        mainWindow->pushInteriorScene("", Camera::ViewingMode::notSet);
    camera->setUseActionCamOnDefaultViewEnabled();
    mainWindow->onCameraTakeOver();
}

// Every key goes to the camera, which acts on it only in world view. Returning 1 lets the key
// continue to the simulator.
int Quorin::snifferHandler(char, XPLMKeyFlags flags, char virtualKey, void* refcon) {
    try {
        static_cast<Quorin*>(refcon)->camera->onSnifferKey(flags, virtualKey);
    } catch (const std::exception& e) {
        LogService::getInstance().log(LogService::error, kTag, "Exception caught in the key sniffer: {}", e.what());
    } catch (...) {
        LogService::getInstance().log(LogService::error, kTag, "Unknown exception caught in the key sniffer");
    }
    return 1;
}

}  // namespace quorin
