/*
 * Tests XpSystemService, the singleton that adds the plug-in's entry to the Plugins menu, builds
 * items and sub-menus under it, registers command handlers, and takes all of this away again on
 * disable. Every test reaches the same instance through getInstance, so TearDown disables it as
 * our plug-in to stop one test's menus and handlers leaking into the next, and checks that simctl
 * saw no thread faults. Callbacks are passed as shared pointers. The tests check who still holds
 * them, which plug-in ID XPLMGetMyID reports while they run, and that exceptions they throw do not
 * escape.
 */
#include "framework/core/services/XpSystemService.h"

#include <simctl/commands.h>
#include <simctl/menus.h>
#include <simctl/sim.h>

#include <XPLMPlugin.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

using yarlo::XpSystemService;

namespace {

// Names of a menu's items, in the order simctl lists them.
std::vector<std::string> names(XPLMMenuID menu) {
    std::vector<std::string> out;
    for (const auto& item : simctl::menuItems(menu))
        out.push_back(item.name);
    return out;
}

class XpSystemServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        simctl::reset();
        // Two plug-ins are registered so tests can tell our menu entries, handlers and calling ID
        // apart from another plug-in's.
        ours = simctl::addPlugin({"Quorin", "", "quorin", ""});
        other = simctl::addPlugin({"Other", "", "other", ""});
        simctl::setCurrentPlugin(ours);
    }
    void TearDown() override {
        simctl::setCurrentPlugin(ours);
        // Runs as our plug-in so the cleanup applies to our own entries, whichever plug-in a test
        // left current.
        service.onPluginDisabled();
        EXPECT_EQ(simctl::threadFaults(), 0);
    }

    // Our menu is taken as the sub-menu of the last Plugins menu entry, so this is correct only
    // while the service's entry is the last one appended.
    XPLMMenuID pluginMenu() { return simctl::submenuAt(simctl::pluginsMenu(), names(simctl::pluginsMenu()).size() - 1); }

    // A callback that counts its calls and notes which plug-in the simulator was calling.
    std::shared_ptr<XpSystemService::MenuCallback> counting(int& calls, XPLMPluginID* caller = nullptr) {
        // calls and caller are captured by reference, so both must outlive every click on the
        // item.
        return std::make_shared<XpSystemService::MenuCallback>([&calls, caller] {
            ++calls;
            if (caller)
                *caller = XPLMGetMyID();
        });
    }

    // Reference to the process-wide instance; the fixture does not own it.
    XpSystemService& service = XpSystemService::getInstance();
    XPLMPluginID ours = XPLM_NO_PLUGIN_ID;
    XPLMPluginID other = XPLM_NO_PLUGIN_ID;
};

TEST_F(XpSystemServiceTest, EnableAddsTheEntryWithItsMenuAndDisableTakesBothAway) {
    const auto before = names(simctl::pluginsMenu());
    // Enabling appends exactly one entry, named after the argument, to the end of the Plugins
    // menu.
    service.onPluginEnabled("Quorin");
    auto expected = before;
    expected.push_back("Quorin");
    ASSERT_EQ(names(simctl::pluginsMenu()), expected);
    XPLMMenuID menu = pluginMenu();
    ASSERT_TRUE(simctl::menuAlive(menu));
    EXPECT_EQ(simctl::menuName(menu), "Quorin");

    int calls = 0;
    XPLMPluginID caller = XPLM_NO_PLUGIN_ID;
    auto callback = counting(calls, &caller);
    // The first item gets index 0; the second item in a later test gets 1.
    EXPECT_EQ(service.createMenuItem("Show/Hide Main Menu", callback), 0);
    // The click is made as the simulator, yet the callback must see our plug-in ID from
    // XPLMGetMyID.
    simctl::setCurrentPlugin(XPLM_PLUGIN_XPLANE);
    ASSERT_TRUE(simctl::clickMenuPath({"Quorin", "Show/Hide Main Menu"}));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(caller, ours);

    service.onPluginDisabled();
    EXPECT_EQ(names(simctl::pluginsMenu()), before);
    EXPECT_FALSE(simctl::menuAlive(menu));
    EXPECT_EQ(simctl::pluginMenuCount(), 0);
    // A use count of 1 means only the test's own pointer is left.
    EXPECT_EQ(callback.use_count(), 1) << "the service released the callback";
}

