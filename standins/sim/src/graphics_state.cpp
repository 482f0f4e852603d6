// The OpenGL state the simulator sets for a plug-in's drawing: calls are recorded, nothing is drawn.
#include "core.h"

#include <XPLMGraphics.h>

XPLM_API void XPLMSetGraphicsState(int inEnableFog, int inNumberTexUnits, int inEnableLighting, int inEnableAlphaTesting,
                                   int inEnableAlphaBlending, int inEnableDepthTesting, int inEnableDepthWriting) {
    simctl::detail::enter("XPLMSetGraphicsState", "{}, {}, {}, {}, {}, {}, {}", inEnableFog, inNumberTexUnits,
                          inEnableLighting, inEnableAlphaTesting, inEnableAlphaBlending, inEnableDepthTesting,
                          inEnableDepthWriting);
}
