#pragma once
// Window tests run on several placements of the stand-in's screen: at the desktop's origin with one pixel
// a boxel, away from the origin, and away from it at a UI scale of 2. A test speaks in boxels from the
// screen's bottom-left corner; the helpers turn them into global boxels on the way to the simulator and
// back, and into the pixels of the window framebuffer.
#include <XPLMDisplay.h>
#include <gtest/gtest.h>
#include <simctl/gl.h>
#include <simctl/screen.h>
#include <simctl/windows.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace quorin::test {

struct ScreenPlacement {
    const char* name;
    int left, bottom;   // global boxels of the screen's bottom-left corner
    float scale;        // pixels per boxel
};

inline void PrintTo(const ScreenPlacement& p, std::ostream* out) {
    *out << p.name << " (" << p.left << ", " << p.bottom << ") x" << p.scale;
}

// A screen right of the desktop's origin and below it at 200 %, one left of it and above it at 100 %.
inline const ScreenPlacement kScreenPlacements[] = {
    {"AtOrigin", 0, 0, 1.0f},
    {"Offset", -1366, 240, 1.0f},
    {"OffsetAtScale2", 2560, -360, 2.0f},
};

inline std::string placementName(const ::testing::TestParamInfo<ScreenPlacement>& info) { return info.param.name; }

// The window framebuffer read once, looked up by screen boxels.
class ScreenPixels {
public:
    ScreenPixels(const ScreenPlacement& placement, int widthBoxels)
        : scale_(placement.scale), width_(static_cast<int>(static_cast<float>(widthBoxels) * placement.scale)),
          rgba_(simctl::gl::readWindowPixels()) {}
    // The first pixel of the boxel.
    simctl::gl::Rgba at(int x, int y) const {
        const auto i = (static_cast<std::size_t>(y * scale_) * static_cast<std::size_t>(width_) +
                        static_cast<std::size_t>(x * scale_)) * 4;
        if (i + 3 >= rgba_.size())
            return {0, 0, 0, 0};
        return {rgba_[i], rgba_[i + 1], rgba_[i + 2], rgba_[i + 3]};
    }

private:
    float scale_;
    int width_;
    std::vector<std::uint8_t> rgba_;
};

class PlacedScreenTest : public ::testing::TestWithParam<ScreenPlacement> {
protected:
    const ScreenPlacement& placement() const { return GetParam(); }
    // Places the screen; call after simctl::reset().
    void placeScreen(int widthBoxels, int heightBoxels) {
        simctl::setDesktopOrigin(placement().left, placement().bottom);
        simctl::setUiScale(placement().scale);
        simctl::setScreenSize(widthBoxels, heightBoxels);
    }

    // Global boxels of a screen position, and back.
    int gx(int x) const { return placement().left + x; }
    int gy(int y) const { return placement().bottom + y; }
    std::vector<int> fromGlobal(int left, int top, int right, int bottom) const {
        return {left - placement().left, top - placement().bottom, right - placement().left, bottom - placement().bottom};
    }

    // A window's rectangle (left, top, right, bottom) on the screen, and setting it.
    std::vector<int> geometry(XPLMWindowID window) const {
        const auto s = simctl::windowState(window);
        return fromGlobal(s.left, s.top, s.right, s.bottom);
    }
    void setGeometry(XPLMWindowID window, int left, int top, int right, int bottom) const {
        XPLMSetWindowGeometry(window, gx(left), gy(top), gx(right), gy(bottom));
    }

    // The first framebuffer pixel of a screen boxel.
    simctl::gl::Rgba pixel(int x, int y) const {
        return simctl::gl::windowPixel(static_cast<int>(static_cast<float>(x) * placement().scale),
                                       static_cast<int>(static_cast<float>(y) * placement().scale));
    }
    ScreenPixels screenPixels() const { return ScreenPixels(placement(), simctl::screenWidth()); }

    // The user's mouse, at screen positions.
    XPLMWindowID mouseDown(int x, int y) const { return simctl::mouseDown(gx(x), gy(y)); }
    XPLMWindowID mouseDrag(int x, int y) const { return simctl::mouseDrag(gx(x), gy(y)); }
    XPLMWindowID mouseUp(int x, int y) const { return simctl::mouseUp(gx(x), gy(y)); }
    XPLMWindowID rightMouseDown(int x, int y) const { return simctl::rightMouseDown(gx(x), gy(y)); }
    XPLMWindowID rightMouseDrag(int x, int y) const { return simctl::rightMouseDrag(gx(x), gy(y)); }
    XPLMWindowID rightMouseUp(int x, int y) const { return simctl::rightMouseUp(gx(x), gy(y)); }
    XPLMWindowID scrollWheel(int x, int y, int wheel, int clicks) const {
        return simctl::scrollWheel(gx(x), gy(y), wheel, clicks);
    }
    XPLMCursorStatus moveMouse(int x, int y) const { return simctl::moveMouse(gx(x), gy(y)); }
    XPLMWindowID dragMouse(int fromX, int fromY, const std::vector<std::pair<int, int>>& path) const {
        std::vector<std::pair<int, int>> global;
        for (auto [x, y] : path)
            global.emplace_back(gx(x), gy(y));
        return simctl::dragMouse(gx(fromX), gy(fromY), global);
    }
};

}  // namespace quorin::test