TEST_F(XpSystemServiceTest, DisableRemovesOnlyItsOwnEntryOnceAmongOtherPlugins) {
    auto expected = names(simctl::pluginsMenu());
    simctl::setCurrentPlugin(other);
    // Another plug-in's entries before and after ours show that removal picks our entry by
    // identity, not by position.
    XPLMAppendMenuItem(XPLMFindPluginsMenu(), "Before", nullptr, 0);
    simctl::setCurrentPlugin(ours);
    service.onPluginEnabled("Quorin");
    simctl::setCurrentPlugin(other);
    XPLMAppendMenuItem(XPLMFindPluginsMenu(), "After", nullptr, 0);
    simctl::setCurrentPlugin(ours);
    expected.insert(expected.end(), {"Before", "After"});

    service.onPluginDisabled();
    EXPECT_EQ(names(simctl::pluginsMenu()), expected);
    // A disable without a new enable finds nothing of its own left to remove.
    service.onPluginDisabled();
    EXPECT_EQ(names(simctl::pluginsMenu()), expected);
}

TEST_F(XpSystemServiceTest, ItemWithoutCallbackIsShownAndDoesNothing) {
    service.onPluginEnabled("Quorin");
    // A null callback still adds a visible item; clicking it must succeed without calling
    // anything.
    EXPECT_EQ(service.createMenuItem("Inert", nullptr), 0);
    ASSERT_EQ(names(pluginMenu()), std::vector<std::string>{"Inert"});
    EXPECT_TRUE(simctl::clickMenuItem(pluginMenu(), 0));
    // A default-constructed callback is empty; clicking it must not throw either.
    auto empty = std::make_shared<XpSystemService::MenuCallback>();
    EXPECT_EQ(service.createMenuItem("Empty", empty), 1);
    EXPECT_TRUE(simctl::clickMenuItem(pluginMenu(), 1));
}

TEST_F(XpSystemServiceTest, SubMenusAreMadeOnceAndCollectTheirItems) {
    service.onPluginEnabled("Quorin");
    int a = 0, b = 0, c = 0;
    // Views is used twice. The second use must add to the existing sub-menu rather than make a new
    // one, and sub-menus keep the order of their first use.
    service.createSubMenuItem("Views", "A", counting(a));
    service.createSubMenuItem("Tools", "C", counting(c));
    service.createSubMenuItem("Views", "B", counting(b));

    ASSERT_EQ(names(pluginMenu()), (std::vector<std::string>{"Views", "Tools"}));
    EXPECT_EQ(names(simctl::submenuAt(pluginMenu(), 0)), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(names(simctl::submenuAt(pluginMenu(), 1)), std::vector<std::string>{"C"});
    ASSERT_TRUE(simctl::clickMenuPath({"Quorin", "Views", "B"}));
    ASSERT_TRUE(simctl::clickMenuPath({"Quorin", "Tools", "C"}));
    // A was never clicked, so its counter stays at 0.
    EXPECT_EQ(std::vector<int>({a, b, c}), std::vector<int>({0, 1, 1}));

    service.onPluginDisabled();
    EXPECT_EQ(simctl::pluginMenuCount(), 0);
}

TEST_F(XpSystemServiceTest, CallbackThatDisablesThePluginRunsToItsEnd) {
    service.onPluginEnabled("Quorin");
    std::string seen;
    auto callback = std::make_shared<XpSystemService::MenuCallback>([this, &seen, text = std::string(64, 'k')] {
        service.onPluginDisabled();   // releases the service's hold on this very function
        seen = text;
    });
    service.createMenuItem("Close", callback);
    // Once the test's own pointer is reset, the service's copy is the only owner. The callback
    // then runs while its last owner lets it go, and the write to seen afterwards shows it still
    // runs to its end.
    std::weak_ptr<XpSystemService::MenuCallback> watch = callback;
    callback.reset();
    ASSERT_TRUE(simctl::clickMenuPath({"Quorin", "Close"}));
    EXPECT_EQ(seen, std::string(64, 'k'));
    // Expired: after the click nothing holds the callback any more.
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(simctl::pluginMenuCount(), 0);
}

TEST_F(XpSystemServiceTest, EnableAfterDisableStartsWithAnEmptyMenu) {
    service.onPluginEnabled("Quorin");
    // An item and a sub-menu made before the disable must not come back after the next enable.
    service.createMenuItem("Old", nullptr);
    service.createSubMenuItem("Sub", "Old item", nullptr);
    service.onPluginDisabled();
    service.onPluginEnabled("Quorin");
    service.createSubMenuItem("Sub", "New item", nullptr);
    service.createMenuItem("New", nullptr);

    const auto entries = names(simctl::pluginsMenu());
    // Exactly one Quorin entry: the earlier one was removed, not duplicated.
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "Quorin"), 1);
    // Sub comes before New because it was created first after this enable; nothing named Old is
    // left.
    EXPECT_EQ(names(pluginMenu()), (std::vector<std::string>{"Sub", "New"}));
    EXPECT_EQ(names(simctl::submenuAt(pluginMenu(), 0)), std::vector<std::string>{"New item"});
}

