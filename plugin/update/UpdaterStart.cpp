// The start of the updater on Linux: the simulator's process becomes the updater.
#include "plugin/update/UpdateCheck.h"

#include "framework/core/util/SystemUtils.h"

#include <XPLMUtilities.h>

namespace quorin::utilities {

std::filesystem::path updaterProgramPath(const std::filesystem::path& pluginRoot) {
    return pluginRoot / "updater" / "linux" / "quorin_updater";
}

void exitAndUpdate(std::filesystem::path pluginRoot) {
    // Started by its path in its own folder, never through a shell.
    yarlo::util::launchExternalProgram(updaterProgramPath(pluginRoot));
    // Still here: the updater could not be started, so the simulator quits on its own.
    if (XPLMCommandRef quit = XPLMFindCommand("sim/operation/quit"))
        XPLMCommandBegin(quit);
}

}  // namespace quorin::utilities
