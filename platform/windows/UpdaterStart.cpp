// The start of the updater on Windows: a separate process, then the simulator is asked to quit.
#include "plugin/update/UpdateCheck.h"

#include "framework/core/logger/LogService.h"

#include <XPLMUtilities.h>

#include <windows.h>

#include <string>

namespace quorin::utilities {

using yarlo::logger::LogService;

std::filesystem::path updaterProgramPath(const std::filesystem::path& pluginRoot) {
    return pluginRoot / "updater" / "windows" / "quorin_updater.exe";
}

void exitAndUpdate(std::filesystem::path pluginRoot) {
    std::error_code ec;
    std::filesystem::path program = std::filesystem::absolute(updaterProgramPath(pluginRoot), ec);
    if (ec)
        program = updaterProgramPath(pluginRoot);
    const std::wstring path = program.wstring();
    const std::wstring folder = program.parent_path().wstring();
    // Started by its path, never through a shell; the quotes keep a path with blanks one argument.
    std::wstring commandLine = L"\"" + path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                       &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    } else {
        LogService::getInstance().log(LogService::error, "updater", "Unable to start the updater (error {})",
                                      GetLastError());
    }
    // The simulator quits whether or not the updater started.
    if (XPLMCommandRef quit = XPLMFindCommand("sim/operation/quit"))
        XPLMCommandBegin(quit);
}

}  // namespace quorin::utilities
