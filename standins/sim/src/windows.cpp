// Windows: creation, geometry, visibility, positioning modes, gravity, resizing limits and keyboard
// focus. The mouse reaches them in window_mouse.cpp; they are drawn in window_drawing.cpp.
#include "calling_plugin.h"
#include "core.h"
#include "window_list.h"

#include <XPLMDisplay.h>
#include <simctl/datarefs.h>
#include <simctl/screen.h>
#include <simctl/sim.h>
#include <simctl/windows.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace simctl {
namespace detail {
// Defined further down. It hands a key to the focused window's key handler.
bool deliverKeyToFocusedWindow(char key, XPLMKeyFlags flags, char virtualKey);
}
namespace {

using detail::Window;

// Read when a window asks for VR placement: while this is zero, that request is ignored.
const BuiltinTable windowDatarefs({
    {"sim/graphics/VR/enabled", xplmType_Int, false},
});

// all holds the live windows in creation order. Ids start at 0x1000 and step by 0x10, so no window
// gets a null id. One order counter serves both creation and bringToFront. While creationFails is
// set, creation returns null.
struct WindowsState {
    std::vector<std::shared_ptr<Window>> all;
    std::uintptr_t nextId = 0x1000;
    std::uint64_t nextOrder = 1;
    XPLMWindowID focus = nullptr;
    bool creationFails = false;
};

WindowsState& state() {
    static WindowsState s;
    return s;
}

// Every window is marked dead before the list is dropped, so shared pointers held elsewhere, such
// as a mouse capture, see alive false.
void resetWindows() {
    for (auto& w : state().all)
        w->alive = false;
    state() = WindowsState{};
}

detail::AreaHooks hooks(resetWindows);

// Finds only windows that are still alive.
std::shared_ptr<Window> find(XPLMWindowID id) { return detail::findWindow(id); }

// The window an API call names, or a fault.
std::shared_ptr<Window> named(const char* function, XPLMWindowID id) {
    // Returns null for an unknown id after reporting it; every caller checks the result.
    auto w = find(id);
    if (!w)
        detail::reportFault(fmt::format("{} called with an unknown window {}", function, id));
    return w;
}

// Keeps the size and centres it on the screen, rounding down. A 300-wide window on a 1024-wide
// screen at left 0 gets left 362.
void centreOnScreen(Window& w) {
    const int width = w.state.right - w.state.left, height = w.state.top - w.state.bottom;
    const int left = screenLeft() + (screenWidth() - width) / 2, bottom = screenBottom() + (screenHeight() - height) / 2;
    detail::setGeometry(w, left, bottom + height, left + width, bottom);
}

// The whole screen, for a screen of the given size in boxels at the desktop's origin.
void fillScreen(Window& w, int width, int height) {
    // The size comes in as arguments, so callers pass either the stored screen size or the one
    // moveWindowsForScreen received.
    detail::setGeometry(w, screenLeft(), screenBottom() + height, screenLeft() + width, screenBottom());
}

// Operating-system pixels of a global boxel position: the OS desktop holds the screen at its origin.
int osPixelsX(int x) { return static_cast<int>(std::lround((x - screenLeft()) * static_cast<double>(uiScale()))); }
// The vertical twin of osPixelsX. With the screen's bottom at 0 and scale 2, y 100 gives 200.
int osPixelsY(int y) { return static_cast<int>(std::lround((y - screenBottom()) * static_cast<double>(uiScale()))); }

// A maximum of zero or less means no upper limit. The minimum is applied last, so it wins over a
// smaller maximum: size 500, minimum 200, maximum 100 gives 200.
int clampSize(int size, int minimum, int maximum) {
    if (maximum > 0)
        size = std::min(size, maximum);
    return std::max(size, minimum);
}

// The callbacks a full parameter block must carry: the simulator accepts no null callback.
const char* missingCallback(const XPLMCreateWindow_t& p, bool hasRightClick) {
    // Checked in this order, and the first missing callback names the fault. Right click is
    // required only when the block reaches that field.
    if (!p.drawWindowFunc)
        return "draw";
    if (!p.handleMouseClickFunc)
        return "mouse click";
    if (!p.handleKeyFunc)
        return "key";
    if (!p.handleCursorFunc)
        return "cursor";
    if (!p.handleMouseWheelFunc)
        return "mouse wheel";
    if (hasRightClick && !p.handleRightClickFunc)
        return "right click";
    return nullptr;
}

}  // namespace

