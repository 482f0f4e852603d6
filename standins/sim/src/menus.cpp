// Menus: the Plugins and Aircraft menus, plug-in menus with items and sub-menus, and the user's clicks.
// Removing an item moves the items below it up by one, as in the simulator.
#include "calling_plugin.h"
#include "core.h"

#include <XPLMMenus.h>
#include <simctl/menus.h>
#include <simctl/sim.h>

#include <memory>
#include <span>

namespace simctl {
namespace detail {
// clickMenuItem hands command items to this, with the simulator set as the caller.
void runCommandOnce(XPLMCommandRef command);
}
namespace {

struct Menu;

// One row of a menu. clickMenuItem decides what a row does: separators, rows that open a sub-menu
// and disabled rows do nothing, rows with a command run it, and all other rows call the menu's
// handler.
struct Item {
    std::string name;
    // Passed back to the owning menu's handler when the row is clicked.
    void* itemRef = nullptr;
    // Not owned; points into MenuState::all. detachFromParents resets it to null when the child
    // menu is destroyed.
    Menu* submenu = nullptr;
    // When set, a click runs this command and the menu's handler is not called.
    XPLMCommandRef command = nullptr;
    bool separator = false;
    XPLMMenuCheck check = xplm_Menu_NoCheck;
    bool enabled = true;
};

// An XPLMMenuID is a pointer to one of these, as returned by makeMenu.
struct Menu {
    std::string name;
    XPLMMenuHandler_f handler = nullptr;
    void* menuRef = nullptr;
    // The plug-in made current while the handler runs. The built-in menus belong to the simulator.
    XPLMPluginID owner = XPLM_PLUGIN_XPLANE;
    // Set to false by destroy or by a reset. The memory stays, so live() can still read the flag
    // and reject the id.
    bool alive = true;
    // Marks the Plugins and Aircraft menus. XPLMDestroyMenu refuses them and pluginMenuCount skips
    // them.
    bool builtin = false;
    std::vector<Item> items;
};

// Menus are never freed before the process ends, so a destroyed menu's id is still recognised.
struct MenuState {
    // Owns every menu ever made, in creation order. Each Menu sits behind a unique_ptr, so growing
    // the vector never moves it and handed-out ids stay valid.
    std::vector<std::unique_ptr<Menu>> all;
    // Menus before this index were made before the last reset and are all destroyed: the walks over
    // live menus start here, so that they do not slow down with every reset of a long run.
    std::size_t firstSinceReset = 0;
    // Null until the first reset; live() relies on this to build the built-in menus on first use.
    Menu* plugins = nullptr;
    Menu* aircraft = nullptr;
};

MenuState& state() {
    static MenuState s;
    return s;
}

// Appends the new menu to MenuState::all and returns the raw pointer, which is the id given to
// callers.
Menu* makeMenu(std::string name, XPLMMenuHandler_f handler, void* menuRef, XPLMPluginID owner, bool builtin) {
    auto menu = std::make_unique<Menu>();
    menu->name = std::move(name);
    menu->handler = handler;
    menu->menuRef = menuRef;
    menu->owner = owner;
    menu->builtin = builtin;
    state().all.push_back(std::move(menu));
    return state().all.back().get();
}

// The menus made since the last reset, the only ones that can be alive.
std::span<const std::unique_ptr<Menu>> sinceReset() {
    // For example, with five menus made and firstSinceReset at 3, the span covers the menus at
    // indexes 3 and 4.
    return std::span(state().all).subspan(state().firstSinceReset);
}

// After a reset, Plugins and Aircraft are new Menu objects and every id handed out earlier reports
// dead. The Plugins menu starts with one "Plugin Admin" row that has no handler, ref or command.
void resetMenus() {
    for (const auto& menu : sinceReset())
        menu->alive = false;
    state().firstSinceReset = state().all.size();
    // The boundary is moved before the new built-in menus are made, so that they fall inside
    // sinceReset.
    state().plugins = makeMenu("Plugins", nullptr, nullptr, XPLM_PLUGIN_XPLANE, true);
    state().plugins->items.push_back(Item{"Plugin Admin"});
    state().aircraft = makeMenu("Aircraft", nullptr, nullptr, XPLM_PLUGIN_XPLANE, true);
}

detail::AreaHooks hooks(resetMenus);

// On the first call with any id, this builds the built-in menus. The id is cast straight back to a
// Menu with no lookup in MenuState::all, so it must be a pointer that makeMenu returned. Null ids
// and dead menus give null.
Menu* live(XPLMMenuID id) {
    if (!state().plugins)
        resetMenus();
    auto* menu = static_cast<Menu*>(id);
    return menu && menu->alive ? menu : nullptr;
}

// The menu and item an API call names, or a fault.
Item* itemOf(const char* function, XPLMMenuID id, int index) {
    Menu* menu = live(id);
    if (!menu || index < 0 || index >= static_cast<int>(menu->items.size())) {
        detail::reportFault(fmt::format("{} with an unknown menu or item index {}", function, index));
        return nullptr;
    }
    return &menu->items[index];
}

// Marks the menu and every sub-menu reachable through its rows as dead. Each menu is marked before
// its children are visited, and menus already dead are skipped, so a loop of sub-menus still ends.
void destroy(Menu& menu) {
    menu.alive = false;
    for (auto& item : menu.items)
        if (item.submenu && item.submenu->alive)
            destroy(*item.submenu);
}

// Only rows of live menus are searched. Rows inside the dead menus below the child keep their
// pointers, but live() no longer accepts those menus.
void detachFromParents(const Menu* child) {
    for (const auto& menu : sinceReset())
        if (menu->alive)
            for (auto& item : menu->items)
                if (item.submenu == child)
                    item.submenu = nullptr;
}

}  // namespace

XPLMMenuID pluginsMenu() {
    // Called only so that the built-in menus exist; its null result is ignored.
    live(nullptr);
    return state().plugins;
}

XPLMMenuID aircraftMenu() {
    live(nullptr);
    return state().aircraft;
}

bool menuAlive(XPLMMenuID menu) { return live(menu) != nullptr; }

std::string menuName(XPLMMenuID id) {
    const Menu* menu = live(id);
    return menu ? menu->name : std::string();
}

// Returns a copy of the rows, or an empty list for a dead or unknown menu.
std::vector<MenuItem> menuItems(XPLMMenuID id) {
    std::vector<MenuItem> out;
    if (const Menu* menu = live(id))
        for (const auto& item : menu->items)
            out.push_back({item.name, item.separator, item.submenu != nullptr, item.check, item.enabled});
    return out;
}

XPLMMenuID submenuAt(XPLMMenuID id, int index) {
    const Menu* menu = live(id);
    if (!menu || index < 0 || index >= static_cast<int>(menu->items.size()))
        return nullptr;
    return menu->items[index].submenu;
}

// Each alive, non-built-in menu adds 1, since the bool converts to 0 or 1.
int pluginMenuCount() {
    int count = 0;
    for (const auto& menu : sinceReset())
        count += menu->alive && !menu->builtin;
    return count;
}

bool clickMenuItem(XPLMMenuID id, int index) {
    Menu* menu = live(id);
    if (!menu || index < 0 || index >= static_cast<int>(menu->items.size()))
        return false;
    // Copied, not referenced: the handler may append or remove rows, which can reallocate the
    // vector and leave a reference dangling.
    const Item item = menu->items[index];
    if (item.separator || item.submenu || !item.enabled)
        return false;
    // A row with a command never reaches the menu's handler, even when the menu has one.
    if (item.command) {
        detail::CallingPlugin calling(XPLM_PLUGIN_XPLANE);
        detail::runCommandOnce(item.command);
        return true;
    }
    // A plain row in a menu with no handler still counts as clicked and returns true.
    if (menu->handler) {
        detail::CallingPlugin calling(menu->owner);
        menu->handler(menu->menuRef, item.itemRef);
    }
    return true;
}

// Walks item names down from the Plugins menu. For example, {"Tools", "Settings"} finds the first
// non-separator row named "Tools", enters its sub-menu, then clicks "Settings". An empty path, a
// missing name, or a middle row that opens nothing returns false.
bool clickMenuPath(const std::vector<std::string>& path) {
    Menu* menu = live(pluginsMenu());
    for (std::size_t step = 0; menu && step < path.size(); ++step) {
        int found = -1;
        for (std::size_t i = 0; i < menu->items.size() && found < 0; ++i)
            if (menu->items[i].name == path[step] && !menu->items[i].separator)
                found = static_cast<int>(i);
        if (found < 0)
            return false;
        if (step + 1 == path.size())
            return clickMenuItem(menu, found);
        menu = live(menu->items[found].submenu);
    }
    return false;
}

}  // namespace simctl

