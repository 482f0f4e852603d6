/*
 * Builds the plug-in's Plugins-menu entry, its items and sub-menus, and its commands on top of the
 * simulator's SDK. Each item or command passes a raw pointer to its std::function as the refcon.
 * The shared_ptrs held in menuCallbacks_ and commands_ keep those targets alive until
 * onPluginDisabled releases them. The static handlers turn the refcon back into a callback and log
 * any exception, so none reaches the simulator. onPluginEnabled must run first, because the other
 * menu calls append to menuId_.
 */
#include "framework/core/services/XpSystemService.h"

#include "framework/core/logger/LogService.h"

namespace yarlo {

using logger::LogService;

XpSystemService& XpSystemService::getInstance() {
    static XpSystemService instance;
    return instance;
}

void XpSystemService::onPluginEnabled(const std::string& name) {
    XPLMMenuID plugins = XPLMFindPluginsMenu();
    pluginsMenuIndex_ = XPLMAppendMenuItem(plugins, name.c_str(), nullptr, 0);
    menuId_ = XPLMCreateMenu(name.c_str(), plugins, pluginsMenuIndex_, &XpSystemService::menuHandler, this);
}

int XpSystemService::createMenuItem(const std::string& name, std::shared_ptr<MenuCallback> callback, XPLMMenuID menu) {
    // The raw pointer is taken before the move empties callback. A null callback gives an item
    // that menuHandler ignores.
    void* itemRef = callback.get();
    if (callback)
        menuCallbacks_.push_back(std::move(callback));
    return XPLMAppendMenuItem(menu ? menu : menuId_, name.c_str(), itemRef, 0);
}

void XpSystemService::createSubMenuItem(const std::string& subMenu, const std::string& name,
                                        std::shared_ptr<MenuCallback> callback) {
    auto found = subMenuIds_.find(subMenu);
    // On first use of a sub-menu, a plain item in the plug-in's menu becomes its parent. Both maps
    // record it under the sub-menu's name, so later calls reuse it.
    if (found == subMenuIds_.end()) {
        const int index = XPLMAppendMenuItem(menuId_, subMenu.c_str(), nullptr, 0);
        XPLMMenuID id = XPLMCreateMenu(subMenu.c_str(), menuId_, index, &XpSystemService::menuHandler, this);
        subMenuIndices_[subMenu] = index;
        found = subMenuIds_.emplace(subMenu, id).first;
    }
    createMenuItem(name, std::move(callback), found->second);
}

void XpSystemService::createCommand(const std::string& name, const std::string& description,
                                    std::shared_ptr<CommandCallback> callback) {
    if (!callback)
        return;
    XPLMCommandRef command = XPLMCreateCommand(name.c_str(), description.c_str());
    if (!command)
        return;
    // The 1 registers the handler to run before the simulator's own one. The same handler, flag
    // and refcon are needed later to unregister it.
    XPLMRegisterCommandHandler(command, &XpSystemService::commandHandler, 1, callback.get());
    commands_.push_back({command, std::move(callback)});
}

void XpSystemService::invokeCommand(const std::string& name) {
    if (XPLMCommandRef command = XPLMFindCommand(name.c_str()))
        XPLMCommandOnce(command);
}

void XpSystemService::shutdown() {
    if (XPLMCommandRef quit = XPLMFindCommand("sim/operation/quit"))
        XPLMCommandBegin(quit);
}

void XpSystemService::onPluginDisabled() {
    // Only once per enable: the menu and the entry's index are gone afterwards (the index may by now
    // belong to another plug-in's entry).
    if (menuId_) {
        XPLMDestroyMenu(menuId_);
        XPLMRemoveMenuItem(XPLMFindPluginsMenu(), pluginsMenuIndex_);
        menuId_ = nullptr;
    }
    // Handlers are unregistered while commands_ still owns their callbacks, so a callback is
    // released only after no handler can reach its refcon.
    for (const auto& registered : commands_)
        XPLMUnregisterCommandHandler(registered.command, &XpSystemService::commandHandler, 1,
                                     registered.callback.get());
    commands_.clear();
    menuCallbacks_.clear();
    subMenuIndices_.clear();
    subMenuIds_.clear();
}

void XpSystemService::menuHandler(void*, void* itemRef) {
    try {
        const auto* function = static_cast<const MenuCallback*>(itemRef);
        if (!function || !*function)
            return;
        // A copy: the callback may release the item's own function object.
        const MenuCallback callback = *function;
        callback();
    } catch (const std::exception& e) {
        LogService::getInstance().log(LogService::error, "system_service", "Exception in menu callback: {}", e.what());
    } catch (...) {
        LogService::getInstance().log(LogService::error, "system_service", "Unknown exception in menu callback");
    }
}

int XpSystemService::commandHandler(XPLMCommandRef, XPLMCommandPhase phase, void* ref) {
    try {
        const auto* function = static_cast<const CommandCallback*>(ref);
        // A missing or empty callback returns 1, so the command's other handlers still run.
        if (!function || !*function)
            return 1;
        const CommandCallback callback = *function;
        return callback(phase);
    } catch (const std::exception& e) {
        LogService::getInstance().log(LogService::error, "system_service", "Exception in command callback: {}",
                                      e.what());
    } catch (...) {
        LogService::getInstance().log(LogService::error, "system_service", "Unknown exception in command callback");
    }
    // After an exception the result is also 1, letting the command go on.
    return 1;
}

}  // namespace yarlo
