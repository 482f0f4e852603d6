#pragma once
// The plug-ins' windows, shared by the parts of the stand-in that place them, feed them the mouse and
// draw them.
#include <XPLMDisplay.h>
#include <simctl/windows.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace simctl::detail {

struct Window {
    XPLMWindowID id = nullptr;
    WindowState state;
    std::uint64_t order = 0;   // larger is nearer the front within a layer
    XPLMCreateWindow_t params{};
    bool alive = true;
};

// Live windows, bottom to top in drawing order (layers first, then the order within a layer).
std::vector<std::shared_ptr<Window>> windowsBottomToTop();
std::shared_ptr<Window> findWindow(XPLMWindowID id);

void bringToFront(Window& w);
void setGeometry(Window& w, int left, int top, int right, int bottom);
// The user's new rectangle held to the window's resizing limits: a limited width keeps the right edge
// when the left one moved, else the left edge; the same for the height with the bottom edge.
void resizeHeldToLimits(Window& w, int left, int top, int right, int bottom, bool leftMoved, bool bottomMoved);

// Shown on the main screen: alive, visible, neither popped out nor in VR.
bool onScreen(const Window& w);
// The point lies in the window's rectangle, edges included.
bool contains(const Window& w, int x, int y);

}  // namespace simctl::detail
