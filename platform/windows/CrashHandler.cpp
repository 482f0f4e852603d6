// Crash handler on the unhandled-exception filter, writing minidumps with the debug-help library. What
// runs inside the filter up to the clean-up callback allocates nothing: the dump file's path is laid out
// at registration and only its time stamp is filled in at the crash.
#include "framework/core/crash/CrashHandler.h"

#include "framework/core/logger/LogService.h"

#include <XPLMPlugin.h>

#include <windows.h>
// dbghelp.h needs windows.h first.
#include <dbghelp.h>

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace yarlo::crash_handler {
namespace {

constexpr wchar_t kDumpSuffix[] = L"_dump.dmp";
// "YYYY.MM.DD-HH.MM.SS"
constexpr std::size_t kStampLength = 19;

using MiniDumpWriteDumpFunction = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE,
                                                PMINIDUMP_EXCEPTION_INFORMATION,
                                                PMINIDUMP_USER_STREAM_INFORMATION,
                                                PMINIDUMP_CALLBACK_INFORMATION);

std::filesystem::path dumps_dir;
std::function<void()> on_crash;
DWORD s_main_thread = 0;
XPLMPluginID s_my_plugin_id = XPLM_NO_PLUGIN_ID;
std::atomic<std::uint8_t> s_thread_lock{0};
std::set<DWORD> s_known_threads;
LPTOP_LEVEL_EXCEPTION_FILTER s_prev_filter = nullptr;

// The dumps folder and each of its ancestors, outermost first, to create what is missing at the crash.
std::vector<std::wstring> s_folders_to_create;
// <dumps folder>\YYYY.MM.DD-HH.MM.SS_dump.dmp with a zero at the end; the stamp starts at s_stamp_offset.
std::vector<wchar_t> s_dump_path;
std::size_t s_stamp_offset = 0;

HMODULE debugHelpLibrary() {
    HMODULE library = GetModuleHandleW(L"dbghelp.dll");
    return library ? library : LoadLibraryW(L"dbghelp.dll");
}

void prepareDumpPath(const std::filesystem::path& folder) {
    s_folders_to_create.clear();
    s_dump_path.clear();
    s_stamp_offset = 0;
    std::error_code ec;
    const std::filesystem::path absolute = folder.empty() ? folder : std::filesystem::absolute(folder, ec);
    if (ec)
        return;
    std::wstring prefix;
    if (!absolute.empty()) {
        const std::filesystem::path normal = absolute.lexically_normal();
        std::filesystem::path step = normal.root_path();
        for (const auto& part : normal.relative_path()) {
            if (part.empty())
                continue;
            step /= part;
            s_folders_to_create.push_back(step.wstring());
        }
        prefix = normal.wstring();
        if (!prefix.empty() && prefix.back() != L'\\')
            prefix.push_back(L'\\');
    }
    s_dump_path.assign(prefix.begin(), prefix.end());
    s_stamp_offset = s_dump_path.size();
    s_dump_path.resize(s_stamp_offset + kStampLength, L'0');
    s_dump_path.insert(s_dump_path.end(), std::begin(kDumpSuffix), std::end(kDumpSuffix));
}

bool dumpsFolderReady() {
    for (const auto& folder : s_folders_to_create)
        CreateDirectoryW(folder.c_str(), nullptr);
    if (s_folders_to_create.empty())
        return true;
    const DWORD attributes = GetFileAttributesW(s_folders_to_create.back().c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void putDigits(wchar_t* out, unsigned value, int digits) {
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    }
}

// The local time as yarlo::util::GetLocalTimeStamp writes it, without allocating.
void writeLocalTimeStamp(wchar_t* out) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    putDigits(out, now.wYear, 4);
    out[4] = L'.';
    putDigits(out + 5, now.wMonth, 2);
    out[7] = L'.';
    putDigits(out + 8, now.wDay, 2);
    out[10] = L'-';
    putDigits(out + 11, now.wHour, 2);
    out[13] = L'.';
    putDigits(out + 14, now.wMinute, 2);
    out[16] = L'.';
    putDigits(out + 17, now.wSecond, 2);
}

template <typename Change>
void withThreadRegistry(Change change) {
    while (s_thread_lock.exchange(1, std::memory_order_acquire) != 0)
        std::this_thread::yield();
    try {
        change();
    } catch (...) {
        s_thread_lock.store(0, std::memory_order_release);
        throw;
    }
    s_thread_lock.store(0, std::memory_order_release);
}

}  // namespace

void register_crash_handler(const std::filesystem::path& dumpsFolder, std::function<void()> onCrash) {
    dumps_dir = dumpsFolder;
    prepareDumpPath(dumps_dir);
    s_main_thread = GetCurrentThreadId();
    s_my_plugin_id = XPLMGetMyID();
    on_crash = std::move(onCrash);
    debugHelpLibrary();
    const LPTOP_LEVEL_EXCEPTION_FILTER replaced = SetUnhandledExceptionFilter(handle_unhandled_exception);
    // Registering again keeps the filter from before the first registration; ours never calls itself.
    if (replaced != handle_unhandled_exception)
        s_prev_filter = replaced;
}

void unregister_crash_handler() { SetUnhandledExceptionFilter(s_prev_filter); }

void register_thread_for_crash_handler() {
    withThreadRegistry([] { s_known_threads.insert(GetCurrentThreadId()); });
}

void unregister_thread_from_crash_handler() {
    withThreadRegistry([] { s_known_threads.erase(GetCurrentThreadId()); });
}

bool is_us_executing() {
    const DWORD thread = GetCurrentThreadId();
    if (thread == s_main_thread)
        return XPLMGetMyID() == s_my_plugin_id;
    // The filter never waits: a registry held by a stopped or crashed thread means "not ours".
    if (s_thread_lock.exchange(1, std::memory_order_acquire) != 0)
        return false;
    const bool known = s_known_threads.count(thread) != 0;
    s_thread_lock.store(0, std::memory_order_release);
    return known;
}

void handle_crash(EXCEPTION_POINTERS* exception) {
    HMODULE library = debugHelpLibrary();
    if (!library)
        return;
    const auto writeDump =
        reinterpret_cast<MiniDumpWriteDumpFunction>(reinterpret_cast<void*>(GetProcAddress(library, "MiniDumpWriteDump")));
    if (!writeDump || s_dump_path.empty() || !dumpsFolderReady())
        return;
    writeLocalTimeStamp(s_dump_path.data() + s_stamp_offset);
    HANDLE file = CreateFileW(s_dump_path.data(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    MINIDUMP_EXCEPTION_INFORMATION information{};
    information.ThreadId = GetCurrentThreadId();
    information.ExceptionPointers = exception;
    information.ClientPointers = FALSE;
    writeDump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal, &information, nullptr, nullptr);
    CloseHandle(file);
}

LONG WINAPI handle_unhandled_exception(EXCEPTION_POINTERS* exception) {
    if (!is_us_executing())
        return s_prev_filter ? s_prev_filter(exception) : EXCEPTION_CONTINUE_SEARCH;
    handle_crash(exception);
    // The crashed thread may hold the logger's lock; from here on the logger does not wait for it.
    logger::LogService::getInstance().enterCrashMode();
    if (on_crash) {
        try {
            on_crash();
        } catch (...) {
        }
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace yarlo::crash_handler
