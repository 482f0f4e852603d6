// Commands: the simulator's own and those plug-ins create. Handlers run synchronously in registration
// order; the before-handlers, then the simulator's own handling, then the after-handlers. A before-handler
// that returns 0 stops the command there; an after-handler that returns 0 stops the remaining after-handlers.
#include "calling_plugin.h"
#include "core.h"

#include <XPLMUtilities.h>
#include <simctl/commands.h>
#include <simctl/sim.h>

#include <array>
#include <map>
#include <memory>

namespace simctl {
namespace detail {
// Sends a begin and then an end in one call without changing the count of held begins, so
// commandActive() never sees the command as held.
void runCommandOnce(XPLMCommandRef command);
}
namespace {

// Runs before the flight loops: input of a frame is handled first.
constexpr int kCommandOrder = -10;

// Kept through shared_ptr so the copy of the handler list taken in dispatch() still points at the
// same object when the handler is unregistered mid-dispatch.
struct Handler {
    XPLMCommandCallback_f callback = nullptr;
    // True runs the handler ahead of the simulator's own action; false runs it afterwards.
    bool before = true;
    void* refcon = nullptr;
    XPLMPluginID owner = XPLM_NO_PLUGIN_ID;
    // Cleared by XPLMUnregisterCommandHandler, so a dispatch already iterating a copied list skips
    // a removed handler.
    bool alive = true;
};

// Command objects are never freed: a handle a plug-in keeps stays a valid pointer across reset().
struct Command {
    std::string name;
    std::string description;
    // False for a command that reset() dropped; its handle stays a valid pointer, but live() and
    // named() refuse it.
    bool defined = false;
    std::function<void(XPLMCommandPhase)> action;
    std::vector<std::shared_ptr<Handler>> handlers;
    // Begins not yet matched by an end; while it is above zero, each frame dispatches a continue
    // phase.
    int activeBegins = 0;
    // Indexed by the phase value and counts dispatches that got past the before-handlers, whether
    // or not there is an action.
    std::array<int, 3> simulatorHandled{};
};

// The built-in tables are kept so that resetCommands() can define their commands again.
struct CommandState {
    std::map<std::string, std::unique_ptr<Command>> byName;
    std::vector<std::vector<BuiltinCommand>> builtinTables;
};

CommandState& state() {
    static CommandState s;
    return s;
}

// Creates the object on first use and never removes it, so every lookup of the same name returns
// the same address.
Command& slot(const std::string& name) {
    auto& entry = state().byName[name];
    if (!entry) {
        entry = std::make_unique<Command>();
        entry->name = name;
    }
    return *entry;
}

// Defining again drops all handlers, held begins and counters, so a built-in command starts fresh
// after reset.
Command* define(const BuiltinCommand& spec) {
    Command& command = slot(spec.name);
    command.defined = true;
    command.description = spec.description;
    command.action = spec.action;
    command.handlers.clear();
    command.activeBegins = 0;
    command.simulatorHandled = {};
    return &command;
}

// The handle must be a pointer this file handed out; a null handle or an undefined command gives
// nullptr.
Command* live(XPLMCommandRef handle) {
    auto* command = static_cast<Command*>(handle);
    return command && command->defined ? command : nullptr;
}

Command* named(const std::string& name) {
    auto it = state().byName.find(name);
    return it != state().byName.end() && it->second->defined ? it->second.get() : nullptr;
}

// Guards the index into simulatorHandled, which has one slot for each of the three phases.
bool validPhase(XPLMCommandPhase phase) { return phase >= xplm_CommandBegin && phase <= xplm_CommandEnd; }

// For example, with before-handlers A and B where A returns 0, B, the counter, the action and
// every after-handler are all skipped for this phase.
void dispatch(Command& command, XPLMCommandPhase phase) {
    // Handlers registered during the dispatch wait for the next one; those removed during it are skipped.
    const auto handlers = command.handlers;
    auto run = [&](bool before) {
        for (const auto& handler : handlers) {
            if (!handler->alive || handler->before != before)
                continue;
            // Each handler runs as the plug-in that registered it, so XPLMGetMyID inside the
            // callback answers that plug-in.
            detail::CallingPlugin calling(handler->owner);
            if (handler->callback(&command, phase, handler->refcon) == 0)
                return false;
        }
        return true;
    };
    if (!run(true))
        return;
    ++command.simulatorHandled[phase];
    if (command.action) {
        // The built-in action runs as the simulator itself.
        detail::CallingPlugin calling(XPLM_PLUGIN_XPLANE);
        command.action(phase);
    }
    // The result only matters inside run(), where a 0 stops the after-handlers that are left.
    run(false);
}

void begin(Command& command) {
    // Counted before dispatch, so handlers of the begin phase already see the command as active.
    ++command.activeBegins;
    dispatch(command, xplm_CommandBegin);
}

bool end(Command& command) {
    // An end with no matching begin dispatches nothing and reports false to the caller.
    if (command.activeBegins == 0)
        return false;
    --command.activeBegins;
    dispatch(command, xplm_CommandEnd);
    return true;
}

// Runs as a frame hook; the active commands are collected first so that handlers changing commands
// cannot disturb the walk over the map.
void continueActiveCommands() {
    std::vector<Command*> active;
    for (auto& [name, command] : state().byName)
        if (command->defined && command->activeBegins > 0)
            active.push_back(command.get());
    // Checked again because a handler in an earlier dispatch of this frame may have ended or reset
    // this command.
    for (Command* command : active)
        if (command->defined && command->activeBegins > 0)
            dispatch(*command, xplm_CommandContinue);
}

// Commands created by plug-ins stay undefined; only the built-in tables are defined again, with
// fresh counters.
void resetCommands() {
    for (auto& [name, command] : state().byName) {
        command->defined = false;
        command->handlers.clear();
        command->activeBegins = 0;
        command->action = {};
    }
    for (const auto& table : state().builtinTables)
        for (const auto& spec : table)
            define(spec);
}

// Order -10 places the continue phases ahead of the flight loops at order 0 in each frame.
detail::AreaHooks hooks(resetCommands, kCommandOrder, continueActiveCommands);

// The simulator's own operations; the view commands belong to the camera area.
BuiltinCommandTable operationCommands(std::vector<BuiltinCommand>{
    {"sim/operation/quit", "Quit X-Plane."},
});

}  // namespace

// Defines the commands at static initialisation and keeps the list so every reset can define them
// again.
BuiltinCommandTable::BuiltinCommandTable(std::vector<BuiltinCommand> commands) {
    for (const auto& spec : commands)
        define(spec);
    state().builtinTables.push_back(std::move(commands));
}

XPLMCommandRef defineCommand(const BuiltinCommand& command) { return define(command); }

bool commandExists(const std::string& name) { return named(name) != nullptr; }

std::string commandDescription(const std::string& name) {
    const Command* command = named(name);
    return command ? command->description : std::string();
}

int commandHandlerCount(const std::string& name) {
    const Command* command = named(name);
    // Removed handlers are erased from the list at once, so only registered handlers are counted.
    return command ? static_cast<int>(command->handlers.size()) : 0;
}

int simulatorHandled(const std::string& name, XPLMCommandPhase phase) {
    const Command* command = named(name);
    return command && validPhase(phase) ? command->simulatorHandled[phase] : 0;
}

bool commandActive(const std::string& name) {
    const Command* command = named(name);
    return command && command->activeBegins > 0;
}

bool pressCommand(const std::string& name) {
    Command* command = named(name);
    if (!command)
        return false;
    // The test side presses as the simulator, so handlers see XPLM_PLUGIN_XPLANE as the caller.
    detail::CallingPlugin calling(XPLM_PLUGIN_XPLANE);
    begin(*command);
    return true;
}

bool releaseCommand(const std::string& name) {
    Command* command = named(name);
    if (!command)
        return false;
    detail::CallingPlugin calling(XPLM_PLUGIN_XPLANE);
    return end(*command);
}

// Presses, calls frame() the given number of times while the command is held, then releases; with
// zero frames the begin is followed directly by the end.
bool holdCommand(const std::string& name, int frames) {
    if (!pressCommand(name))
        return false;
    for (int i = 0; i < frames; ++i)
        frame();
    return releaseCommand(name);
}

void detail::runCommandOnce(XPLMCommandRef handle) {
    if (Command* command = live(handle)) {
        dispatch(*command, xplm_CommandBegin);
        dispatch(*command, xplm_CommandEnd);
    }
}

}  // namespace simctl

