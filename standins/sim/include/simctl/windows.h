#pragma once
// Windows of the stand-in simulator: the plug-ins' windows and the user's mouse and keyboard.
// Coordinates are global desktop boxels (origin bottom left, y up) of the main screen (simctl/screen.h),
// which is the only monitor; it need not start at (0, 0) and a boxel may be more than one pixel. A new
// screen size moves every free window's edges by their gravity, as the simulator does when its window is
// resized. While the GL area draws (simctl/gl.h), each frame draws the visible windows on the screen
// bottom to top after the draw callbacks, into the window framebuffer, with the matrices that map the
// screen's boxels onto its pixels in the view datarefs.
#include <XPLMDisplay.h>

#include <string>
#include <vector>

namespace simctl {

struct WindowState {
    int left = 0, top = 0, right = 0, bottom = 0;   // boxels
    int osLeft = 0, osTop = 0, osRight = 0, osBottom = 0;   // OS pixels of a popped-out window
    bool visible = false;
    XPLMWindowDecoration decoration = xplm_WindowDecorationNone;
    XPLMWindowLayer layer = xplm_WindowLayerFloatingWindows;
    XPLMWindowPositioningMode positioningMode = xplm_WindowPositionFree;
    int monitor = -1;
    bool poppedOut = false;
    bool inVR = false;
    int vrWidth = 0, vrHeight = 0;
    float gravity[4] = {0.0f, 1.0f, 0.0f, 1.0f};   // left, top, right, bottom
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;   // 0 max: no limit
    std::string title;
    XPLMPluginID owner = XPLM_NO_PLUGIN_ID;
};

// Makes XPLMCreateWindowEx return null, as a simulator that cannot make the window does.
void setWindowCreationFails(bool fails);

// Live windows, bottom to top in drawing order (layers first, then the order within a layer).
std::vector<XPLMWindowID> windows();
bool windowExists(XPLMWindowID window);
WindowState windowState(XPLMWindowID window);
// The top-most visible window on the screen that contains the point (edges included), or null.
XPLMWindowID windowAt(int x, int y);
// The window that has the keyboard focus, or null when the simulator has it.
XPLMWindowID keyboardFocus();

// The user's mouse. A press goes to the top-most window under the point; a window whose handler
// returns 0 lets it through to the next one below. Drags and the release go to the window that took
// the press, wherever the mouse is. Each returns the window that took the event, or null when it
// reached the simulator. Left and right buttons are tracked apart.
XPLMWindowID mouseDown(int x, int y);
XPLMWindowID mouseDrag(int x, int y);
XPLMWindowID mouseUp(int x, int y);
XPLMWindowID rightMouseDown(int x, int y);
XPLMWindowID rightMouseDrag(int x, int y);
XPLMWindowID rightMouseUp(int x, int y);
// Press at `from`, one drag to every point of `path`, release at its last point.
XPLMWindowID dragMouse(int fromX, int fromY, const std::vector<std::pair<int, int>>& path);
XPLMWindowID scrollWheel(int x, int y, int wheel, int clicks);
// Moves the mouse: the top-most window under it with a cursor handler picks the cursor.
XPLMCursorStatus moveMouse(int x, int y);

// The user drags the frame the simulator draws around a decorated window: the new rectangle is held
// to the window's resizing limits, the edge opposite a moved one staying put.
void resizeByUser(XPLMWindowID window, int left, int top, int right, int bottom);

}  // namespace simctl
