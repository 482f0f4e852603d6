#pragma once
// An engine window whose engine surface, drawing and mouse input can be limited to a rectangle: of the
// screen (the surface is the region, drawn over it) or of the window (only clicks inside it reach the
// engine). Frames stream into the window's texture through a ring of pixel-unpack buffers.
#include "framework/ui/TavloWindow.h"

#include <memory>

namespace quorin {

class PixelBuffer;

class TavloRegionWindow : public yarlo::ui::TavloWindow {
public:
    enum class RegionMode { WholeWindow = 0, ScreenRegion = 1, WindowRegion = 2 };

    TavloRegionWindow(int width, int height, int decoration, const std::string& assetPath,
                      const std::string& icuDataPath, std::shared_ptr<yarlo::gfx::Texture> loadingTexture);
    ~TavloRegionWindow() override;

    // Screen boxels in ScreenRegion, boxels from the window's left and bottom edges in WindowRegion.
    // Both take effect at the next draw.
    void setRegion(int regionLeft, int regionTop, int regionRight, int regionBottom);
    void setRegionMode(RegionMode mode) { regionMode = mode; }
    RegionMode getRegionMode() const { return regionMode; }

    void onDraw() override;
    bool onClick(int x, int y, int status) override;
    bool onRightClick(int x, int y, int status) override;
    int onCursor(int x, int y) override;

private:
    bool insideScreenRegion(int x, int y) const;
    bool insideWindowRegion(int x, int y) const;
    // The click of one button (`bit`) in the region modes; `base` is the engine window's handler.
    bool regionClick(int x, int y, int status, std::int64_t bit, bool right);
    // A release the engine window did not take still ends the press.
    void sendRelease(int x, int y, std::int64_t bit);

    std::shared_ptr<PixelBuffer> pixelBuffer;
    RegionMode regionMode = RegionMode::WholeWindow;
    int region[4] = {};   // left, top, right, bottom
    // Updates of the buffer ring with the frame of `uploadedSerial`: it shows a frame one update after
    // it was handed over, so two updates bring it to the texture; more would copy it for nothing.
    int streamedUpdates = 0;
};

}  // namespace quorin