namespace detail {

// Sorts a copy, so the stored list keeps creation order. A window destroyed while a caller walks
// the copy stays held by it.
std::vector<std::shared_ptr<Window>> windowsBottomToTop() {
    auto list = state().all;
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        if (a->state.layer != b->state.layer)
            return a->state.layer < b->state.layer;
        return a->order < b->order;
    });
    return list;
}

std::shared_ptr<Window> findWindow(XPLMWindowID id) {
    for (auto& w : state().all)
        if (w->id == id && w->alive)
            return w;
    return nullptr;
}

// A fresh order number puts the window above every other window in its layer. The layer itself is
// not changed.
void bringToFront(Window& w) { w.order = state().nextOrder++; }

void setGeometry(Window& w, int left, int top, int right, int bottom) {
    w.state.left = left;
    w.state.top = top;
    w.state.right = right;
    w.state.bottom = bottom;
}

// Example: the left edge is dragged from 100 to 50 with right at 400 and maxWidth 300. The width
// of 350 is held to 300, and because the left edge moved, left becomes 100 again.
void resizeHeldToLimits(Window& w, int left, int top, int right, int bottom, bool leftMoved, bool bottomMoved) {
    const auto& g = w.state;
    const int width = clampSize(right - left, g.minWidth, g.maxWidth);
    const int height = clampSize(top - bottom, g.minHeight, g.maxHeight);
    if (leftMoved)
        left = right - width;
    else
        right = left + width;
    if (bottomMoved)
        bottom = top - height;
    else
        top = bottom + height;
    setGeometry(w, left, top, right, bottom);
}

bool onScreen(const Window& w) { return w.alive && w.state.visible && !w.state.poppedOut && !w.state.inVR; }

bool contains(const Window& w, int x, int y) {
    return x >= w.state.left && x <= w.state.right && y >= w.state.bottom && y <= w.state.top;
}

// The screen changed size: every free window's edges move by their gravity.
void moveWindowsForScreen(int oldWidth, int oldHeight, int width, int height) {
    // Gravity is the fraction of the size change an edge follows. Right gravity 1 with the screen
    // 200 wider moves the right edge 200, and 0 leaves it. The cast truncates: 0.5 × 301 moves
    // 150.
    const int dw = width - oldWidth, dh = height - oldHeight;
    for (auto& w : state().all) {
        if (!w->alive)
            continue;
        auto& g = w->state;
        // Centred and full-screen windows are placed anew instead of moved by gravity.
        if (g.positioningMode == xplm_WindowCenterOnMonitor) {
            centreOnScreen(*w);
            continue;
        }
        if (g.positioningMode == xplm_WindowFullScreenOnMonitor || g.positioningMode == xplm_WindowFullScreenOnAllMonitors) {
            fillScreen(*w, width, height);
            continue;
        }
        g.left += static_cast<int>(g.gravity[0] * static_cast<float>(dw));
        g.top += static_cast<int>(g.gravity[1] * static_cast<float>(dh));
        g.right += static_cast<int>(g.gravity[2] * static_cast<float>(dw));
        g.bottom += static_cast<int>(g.gravity[3] * static_cast<float>(dh));
    }
}

// Returns false with no focus, a dead or unknown focus, or no key handler. The last argument 0
// marks a key press, where moveFocus passes 1 for losing focus.
bool deliverKeyToFocusedWindow(char key, XPLMKeyFlags flags, char virtualKey) {
    auto w = find(state().focus);
    if (!w || !w->params.handleKeyFunc)
        return false;
    CallingPlugin calling(w->state.owner);
    w->params.handleKeyFunc(w->id, key, flags, virtualKey, w->params.refcon, 0);
    return true;
}

}  // namespace detail

// Later XPLMCreateWindowEx calls return null, without a fault, until this is cleared.
void setWindowCreationFails(bool fails) { state().creationFails = fails; }

// Ids in drawing order, bottom to top.
std::vector<XPLMWindowID> windows() {
    std::vector<XPLMWindowID> ids;
    for (auto& w : detail::windowsBottomToTop())
        ids.push_back(w->id);
    return ids;
}

bool windowExists(XPLMWindowID window) { return find(window) != nullptr; }

