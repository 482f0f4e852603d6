// The stand-in's commands, menus and key sniffers behave as the simulator's do.
#include <simctl/commands.h>
#include <simctl/keys.h>
#include <simctl/menus.h>
#include <simctl/sim.h>

#include <XPLMDisplay.h>
#include <XPLMMenus.h>
#include <XPLMPlugin.h>
#include <XPLMUtilities.h>

#include <gtest/gtest.h>

namespace {

// What each handler saw: its name, the phase and the plug-in the simulator was calling.
struct Seen {
    // Equality is defaulted so that whole logs compare directly against expected vectors.
    std::string who;
    int phase;
    XPLMPluginID caller;
    bool operator==(const Seen&) const = default;
};
// Log of every handler call in order, cleared in SetUp.
std::vector<Seen> g_seen;

// Passed as the refcon: its address identifies the registration, name labels log entries, and
// result is what the handler returns.
struct HandlerSpec {
    std::string name;
    int result;
};

// Logs XPLMGetMyID so the tests see which plug-in the command dispatch made current for each
// handler.
int recordingHandler(XPLMCommandRef, XPLMCommandPhase phase, void* ref) {
    const auto* spec = static_cast<const HandlerSpec*>(ref);
    g_seen.push_back({spec->name, phase, XPLMGetMyID()});
    return spec->result;
}

class StandinCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        simctl::reset();
        g_seen.clear();
        first = simctl::addPlugin({"First", "", "first", ""});
        second = simctl::addPlugin({"Second", "", "second", ""});
        command = XPLMCreateCommand("test/command", "A test command");
    }
    // Every test must end with no calls counted as made from the wrong thread.
    void TearDown() override { EXPECT_EQ(simctl::threadFaults(), 0); }

    // The plug-in current at registration owns the handler; afterwards the simulator is made
    // current again so later calls come from it. spec must outlive the registration because its
    // address is the refcon.
    void registerAs(XPLMPluginID plugin, HandlerSpec& spec, bool before) {
        simctl::setCurrentPlugin(plugin);
        XPLMRegisterCommandHandler(command, recordingHandler, before ? 1 : 0, &spec);
        simctl::setCurrentPlugin(XPLM_PLUGIN_XPLANE);
    }

    XPLMPluginID first = 0, second = 0;
    XPLMCommandRef command = nullptr;
};

TEST_F(StandinCommandsTest, HandlersRunBeforeThenSimulatorThenAfterEachWithItsPluginCurrent) {
    HandlerSpec a{"a", 1}, b{"b", 1}, c{"c", 1};
    registerAs(first, c, false);
    registerAs(first, a, true);
    registerAs(second, b, true);
    ASSERT_TRUE(simctl::pressCommand("test/command"));
    // Before handlers run in registration order (a of first, then b of second), then the
    // simulator, then the after handler c. c was registered first but still runs last.
    EXPECT_EQ(g_seen, (std::vector<Seen>{{"a", 0, first}, {"b", 0, second}, {"c", 0, first}}));
    EXPECT_EQ(simctl::simulatorHandled("test/command", xplm_CommandBegin), 1);
    // Dispatch restores the simulator as the current plug-in once the handlers return.
    EXPECT_EQ(XPLMGetMyID(), XPLM_PLUGIN_XPLANE);
    // Creating an existing name returns the same ref and ignores the new description.
    EXPECT_EQ(XPLMCreateCommand("test/command", "other text"), command) << "an existing command is returned";
}

TEST_F(StandinCommandsTest, BeforeHandlerReturningZeroStopsTheCommand) {
    HandlerSpec a{"a", 0}, b{"b", 1}, c{"c", 1};
    registerAs(first, a, true);
    registerAs(second, b, true);
    registerAs(second, c, false);
    XPLMCommandOnce(command);
    // Because a returns 0 on begin, b, the simulator and c never run. a still gets the end phase
    // (2), and XPLMCommandOnce sends no continue phase.
    EXPECT_EQ(g_seen, (std::vector<Seen>{{"a", 0, first}, {"a", 2, first}}));
    EXPECT_EQ(simctl::simulatorHandled("test/command", xplm_CommandBegin), 0);
}

TEST_F(StandinCommandsTest, HeldCommandContinuesEveryFrameUntilReleased) {
    HandlerSpec a{"a", 1};
    registerAs(first, a, true);
    // Begin gives phase 0, each frame while held gives phase 1, End gives phase 2, and the frame
    // after End adds nothing: {0, 1, 1, 2}.
    XPLMCommandBegin(command);
    EXPECT_TRUE(simctl::commandActive("test/command"));
    simctl::frame();
    simctl::frame();
    XPLMCommandEnd(command);
    simctl::frame();
    std::vector<int> phases;
    for (const auto& seen : g_seen)
        phases.push_back(seen.phase);
    EXPECT_EQ(phases, (std::vector<int>{0, 1, 1, 2}));
    EXPECT_FALSE(simctl::releaseCommand("test/command")) << "nothing is pressed any more";
}

TEST_F(StandinCommandsTest, UnregisterRemovesOnlyTheMatchingHandler) {
    HandlerSpec a{"a", 1}, b{"b", 1};
    registerAs(first, a, true);
    registerAs(first, b, true);
    // The before flag must match too: a was registered with 1, so asking with 0 removes nothing.
    XPLMUnregisterCommandHandler(command, recordingHandler, 0, &a);   // wrong phase: nothing removed
    EXPECT_EQ(simctl::commandHandlerCount("test/command"), 2);
    // Callback, flag and refcon all match a only, so b stays registered.
    XPLMUnregisterCommandHandler(command, recordingHandler, 1, &a);
    XPLMCommandOnce(command);
    EXPECT_EQ(g_seen, (std::vector<Seen>{{"b", 0, first}, {"b", 2, first}}));
}

