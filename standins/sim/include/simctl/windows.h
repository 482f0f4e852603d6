#pragma once
// Windows of the stand-in simulator: the plug-ins' windows and the user's mouse and keyboard.
// Coordinates are global desktop boxels (origin bottom left, y up) of the main screen (simctl/screen.h),
// which is the only monitor; it need not start at (0, 0) and a boxel may be more than one pixel. A new
// screen size moves every free window's edges by their gravity, as the simulator does when its window is
// resized.
//
// As the simulator, the stand-in refuses a window whose parameter block leaves a callback null (only the
// right-click callback may be missing, from an older, shorter block): XPLMCreateWindowEx reports it as the
// caller's fault and makes no window.
//
// While the GL area draws (simctl/gl.h), each frame draws, after the draw callbacks, every visible
// popped-out or VR window into a surface of its own (ownSurface) and then the visible windows on the
// screen bottom to top into the window framebuffer. Each is drawn with matrices that map its boxels onto
// its pixels in GL and in the view datarefs ("sim/graphics/view/projection_matrix", "modelview_matrix",
// "viewport", "current_gl_fbo"), which keep the screen's values after the frame.
#include <XPLMDisplay.h>
#include <simctl/gl.h>

#include <cstdint>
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
// returns 0 lets it through to the next one below, except a self-decorated one (decorations 2 and 3),
// which stops every press in its bounds: it takes the press whatever its handler returned. Drags and the
// release go to the window that took the press, wherever the mouse is. Each returns the window that took
// the event, or null when it reached the simulator. Left and right buttons are tracked apart.
// A decoration-3 window has the simulator's resize handles, a band 6 boxels wide just outside its edges
// and corners: a left press there reaches no handler; its drags move the grabbed edges by the mouse's
// way since the press, held to the window's resizing limits (as resizeByUser), until the release.
XPLMWindowID mouseDown(int x, int y);
XPLMWindowID mouseDrag(int x, int y);
XPLMWindowID mouseUp(int x, int y);
XPLMWindowID rightMouseDown(int x, int y);
XPLMWindowID rightMouseDrag(int x, int y);
XPLMWindowID rightMouseUp(int x, int y);
// Press at `from`, one drag to every point of `path`, release at its last point.
XPLMWindowID dragMouse(int fromX, int fromY, const std::vector<std::pair<int, int>>& path);
XPLMWindowID scrollWheel(int x, int y, int wheel, int clicks);
// Moves the mouse: the windows under it are asked top-most first; a handler that answers the default
// status leaves the cursor to the windows below it, and the last of them to the simulator (default).
XPLMCursorStatus moveMouse(int x, int y);

// The user drags the frame the simulator draws around a decorated window: the new rectangle is held
// to the window's resizing limits, the edge opposite a moved one staying put.
void resizeByUser(XPLMWindowID window, int left, int top, int right, int bottom);

// What a popped-out or VR window drew at the last frame into its own surface (popped out: its OS
// window, OS pixels; in VR: its VR panel, a pixel a boxel), cleared to transparent black first; RGBA,
// the bottom row first. Empty while the window has none (not drawn on its own at the last frame).
struct OwnSurface {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    gl::Rgba pixel(int x, int y) const;   // transparent black outside
};
OwnSurface ownSurface(XPLMWindowID window);

}  // namespace simctl
