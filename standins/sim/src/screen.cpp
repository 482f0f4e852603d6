// The simulator's screen: one monitor placed on the global desktop, its UI scale, and the mouse.
#include "core.h"

#include <XPLMDisplay.h>
#include <simctl/screen.h>

#include <cmath>

namespace simctl {
namespace detail {
void moveWindowsForScreen(int oldWidth, int oldHeight, int width, int height);
}
namespace {

// Sizes and origin are in boxels and scale is in pixels per boxel. The defaults are 1024 × 768 at
// origin (0, 0) with scale 1.
struct ScreenState {
    int left = 0;
    int bottom = 0;
    int width = 1024;
    int height = 768;
    float scale = 1.0f;
    int mouseX = 0;
    int mouseY = 0;
};

ScreenState& screen() {
    static ScreenState s;
    return s;
}

// The reset restores the defaults above.
detail::AreaHooks hooks([] { screen() = ScreenState{}; });

// Rounds to the nearest pixel, with halves away from zero. 1024 boxels at scale 1.5 give 1536
// pixels, and 5 boxels give 7.5, which rounds to 8.
int toPixels(int boxels) { return static_cast<int>(std::lround(static_cast<double>(boxels) * screen().scale)); }

}  // namespace

void setScreenSize(int widthBoxels, int heightBoxels) {
    // The old size is read before it is overwritten, so the windows can move by the difference.
    // New sizes are not checked.
    const int oldWidth = screen().width, oldHeight = screen().height;
    screen().width = widthBoxels;
    screen().height = heightBoxels;
    detail::moveWindowsForScreen(oldWidth, oldHeight, widthBoxels, heightBoxels);
}

void setDesktopOrigin(int left, int bottom) {
    screen().left = left;
    screen().bottom = bottom;
}

void setUiScale(float pixelsPerBoxel) {
    // The negated comparison also rejects NaN, because NaN > 0 is false. Zero, negatives and
    // infinity report a fault and leave the scale as it was.
    if (!(pixelsPerBoxel > 0.0f) || !std::isfinite(pixelsPerBoxel)) {
        detail::reportFault(fmt::format("setUiScale: {} is not a UI scale", pixelsPerBoxel));
        return;
    }
    screen().scale = pixelsPerBoxel;
}

int screenLeft() { return screen().left; }
int screenBottom() { return screen().bottom; }
int screenWidth() { return screen().width; }
int screenHeight() { return screen().height; }
float uiScale() { return screen().scale; }
int screenWidthPixels() { return toPixels(screen().width); }
int screenHeightPixels() { return toPixels(screen().height); }

void setMouseLocation(int x, int y) {
    screen().mouseX = x;
    screen().mouseY = y;
}

}  // namespace simctl

// Answers in pixels, not boxels. Null out-pointers are skipped.
XPLM_API void XPLMGetScreenSize(int* outWidth, int* outHeight) {
    simctl::detail::enter("XPLMGetScreenSize");
    if (outWidth)
        *outWidth = simctl::screenWidthPixels();
    if (outHeight)
        *outHeight = simctl::screenHeightPixels();
}

// Top and right come from the origin plus the size. Origin (0, 0) with 1024 × 768 gives right 1024
// and top 768.
XPLM_API void XPLMGetScreenBoundsGlobal(int* outLeft, int* outTop, int* outRight, int* outBottom) {
    simctl::detail::enter("XPLMGetScreenBoundsGlobal");
    const auto& s = simctl::screen();
    if (outLeft)
        *outLeft = s.left;
    if (outTop)
        *outTop = s.bottom + s.height;
    if (outRight)
        *outRight = s.left + s.width;
    if (outBottom)
        *outBottom = s.bottom;
}

// The position last stored by setMouseLocation, which the mouse functions set on every event.
XPLM_API void XPLMGetMouseLocationGlobal(int* outX, int* outY) {
    simctl::detail::enter("XPLMGetMouseLocationGlobal");
    if (outX)
        *outX = simctl::screen().mouseX;
    if (outY)
        *outY = simctl::screen().mouseY;
}