class StandinMenusTest : public ::testing::Test {
protected:
    void SetUp() override {
        simctl::reset();
        plugin = simctl::addPlugin({"P", "", "p", ""});
        simctl::setCurrentPlugin(plugin);
    }
    void TearDown() override { EXPECT_EQ(simctl::threadFaults(), 0); }
    XPLMPluginID plugin = 0;
};

// Item refcon and current plug-in for each menu click.
std::vector<std::pair<void*, XPLMPluginID>> g_clicks;
void menuHandler(void*, void* item) { g_clicks.emplace_back(item, XPLMGetMyID()); }

TEST_F(StandinMenusTest, RemovingAnItemMovesTheOnesBelowUpAndDestroyingAMenuLeavesItsItem) {
    XPLMMenuID plugins = XPLMFindPluginsMenu();
    // Entries the simulator already has; appended items are numbered from here, so A is base and B
    // is base + 1.
    const int base = static_cast<int>(simctl::menuItems(plugins).size());
    EXPECT_GE(base, 1) << "the simulator has entries of its own";
    const int a = XPLMAppendMenuItem(plugins, "A", nullptr, 0);
    const int b = XPLMAppendMenuItem(plugins, "B", nullptr, 0);
    EXPECT_EQ(std::vector<int>({a, b}), std::vector<int>({base, base + 1}));
    XPLMMenuID menu = XPLMCreateMenu("B", plugins, b, menuHandler, nullptr);
    XPLMAppendMenuItem(menu, "item", &g_clicks, 0);

    // Removing A moves B up to index base, and its sub-menu moves with it.
    XPLMRemoveMenuItem(plugins, a);
    ASSERT_EQ(simctl::menuItems(plugins).back().name, "B");
    EXPECT_EQ(simctl::submenuAt(plugins, base), menu);

    g_clicks.clear();
    // The click comes from the simulator, yet the handler runs with the menu's owning plug-in
    // current.
    simctl::setCurrentPlugin(XPLM_PLUGIN_XPLANE);
    EXPECT_TRUE(simctl::clickMenuPath({"B", "item"}));
    EXPECT_EQ(g_clicks, (std::vector<std::pair<void*, XPLMPluginID>>{{&g_clicks, plugin}}));
    EXPECT_FALSE(simctl::clickMenuPath({"B"})) << "an item with a sub-menu only opens it";

    simctl::setCurrentPlugin(plugin);
    // Destroying the sub-menu leaves item B in place but without a sub-menu.
    XPLMDestroyMenu(menu);
    EXPECT_FALSE(simctl::menuAlive(menu));
    EXPECT_EQ(simctl::menuItems(plugins).back().name, "B");
    EXPECT_FALSE(simctl::menuItems(plugins).back().hasSubmenu);
}

// Refcon for sniffer: name labels the log and result is returned, with 0 consuming the key.
struct SnifferSpec {
    char name;
    int result;
};
std::vector<std::pair<char, XPLMPluginID>> g_sniffed;
int sniffer(char, XPLMKeyFlags, char, void* ref) {
    const auto* spec = static_cast<const SnifferSpec*>(ref);
    g_sniffed.emplace_back(spec->name, XPLMGetMyID());
    return spec->result;
}

TEST(StandinKeysTest, SniffersBeforeWindowsComeFirstAndZeroConsumesTheKey) {
    simctl::reset();
    const XPLMPluginID p = simctl::addPlugin({"P", "", "p", ""});
    simctl::setCurrentPlugin(p);
    // after goes after windows (flag 0), before and consuming go before windows (flag 1).
    SnifferSpec after{'a', 1}, before{'b', 1}, consuming{'c', 0};
    ASSERT_EQ(XPLMRegisterKeySniffer(sniffer, 0, &after), 1);
    ASSERT_EQ(XPLMRegisterKeySniffer(sniffer, 1, &before), 1);
    simctl::setCurrentPlugin(XPLM_PLUGIN_XPLANE);

    g_sniffed.clear();
    EXPECT_TRUE(simctl::typeKey('x', xplm_DownFlag, XPLM_VK_X));
    // The before-windows sniffer b runs ahead of the after-windows a, both with p current.
    EXPECT_EQ(g_sniffed, (std::vector<std::pair<char, XPLMPluginID>>{{'b', p}, {'a', p}}));

    // Registered while the simulator is current, so the simulator owns it, as the log below shows.
    XPLMRegisterKeySniffer(sniffer, 1, &consuming);
    g_sniffed.clear();
    EXPECT_FALSE(simctl::typeKey('x', xplm_DownFlag, XPLM_VK_X));
    // b runs before c because it was registered first. c returns 0, so the key is consumed: a
    // never runs and typeKey returns false.
    EXPECT_EQ(g_sniffed, (std::vector<std::pair<char, XPLMPluginID>>{{'b', p}, {'c', XPLM_PLUGIN_XPLANE}}));

    // The flag must match the registration, so unregistering before with 0 fails and with 1
    // succeeds, leaving after and consuming.
    EXPECT_EQ(XPLMUnregisterKeySniffer(sniffer, 0, &before), 0) << "registered before windows, not after";
    EXPECT_EQ(XPLMUnregisterKeySniffer(sniffer, 1, &before), 1);
    EXPECT_EQ(simctl::keySnifferCount(), 2);
}

}  // namespace