using simctl::detail::enter;
using simctl::detail::reportFault;

XPLM_API XPLMCommandRef XPLMFindCommand(const char* inName) {
    enter("XPLMFindCommand", "{}", inName ? inName : "");
    // Only defined commands are found, so a plug-in command dropped by reset gives null until it
    // is created again.
    return inName ? simctl::named(inName) : nullptr;
}

XPLM_API XPLMCommandRef XPLMCreateCommand(const char* inName, const char* inDescription) {
    enter("XPLMCreateCommand", "{}, {}", inName ? inName : "", inDescription ? inDescription : "");
    // Both a null and an empty name are refused with a fault.
    if (!inName || !*inName) {
        reportFault("XPLMCreateCommand without a name");
        return nullptr;
    }
    // An existing command (the simulator's or another plug-in's) is returned as it is.
    if (auto* existing = simctl::named(inName))
        return existing;
    // Reuses the slot of a command dropped by reset, so a handle kept from before reset points at
    // the newly defined command.
    return simctl::define({inName, inDescription ? inDescription : ""});
}

XPLM_API void XPLMCommandBegin(XPLMCommandRef inCommand) {
    enter("XPLMCommandBegin");
    if (auto* command = simctl::live(inCommand))
        simctl::begin(*command);
    else
        reportFault("XPLMCommandBegin with an unknown command");
}

