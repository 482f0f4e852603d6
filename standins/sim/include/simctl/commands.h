#pragma once
// Commands of the stand-in simulator: the simulator's own (built-in) and those plug-ins create.
#include <XPLMUtilities.h>

#include <functional>
#include <string>
#include <vector>

namespace simctl {

// One of the simulator's own commands. `action` is the simulator's own handling of a phase; it runs
// between the handlers registered before and after it.
struct BuiltinCommand {
    std::string name;
    std::string description;
    std::function<void(XPLMCommandPhase)> action = {};
};

// Built-in commands of one area of the simulator. Each area keeps a static table; reset() defines every
// registered table anew, so these commands exist before any plug-in runs.
struct BuiltinCommandTable {
    explicit BuiltinCommandTable(std::vector<BuiltinCommand> commands);
};

// Defines a built-in command now, until the next reset() (tables survive reset, this does not).
XPLMCommandRef defineCommand(const BuiltinCommand& command);

bool commandExists(const std::string& name);
std::string commandDescription(const std::string& name);
// Handlers registered on the command now, both phases together.
int commandHandlerCount(const std::string& name);
// How often the simulator's own handling of the phase ran (it does not run when a before-handler returns 0).
int simulatorHandled(const std::string& name, XPLMCommandPhase phase);
// Begun and not yet ended (by the user or by a plug-in).
bool commandActive(const std::string& name);

// The user's side: a key or button pressed (begin), kept down (every frame() sends the continue phase
// while a command is active) and released (end). False for an unknown command, or a release without a press.
bool pressCommand(const std::string& name);
bool releaseCommand(const std::string& name);
// Press, `frames` frames with the command held, release.
bool holdCommand(const std::string& name, int frames);

}  // namespace simctl
