#pragma once
// The stand-in simulator, for targets whose results go through simulator calls.
#include "fuzz/FuzzSupport.h"

#include <simctl/sim.h>

namespace quorin::fuzz {

// The stand-in simulator with the plug-in "Quorin" loaded from <scratch>/Quorin/lin_x64.
inline void startSimulator() {
    simctl::reset();
    simctl::setSystemRoot(scratch() / "X-Plane");
    const auto binary = scratch() / "Quorin" / "lin_x64" / "Quorin.xpl";
    std::filesystem::create_directories(binary.parent_path());
    simctl::setCurrentPlugin(simctl::addPlugin({"Quorin", binary.string(), "tolvane.plugin.quorin", ""}));
}

}  // namespace quorin::fuzz