// Two different faults: one for an unknown handle, one for an end without a held begin.
XPLM_API void XPLMCommandEnd(XPLMCommandRef inCommand) {
    enter("XPLMCommandEnd");
    auto* command = simctl::live(inCommand);
    if (!command)
        reportFault("XPLMCommandEnd with an unknown command");
    else if (!simctl::end(*command))
        reportFault(fmt::format("XPLMCommandEnd of {} without XPLMCommandBegin", command->name));
}

XPLM_API void XPLMCommandOnce(XPLMCommandRef inCommand) {
    enter("XPLMCommandOnce");
    if (!simctl::live(inCommand)) {
        reportFault("XPLMCommandOnce with an unknown command");
        return;
    }
    // Calls runCommandOnce on the same handle, which checks it again through live() before it
    // dispatches.
    simctl::detail::runCommandOnce(inCommand);
}

XPLM_API void XPLMRegisterCommandHandler(XPLMCommandRef inComand, XPLMCommandCallback_f inHandler, int inBefore,
                                         void* inRefcon) {
    // Duplicate registrations are kept as separate handlers, and each one runs on every dispatch.
    enter("XPLMRegisterCommandHandler", "{}", inBefore);
    auto* command = simctl::live(inComand);
    if (!command || !inHandler) {
        reportFault("XPLMRegisterCommandHandler with an unknown command or no handler");
        return;
    }
    auto handler = std::make_shared<simctl::Handler>();
    handler->callback = inHandler;
    handler->before = inBefore != 0;
    handler->refcon = inRefcon;
    // The owner is whoever is calling now, so dispatch later runs the callback as that plug-in.
    handler->owner = simctl::currentPlugin();
    command->handlers.push_back(std::move(handler));
}

// Matches on callback, phase side and refcon but not on owner, and removes only the first match;
// an unknown handle or no match changes nothing and reports no fault.
XPLM_API void XPLMUnregisterCommandHandler(XPLMCommandRef inComand, XPLMCommandCallback_f inHandler, int inBefore,
                                           void* inRefcon) {
    enter("XPLMUnregisterCommandHandler", "{}", inBefore);
    auto* command = simctl::live(inComand);
    if (!command)
        return;
    auto& handlers = command->handlers;
    for (auto it = handlers.begin(); it != handlers.end(); ++it) {
        const auto& h = **it;
        if (h.callback == inHandler && h.before == (inBefore != 0) && h.refcon == inRefcon) {
            (*it)->alive = false;
            handlers.erase(it);
            return;
        }
    }
}
