// The simulator's screen: one monitor, global bounds from (0, 0) at the bottom left, and the mouse.
#include "core.h"

#include <XPLMDisplay.h>
#include <simctl/screen.h>

namespace simctl {
namespace detail {
void moveWindowsForScreen(int oldWidth, int oldHeight, int width, int height);
}
namespace {

struct ScreenState {
    int width = 1024;
    int height = 768;
    int mouseX = 0;
    int mouseY = 0;
};

ScreenState& screen() {
    static ScreenState s;
    return s;
}

detail::AreaHooks hooks([] { screen() = ScreenState{}; });

}  // namespace

void setScreenSize(int width, int height) {
    detail::moveWindowsForScreen(screen().width, screen().height, width, height);
    screen().width = width;
    screen().height = height;
}
int screenWidth() { return screen().width; }
int screenHeight() { return screen().height; }

void setMouseLocation(int x, int y) {
    screen().mouseX = x;
    screen().mouseY = y;
}

}  // namespace simctl

XPLM_API void XPLMGetScreenSize(int* outWidth, int* outHeight) {
    simctl::detail::enter("XPLMGetScreenSize");
    if (outWidth)
        *outWidth = simctl::screen().width;
    if (outHeight)
        *outHeight = simctl::screen().height;
}

XPLM_API void XPLMGetScreenBoundsGlobal(int* outLeft, int* outTop, int* outRight, int* outBottom) {
    simctl::detail::enter("XPLMGetScreenBoundsGlobal");
    if (outLeft)
        *outLeft = 0;
    if (outTop)
        *outTop = simctl::screen().height;
    if (outRight)
        *outRight = simctl::screen().width;
    if (outBottom)
        *outBottom = 0;
}

XPLM_API void XPLMGetMouseLocationGlobal(int* outX, int* outY) {
    simctl::detail::enter("XPLMGetMouseLocationGlobal");
    if (outX)
        *outX = simctl::screen().mouseX;
    if (outY)
        *outY = simctl::screen().mouseY;
}
