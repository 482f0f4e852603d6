#pragma once
// While the simulator calls into a plug-in, XPLMGetMyID answers that plug-in.
#include <simctl/sim.h>

namespace simctl::detail {

class CallingPlugin {
public:
    explicit CallingPlugin(XPLMPluginID plugin) : previous_(currentPlugin()) { setCurrentPlugin(plugin); }
    ~CallingPlugin() { setCurrentPlugin(previous_); }
    CallingPlugin(const CallingPlugin&) = delete;
    CallingPlugin& operator=(const CallingPlugin&) = delete;

private:
    XPLMPluginID previous_;
};

}  // namespace simctl::detail
