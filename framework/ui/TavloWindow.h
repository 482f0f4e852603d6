#pragma once
// A floating window that shows a UI application run by the UI engine: the engine's latest frame is drawn
// over the whole window, the window's size goes to the engine, and the simulator's mouse, wheel and
// keys become engine pointer, scroll, key and text events. While the application edits text the window
// holds the simulator's keyboard focus. Self-decorated windows (decorations 2 and 3) move by a drag band
// at the top and resize at their left, right and bottom edges. The owner calls `update` once a frame.
#include "framework/core/signal/Signal.h"
#include "framework/gfx/shader/TexturedQuad.h"
#include "framework/ui/FloatingWindow.h"
#include "framework/ui/TavloBinding.h"
#include "framework/ui/TavloTextInput.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace yarlo::gfx {
class Texture;
}

namespace yarlo::ui {

class TavloWindow : public FloatingWindow {
public:
    TavloWindow(int width, int height, int decoration, const std::string& assetPath, const std::string& icuDataPath,
                std::shared_ptr<gfx::Texture> loadingTexture, bool useShader);
    ~TavloWindow() override;

    void onDraw() override;
    bool onClick(int x, int y, int status) override;
    bool onRightClick(int x, int y, int status) override;
    void onKey(char key, int flags, char virtualKey, bool losingFocus) override;
    int onCursor(int x, int y) override;
    bool onMouseWheel(int x, int y, int wheel, int clicks) override;
    // Runs the engine's due tasks (main thread, once a frame).
    virtual void update(float elapsed);

    bool isValid() const;
    std::shared_ptr<TavloBinding> getTavloBinding() const { return binding; }
    int getTopDragHandleSize() const { return topDragHandleSize; }
    void setTopDragHandleSize(int size) { topDragHandleSize = size; }
    std::vector<float> getWindowMarginLTRB() const { return windowMargins; }
    void setWindowMarginLTRB(const std::vector<float>& margins) { windowMargins = margins; }

    void updateAdjustedMetrics();
    // A screen position as window pixels from the top left, y down.
    std::pair<float, float> transformWindowsMouseCoord(int x, int y) const;
    TavloPointerPhase getTavloPhaseFromMouseState() const;

    // Re-emits the binding's platform messages.
    Signal<const TavloPlatformMessage*> platformMessageSubscribers;

protected:
    bool hasBinding() const { return binding != nullptr; }
    bool bindingValid() const { return binding && binding->isValid(); }
    // The pointer state of one button (bit value 1 primary, 2 secondary): pressed while any is held.
    void pressButton(std::int64_t bit);
    void releaseButton(std::int64_t bit);
    // Whether a window position lies in the content rectangle (edges included).
    bool insideContent(float wx, float wy) const;
    // The graphics state and frame texture shared by the drawing paths.
    void beginDraw();
    // The quad over the window's stored geometry, with the fixed-function pipeline.
    void drawFixedFunctionQuad(unsigned int texture) const;
    // A drag of a self-decorated window: moves it or one edge by the mouse's way since the last event.
    void dragSelfDecorated(int x, int y);
    // The texture to draw when no frame is valid: the loading image before the first frame, else the frame texture.
    unsigned int idleTexture() const;

    std::vector<float> windowMargins = {0.0f, 0.0f, 0.0f, 0.0f};
    float adjustedMargins[4] = {};   // left, top, right, bottom
    float contentRect[4] = {};       // left, top, right, bottom in screen boxels
    float contentWidth = 0.0f;
    float contentHeight = 0.0f;
    int topDragHandleSize = 72;
    bool modernDriver = false;
    bool useShader = false;
    unsigned int frameTexture = 0;
    bool firstFrameShown = false;
    bool textureNeedsAllocation = true;
    std::uint64_t uploadedSerial = 0;   // the binding's frame the texture holds (0: none yet)
    std::shared_ptr<TavloBinding> binding;
    std::map<int, TavloTextInput::KeyCode> keyMap;
    bool pressed = false;
    std::int64_t buttons = 0;
    std::shared_ptr<gfx::Texture> loadingTexture;
    unsigned int vertexArray = 0;
    unsigned int vertexBuffer = 0;
    gfx::shader::TexturedQuad texturedQuad;
};

}  // namespace yarlo::ui
