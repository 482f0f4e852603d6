#pragma once
// Control API of the stand-in simulator: what a test or the host does to play the simulator.
#include <XPLMDefs.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace simctl {

// Forgets every plug-in, dataref value, flight loop and recorded call; built-in datarefs come back
// with their start values. The calling thread becomes the simulator's main thread.
void reset();

// Folder that plays the simulator's root (XPLMGetSystemPath answers it with a trailing separator).
void setSystemRoot(const std::filesystem::path& root);
std::filesystem::path systemRoot();

// The simulator's main thread. Calls into the plug-in API from any other thread are faults.
void bindMainThread();
int threadFaults();

// Plug-ins known to the simulator. Id 0 is the simulator itself.
struct PluginInfo {
    std::string name;
    std::string path;   // full path of the plug-in's binary
    std::string signature;
    std::string description;
};
XPLMPluginID addPlugin(const PluginInfo& info);
void setPluginInfo(XPLMPluginID id, const PluginInfo& info);
// The plug-in the simulator is calling into now (XPLMGetMyID answers it).
void setCurrentPlugin(XPLMPluginID id);
XPLMPluginID currentPlugin();

// Messages sent with XPLMSendMessageToPlugin.
struct SentMessage {
    XPLMPluginID from;
    XPLMPluginID to;
    int message;
    std::string textParam;   // the parameter read as a C string when the receiver asked for text
    void* param;
};
// A receiver for a plug-in id; `wantsText` makes the stand-in copy the parameter as a C string.
void setMessageReceiver(XPLMPluginID id, std::function<void(XPLMPluginID from, int message, void* param)> receiver,
                        bool wantsText = false);
const std::vector<SentMessage>& sentMessages();

bool featureEnabled(const std::string& feature);
// Lines given to XPLMDebugString.
const std::vector<std::string>& debugLines();

// Virtual clock. frame() advances the clock by one frame period and runs one simulator frame
// (flight loops, then the frame hooks of the other areas). advance() runs whole frames until
// at least `seconds` have passed.
void setFramePeriod(double seconds);
double framePeriod();
double elapsedTime();
int cycleNumber();
void frame();
void advance(double seconds);

// Recording of calls into the plug-in API, for tests that assert what was asked of the simulator.
void setRecording(bool on);
const std::vector<std::string>& recordedCalls();
void clearRecordedCalls();
std::size_t countCalls(const std::string& function);

// Fault injection: the next call of the named API function throws std::runtime_error("<function> failed
// (injected)") into the plug-in code that made it, to test that the callback around it contains it.
void throwOnNextCall(const std::string& function);

}  // namespace simctl
