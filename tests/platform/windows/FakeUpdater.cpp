// Plays the updater program: writes how it was started (program path, arguments, working folder) as
// UTF-16 lines to the file named by QUORIN_UPDATER_REPORT, then sets the event named by QUORIN_UPDATER_DONE.
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

std::wstring variable(const wchar_t* name) {
    wchar_t buffer[32768];
    const DWORD length = GetEnvironmentVariableW(name, buffer, 32768);
    return length > 0 && length < 32768 ? std::wstring(buffer, length) : std::wstring();
}

}  // namespace

int main() {
    std::wstring report;
    wchar_t buffer[32768];
    DWORD length = GetModuleFileNameW(nullptr, buffer, 32768);
    report += std::wstring(buffer, length) + L"\n";
    length = GetCurrentDirectoryW(32768, buffer);
    report += std::wstring(buffer, length) + L"\n";
    int count = 0;
    if (wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i)
            report += std::wstring(arguments[i]) + L"\n";
        LocalFree(arguments);
    }

    HANDLE file = CreateFileW(variable(L"QUORIN_UPDATER_REPORT").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, report.data(), static_cast<DWORD>(report.size() * sizeof(wchar_t)), &written, nullptr);
        CloseHandle(file);
    }
    if (HANDLE done = OpenEventW(EVENT_MODIFY_STATE, FALSE, variable(L"QUORIN_UPDATER_DONE").c_str())) {
        SetEvent(done);
        CloseHandle(done);
    }
    return 0;
}
