#include "platform/windows/InteriorSceneMouseHook.h"

#include "framework/core/logger/LogService.h"

#include <exception>

namespace quorin {

using yarlo::logger::LogService;

InteriorSceneMouseHook* InteriorSceneMouseHook::activeHook = nullptr;

InteriorSceneMouseHook::InteriorSceneMouseHook(std::function<std::uint32_t()> pickModel, std::function<void(std::uint32_t)> onPicked)
    : pickModel(std::move(pickModel)), onPicked(std::move(onPicked)) {
    activeHook = this;
    // The simulator's executable and its main thread, the calling thread.
    mouseHook = SetWindowsHookExW(WH_MOUSE, mouseHookProc, GetModuleHandleW(nullptr), GetCurrentThreadId());
}

InteriorSceneMouseHook::~InteriorSceneMouseHook() {
    if (activeHook == this)
        activeHook = nullptr;
    if (mouseHook)
        UnhookWindowsHookEx(mouseHook);
}

LRESULT CALLBACK InteriorSceneMouseHook::mouseHookProc(int code, WPARAM message, LPARAM data) {
    // Only a message taken off the queue is a click: a look that leaves it there (HC_NOREMOVE) comes
    // before the same message is taken.
    if (code == HC_ACTION && message == WM_LBUTTONUP && activeHook) {
        try {
            const std::uint32_t id = activeHook->pickModel ? activeHook->pickModel() : 0;
            // A copy: the handler may destroy this hook, and with it the stored callback.
            const auto picked = activeHook->onPicked;
            if (id != 0 && picked)
                picked(id);
        } catch (const std::exception& e) {
            LogService::getInstance().log(LogService::error, "render", "Model picking failed: {}", e.what());
        } catch (...) {
            LogService::getInstance().log(LogService::error, "render", "Model picking failed");
        }
    }
    // The hook that serves clicks now, which the handler may have replaced.
    return CallNextHookEx(activeHook ? activeHook->mouseHook : nullptr, code, message, data);
}

}  // namespace quorin
