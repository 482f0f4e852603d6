// The smallest plug-in: it names itself, reads a dataref each frame from a flight loop and
// reports messages, using only simulator functions that the host resolves at load time.
#include <XPLMDataAccess.h>
#include <XPLMPlugin.h>
#include <XPLMProcessing.h>
#include <XPLMUtilities.h>

#include <cstdio>
#include <cstring>

namespace {
XPLMDataRef counter = nullptr;

float onFrame(float, float, int, void*) {
    XPLMSetDatai(counter, XPLMGetDatai(counter) + 1);
    return -1.0f;
}
}  // namespace

PLUGIN_API int XPluginStart(char* outName, char* outSig, char* outDesc) {
    std::strcpy(outName, "Tiny");
    std::strcpy(outSig, "quorin.test.tiny");
    std::strcpy(outDesc, "Loading check");
    counter = XPLMFindDataRef("tiny/frames");
    return counter != nullptr;
}

PLUGIN_API void XPluginStop(void) { XPLMDebugString("tiny: stop\n"); }

PLUGIN_API int XPluginEnable(void) {
    XPLMRegisterFlightLoopCallback(onFrame, -1.0f, nullptr);
    return 1;
}

PLUGIN_API void XPluginDisable(void) { XPLMUnregisterFlightLoopCallback(onFrame, nullptr); }

PLUGIN_API void XPluginReceiveMessage(XPLMPluginID inFrom, int inMessage, void* inParam) {
    char line[128];
    std::snprintf(line, sizeof line, "tiny: message %d from %d param %ld\n", inMessage, inFrom,
                  reinterpret_cast<long>(inParam));
    XPLMDebugString(line);
}
