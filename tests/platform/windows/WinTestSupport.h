/*
 * Helpers shared by the Windows tests: they read environment variables, find this test program's
 * own path, set an environment variable for one scope, start a program and wait for it, and read
 * files and folders. ScopedEnvironment sets a variable that child processes inherit, because
 * runProgram starts each child with this process's environment and working folder. runProgram and
 * the file readers report failure by what they return, an empty optional, string or list, rather
 * than by throwing. Each function is independent, so they can be called in any order.
 */
#pragma once
// Small Win32 helpers for the tests: running this test program again as a child, files, environment.
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace quorin::test {

// Returns an empty string both when the variable is unset and when its value does not fit the
// buffer. In the second case GetEnvironmentVariableW returns the size it needs, which is at least
// 32768, so the length check rejects it. An empty value gives an empty string too.
inline std::wstring environmentText(const wchar_t* name) {
    wchar_t buffer[32768];
    const DWORD length = GetEnvironmentVariableW(name, buffer, static_cast<DWORD>(std::size(buffer)));
    return length > 0 && length < std::size(buffer) ? std::wstring(buffer, length) : std::wstring();
}

// Builds the path from exactly the length GetModuleFileNameW reports, so no trailing zeros end up
// in it.
inline std::filesystem::path ownProgramPath() {
    wchar_t buffer[32768];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(std::size(buffer)));
    return std::filesystem::path(std::wstring(buffer, length));
}

// Sets the variable for the whole process when constructed and removes it when destroyed, because
// a null value deletes the variable. Any value the variable had before is not restored. Only the
// name pointer is kept, so the string it points to must outlive the object; the tests pass
// literals. Copying is deleted so that one variable is removed only once.
class ScopedEnvironment {
public:
    ScopedEnvironment(const wchar_t* name, const std::wstring& value) : name_(name) {
        SetEnvironmentVariableW(name, value.c_str());
    }
    ~ScopedEnvironment() { SetEnvironmentVariableW(name_, nullptr); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const wchar_t* name_;
};

// Runs `program` with the arguments (already quoted as needed) and this process's environment; the exit
// code, or nothing when it could not start or was still running at the deadline (then it is ended).
inline std::optional<DWORD> runProgram(const std::filesystem::path& program, const std::wstring& arguments,
                                       std::chrono::milliseconds deadline = std::chrono::seconds(60)) {
    // The program path is quoted, so a path with blanks is still a single first argument in the
    // child's command line.
    std::wstring commandLine = L"\"" + program.wstring() + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // Handles are not inherited. The null environment and null folder give the child this
    // process's environment and working folder. CreateProcessW may write into the command line
    // buffer, which is why it gets a mutable copy.
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return std::nullopt;
    // Only the process handle is needed to wait and to read the exit code, so the thread handle is
    // closed at once.
    CloseHandle(process.hThread);
    std::optional<DWORD> result;
    // A timeout or a failed wait ends the child with exit code 1 and leaves the result empty. If
    // the exit code cannot be read, the result is empty as well.
    if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(deadline.count())) == WAIT_OBJECT_0) {
        DWORD code = 0;
        if (GetExitCodeProcess(process.hProcess, &code))
            result = code;
    } else {
        TerminateProcess(process.hProcess, 1);
    }
    CloseHandle(process.hProcess);
    return result;
}

// Reads in binary mode, so UTF-16 and other raw bytes come back unchanged. A missing file gives an
// empty string.
inline std::string readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lists the top level only. A missing or unreadable folder sets ec instead of throwing, which
// yields an empty list.
inline std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        files.push_back(entry.path());
    return files;
}

}  // namespace quorin::test
