// The loading model of the real plug-in: a shared library whose simulator functions are resolved
// from the host process when it is loaded.
#include <XPLMPlugin.h>
#include <simctl/datarefs.h>
#include <simctl/sim.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>
#include <fstream>
#include <memory>

namespace {

// RTLD_NOW binds every undefined symbol at load time, so a simulator function the host cannot
// supply leaves handle null. The destructor closes only a non-null handle.
struct Library {
    void* handle;
    explicit Library(const char* path) : handle(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
    ~Library() {
        if (handle)
            dlclose(handle);
    }
    template <typename F>
    F symbol(const char* name) const {
        // dlsym gives null for an absent name, which is why the test checks all five pointers
        // before calling any of them.
        return reinterpret_cast<F>(dlsym(handle, name));
    }
};

}  // namespace

TEST(PluginLoading, TheSimulatorFunctionsAreLeftUnresolvedInThePlugin) {
    // The plug-in must not carry its own copy of the simulator API: nm lists them as undefined.
    const std::string command = std::string("nm -D --undefined-only '") + TINY_PLUGIN_PATH + "'";
    // pclose is the deleter, so the pipe is closed and nm is waited for when the pointer leaves
    // scope.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe.get()))
        out += buffer;
    for (const char* name : {"XPLMFindDataRef", "XPLMGetDatai", "XPLMRegisterFlightLoopCallback", "XPLMDebugString"})
        EXPECT_NE(out.find(name), std::string::npos) << name;
}

TEST(PluginLoading, HostLoadsThePluginAndCallsItsFiveEntryPoints) {
    simctl::reset();
    simctl::defineDataref({"tiny/frames", xplmType_Int, true});
    Library plugin(TINY_PLUGIN_PATH);
    // dlerror gives the loader's reason when dlopen fails.
    ASSERT_NE(plugin.handle, nullptr) << dlerror();

    auto start = plugin.symbol<int (*)(char*, char*, char*)>("XPluginStart");
    auto enable = plugin.symbol<int (*)()>("XPluginEnable");
    auto receive = plugin.symbol<void (*)(XPLMPluginID, int, void*)>("XPluginReceiveMessage");
    auto disable = plugin.symbol<void (*)()>("XPluginDisable");
    auto stop = plugin.symbol<void (*)()>("XPluginStop");
    ASSERT_TRUE(start && enable && receive && disable && stop);

    const auto id = simctl::addPlugin({"", TINY_PLUGIN_PATH, "", ""});
    // The plug-in's entry points then run with this id as the current plug-in.
    simctl::setCurrentPlugin(id);
    char name[256] = {}, sig[256] = {}, desc[256] = {};
    ASSERT_EQ(start(name, sig, desc), 1);
    EXPECT_STREQ(name, "Tiny");
    EXPECT_STREQ(sig, "quorin.test.tiny");
    ASSERT_EQ(enable(), 1);
    simctl::advance(0.5);
    // 30 increments in 0.5 simulated seconds is one per frame at 60 frames a second, counted by
    // the plug-in's flight loop.
    EXPECT_EQ(simctl::getInt("tiny/frames"), 30);
    receive(XPLM_PLUGIN_XPLANE, XPLM_MSG_PLANE_LOADED, nullptr);
    disable();
    simctl::frame();
    // The extra frame after disable leaves the count at 30, so disabling stopped the per-frame
    // counting.
    EXPECT_EQ(simctl::getInt("tiny/frames"), 30);
    stop();
    ASSERT_EQ(simctl::debugLines().size(), 2u);
    // The message line echoes the message 102 and sender 0 that receive was given. Only two lines
    // were logged from start to stop.
    EXPECT_EQ(simctl::debugLines()[0], "tiny: message 102 from 0 param 0\n");
    EXPECT_EQ(simctl::debugLines()[1], "tiny: stop\n");
    EXPECT_EQ(simctl::threadFaults(), 0);
}