// An unknown or destroyed window yields a default-constructed WindowState.
WindowState windowState(XPLMWindowID window) {
    auto w = find(window);
    return w ? w->state : WindowState{};
}

XPLMWindowID keyboardFocus() { return state().focus; }

// An edge counts as moved when it differs from the current one. That decides which edge the limits
// move.
void resizeByUser(XPLMWindowID window, int left, int top, int right, int bottom) {
    if (auto w = find(window))
        detail::resizeHeldToLimits(*w, left, top, right, bottom, left != w->state.left, bottom != w->state.bottom);
}

}  // namespace simctl

using simctl::detail::enter;

namespace {

// Moves the keyboard focus; the window that loses it hears so through its key handler.
void moveFocus(XPLMWindowID to) {
    // Focus is changed before the old handler runs, so that handler already sees the new focus.
    // Asking for the current focus does nothing.
    auto& s = simctl::state();
    if (s.focus == to)
        return;
    auto previous = simctl::find(s.focus);
    s.focus = to;
    if (previous && previous->params.handleKeyFunc) {
        simctl::detail::CallingPlugin calling(previous->state.owner);
        // Losing focus reaches the handler as a zero key with a final argument of 1.
        previous->params.handleKeyFunc(previous->id, 0, 0, 0, previous->params.refcon, 1);
    }
}

// Any null out-pointer is skipped.
void writeRect(int l, int t, int r, int b, int* outLeft, int* outTop, int* outRight,
               int* outBottom) {
    if (outLeft)
        *outLeft = l;
    if (outTop)
        *outTop = t;
    if (outRight)
        *outRight = r;
    if (outBottom)
        *outBottom = b;
}

}  // namespace

XPLM_API XPLMWindowID XPLMCreateWindowEx(XPLMCreateWindow_t* inParams) {
    enter("XPLMCreateWindowEx");
    // structSize must be positive and no larger than the full block this code knows.
    if (!inParams || inParams->structSize <= 0 ||
        static_cast<std::size_t>(inParams->structSize) > sizeof(XPLMCreateWindow_t)) {
        simctl::detail::reportFault("XPLMCreateWindowEx called without a valid parameter block");
        return nullptr;
    }
    auto& s = simctl::state();
    // Checked after the block is validated, so a bad block still reports a fault while creation is
    // set to fail.
    if (s.creationFails)
        return nullptr;
    auto w = std::make_shared<simctl::detail::Window>();
    // Older callers pass a shorter block: the fields past its end keep their defaults.
    const auto size = static_cast<std::size_t>(inParams->structSize);
    // Copies only the caller's bytes. The rest of params stays zeroed from its
    // value-initialisation.
    std::memcpy(&w->params, inParams, size);
    // Any block shorter than the full struct gets these three values, whichever of the fields it
    // reached.
    if (size < sizeof(XPLMCreateWindow_t)) {
        w->params.decorateAsFloatingWindow = xplm_WindowDecorationRoundRectangle;
        w->params.layer = xplm_WindowLayerFloatingWindows;
        w->params.handleRightClickFunc = nullptr;
    }
    // Right click is required only when the block covers that whole field.
    const bool hasRightClick = size >= offsetof(XPLMCreateWindow_t, handleRightClickFunc) + sizeof(XPLMHandleMouseClick_f);
    if (const char* missing = simctl::missingCallback(w->params, hasRightClick)) {
        simctl::detail::reportFault(fmt::format("XPLMCreateWindowEx called without a {} callback", missing));
        return nullptr;
    }
    // The first window gets 0x1000 and the next 0x1010. Ids are not reused until a reset.
    w->id = reinterpret_cast<XPLMWindowID>(s.nextId);
    s.nextId += 0x10;
    // A new window starts in front of every existing window in its layer.
    w->order = s.nextOrder++;
    auto& g = w->state;
    g.left = inParams->left;
    g.top = inParams->top;
    g.right = inParams->right;
    g.bottom = inParams->bottom;
    // The rectangle and visibility come from the caller. OS and VR geometry, gravity and limits
    // keep their WindowState defaults.
    g.visible = inParams->visible != 0;
    g.decoration = w->params.decorateAsFloatingWindow;
    g.layer = w->params.layer;
    // The creating plugin is recorded, so callbacks later run as that plugin.
    g.owner = simctl::currentPlugin();
    s.all.push_back(w);
    return w->id;
}