TEST_F(XpSystemServiceTest, MenuCallbackExceptionStaysInsideTheService) {
    service.onPluginEnabled("Quorin");
    service.createMenuItem("Throws", std::make_shared<XpSystemService::MenuCallback>([] { throw std::runtime_error("boom"); }));
    // The exception does not reach the simulator's click.
    EXPECT_NO_THROW(simctl::clickMenuPath({"Quorin", "Throws"}));
}

TEST_F(XpSystemServiceTest, CommandCallbackSeesEveryPhaseAndItsResultDecidesTheRest) {
    struct Case {
        int result;
        int simulatorBegins;
    };
    // result is what the callback returns; simulatorBegins is how often the simulator then handles
    // Begin itself. Returning 1 passes the command on (1 Begin), and 0 keeps it from the simulator
    // (0 Begins).
    for (const Case c : {Case{1, 1}, Case{0, 0}}) {
        SCOPED_TRACE(c.result);
        // Each round uses its own command name, so the two rounds never share handlers.
        const std::string name = "Quorin/Test/Result" + std::to_string(c.result);
        std::vector<int> phases;
        XPLMPluginID caller = XPLM_NO_PLUGIN_ID;
        service.createCommand(name, "Test command", std::make_shared<XpSystemService::CommandCallback>([&, c](int phase) {
                                  phases.push_back(phase);
                                  caller = XPLMGetMyID();
                                  return c.result;
                              }));
        ASSERT_TRUE(simctl::commandExists(name));
        EXPECT_EQ(simctl::commandDescription(name), "Test command");
        simctl::setCurrentPlugin(XPLM_PLUGIN_XPLANE);
        // Holding for 2 gives Begin, two Continue phases and End, as the expected list below
        // shows. The call is made as the simulator, yet the callback must see our ID.
        ASSERT_TRUE(simctl::holdCommand(name, 2));
        simctl::setCurrentPlugin(ours);
        EXPECT_EQ(phases, (std::vector<int>{xplm_CommandBegin, xplm_CommandContinue, xplm_CommandContinue, xplm_CommandEnd}));
        EXPECT_EQ(caller, ours);
        EXPECT_EQ(simctl::simulatorHandled(name, xplm_CommandBegin), c.simulatorBegins);
    }
}

