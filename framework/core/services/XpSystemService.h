#pragma once
// The plug-in's entry in the simulator's Plugins menu, its items and sub-menus, and commands run by
// function objects that the service keeps alive until the plug-in is disabled.
#include <XPLMMenus.h>
#include <XPLMUtilities.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace yarlo {

class XpSystemService {
public:
    using MenuCallback = std::function<void()>;
    using CommandCallback = std::function<int(int)>;

    static XpSystemService& getInstance();

    XpSystemService(const XpSystemService&) = delete;
    XpSystemService& operator=(const XpSystemService&) = delete;

    void init() {}
    void teardown() {}

    // Adds the entry `name` to the Plugins menu with the plug-in's menu under it.
    void onPluginEnabled(const std::string& name);
    // Removes the menu and the entry, unregisters the commands' handlers and releases every callback.
    void onPluginDisabled();

    // Appends an item to `menu` (the plug-in's menu when null); returns its index.
    int createMenuItem(const std::string& name, std::shared_ptr<MenuCallback> callback, XPLMMenuID menu = nullptr);
    // Appends an item to the sub-menu `subMenu` of the plug-in's menu, creating the sub-menu on first use.
    void createSubMenuItem(const std::string& subMenu, const std::string& name, std::shared_ptr<MenuCallback> callback);
    // Creates a command whose callback runs before the simulator's own handling; its result
    // (1 go on, 0 stop) decides whether the other handlers run.
    void createCommand(const std::string& name, const std::string& description,
                       std::shared_ptr<CommandCallback> callback);

    void invokeCommand(const std::string& name);
    // Asks the simulator to quit.
    void shutdown();

    static void menuHandler(void* menuRef, void* itemRef);
    static int commandHandler(XPLMCommandRef command, XPLMCommandPhase phase, void* ref);

private:
    XpSystemService() = default;
    ~XpSystemService() = default;

    struct RegisteredCommand {
        XPLMCommandRef command;
        std::shared_ptr<CommandCallback> callback;
    };

    int pluginsMenuIndex_ = 0;
    XPLMMenuID menuId_ = nullptr;
    std::map<std::string, int> subMenuIndices_;
    std::map<std::string, XPLMMenuID> subMenuIds_;
    std::vector<std::shared_ptr<MenuCallback>> menuCallbacks_;
    std::vector<RegisteredCommand> commands_;
};

}  // namespace yarlo
