// Plug-in identity, messages between plug-ins, features, system paths and the debug log.
#include "core.h"

#include <XPLMPlugin.h>
#include <XPLMUtilities.h>
#include <simctl/sim.h>

#include <cstring>
#include <map>
#include <set>

namespace simctl {
namespace {

// The callback that receives messages sent to one plug-in id. wantsText makes
// XPLMSendMessageToPlugin also record the parameter as a C string.
struct Receiver {
    std::function<void(XPLMPluginID, int, void*)> call;
    bool wantsText = false;
};

struct PluginState {
    std::vector<PluginInfo> plugins;   // index is the plug-in id; 0 is the simulator
    // The plug-in treated as the caller. It is the owner of new sniffers, menus and flight loops,
    // the sender of messages, and the result of XPLMGetMyID.
    XPLMPluginID current = XPLM_NO_PLUGIN_ID;
    // One receiver per destination id; setMessageReceiver replaces any earlier one.
    std::map<XPLMPluginID, Receiver> receivers;
    // Every message is recorded here, whether or not its destination has a receiver.
    std::vector<SentMessage> sent;
    std::set<std::string> features;
    // One entry for each XPLMDebugString call, kept exactly as passed.
    std::vector<std::string> debug;
};

PluginState& state() {
    static PluginState s;
    return s;
}

// Wipes everything, including the current plug-in and any receivers, then puts the simulator back
// at id 0.
void resetPlugins() {
    state() = PluginState{};
    state().plugins.push_back({"X-Plane", "", "xplanesdk.xplane", "The simulator"});
}

detail::AreaHooks hooks(resetPlugins);

// Valid ids run from 0 to one less than the number of plug-ins, the simulator included.
bool validPlugin(XPLMPluginID id) { return id >= 0 && id < static_cast<int>(state().plugins.size()); }

// Copies the whole text and its terminator; a null out is skipped.
void copyOut(char* out, const std::string& text) {
    if (out)
        std::memcpy(out, text.c_str(), text.size() + 1);
}

}  // namespace

XPLMPluginID addPlugin(const PluginInfo& info) {
    // Runs the reset if none has happened yet, so the simulator keeps id 0 and the first plug-in
    // added gets id 1.
    if (state().plugins.empty())
        resetPlugins();
    state().plugins.push_back(info);
    return static_cast<XPLMPluginID>(state().plugins.size() - 1);
}

void setPluginInfo(XPLMPluginID id, const PluginInfo& info) {
    // Unknown ids are ignored. Id 0, the simulator, can be overwritten.
    if (validPlugin(id))
        state().plugins[id] = info;
}

void setCurrentPlugin(XPLMPluginID id) { state().current = id; }
XPLMPluginID currentPlugin() { return state().current; }

void setMessageReceiver(XPLMPluginID id, std::function<void(XPLMPluginID, int, void*)> receiver, bool wantsText) {
    state().receivers[id] = Receiver{std::move(receiver), wantsText};
}

const std::vector<SentMessage>& sentMessages() { return state().sent; }
bool featureEnabled(const std::string& feature) { return state().features.count(feature) != 0; }
const std::vector<std::string>& debugLines() { return state().debug; }

}  // namespace simctl

using simctl::detail::enter;

XPLM_API XPLMPluginID XPLMGetMyID(void) {
    enter("XPLMGetMyID");
    return simctl::state().current;
}

XPLM_API int XPLMCountPlugins(void) {
    enter("XPLMCountPlugins");
    return static_cast<int>(simctl::state().plugins.size());
}

XPLM_API XPLMPluginID XPLMGetNthPlugin(int inIndex) {
    enter("XPLMGetNthPlugin", "{}", inIndex);
    // The index and the id are the same number, because plugins is indexed by id.
    return simctl::validPlugin(inIndex) ? inIndex : XPLM_NO_PLUGIN_ID;
}

XPLM_API XPLMPluginID XPLMFindPluginByPath(const char* inPath) {
    enter("XPLMFindPluginByPath", "{}", inPath ? inPath : "");
    auto& plugins = simctl::state().plugins;
    // Returns the first match and no match for a null path. The simulator's path is empty, so
    // after a reset an empty path finds id 0.
    for (std::size_t i = 0; inPath && i < plugins.size(); ++i)
        if (plugins[i].path == inPath)
            return static_cast<XPLMPluginID>(i);
    return XPLM_NO_PLUGIN_ID;
}

XPLM_API XPLMPluginID XPLMFindPluginBySignature(const char* inSignature) {
    enter("XPLMFindPluginBySignature", "{}", inSignature ? inSignature : "");
    auto& plugins = simctl::state().plugins;
    for (std::size_t i = 0; inSignature && i < plugins.size(); ++i)
        if (plugins[i].signature == inSignature)
            return static_cast<XPLMPluginID>(i);
    return XPLM_NO_PLUGIN_ID;
}

