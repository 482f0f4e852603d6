// The desktop clipboard in its Unicode form (CF_UNICODETEXT), as UTF-8 text for the plug-in.
#include "framework/core/util/SystemUtils.h"
#include "platform/windows/GlobalText.h"
#include "platform/windows/Utf16.h"

#include <windows.h>

#include <cwchar>

namespace yarlo::util {
namespace {

// Holds the clipboard open for its lifetime.
class OpenedClipboard {
public:
    // OpenClipboard with a null owner ties the clipboard to the calling task; if the open fails,
    // open_ stays false and the destructor closes nothing.
    OpenedClipboard() : open_(OpenClipboard(nullptr) != FALSE) {}
    ~OpenedClipboard() {
        if (open_)
            CloseClipboard();
    }
    OpenedClipboard(const OpenedClipboard&) = delete;
    OpenedClipboard& operator=(const OpenedClipboard&) = delete;
    bool isOpen() const { return open_; }

private:
    bool open_;
};

// Locks a global memory block for the object's lifetime; a null handle or a failed lock leaves
// data() null, and then nothing is unlocked.
class LockedMemory {
public:
    explicit LockedMemory(HGLOBAL memory) : memory_(memory), data_(memory ? GlobalLock(memory) : nullptr) {}
    ~LockedMemory() {
        if (data_)
            GlobalUnlock(memory_);
    }
    LockedMemory(const LockedMemory&) = delete;
    LockedMemory& operator=(const LockedMemory&) = delete;
    void* data() const { return data_; }

private:
    HGLOBAL memory_;
    void* data_;
};

}  // namespace

std::string GetClipboard() {
    OpenedClipboard clipboard;
    if (!clipboard.isOpen())
        return {};
    // The clipboard keeps ownership of this handle, so it is only locked and read here, never
    // freed.
    HANDLE handle = GetClipboardData(CF_UNICODETEXT);
    if (!handle)
        return {};
    LockedMemory locked(handle);
    // The UTF-8 result is built before locked and clipboard are destroyed, so the block is still
    // locked and the clipboard still open while it is read.
    return win::toUtf8(win::textInBlock(handle, locked.data()));
}

void SetClipboard(const std::string& text) {
    const std::wstring wide = win::toUtf16(text);
    // Room for the text and its terminating zero; for example, 5 wide characters need (5 + 1) * 2
    // = 12 bytes.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t));
    if (!memory)
        return;
    {
        // The inner scope unlocks the block before it is handed to the clipboard.
        LockedMemory locked(memory);
        if (!locked.data()) {
            GlobalFree(memory);
            return;
        }
        std::wmemcpy(static_cast<wchar_t*>(locked.data()), wide.c_str(), wide.size() + 1);
    }
    OpenedClipboard clipboard;
    // Once the clipboard takes the memory it owns it.
    if (!clipboard.isOpen() || !EmptyClipboard() || !SetClipboardData(CF_UNICODETEXT, memory))
        GlobalFree(memory);
}

}  // namespace yarlo::util
