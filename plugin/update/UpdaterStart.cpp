// The start of the updater on Linux: the simulator's process becomes the updater.
#include "plugin/update/UpdateCheck.h"

#include "framework/core/logger/LogService.h"
#include "framework/core/util/SystemUtils.h"

#include <XPLMUtilities.h>

namespace quorin::utilities {

std::filesystem::path updaterProgramPath(const std::filesystem::path& pluginRoot) {
    return pluginRoot / "updater" / "linux" / "quorin_updater";
}

void exitAndUpdate(std::filesystem::path pluginRoot) {
    // Started by its path in its own folder, never through a shell.
    const std::filesystem::path program = updaterProgramPath(pluginRoot);
    const std::error_code failure = yarlo::util::launchExternalProgram(program);
    // Still here: the updater could not be started, so the simulator quits on its own.
    yarlo::logger::LogService::getInstance().log(yarlo::logger::LogService::error, "updater",
                                                 "Cannot start the updater {}: {}", program.string(), failure.message());
    if (XPLMCommandRef quit = XPLMFindCommand("sim/operation/quit"))
        XPLMCommandBegin(quit);
}

}  // namespace quorin::utilities
