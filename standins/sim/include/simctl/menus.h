#pragma once
// Menus of the stand-in simulator: the Plugins and Aircraft menus and the menus plug-ins create under them.
#include <XPLMMenus.h>

#include <string>
#include <vector>

namespace simctl {

XPLMMenuID pluginsMenu();
XPLMMenuID aircraftMenu();

struct MenuItem {
    std::string name;
    bool separator = false;
    bool hasSubmenu = false;
    XPLMMenuCheck check = xplm_Menu_NoCheck;
    bool enabled = true;
};

// A menu id the simulator knows and that was not destroyed.
bool menuAlive(XPLMMenuID menu);
std::string menuName(XPLMMenuID menu);
// The items of a live menu in order; empty for a menu that is not alive.
std::vector<MenuItem> menuItems(XPLMMenuID menu);
// The sub-menu under an item, null when there is none.
XPLMMenuID submenuAt(XPLMMenuID menu, int index);
// Menus created by plug-ins that are still alive.
int pluginMenuCount();

// Chooses an item as the user would: the menu's handler runs with the menu's owner as the current plug-in,
// or the item's command runs once. False when there is no such enabled item, or it is a separator or
// only opens a sub-menu.
bool clickMenuItem(XPLMMenuID menu, int index);
// Follows item names from the Plugins menu (e.g. {"Quorin", "Show/Hide Main Menu"}) and clicks the last one.
bool clickMenuPath(const std::vector<std::string>& path);

}  // namespace simctl
