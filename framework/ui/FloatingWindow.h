#pragma once
// One window of the simulator on the floating-windows layer. The simulator's draw, mouse, key, cursor
// and wheel callbacks reach the virtual operations below; the object must stay at its address while its
// simulator window exists (the simulator holds that address).
#include <XPLMDataAccess.h>
#include <XPLMDisplay.h>

#include <functional>

namespace yarlo::ui {

// out = m * v, with m a column-major 4 x 4 matrix.
void multMatrixVec4f(float* out, const float* matrix, const float* vector);

class FloatingWindow {
public:
    using DrawCallback = std::function<void(FloatingWindow&)>;
    using ClickCallback = std::function<bool(FloatingWindow&, int x, int y, int status)>;
    using CloseCallback = std::function<void(FloatingWindow&)>;
    using KeyCallback = std::function<void(FloatingWindow&, char key, char virtualKey, int flags)>;

    // Creates the simulator window, visible, 100 boxels in from the desktop's top-left corner.
    // Throws std::runtime_error "Couldn't create window" when the simulator makes none.
    FloatingWindow(int width, int height, int decoration);
    virtual ~FloatingWindow();
    FloatingWindow(const FloatingWindow&) = delete;
    FloatingWindow& operator=(const FloatingWindow&) = delete;

    virtual void setVisible(bool visible);
    virtual void onDraw();
    virtual bool onClick(int x, int y, int status);
    virtual bool onRightClick(int x, int y, int status);
    virtual void onKey(char key, int flags, char virtualKey, bool losingFocus);
    virtual int onCursor(int x, int y);
    virtual bool onMouseWheel(int x, int y, int wheel, int clicks);

    bool isVisible() const;
    XPLMWindowID getXWindow() const { return window; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    int getDecoration() const { return decoration; }
    bool isPoppedOut() const;
    void popOut();
    void setTitle(const char* title);
    void requestInputFocus(bool take);
    bool hasInputFocus() const;

    void setDrawCallback(DrawCallback callback) { drawCallback = std::move(callback); }
    void setClickCallback(ClickCallback callback) { clickCallback = std::move(callback); }
    void setCloseCallback(CloseCallback callback) { closeCallback = std::move(callback); }
    void setKeyCallback(KeyCallback callback) { keyCallback = std::move(callback); }
    void reportClose();

    // Refreshes geometry, size, the corners in normalised device coordinates and the drawing matrices.
    void updateMatrices();
    // Conversions with the matrices of the last draw. Before any matrices were read, every point maps to 0.
    void boxelsToNDC(int x, int y, float& ndcX, float& ndcY) const;
    void boxelsToNative(int x, int y, int& nativeX, int& nativeY) const;
    void moveFromOrToVR(bool toVR);

protected:
    void createWindow();

    XPLMWindowID window = nullptr;
    int decoration = 0;
    int width = 0;
    int height = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    int top = 0;
    float ndcLeft = 0.0f;
    float ndcBottom = 0.0f;
    float ndcRight = 0.0f;
    float ndcTop = 0.0f;
    float modelviewMatrix[16] = {};
    float projectionMatrix[16] = {};
    int viewport[4] = {};
    bool vrRequested = false;
    bool inVR = false;
    XPLMDataRef vrEnabledRef = nullptr;
    XPLMDataRef modelviewMatrixRef = nullptr;
    XPLMDataRef viewportRef = nullptr;
    XPLMDataRef projectionMatrixRef = nullptr;
    DrawCallback drawCallback;
    ClickCallback clickCallback;
    CloseCallback closeCallback;
    KeyCallback keyCallback;

private:
    bool vrEnabled() const;
    void placeOnDesktop();
    bool matricesRead = false;
};

}  // namespace yarlo::ui