XPLM_API void XPLMDestroyWindow(XPLMWindowID inWindowID) {
    enter("XPLMDestroyWindow", "{}", inWindowID);
    auto w = simctl::named("XPLMDestroyWindow", inWindowID);
    if (!w)
        return;
    auto& s = simctl::state();
    // Focus is cleared directly, not through moveFocus, so the loss callback is not called.
    if (s.focus == inWindowID)
        s.focus = nullptr;   // a destroyed window hears nothing more
    // Marked dead before the erase, so a capture or sorted copy still holding the window skips it.
    w->alive = false;
    std::erase(s.all, w);
}

// One monitor, index 0, in global boxels.
XPLM_API void XPLMGetAllMonitorBoundsGlobal(XPLMReceiveMonitorBoundsGlobal_f inMonitorBoundsCallback, void* inRefcon) {
    enter("XPLMGetAllMonitorBoundsGlobal");
    if (inMonitorBoundsCallback)
        inMonitorBoundsCallback(0, simctl::screenLeft(), simctl::screenBottom() + simctl::screenHeight(),
                                simctl::screenLeft() + simctl::screenWidth(), simctl::screenBottom(), inRefcon);
}

// The same monitor in OS pixels, with its origin at (0, 0).
XPLM_API void XPLMGetAllMonitorBoundsOS(XPLMReceiveMonitorBoundsOS_f inMonitorBoundsCallback, void* inRefcon) {
    enter("XPLMGetAllMonitorBoundsOS");
    if (inMonitorBoundsCallback)
        inMonitorBoundsCallback(0, 0, simctl::screenHeightPixels(), simctl::screenWidthPixels(), 0, inRefcon);
}

XPLM_API void XPLMGetWindowGeometry(XPLMWindowID inWindowID, int* outLeft, int* outTop, int* outRight, int* outBottom) {
    enter("XPLMGetWindowGeometry", "{}", inWindowID);
    if (auto w = simctl::named("XPLMGetWindowGeometry", inWindowID)) {
        const auto& g = w->state;
        writeRect(g.left, g.top, g.right, g.bottom, outLeft, outTop, outRight, outBottom);
    }
}

XPLM_API void XPLMSetWindowGeometry(XPLMWindowID inWindowID, int inLeft, int inTop, int inRight, int inBottom) {
    enter("XPLMSetWindowGeometry", "{}, {}, {}, {}, {}", inWindowID, inLeft, inTop, inRight, inBottom);
    if (auto w = simctl::named("XPLMSetWindowGeometry", inWindowID))
        simctl::detail::setGeometry(*w, inLeft, inTop, inRight, inBottom);
}

XPLM_API void XPLMGetWindowGeometryOS(XPLMWindowID inWindowID, int* outLeft, int* outTop, int* outRight,
                                      int* outBottom) {
    enter("XPLMGetWindowGeometryOS", "{}", inWindowID);
    if (auto w = simctl::named("XPLMGetWindowGeometryOS", inWindowID)) {
        const auto& g = w->state;
        writeRect(g.osLeft, g.osTop, g.osRight, g.osBottom, outLeft, outTop, outRight, outBottom);
    }
}

XPLM_API void XPLMSetWindowGeometryOS(XPLMWindowID inWindowID, int inLeft, int inTop, int inRight, int inBottom) {
    enter("XPLMSetWindowGeometryOS", "{}, {}, {}, {}, {}", inWindowID, inLeft, inTop, inRight, inBottom);
    if (auto w = simctl::named("XPLMSetWindowGeometryOS", inWindowID)) {
        // For any other mode, OS geometry writes are dropped silently.
        if (!w->state.poppedOut)
            return;   // only a popped-out window has an OS window to place
        w->state.osLeft = inLeft;
        w->state.osTop = inTop;
        w->state.osRight = inRight;
        w->state.osBottom = inBottom;
    }
}

XPLM_API void XPLMGetWindowGeometryVR(XPLMWindowID inWindowID, int* outWidthBoxels, int* outHeightBoxels) {
    enter("XPLMGetWindowGeometryVR", "{}", inWindowID);
    if (auto w = simctl::named("XPLMGetWindowGeometryVR", inWindowID)) {
        // Both sizes read 0 unless the window is in VR.
        if (outWidthBoxels)
            *outWidthBoxels = w->state.inVR ? w->state.vrWidth : 0;
        if (outHeightBoxels)
            *outHeightBoxels = w->state.inVR ? w->state.vrHeight : 0;
    }
}