TEST_F(XpSystemServiceTest, CommandWithoutCallbackIsNotCreatedAndAnEmptyOrThrowingOneLetsTheSimulatorGoOn) {
    // A null callback registers nothing, so the command does not even exist.
    service.createCommand("Quorin/Test/None", "", nullptr);
    EXPECT_FALSE(simctl::commandExists("Quorin/Test/None"));

    service.createCommand("Quorin/Test/Empty", "", std::make_shared<XpSystemService::CommandCallback>());
    service.createCommand("Quorin/Test/Throws", "",
                          std::make_shared<XpSystemService::CommandCallback>([](int) -> int { throw std::logic_error("x"); }));
    // An empty or throwing callback counts as passing the command on: the simulator still handles
    // Begin and End.
    for (const std::string name : {"Quorin/Test/Empty", "Quorin/Test/Throws"}) {
        ASSERT_TRUE(simctl::holdCommand(name, 0));
        EXPECT_EQ(simctl::simulatorHandled(name, xplm_CommandBegin), 1) << name;
        EXPECT_EQ(simctl::simulatorHandled(name, xplm_CommandEnd), 1) << name;
    }
}

// Plain SDK handler for the other plug-in; it passes the command on.
int otherPluginsHandler(XPLMCommandRef, XPLMCommandPhase, void*) { return 1; }

TEST_F(XpSystemServiceTest, DisableUnregistersExactlyTheHandlersItRegistered) {
    const std::string name = "Quorin/Test/Shared";
    int first = 0, second = 0;
    // Two registrations by our service on one command. With the other plug-in's handler below,
    // that makes three.
    service.createCommand(name, "", std::make_shared<XpSystemService::CommandCallback>([&](int) { return ++first, 1; }));
    service.createCommand(name, "", std::make_shared<XpSystemService::CommandCallback>([&](int) { return ++second, 1; }));
    simctl::setCurrentPlugin(other);
    XPLMRegisterCommandHandler(XPLMFindCommand(name.c_str()), otherPluginsHandler, 1, nullptr);
    simctl::setCurrentPlugin(ours);
    ASSERT_EQ(simctl::commandHandlerCount(name), 3);
    simctl::holdCommand(name, 0);
    // Holding for 0 gives Begin and End only, so each of our callbacks runs twice.
    EXPECT_EQ(std::vector<int>({first, second}), std::vector<int>({2, 2}));

    service.onPluginDisabled();
    EXPECT_EQ(simctl::commandHandlerCount(name), 1) << "only the other plug-in's handler is left";
    EXPECT_TRUE(simctl::commandExists(name));
    simctl::holdCommand(name, 0);
    // Both counters stay at 2: neither of our callbacks is reached after the disable.
    EXPECT_EQ(std::vector<int>({first, second}), std::vector<int>({2, 2}));
}

std::vector<int> g_chasePhases;
// Records the phases of sim/view/chase in a global, because a plain SDK handler has no captures.
int recordChase(XPLMCommandRef, XPLMCommandPhase phase, void*) {
    g_chasePhases.push_back(phase);
    return 1;
}

TEST_F(XpSystemServiceTest, InvokeRunsTheCommandOnceInsideTheCallAndShutdownBeginsQuit) {
    g_chasePhases.clear();
    XPLMRegisterCommandHandler(XPLMFindCommand("sim/view/chase"), recordChase, 1, nullptr);
    service.invokeCommand("sim/view/chase");
    // Begin and then End both happen before invokeCommand returns, and the command is no longer
    // active afterwards.
    EXPECT_EQ(g_chasePhases, (std::vector<int>{xplm_CommandBegin, xplm_CommandEnd}));
    EXPECT_FALSE(simctl::commandActive("sim/view/chase"));
    // An unknown command name must not throw; nothing else is checked.
    service.invokeCommand("sim/view/no_such_command");
    XPLMUnregisterCommandHandler(XPLMFindCommand("sim/view/chase"), recordChase, 1, nullptr);

    // Shutdown begins the quit command and leaves it active, so only its Begin phase has happened.
    service.shutdown();
    EXPECT_EQ(simctl::simulatorHandled("sim/operation/quit", xplm_CommandBegin), 1);
    EXPECT_TRUE(simctl::commandActive("sim/operation/quit"));
}

}  // namespace
