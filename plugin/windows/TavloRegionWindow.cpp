/*
 * Draws an engine window's frames and routes its mouse input, optionally limited to a region. In
 * ScreenRegion the engine surface is the region, the window's bounds are moved onto it at each
 * draw, and events inside it go straight to the engine; in WindowRegion only events inside the
 * window-relative rectangle reach the engine window's handlers.
 */
#include "plugin/windows/TavloRegionWindow.h"

#include "plugin/render/PixelBuffer.h"

#include <XPLMDisplay.h>

#include <epoxy/gl.h>

namespace quorin {
namespace {

// Button bits as the engine counts them: bit 0 primary, bit 1 secondary.
constexpr std::int64_t kPrimary = kTavloPointerButtonMousePrimary;
constexpr std::int64_t kSecondary = kTavloPointerButtonMouseSecondary;

}  // namespace

TavloRegionWindow::TavloRegionWindow(int width, int height, int decoration, const std::string& assetPath,
                                     const std::string& icuDataPath,
                                     std::shared_ptr<yarlo::gfx::Texture> loadingTexture)
    : TavloWindow(width, height, decoration, assetPath, icuDataPath, std::move(loadingTexture), false),
      pixelBuffer(std::make_shared<PixelBuffer>()) {}

TavloRegionWindow::~TavloRegionWindow() = default;

void TavloRegionWindow::setRegion(int regionLeft, int regionTop, int regionRight, int regionBottom) {
    region[0] = regionLeft;
    region[1] = regionTop;
    region[2] = regionRight;
    region[3] = regionBottom;
}

bool TavloRegionWindow::insideScreenRegion(int x, int y) const {
    // Bounds are inclusive and y grows upward: region {100, 600, 500, 300} takes x 100..500, y
    // 300..600.
    return region[0] <= x && x <= region[2] && region[3] <= y && y <= region[1];
}

bool TavloRegionWindow::insideWindowRegion(int x, int y) const {
    // The region is offset by the window's left and bottom: a window at (200, 100) with region
    // {10, 90, 110, 20} takes x 210..310, y 120..190.
    return left + region[0] <= x && x <= left + region[2] && bottom + region[3] <= y && y <= bottom + region[1];
}

void TavloRegionWindow::onDraw() {
    if (!bindingValid())
        return;
    beginDraw();
    const bool screenRegion = regionMode == RegionMode::ScreenRegion;
    // Region {100, 600, 500, 300} gives a 400 x 300 surface.
    const int surfaceWidth = screenRegion ? region[2] - region[0] : right - left;
    const int surfaceHeight = screenRegion ? region[1] - region[3] : top - bottom;
    unsigned int texture = frameTexture;
    if (binding->isTextureValid()) {
        firstFrameShown = true;
        const auto frameWidth = static_cast<int>(binding->getTextureWidth());
        const auto frameHeight = static_cast<int>(binding->getTextureHeight());
        // Streaming needs the engine's frame to match the surface and a texture already allocated
        // at that size.
        if (surfaceWidth == frameWidth && surfaceHeight == frameHeight && !textureNeedsAllocation) {
            binding->lockTexture();
            // A new frame serial restarts the count, so each frame passes through the buffer ring
            // at most twice.
            if (binding->getFrameSerial() != uploadedSerial) {
                uploadedSerial = binding->getFrameSerial();
                streamedUpdates = 0;
            }
            const bool stream = streamedUpdates < 2;
            if (stream) {
                pixelBuffer->update(frameWidth, frameHeight, GL_BGRA, binding->getTextureData());
                ++streamedUpdates;
            }
            binding->unlockTexture();
            if (stream)
                glGenerateMipmap(GL_TEXTURE_2D);
        } else {
            // The engine is told the new size; a negative region size is sent as 0.
            if (surfaceWidth != frameWidth || surfaceHeight != frameHeight) {
                binding->sendWindowMetricsEvent(std::max(surfaceWidth, 0), std::max(surfaceHeight, 0), 1.0);
                textureNeedsAllocation = true;
            }
            binding->lockTexture();
            // The texture is reallocated at the frame's current size and filled directly, so
            // streaming for this frame is marked done.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(binding->getTextureWidth()),
                         static_cast<GLsizei>(binding->getTextureHeight()), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                         binding->getTextureData());
            uploadedSerial = binding->getFrameSerial();
            streamedUpdates = 2;   // the texture holds it already
            binding->unlockTexture();
            glGenerateMipmap(GL_TEXTURE_2D);
            textureNeedsAllocation = false;
        }
    } else {
        texture = idleTexture();
    }
    // Moving the bounds onto the region makes the quad cover exactly that screen rectangle.
    if (screenRegion) {
        left = region[0];
        bottom = region[3];
        right = region[2];
        top = region[1];
    }
    drawFixedFunctionQuad(texture);
}

void TavloRegionWindow::sendRelease(int x, int y, std::int64_t bit) {
    releaseButton(bit);
    const auto [wx, wy] = transformWindowsMouseCoord(x, y);
    binding->sendCursorEvent(kTavloPointerUp, wx, wy, buttons);
}

bool TavloRegionWindow::regionClick(int x, int y, int status, std::int64_t bit, bool right) {
    if (!bindingValid())
        return false;
    if (regionMode == RegionMode::ScreenRegion) {
        const bool inside = insideScreenRegion(x, y);
        TavloPointerPhase phase;
        // A release ends the press wherever it happens, so a button let go outside the region is
        // not left held.
        if (status == xplm_MouseUp) {
            releaseButton(bit);
            phase = kTavloPointerUp;
        } else if (inside && status == xplm_MouseDown) {
            pressButton(bit);
            phase = kTavloPointerDown;
        } else if (inside && status == xplm_MouseDrag) {
            phase = kTavloPointerMove;
        } else {
            if (right && inside)
                requestInputFocus(false);
            return false;
        }
        // Engine y counts down from the region's top: region left 100, top 600, a click at (150,
        // 580) arrives at (50, 20).
        binding->sendCursorEvent(phase, x - region[0], region[1] - y, buttons);
        // A right-button release is passed on (the main window's owner handles it as well).
        return !(right && status == xplm_MouseUp);
    }
    bool consumed = false;
    if (regionMode == RegionMode::WholeWindow || insideWindowRegion(x, y))
        consumed = right ? TavloWindow::onRightClick(x, y, status) : TavloWindow::onClick(x, y, status);
    if (consumed)
        return true;
    // An unconsumed release, even outside the window region, is still reported and consumed.
    if (status == xplm_MouseUp) {
        sendRelease(x, y, bit);
        return true;
    }
    return false;
}

bool TavloRegionWindow::onClick(int x, int y, int status) { return regionClick(x, y, status, kPrimary, false); }

bool TavloRegionWindow::onRightClick(int x, int y, int status) {
    return regionClick(x, y, status, kSecondary, true);
}

int TavloRegionWindow::onCursor(int x, int y) {
    switch (regionMode) {
    case RegionMode::ScreenRegion:
        if (bindingValid() && insideScreenRegion(x, y))
            binding->sendCursorEvent(kTavloPointerHover, x - region[0], region[1] - y, buttons);
        // The engine gets hover events, but the cursor stays the default.
        return xplm_CursorDefault;
    case RegionMode::WindowRegion:
        return insideWindowRegion(x, y) ? TavloWindow::onCursor(x, y) : xplm_CursorDefault;
    case RegionMode::WholeWindow:
    default:
        return TavloWindow::onCursor(x, y);
    }
}

}  // namespace quorin