XPLM_API void XPLMGetPluginInfo(XPLMPluginID inPlugin, char* outName, char* outFilePath, char* outSignature,
                                char* outDescription) {
    enter("XPLMGetPluginInfo", "{}", inPlugin);
    if (!simctl::validPlugin(inPlugin)) {
        simctl::detail::reportFault(fmt::format("XPLMGetPluginInfo with unknown plug-in id {}", inPlugin));
        return;
    }
    const auto& info = simctl::state().plugins[inPlugin];
    simctl::copyOut(outName, info.name);
    simctl::copyOut(outFilePath, info.path);
    simctl::copyOut(outSignature, info.signature);
    simctl::copyOut(outDescription, info.description);
}

XPLM_API int XPLMIsPluginEnabled(XPLMPluginID inPluginID) {
    enter("XPLMIsPluginEnabled", "{}", inPluginID);
    // Every known id, the simulator included, counts as enabled.
    return simctl::validPlugin(inPluginID) ? 1 : 0;
}

XPLM_API void XPLMSendMessageToPlugin(XPLMPluginID inPlugin, int inMessage, void* inParam) {
    enter("XPLMSendMessageToPlugin", "{}, {}", inPlugin, inMessage);
    auto& s = simctl::state();
    // The sender is the current plug-in. The message is recorded before the receiver runs, so a
    // message the receiver sends in turn appears after it.
    simctl::SentMessage message{s.current, inPlugin, inMessage, {}, inParam};
    auto receiver = s.receivers.find(inPlugin);
    if (receiver != s.receivers.end() && receiver->second.wantsText && inParam)
        message.textParam = static_cast<const char*>(inParam);
    s.sent.push_back(message);
    if (receiver != s.receivers.end() && receiver->second.call)
        receiver->second.call(message.from, inMessage, inParam);
}

XPLM_API int XPLMHasFeature(const char* inFeature) {
    enter("XPLMHasFeature", "{}", inFeature ? inFeature : "");
    // Any non-null feature name is reported as present.
    return inFeature != nullptr;
}

XPLM_API int XPLMIsFeatureEnabled(const char* inFeature) {
    enter("XPLMIsFeatureEnabled", "{}", inFeature ? inFeature : "");
    return inFeature && simctl::featureEnabled(inFeature);
}

XPLM_API void XPLMEnableFeature(const char* inFeature, int inEnable) {
    enter("XPLMEnableFeature", "{}, {}", inFeature ? inFeature : "", inEnable);
    if (!inFeature)
        return;
    // The name is added to or removed from a set, so enabling twice or disabling an absent feature
    // changes nothing.
    if (inEnable)
        simctl::state().features.insert(inFeature);
    else
        simctl::state().features.erase(inFeature);
}

XPLM_API void XPLMGetSystemPath(char* outSystemPath) {
    enter("XPLMGetSystemPath");
    std::string root = simctl::systemRoot().string();
    // A trailing slash is added when missing, so an empty root gives "/".
    if (root.empty() || root.back() != '/')
        root += '/';
    simctl::copyOut(outSystemPath, root);
}

XPLM_API void XPLMGetPrefsPath(char* outPrefsPath) {
    enter("XPLMGetPrefsPath");
    simctl::copyOut(outPrefsPath, (simctl::systemRoot() / "Output" / "preferences" / "X-Plane.prf").string());
}

XPLM_API const char* XPLMGetDirectorySeparator(void) {
    enter("XPLMGetDirectorySeparator");
    return "/";
}

// Splits the buffer in place. "a/b/c.txt" leaves the buffer as "a/b" and returns a pointer to
// "c.txt". A path with no slash is returned unchanged.
XPLM_API char* XPLMExtractFileAndPath(char* inFullPath) {
    enter("XPLMExtractFileAndPath");
    if (!inFullPath)
        return nullptr;
    char* separator = std::strrchr(inFullPath, '/');
    if (!separator)
        return inFullPath;
    *separator = '\0';
    return separator + 1;
}

XPLM_API void XPLMGetVersions(int* outXPlaneVersion, int* outXPLMVersion, XPLMHostApplicationID* outHostID) {
    enter("XPLMGetVersions");
    if (outXPlaneVersion)
        *outXPlaneVersion = 12100;
    if (outXPLMVersion)
        *outXPLMVersion = kXPLM_Version;
    if (outHostID)
        *outHostID = xplm_Host_XPlane;
}

XPLM_API void XPLMDebugString(const char* inString) {
    enter("XPLMDebugString");
    // A null string is recorded as an empty line.
    simctl::state().debug.emplace_back(inString ? inString : "");
}
