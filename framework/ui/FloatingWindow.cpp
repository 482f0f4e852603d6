/*
 * Wraps an X-Plane floating window and forwards the SDK's C callbacks to methods of the object.
 * Each callback gets the object from its refcon and runs its handler through guarded, so an
 * exception is logged instead of passing into the simulator. Every draw first reads the window
 * geometry and converts its corners into NDC and native pixels, using the modelview, projection
 * and viewport datarefs. The window moves into and out of VR when it is created and whenever it is
 * made visible, but only while it is visible.
 */
#include "framework/ui/FloatingWindow.h"

#include "framework/core/logger/LogService.h"

#include <stdexcept>

using yarlo::logger::LogService;

namespace yarlo::ui {
namespace {

constexpr const char* kTag = "floating_window";
constexpr int kDesktopInset = 100;

// The refcon is `this` from createWindow, so the object must outlive its window.
FloatingWindow* self(void* refcon) { return static_cast<FloatingWindow*>(refcon); }

// Nothing thrown in a window's handler reaches the simulator: it is logged and the neutral value returned.
template <typename Result, typename Body>
Result guarded(const char* callback, Result neutral, Body&& body) {
    try {
        return body();
    } catch (const std::exception& e) {
        LogService::getInstance().log(LogService::error, kTag, "Exception caught in the window's {} callback: {}",
                                      callback, e.what());
    } catch (...) {
        LogService::getInstance().log(LogService::error, kTag, "Unknown exception caught in the window's {} callback",
                                      callback);
    }
    // Reached only after a catch, so the simulator receives a harmless value, such as not consumed
    // or the default cursor.
    return neutral;
}

void drawWindow(XPLMWindowID, void* refcon) {
    // The draw callback returns nothing, so the 0 only satisfies the template's result type.
    guarded("draw", 0, [&] {
        self(refcon)->onDraw();
        return 0;
    });
}

int handleClick(XPLMWindowID, int x, int y, XPLMMouseStatus status, void* refcon) {
    return guarded("click", 0, [&] { return self(refcon)->onClick(x, y, status) ? 1 : 0; });
}

int handleRightClick(XPLMWindowID, int x, int y, XPLMMouseStatus status, void* refcon) {
    return guarded("right click", 0, [&] { return self(refcon)->onRightClick(x, y, status) ? 1 : 0; });
}

void handleKey(XPLMWindowID, char key, XPLMKeyFlags flags, char virtualKey, void* refcon, int losingFocus) {
    guarded("key", 0, [&] {
        self(refcon)->onKey(key, flags, virtualKey, losingFocus != 0);
        return 0;
    });
}

// On an exception the default cursor is returned.
XPLMCursorStatus handleCursor(XPLMWindowID, int x, int y, void* refcon) {
    return guarded("cursor", static_cast<XPLMCursorStatus>(xplm_CursorDefault),
                   [&] { return static_cast<XPLMCursorStatus>(self(refcon)->onCursor(x, y)); });
}

int handleWheel(XPLMWindowID, int x, int y, int wheel, int clicks, void* refcon) {
    return guarded("wheel", 0, [&] { return self(refcon)->onMouseWheel(x, y, wheel, clicks) ? 1 : 0; });
}

}  // namespace

void multMatrixVec4f(float* out, const float* m, const float* v) {
    // m is column-major as in OpenGL: element (row i, column j) is m[i + 4j]; the identity matrix
    // gives out = v.
    for (int i = 0; i < 4; ++i)
        out[i] = m[i] * v[0] + m[i + 4] * v[1] + m[i + 8] * v[2] + m[i + 12] * v[3];
}

FloatingWindow::FloatingWindow(int width, int height, int decoration)
    : decoration(decoration), width(width), height(height) {
    // The datarefs are looked up before createWindow, which already calls vrEnabled; any lookup
    // that fails stays null and is skipped.
    vrEnabledRef = XPLMFindDataRef("sim/graphics/VR/enabled");
    modelviewMatrixRef = XPLMFindDataRef("sim/graphics/view/modelview_matrix");
    viewportRef = XPLMFindDataRef("sim/graphics/view/viewport");
    projectionMatrixRef = XPLMFindDataRef("sim/graphics/view/projection_matrix");
    createWindow();
}

FloatingWindow::~FloatingWindow() {
    if (window)
        XPLMDestroyWindow(window);
}

bool FloatingWindow::vrEnabled() const { return vrEnabledRef && XPLMGetDatai(vrEnabledRef) != 0; }

void FloatingWindow::placeOnDesktop() {
    int boundsLeft = 0, boundsTop = 0, boundsRight = 0, boundsBottom = 0;
    XPLMGetScreenBoundsGlobal(&boundsLeft, &boundsTop, &boundsRight, &boundsBottom);
    // Global coordinates grow upward, so the window hangs down from the top; bounds (0, 1080) and
    // a 400x300 size give left 100, top 980, right 500, bottom 680.
    const int l = boundsLeft + kDesktopInset, t = boundsTop - kDesktopInset;
    XPLMSetWindowGeometry(window, l, t, l + width, t - height);
}

void FloatingWindow::createWindow() {
    int boundsLeft = 0, boundsTop = 0, boundsRight = 0, boundsBottom = 0;
    XPLMGetScreenBoundsGlobal(&boundsLeft, &boundsTop, &boundsRight, &boundsBottom);
    XPLMCreateWindow_t params{};
    params.structSize = sizeof(params);
    params.left = boundsLeft + kDesktopInset;
    params.top = boundsTop - kDesktopInset;
    params.right = params.left + width;
    params.bottom = params.top - height;
    params.visible = 1;
    params.drawWindowFunc = drawWindow;
    params.handleMouseClickFunc = handleClick;
    params.handleKeyFunc = handleKey;
    params.handleCursorFunc = handleCursor;
    params.handleMouseWheelFunc = handleWheel;
    params.refcon = this;
    params.decorateAsFloatingWindow = decoration;
    params.layer = xplm_WindowLayerFloatingWindows;
    params.handleRightClickFunc = handleRightClick;
    window = XPLMCreateWindowEx(&params);
    // Throwing from the constructor means no object exists, so its destructor will not run.
    if (!window)
        throw std::runtime_error("Couldn't create window");
    moveFromOrToVR(vrEnabled());
}

void FloatingWindow::moveFromOrToVR(bool toVR) {
    // The requested state is recorded before the visibility check, even when no move follows.
    vrRequested = toVR;
    const void* handle = window;
    if (!isVisible()) {
        LogService::getInstance().log(LogService::info, kTag,
                                      "window[{}] vr state change detected, but window is not currently visible, ignoring.",
                                      handle);
        // A hidden window is not moved; setVisible(true) checks the VR state again.
        return;
    }
    if (toVR && !inVR) {
        LogService::getInstance().log(LogService::info, kTag, "window[{}] moving into vr", handle);
        XPLMSetWindowPositioningMode(window, xplm_WindowVR, -1);
        inVR = true;
    } else if (!toVR && inVR) {
        LogService::getInstance().log(LogService::info, kTag, "window[{}] moving out of vr", handle);
        XPLMSetWindowPositioningMode(window, xplm_WindowPositionFree, -1);
        inVR = false;
        // Leaving VR places the window back on the desktop at the inset position, using the
        // current width and height.
        placeOnDesktop();
    }
}

void FloatingWindow::setVisible(bool visible) {
    XPLMSetWindowIsVisible(window, visible ? 1 : 0);
    if (visible)
        moveFromOrToVR(vrEnabled());
}

bool FloatingWindow::isVisible() const { return window && XPLMGetWindowIsVisible(window) != 0; }

bool FloatingWindow::isPoppedOut() const { return window && XPLMWindowIsPoppedOut(window) != 0; }

void FloatingWindow::popOut() {
    if (window)
        XPLMSetWindowPositioningMode(window, xplm_WindowPopOut, -1);
}

void FloatingWindow::setTitle(const char* title) { XPLMSetWindowTitle(window, title); }

// Passing null gives the keyboard focus back to the simulator.
void FloatingWindow::requestInputFocus(bool take) { XPLMTakeKeyboardFocus(take ? window : nullptr); }

bool FloatingWindow::hasInputFocus() const { return XPLMHasKeyboardFocus(window) != 0; }

void FloatingWindow::reportClose() {
    if (closeCallback)
        closeCallback(*this);
}

void FloatingWindow::onDraw() {
    updateMatrices();
    if (drawCallback)
        drawCallback(*this);
}

bool FloatingWindow::onClick(int x, int y, int status) {
    return clickCallback ? clickCallback(*this, x, y, status) : false;
}

// Returning true means the click is consumed, so it does not reach the simulator.
bool FloatingWindow::onRightClick(int, int, int) { return true; }

void FloatingWindow::onKey(char key, int flags, char virtualKey, bool losingFocus) {
    // Focus-loss events are not forwarded; the callback receives virtualKey before flags, which is
    // the reverse of this method's parameters.
    if (!losingFocus && keyCallback)
        keyCallback(*this, key, virtualKey, flags);
}

// The default cursor is returned, so the simulator chooses the cursor.
int FloatingWindow::onCursor(int, int) { return xplm_CursorDefault; }

bool FloatingWindow::onMouseWheel(int, int, int, int) { return true; }

void FloatingWindow::updateMatrices() {
    // Geometry is in boxels, and top is greater than bottom.
    XPLMGetWindowGeometry(window, &left, &top, &right, &bottom);
    // The corners use the matrices of the previous draw; at the first draw there are none yet, so they
    // are read first rather than leaving the corners meaningless for that frame.
    auto readMatrices = [this] {
        if (modelviewMatrixRef)
            XPLMGetDatavf(modelviewMatrixRef, modelviewMatrix, 0, 16);
        if (projectionMatrixRef)
            XPLMGetDatavf(projectionMatrixRef, projectionMatrix, 0, 16);
        if (viewportRef)
            XPLMGetDatavi(viewportRef, viewport, 0, 4);
        matricesRead = true;
    };
    if (!matricesRead)
        readMatrices();
    boxelsToNDC(left, bottom, ndcLeft, ndcBottom);
    boxelsToNDC(right, top, ndcRight, ndcTop);
    // The stored size follows any resize made in the simulator, and placeOnDesktop then uses it.
    width = right - left;
    height = top - bottom;
    // The fresh matrices are kept for the next draw's conversion.
    readMatrices();
}

void FloatingWindow::boxelsToNDC(int x, int y, float& ndcX, float& ndcY) const {
    const float point[4] = {static_cast<float>(x), static_cast<float>(y), 0.0f, 1.0f};
    float eye[4], clip[4];
    // Boxel coordinates are treated as a point at z 0, w 1 and sent through modelview and then
    // projection.
    multMatrixVec4f(eye, modelviewMatrix, point);
    multMatrixVec4f(clip, projectionMatrix, eye);
    if (clip[3] == 0.0f) {
        // No projection (yet): nothing to divide by.
        ndcX = 0.0f;
        ndcY = 0.0f;
        return;
    }
    const float reciprocal = 1.0f / clip[3];
    // Perspective divide: clip (4, 2, 0, 2) gives NDC (2, 1).
    ndcX = clip[0] * reciprocal;
    ndcY = clip[1] * reciprocal;
}

void FloatingWindow::boxelsToNative(int x, int y, int& nativeX, int& nativeY) const {
    float ndcX = 0.0f, ndcY = 0.0f;
    boxelsToNDC(x, y, ndcX, ndcY);
    // NDC -1..1 maps across the viewport (x, y, width, height); NDC 0 in viewport {0, 0, 1920,
    // 1080} gives (960, 540), and the cast truncates toward zero.
    nativeX = static_cast<int>((ndcX * 0.5f + 0.5f) * static_cast<float>(viewport[2]) + static_cast<float>(viewport[0]));
    nativeY = static_cast<int>((ndcY * 0.5f + 0.5f) * static_cast<float>(viewport[3]) + static_cast<float>(viewport[1]));
}

}  // namespace yarlo::ui
