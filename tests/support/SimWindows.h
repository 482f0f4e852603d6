#pragma once
// A parameter block for a plain simulator window in the stand-in, which refuses null callbacks as the
// simulator does: every callback is there and does nothing (draws nothing, takes no click or wheel,
// leaves the keys and the cursor to the simulator).
#include <XPLMDisplay.h>

namespace quorin::test {

namespace quiet {
inline void draw(XPLMWindowID, void*) {}
inline int click(XPLMWindowID, int, int, XPLMMouseStatus, void*) { return 0; }
inline void key(XPLMWindowID, char, XPLMKeyFlags, char, void*, int) {}
inline XPLMCursorStatus cursor(XPLMWindowID, int, int, void*) { return xplm_CursorDefault; }
inline int wheel(XPLMWindowID, int, int, int, int, void*) { return 0; }
}  // namespace quiet

// Visible, undecorated, on the floating-windows layer.
inline XPLMCreateWindow_t quietWindowParams(int left, int top, int right, int bottom) {
    XPLMCreateWindow_t params{};
    params.structSize = sizeof(params);
    params.left = left;
    params.top = top;
    params.right = right;
    params.bottom = bottom;
    params.visible = 1;
    params.drawWindowFunc = quiet::draw;
    params.handleMouseClickFunc = quiet::click;
    params.handleKeyFunc = quiet::key;
    params.handleCursorFunc = quiet::cursor;
    params.handleMouseWheelFunc = quiet::wheel;
    params.decorateAsFloatingWindow = xplm_WindowDecorationNone;
    params.layer = xplm_WindowLayerFloatingWindows;
    params.handleRightClickFunc = quiet::click;
    return params;
}

}  // namespace quorin::test