using simctl::detail::enter;
using simctl::detail::reportFault;

XPLM_API XPLMMenuID XPLMFindPluginsMenu(void) {
    enter("XPLMFindPluginsMenu");
    return simctl::pluginsMenu();
}

XPLM_API XPLMMenuID XPLMFindAircraftMenu(void) {
    enter("XPLMFindAircraftMenu");
    return simctl::aircraftMenu();
}

// The parent row is checked before the menu is made, so a bad parent index creates nothing. The
// new menu is owned by the current plug-in, and a null name becomes empty.
XPLM_API XPLMMenuID XPLMCreateMenu(const char* inName, XPLMMenuID inParentMenu, int inParentItem,
                                   XPLMMenuHandler_f inHandler, void* inMenuRef) {
    enter("XPLMCreateMenu", "{}, {}", inName ? inName : "", inParentItem);
    simctl::Item* parentItem = nullptr;
    if (inParentMenu) {
        // On success the row's submenu pointer is set to the new menu, replacing whatever it held.
        parentItem = simctl::itemOf("XPLMCreateMenu", inParentMenu, inParentItem);
        if (!parentItem)
            return nullptr;
    }
    simctl::Menu* menu = simctl::makeMenu(inName ? inName : "", inHandler, inMenuRef, simctl::currentPlugin(), false);
    if (parentItem)
        parentItem->submenu = menu;
    return menu;
}

