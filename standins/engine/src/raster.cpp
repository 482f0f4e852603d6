// Software rendering of the UI application's frame: one line of text per scene line, drawn with
// the stand-in's bitmap font, blue-green-red-alpha pixels, top row first.
#include "engine.h"
#include "font.h"

#include <algorithm>
#include <cstring>

namespace {

using tavlo_standin::kGlyphHeight;
using tavlo_standin::kGlyphWidth;

// Each glyph pixel is drawn as a 2×2 block.
constexpr int kScale = 2;
constexpr int kMargin = 12;
// Line height is (7 + 3) × 2 = 20 pixels, and the advance is (5 + 1) × 2 = 12 pixels per
// character. The title bar is 20 + 12 = 32 pixels tall.
constexpr int kLineHeight = (kGlyphHeight + 3) * kScale;
constexpr int kAdvance = (kGlyphWidth + 1) * kScale;
constexpr int kTitleBar = kLineHeight + kMargin;

// The fields are in the same byte order as the pixels.
struct Colour {
    std::uint8_t b, g, r, a;
};
constexpr Colour kBackground{0x38, 0x2c, 0x24, 0xff};
constexpr Colour kTitleBackground{0x8c, 0x5a, 0x1e, 0xff};
constexpr Colour kText{0xf0, 0xf0, 0xf0, 0xff};

class Canvas {
public:
    // Four bytes per pixel, all zero to start: 640×480 gives 1,228,800 bytes.
    Canvas(std::size_t width, std::size_t height) : width_(width), height_(height), pixels_(width * height * 4) {}

    // The bottom is clamped to the canvas, and the loop does nothing when top is not above bottom.
    void fill(std::size_t top, std::size_t bottom, Colour colour) {
        bottom = std::min(bottom, height_);
        for (std::size_t y = top; y < bottom; ++y)
            for (std::size_t x = 0; x < width_; ++x)
                set(x, y, colour);
    }

    void text(std::size_t left, std::size_t top, const std::string& line) {
        std::size_t x = left;
        for (unsigned char c : line) {
            // Continuation bytes are skipped. A lead byte is passed on to glyphRows, which picks
            // what to draw for it.
            if (c >= 0x80 && c < 0xc0)
                continue;  // one glyph per UTF-8 sequence
            glyph(x, top, tavlo_standin::glyphRows(c));
            x += kAdvance;
            // Stops once the pen passes the right edge. A glyph cut off at the edge is clipped
            // pixel by pixel in glyph().
            if (x >= width_)
                return;
        }
    }

    // Moves the pixels out, leaving the canvas empty.
    tavloctl::Bytes take() { return std::move(pixels_); }

private:
    void set(std::size_t x, std::size_t y, Colour c) {
        std::uint8_t* p = &pixels_[(y * width_ + x) * 4];
        p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = c.a;
    }

    void glyph(std::size_t left, std::size_t top, const std::uint8_t* rows) {
        for (int row = 0; row < kGlyphHeight; ++row)
            for (int col = 0; col < kGlyphWidth; ++col) {
                // Bit 0x10 is the leftmost column and 0x01 the rightmost.
                if (!(rows[row] & (0x10 >> col)))
                    continue;
                for (int dy = 0; dy < kScale; ++dy)
                    for (int dx = 0; dx < kScale; ++dx) {
                        const std::size_t x = left + col * kScale + dx, y = top + row * kScale + dy;
                        if (x < width_ && y < height_)
                            set(x, y, kText);
                    }
            }
    }

    std::size_t width_;
    std::size_t height_;
    tavloctl::Bytes pixels_;
};

}  // namespace

// Frames still queued when shutdown begins are dropped here.
void _TavloEngine::render(const tavlo_standin::Scene& scene) {
    if (stopping)
        return;
    Canvas canvas(scene.width, scene.height);
    canvas.fill(0, kTitleBar, kTitleBackground);
    canvas.fill(kTitleBar, scene.height, kBackground);
    // The title baseline is at 6 + 2 = 8. The title advances 32, so the next line starts at 40,
    // and each later one 20 lower.
    std::size_t top = kMargin / 2 + kScale;
    for (std::size_t i = 0; i < scene.lines.size(); ++i) {
        canvas.text(kMargin, top, scene.lines[i]);
        top += i == 0 ? kTitleBar : kLineHeight;
    }
    tavloctl::Frame drawn{scene.width, scene.height, canvas.take()};
    // The row stride is width × 4 bytes, with no padding: 2560 bytes for a 640-pixel-wide frame.
    present(userData, drawn.bgra.data(), drawn.width * 4, drawn.height);
    ++framesPresented;
    // Stored under frameMutex after presenting, so lastFrame copies a complete frame.
    std::lock_guard lock(frameMutex);
    frame = std::move(drawn);
}
