#pragma once
// Keyboard of the stand-in simulator: key sniffers.
#include <XPLMDefs.h>

namespace simctl {

// Types one key event as the user would. The sniffers registered before windows run first, then the
// window with the keyboard focus takes the key (simctl/windows.h), else the sniffers registered after
// windows run; each runs with its plug-in as the current one. A sniffer that returns 0 consumes the
// key and the rest do not see it. True when the key went on to the simulator.
bool typeKey(char key, XPLMKeyFlags flags, char virtualKey);
int keySnifferCount();

}  // namespace simctl