XPLM_API void XPLMDestroyMenu(XPLMMenuID inMenuID) {
    enter("XPLMDestroyMenu");
    simctl::Menu* menu = simctl::live(inMenuID);
    // The built-in menus are refused as well as dead or unknown ones.
    if (!menu || menu->builtin) {
        reportFault("XPLMDestroyMenu with a menu that is not a live plug-in menu");
        return;
    }
    // The parent's item stays; it no longer opens anything.
    simctl::destroy(*menu);
    simctl::detachFromParents(menu);
}

// Every sub-menu reached from the rows is destroyed, then all rows are removed, so the next append
// returns index 0.
XPLM_API void XPLMClearAllMenuItems(XPLMMenuID inMenuID) {
    enter("XPLMClearAllMenuItems");
    simctl::Menu* menu = simctl::live(inMenuID);
    if (!menu) {
        reportFault("XPLMClearAllMenuItems with an unknown menu");
        return;
    }
    for (auto& item : menu->items)
        if (item.submenu)
            simctl::destroy(*item.submenu);
    menu->items.clear();
}

// Returns the new row's index. The last parameter is ignored.
XPLM_API int XPLMAppendMenuItem(XPLMMenuID inMenu, const char* inItemName, void* inItemRef, int) {
    enter("XPLMAppendMenuItem", "{}", inItemName ? inItemName : "");
    simctl::Menu* menu = simctl::live(inMenu);
    if (!menu) {
        reportFault("XPLMAppendMenuItem with an unknown menu");
        return -1;
    }
    simctl::Item item;
    item.name = inItemName ? inItemName : "";
    item.itemRef = inItemRef;
    menu->items.push_back(std::move(item));
    // For example, a menu already holding two rows returns 2.
    return static_cast<int>(menu->items.size()) - 1;
}

XPLM_API int XPLMAppendMenuItemWithCommand(XPLMMenuID inMenu, const char* inItemName,
                                           XPLMCommandRef inCommandToExecute) {
    enter("XPLMAppendMenuItemWithCommand", "{}", inItemName ? inItemName : "");
    simctl::Menu* menu = simctl::live(inMenu);
    if (!menu || !inCommandToExecute) {
        reportFault("XPLMAppendMenuItemWithCommand with an unknown menu or no command");
        return -1;
    }
    simctl::Item item;
    item.name = inItemName ? inItemName : "";
    item.command = inCommandToExecute;
    menu->items.push_back(std::move(item));
    return static_cast<int>(menu->items.size()) - 1;
}

// A separator takes an index like any other row: after two rows and a separator, the next append
// returns 3.
XPLM_API void XPLMAppendMenuSeparator(XPLMMenuID inMenu) {
    enter("XPLMAppendMenuSeparator");
    simctl::Menu* menu = simctl::live(inMenu);
    if (!menu) {
        reportFault("XPLMAppendMenuSeparator with an unknown menu");
        return;
    }
    simctl::Item item;
    item.separator = true;
    menu->items.push_back(std::move(item));
}

XPLM_API void XPLMSetMenuItemName(XPLMMenuID inMenu, int inIndex, const char* inItemName, int) {
    enter("XPLMSetMenuItemName", "{}, {}", inIndex, inItemName ? inItemName : "");
    if (auto* item = simctl::itemOf("XPLMSetMenuItemName", inMenu, inIndex))
        item->name = inItemName ? inItemName : "";
}

XPLM_API void XPLMCheckMenuItem(XPLMMenuID inMenu, int index, XPLMMenuCheck inCheck) {
    enter("XPLMCheckMenuItem", "{}, {}", index, inCheck);
    if (auto* item = simctl::itemOf("XPLMCheckMenuItem", inMenu, index))
        item->check = inCheck;
}

XPLM_API void XPLMCheckMenuItemState(XPLMMenuID inMenu, int index, XPLMMenuCheck* outCheck) {
    enter("XPLMCheckMenuItemState", "{}", index);
    // When the menu or index is bad, *outCheck is left as it was.
    auto* item = simctl::itemOf("XPLMCheckMenuItemState", inMenu, index);
    if (item && outCheck)
        *outCheck = item->check;
}

XPLM_API void XPLMEnableMenuItem(XPLMMenuID inMenu, int index, int enabled) {
    enter("XPLMEnableMenuItem", "{}, {}", index, enabled);
    if (auto* item = simctl::itemOf("XPLMEnableMenuItem", inMenu, index))
        item->enabled = enabled != 0;
}

XPLM_API void XPLMRemoveMenuItem(XPLMMenuID inMenu, int inIndex) {
    enter("XPLMRemoveMenuItem", "{}", inIndex);
    // This check comes first, so the cast below is only reached for a live menu and a valid index.
    if (!simctl::itemOf("XPLMRemoveMenuItem", inMenu, inIndex))
        return;
    auto& items = static_cast<simctl::Menu*>(inMenu)->items;
    // Rows below move up one place: removing index 1 from A, B, C leaves C at index 1.
    items.erase(items.begin() + inIndex);
}