XPLM_API void XPLMSetWindowGeometryVR(XPLMWindowID inWindowID, int widthBoxels, int heightBoxels) {
    enter("XPLMSetWindowGeometryVR", "{}, {}, {}", inWindowID, widthBoxels, heightBoxels);
    if (auto w = simctl::named("XPLMSetWindowGeometryVR", inWindowID)) {
        // Outside VR the new size is dropped silently.
        if (!w->state.inVR)
            return;
        w->state.vrWidth = widthBoxels;
        w->state.vrHeight = heightBoxels;
    }
}

XPLM_API int XPLMGetWindowIsVisible(XPLMWindowID inWindowID) {
    enter("XPLMGetWindowIsVisible", "{}", inWindowID);
    auto w = simctl::named("XPLMGetWindowIsVisible", inWindowID);
    // An unknown window answers 0 after the fault.
    return w && w->state.visible ? 1 : 0;
}

XPLM_API void XPLMSetWindowIsVisible(XPLMWindowID inWindowID, int inIsVisible) {
    enter("XPLMSetWindowIsVisible", "{}, {}", inWindowID, inIsVisible);
    if (auto w = simctl::named("XPLMSetWindowIsVisible", inWindowID))
        w->state.visible = inIsVisible != 0;
}

XPLM_API int XPLMWindowIsPoppedOut(XPLMWindowID inWindowID) {
    enter("XPLMWindowIsPoppedOut", "{}", inWindowID);
    auto w = simctl::named("XPLMWindowIsPoppedOut", inWindowID);
    return w && w->state.poppedOut ? 1 : 0;
}

XPLM_API int XPLMWindowIsInVR(XPLMWindowID inWindowID) {
    enter("XPLMWindowIsInVR", "{}", inWindowID);
    auto w = simctl::named("XPLMWindowIsInVR", inWindowID);
    return w && w->state.inVR ? 1 : 0;
}

XPLM_API void XPLMSetWindowGravity(XPLMWindowID inWindowID, float inLeftGravity, float inTopGravity,
                                   float inRightGravity, float inBottomGravity) {
    enter("XPLMSetWindowGravity", "{}, {}, {}, {}, {}", inWindowID, inLeftGravity, inTopGravity, inRightGravity,
          inBottomGravity);
    if (auto w = simctl::named("XPLMSetWindowGravity", inWindowID)) {
        // Stored in the order left, top, right, bottom, which moveWindowsForScreen indexes.
        auto& g = w->state.gravity;
        g[0] = inLeftGravity;
        g[1] = inTopGravity;
        g[2] = inRightGravity;
        g[3] = inBottomGravity;
    }
}

XPLM_API void XPLMSetWindowResizingLimits(XPLMWindowID inWindowID, int inMinWidthBoxels, int inMinHeightBoxels,
                                          int inMaxWidthBoxels, int inMaxHeightBoxels) {
    enter("XPLMSetWindowResizingLimits", "{}, {}, {}, {}, {}", inWindowID, inMinWidthBoxels, inMinHeightBoxels,
          inMaxWidthBoxels, inMaxHeightBoxels);
    if (auto w = simctl::named("XPLMSetWindowResizingLimits", inWindowID)) {
        auto& g = w->state;
        // Stored unchecked. A maximum of 0 or less means no limit when resizing.
        g.minWidth = inMinWidthBoxels;
        g.minHeight = inMinHeightBoxels;
        g.maxWidth = inMaxWidthBoxels;
        g.maxHeight = inMaxHeightBoxels;
    }
}

