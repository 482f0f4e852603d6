// The user's mouse over the windows: presses to the top-most window that takes them (self-decorated
// windows take every press in their bounds), drags and releases to the window that took the press,
// the resize handles of decoration 3, the wheel, and the cursor falling through to lower windows.
#include "calling_plugin.h"
#include "core.h"
#include "window_list.h"

#include <XPLMDisplay.h>
#include <simctl/screen.h>
#include <simctl/windows.h>

#include <memory>
#include <utility>
#include <vector>

namespace simctl {
namespace {

using detail::Window;

// The simulator's resize handles of a decoration-3 window: a band this wide just outside its edges.
constexpr int kResizeHandle = 6;

// Edges grabbed by a resize handle: horizontal 1 left, 2 right; vertical 1 top, 2 bottom.
struct Edges {
    int horizontal = 0;
    int vertical = 0;
    bool any() const { return horizontal != 0 || vertical != 0; }
};

// One button's gesture: the window that took the press, and for a resize by the simulator's handles
// the grabbed edges, the press and the rectangle at the press.
struct Capture {
    std::shared_ptr<Window> window;
    Edges resizing;
    int pressX = 0, pressY = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct MouseState {
    Capture left, right;
};

MouseState& mouse() {
    static MouseState s;
    return s;
}

detail::AreaHooks hooks([] { mouse() = MouseState{}; });

bool stopsClicks(const Window& w) {
    return w.state.decoration == xplm_WindowDecorationSelfDecorated ||
           w.state.decoration == xplm_WindowDecorationSelfDecoratedResizable;
}

// The edges whose resize handle lies under the point; none inside the window or away from it.
Edges handleAt(const Window& w, int x, int y) {
    const auto& g = w.state;
    if (g.decoration != xplm_WindowDecorationSelfDecoratedResizable || detail::contains(w, x, y) ||
        x < g.left - kResizeHandle || x > g.right + kResizeHandle || y < g.bottom - kResizeHandle ||
        y > g.top + kResizeHandle)
        return {};
    return {x < g.left ? 1 : (x > g.right ? 2 : 0), y > g.top ? 1 : (y < g.bottom ? 2 : 0)};
}

// Windows on the screen, top-most first.
std::vector<std::shared_ptr<Window>> topToBottom() {
    auto list = detail::windowsBottomToTop();
    std::vector<std::shared_ptr<Window>> shown;
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (detail::onScreen(**it))
            shown.push_back(*it);
    return shown;
}

std::vector<std::shared_ptr<Window>> under(int x, int y) {
    std::vector<std::shared_ptr<Window>> hits;
    for (auto& w : topToBottom())
        if (detail::contains(*w, x, y))
            hits.push_back(w);
    return hits;
}

XPLMHandleMouseClick_f clickCallback(const Window& w, bool right) {
    return right ? w.params.handleRightClickFunc : w.params.handleMouseClickFunc;
}

void take(Capture& capture, const std::shared_ptr<Window>& w) {
    if (!w->alive)
        return;
    detail::bringToFront(*w);
    capture.window = w;
}

XPLMWindowID press(Capture& capture, int x, int y, bool right) {
    capture = Capture{};
    for (auto& w : topToBottom()) {
        if (!detail::contains(*w, x, y)) {
            const Edges edges = right ? Edges{} : handleAt(*w, x, y);
            if (!edges.any())
                continue;
            take(capture, w);
            const auto& g = w->state;
            capture.resizing = edges;
            capture.pressX = x;
            capture.pressY = y;
            capture.left = g.left, capture.top = g.top, capture.right = g.right, capture.bottom = g.bottom;
            return w->id;
        }
        if (auto callback = clickCallback(*w, right)) {
            detail::CallingPlugin calling(w->state.owner);
            if (callback(w->id, x, y, xplm_MouseDown, w->params.refcon) != 0) {
                take(capture, w);
                return w->id;
            }
        }
        // A self-decorated window lets no press through its bounds, taken by its handler or not.
        if (stopsClicks(*w)) {
            take(capture, w);
            return w->id;
        }
    }
    return nullptr;
}

// A drag of a grabbed resize handle moves its edges by the mouse's way since the press.
void resizeByHandle(const Capture& capture, int x, int y) {
    const int dx = x - capture.pressX, dy = y - capture.pressY;
    int left = capture.left, top = capture.top, right = capture.right, bottom = capture.bottom;
    if (capture.resizing.horizontal == 1)
        left += dx;
    else if (capture.resizing.horizontal == 2)
        right += dx;
    if (capture.resizing.vertical == 1)
        top += dy;
    else if (capture.resizing.vertical == 2)
        bottom += dy;
    detail::resizeHeldToLimits(*capture.window, left, top, right, bottom, capture.resizing.horizontal == 1,
                               capture.resizing.vertical == 2);
}

XPLMWindowID deliverClick(Capture& capture, int x, int y, XPLMMouseStatus status, bool right) {
    setMouseLocation(x, y);
    if (status == xplm_MouseDown)
        return press(capture, x, y, right);
    const Capture taken = capture;
    if (status == xplm_MouseUp)
        capture = Capture{};
    const auto& w = taken.window;
    if (!w || !w->alive)
        return nullptr;
    if (taken.resizing.any()) {
        resizeByHandle(taken, x, y);
        return w->id;
    }
    if (auto callback = clickCallback(*w, right)) {
        detail::CallingPlugin calling(w->state.owner);
        callback(w->id, x, y, status, w->params.refcon);
    }
    return w->id;
}

}  // namespace

XPLMWindowID windowAt(int x, int y) {
    auto hits = under(x, y);
    return hits.empty() ? nullptr : hits.front()->id;
}

XPLMWindowID mouseDown(int x, int y) { return deliverClick(mouse().left, x, y, xplm_MouseDown, false); }
XPLMWindowID mouseDrag(int x, int y) { return deliverClick(mouse().left, x, y, xplm_MouseDrag, false); }
XPLMWindowID mouseUp(int x, int y) { return deliverClick(mouse().left, x, y, xplm_MouseUp, false); }
XPLMWindowID rightMouseDown(int x, int y) { return deliverClick(mouse().right, x, y, xplm_MouseDown, true); }
XPLMWindowID rightMouseDrag(int x, int y) { return deliverClick(mouse().right, x, y, xplm_MouseDrag, true); }
XPLMWindowID rightMouseUp(int x, int y) { return deliverClick(mouse().right, x, y, xplm_MouseUp, true); }

XPLMWindowID dragMouse(int fromX, int fromY, const std::vector<std::pair<int, int>>& path) {
    XPLMWindowID taken = mouseDown(fromX, fromY);
    int x = fromX, y = fromY;
    for (auto [px, py] : path) {
        mouseDrag(px, py);
        x = px;
        y = py;
    }
    mouseUp(x, y);
    return taken;
}

XPLMWindowID scrollWheel(int x, int y, int wheel, int clicks) {
    setMouseLocation(x, y);
    for (auto& w : under(x, y)) {
        if (!w->alive || !w->params.handleMouseWheelFunc)
            continue;
        detail::CallingPlugin calling(w->state.owner);
        if (w->params.handleMouseWheelFunc(w->id, x, y, wheel, clicks, w->params.refcon) != 0)
            return w->id;
    }
    return nullptr;
}

XPLMCursorStatus moveMouse(int x, int y) {
    setMouseLocation(x, y);
    // The default status leaves the cursor to the windows below, then to the simulator.
    for (auto& w : under(x, y)) {
        if (!w->alive || !w->params.handleCursorFunc)
            continue;
        detail::CallingPlugin calling(w->state.owner);
        const XPLMCursorStatus status = w->params.handleCursorFunc(w->id, x, y, w->params.refcon);
        if (status != xplm_CursorDefault)
            return status;
    }
    return xplm_CursorDefault;
}

}  // namespace simctl