XPLM_API void XPLMSetWindowPositioningMode(XPLMWindowID inWindowID, XPLMWindowPositioningMode inPositioningMode,
                                           int inMonitorIndex) {
    enter("XPLMSetWindowPositioningMode", "{}, {}, {}", inWindowID, inPositioningMode, inMonitorIndex);
    auto w = simctl::named("XPLMSetWindowPositioningMode", inWindowID);
    if (!w)
        return;
    auto& g = w->state;
    // VR placement means nothing while the headset is off: the window stays where it is.
    if (inPositioningMode == xplm_WindowVR && simctl::getInt("sim/graphics/VR/enabled") == 0)
        return;
    // Runs after the VR check, so VR with the headset off returns quietly, while any other
    // out-of-range mode faults.
    if (inPositioningMode < xplm_WindowPositionFree || inPositioningMode > xplm_WindowVR) {
        simctl::detail::reportFault(fmt::format("XPLMSetWindowPositioningMode: unknown mode {}", inPositioningMode));
        return;
    }
    g.positioningMode = inPositioningMode;
    g.monitor = inMonitorIndex;
    // Captured before inVR changes, so the VR size is seeded only on entering VR. Repeating the
    // call keeps a size set since then.
    const bool wasVR = g.inVR;
    g.inVR = inPositioningMode == xplm_WindowVR;
    g.poppedOut = inPositioningMode == xplm_WindowPopOut;
    // Taken from the screen rectangle before any of the cases reposition it.
    const int width = g.right - g.left, height = g.top - g.bottom;
    switch (inPositioningMode) {
    case xplm_WindowCenterOnMonitor:
        simctl::centreOnScreen(*w);
        break;
    case xplm_WindowFullScreenOnMonitor:
    case xplm_WindowFullScreenOnAllMonitors:
        simctl::fillScreen(*w, simctl::screenWidth(), simctl::screenHeight());
        break;
    case xplm_WindowPopOut:
        // The OS window opens where the window was on the screen.
        g.osLeft = simctl::osPixelsX(g.left);
        g.osTop = simctl::osPixelsY(g.top);
        g.osRight = simctl::osPixelsX(g.right);
        g.osBottom = simctl::osPixelsY(g.bottom);
        break;
    case xplm_WindowVR:
        if (!wasVR) {
            g.vrWidth = width;
            g.vrHeight = height;
        }
        break;
    default:
        break;
    }
}

XPLM_API void XPLMSetWindowTitle(XPLMWindowID inWindowID, const char* inWindowTitle) {
    // A null title is logged and stored as empty.
    enter("XPLMSetWindowTitle", "{}, {}", inWindowID, inWindowTitle ? inWindowTitle : "");
    if (auto w = simctl::named("XPLMSetWindowTitle", inWindowID))
        w->state.title = inWindowTitle ? inWindowTitle : "";
}

XPLM_API void* XPLMGetWindowRefCon(XPLMWindowID inWindowID) {
    enter("XPLMGetWindowRefCon", "{}", inWindowID);
    auto w = simctl::named("XPLMGetWindowRefCon", inWindowID);
    return w ? w->params.refcon : nullptr;
}

XPLM_API void XPLMSetWindowRefCon(XPLMWindowID inWindowID, void* inRefcon) {
    enter("XPLMSetWindowRefCon", "{}", inWindowID);
    if (auto w = simctl::named("XPLMSetWindowRefCon", inWindowID))
        w->params.refcon = inRefcon;
}

XPLM_API void XPLMTakeKeyboardFocus(XPLMWindowID inWindow) {
    enter("XPLMTakeKeyboardFocus", "{}", inWindow);
    // Null clears the focus without a fault. An unknown window reports a fault and leaves the
    // focus unchanged.
    if (inWindow && !simctl::named("XPLMTakeKeyboardFocus", inWindow))
        return;
    moveFocus(inWindow);
}

XPLM_API int XPLMHasKeyboardFocus(XPLMWindowID inWindow) {
    enter("XPLMHasKeyboardFocus", "{}", inWindow);
    // Passing null asks whether no window has the focus.
    return simctl::state().focus == inWindow ? 1 : 0;
}

XPLM_API void XPLMBringWindowToFront(XPLMWindowID inWindow) {
    enter("XPLMBringWindowToFront", "{}", inWindow);
    if (auto w = simctl::named("XPLMBringWindowToFront", inWindow))
        simctl::detail::bringToFront(*w);
}

XPLM_API int XPLMIsWindowInFront(XPLMWindowID inWindow) {
    enter("XPLMIsWindowInFront", "{}", inWindow);
    auto w = simctl::named("XPLMIsWindowInFront", inWindow);
    if (!w)
        return 0;
    // In front unless a visible window in the same layer has a larger order. Hidden windows and
    // other layers don't count, and the window's own visibility is not checked.
    for (auto& other : simctl::state().all)
        if (other != w && other->state.layer == w->state.layer && other->state.visible && other->order > w->order)
            return 0;
    return 1;
}
