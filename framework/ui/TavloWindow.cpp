/*
 * Shows one engine-driven UI in a simulator floating window and feeds it the window's input. The
 * constructor makes the binding, connects its signals to the window and prepares the GL objects,
 * and update pumps the engine's due tasks. onDraw copies the binding's latest pixel buffer into
 * frameTexture under the texture lock and asks the engine for a new size when the window and frame
 * sizes differ. It then draws a quad with fixed-function GL or with a shader. The mouse handlers
 * turn simulator coordinates into top-left pixel positions and keep a pressed-buttons mask. On
 * self-decorated windows, drags on the border bands move or resize the window. The key handler
 * routes mapped keys, printable characters and pasted text to the text input.
 */
#include "framework/ui/TavloWindow.h"

#include "framework/core/ppl/DataRef.h"
#include "framework/core/util/SystemUtils.h"
#include "framework/gfx/Texture.h"

#include <XPLMDataAccess.h>
#include <XPLMGraphics.h>

#include <epoxy/gl.h>
#include <utf8.h>

#include <algorithm>
#include <cstdlib>

namespace yarlo::ui {
namespace {

constexpr int kSelfDecorated = xplm_WindowDecorationSelfDecorated;
constexpr int kSelfDecoratedResizable = xplm_WindowDecorationSelfDecoratedResizable;
// This band is added to the left, right and bottom margins of self-decorated windows. Presses in
// it move an edge instead of reaching the engine.
constexpr float kResizeBand = 8.0f;
// In VR, a drag that stays within this many units of the last used point on both axes is sent as a
// hover.
constexpr int kVrDragSlop = 3;
constexpr char kControlV = 0x16;
constexpr std::int64_t kPrimary = kTavloPointerButtonMousePrimary;
constexpr std::int64_t kSecondary = kTavloPointerButtonMouseSecondary;

bool selfDecorated(int decoration) { return decoration == kSelfDecorated || decoration == kSelfDecoratedResizable; }

std::int64_t nonNegative(int size) { return std::max(size, 0); }

}  // namespace

TavloWindow::TavloWindow(int width, int height, int decoration, const std::string& assetPath,
                         const std::string& icuDataPath, std::shared_ptr<gfx::Texture> loadingTexture, bool useShader)
    : FloatingWindow(width, height, decoration), useShader(useShader), loadingTexture(std::move(loadingTexture)) {
    // On an invalid binding the constructor returns before any signal connection or GL object is
    // made.
    binding = std::make_shared<TavloBinding>(assetPath, icuDataPath, TavloBinding::FrameCallback{});
    if (!binding->isValid())
        return;
    binding->textInputActivated.connect([this] { requestInputFocus(true); });
    binding->textInputDeactivated.connect([this] { requestInputFocus(false); });
    binding->platformMessageReceived.connect(
        [this](const TavloPlatformMessage* message) { platformMessageSubscribers.emit(message); });

    // Without the dataref, modernDriver keeps its prior value.
    if (XPLMDataRef driver = XPLMFindDataRef("sim/graphics/view/using_modern_driver"))
        modernDriver = XPLMGetDatai(driver) != 0;

    // Simulator virtual-key codes mapped to text-input special keys; three different codes all
    // mean Enter.
    keyMap = {
        {0x25, TavloTextInput::Left},      {0x27, TavloTextInput::Right},  {0x23, TavloTextInput::End},
        {0x24, TavloTextInput::Home},      {0x08, TavloTextInput::Backspace}, {0x2E, TavloTextInput::Delete},
        {0xBB, TavloTextInput::Enter},     {0xBC, TavloTextInput::Enter},  {0x0D, TavloTextInput::Enter},
    };

    // The buffer holds 6 vertices of 8 floats (32-byte stride). Attribute 0 reads floats 0–3, the
    // position and texture coordinate as onDraw writes them, and attribute 1 reads floats 4–7,
    // which onDraw fills with zeros.
    if (modernDriver && useShader) {
        glGenVertexArrays(1, &vertexArray);
        glGenBuffers(1, &vertexBuffer);
        glBindVertexArray(vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, 6 * 8 * sizeof(float), nullptr, GL_DYNAMIC_DRAW);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(4 * sizeof(float)));
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindVertexArray(0);
    }

    // The engine's frames go into a texture: its surface is held to the largest side one can have.
    GLint largestTexture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largestTexture);
    // A failed or zero query leaves the binding at its default of 16384.
    if (largestTexture > 0)
        binding->setMaxSurfaceSide(static_cast<std::uint64_t>(largestTexture));

    glGenTextures(1, &frameTexture);
    glBindTexture(GL_TEXTURE_2D, frameTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The texture starts with an empty image until onDraw uploads the first frame.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);

    // The first surface size is the constructor's size at a pixel ratio of 1.
    binding->sendWindowMetricsEvent(nonNegative(width), nonNegative(height), 1.0);
}

TavloWindow::~TavloWindow() {
    // The engine shuts down first; nothing it still runs may reach this half-destroyed window.
    if (binding) {
        binding->textInputActivated.disconnect_all();
        binding->textInputDeactivated.disconnect_all();
        binding->platformMessageReceived.disconnect_all();
        binding.reset();
    }
    // The GL objects are deleted only after the engine has shut down.
    if (frameTexture)
        glDeleteTextures(1, &frameTexture);
    if (vertexBuffer)
        glDeleteBuffers(1, &vertexBuffer);
    if (vertexArray)
        glDeleteVertexArrays(1, &vertexArray);
}

void TavloWindow::update(float) {
    if (bindingValid())
        binding->update();
}

bool TavloWindow::isValid() const { return window != nullptr && bindingValid(); }

void TavloWindow::updateAdjustedMetrics() {
    // Only self-decorated windows get the band, and never on the top margin. For example, margins
    // {0,20,0,0} become {8,20,8,8}.
    const float band = selfDecorated(decoration) ? kResizeBand : 0.0f;
    adjustedMargins[0] = windowMargins[0] + band;
    adjustedMargins[1] = windowMargins[1];
    adjustedMargins[2] = windowMargins[2] + band;
    adjustedMargins[3] = windowMargins[3] + band;
    // contentRect is in simulator coordinates with y growing upward, so the top is reduced and the
    // bottom raised by their margins.
    contentRect[0] = static_cast<float>(left) + adjustedMargins[0];
    contentRect[1] = static_cast<float>(top) - adjustedMargins[1];
    contentRect[2] = static_cast<float>(right) - adjustedMargins[2];
    contentRect[3] = static_cast<float>(bottom) + adjustedMargins[3];
    contentWidth = contentRect[2] - contentRect[0];
    contentHeight = contentRect[1] - contentRect[3];
}

std::pair<float, float> TavloWindow::transformWindowsMouseCoord(int x, int y) const {
    // The result has y measured down from the top. Worked case: bottom 100, height 300 and y 350
    // give wy = 300 − 250 = 50.
    return {static_cast<float>(x - left), static_cast<float>(height - (y - bottom))};
}

TavloPointerPhase TavloWindow::getTavloPhaseFromMouseState() const {
    if (buttons != 0)
        return pressed ? kTavloPointerMove : kTavloPointerDown;
    return pressed ? kTavloPointerUp : kTavloPointerHover;
}

void TavloWindow::pressButton(std::int64_t bit) {
    pressed = true;
    buttons |= bit;
}

void TavloWindow::releaseButton(std::int64_t bit) {
    // pressed clears only when no button is left, so releasing the secondary button while the
    // primary is held keeps the gesture going.
    buttons &= ~bit;
    if (buttons == 0)
        pressed = false;
}

// Tests a top-left-origin position against the content box, which starts after the left and top
// adjusted margins.
bool TavloWindow::insideContent(float wx, float wy) const {
    return wx >= adjustedMargins[0] && wx <= adjustedMargins[0] + contentWidth && wy >= adjustedMargins[1] &&
           wy <= adjustedMargins[1] + contentHeight;
}

void TavloWindow::beginDraw() {
    updateMatrices();
    updateAdjustedMetrics();
    // One texture unit, with alpha testing and blending on, and fog, lighting and depth off.
    XPLMSetGraphicsState(0, 1, 0, 1, 1, 0, 0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, frameTexture);
}

unsigned int TavloWindow::idleTexture() const {
    // The loading image is shown only before the first engine frame and only once it has loaded.
    if (!firstFrameShown && loadingTexture && loadingTexture->isLoaded())
        return loadingTexture->getId();
    return frameTexture;
}

// The quad uses the window's own simulator coordinates. Texture v = 0 is placed at the top, so the
// frame's first row appears at the top.
void TavloWindow::drawFixedFunctionQuad(unsigned int texture) const {
    glEnable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2i(left, top);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2i(right, top);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2i(right, bottom);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2i(left, bottom);
    glEnd();
}

void TavloWindow::onDraw() {
    if (!bindingValid())
        return;
    beginDraw();
    const int windowWidth = right - left, windowHeight = top - bottom;
    unsigned int texture = frameTexture;
    if (binding->isTextureValid()) {
        firstFrameShown = true;
        binding->lockTexture();
        const auto frameWidth = static_cast<GLsizei>(binding->getTextureWidth());
        const auto frameHeight = static_cast<GLsizei>(binding->getTextureHeight());
        // A frame the texture already holds is not uploaded again: an idle window costs nothing.
        const bool upload = textureNeedsAllocation || binding->getFrameSerial() != uploadedSerial;
        // A texture of the right size takes the new pixels in place. Otherwise it is reallocated
        // at the frame's size.
        if (upload && !textureNeedsAllocation) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frameWidth, frameHeight, GL_BGRA, GL_UNSIGNED_BYTE,
                            binding->getTextureData());
        } else if (upload) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, frameWidth, frameHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                         binding->getTextureData());
            textureNeedsAllocation = false;
        }
        // The serial is recorded even when nothing was uploaded, so an unchanged frame is skipped
        // next time.
        uploadedSerial = binding->getFrameSerial();
        binding->unlockTexture();
        // Mipmaps are rebuilt from the GL texture, so this can run after the binding's buffer is
        // unlocked.
        if (upload)
            glGenerateMipmap(GL_TEXTURE_2D);
        // Worked case: when the window widens from 400×300 to 500×300, the 400-wide frame triggers
        // a 500×300 request. The next upload then reallocates at the new size.
        if (windowWidth != frameWidth || windowHeight != frameHeight) {
            binding->sendWindowMetricsEvent(nonNegative(windowWidth), nonNegative(windowHeight), 1.0);
            textureNeedsAllocation = true;
        }
    } else {
        texture = idleTexture();
    }

    // Fixed-function drawing is used when the simulator runs no modern driver or the shader is
    // turned off.
    if (!modernDriver || !useShader) {
        drawFixedFunctionQuad(texture);
        return;
    }
    // Two triangles in normalized device coordinates: (L,B),(L,T),(R,B) and (R,B),(L,T),(R,T). v =
    // 1 sits at the bottom, matching the fixed-function quad.
    const float vertices[6 * 8] = {
        ndcLeft, ndcBottom, 0, 1, 0, 0, 0, 0, ndcLeft,  ndcTop,    0, 0, 0, 0, 0, 0,
        ndcRight, ndcBottom, 1, 1, 0, 0, 0, 0, ndcRight, ndcBottom, 1, 1, 0, 0, 0, 0,
        ndcLeft, ndcTop,    0, 0, 0, 0, 0, 0, ndcRight, ndcTop,    1, 0, 0, 0, 0, 0,
    };
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(vertices), vertices);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    texturedQuad.use(nullptr);
    texturedQuad.setUniform("uTexture", texture);
    glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    // The program and vertex array are unbound so the simulator's later drawing finds no state
    // left over from this window.
    glUseProgram(0);
    glBindVertexArray(0);
}

namespace {
// Shared by every engine window: the last press or drag that was used.
int lastX = 0;
int lastY = 0;
}  // namespace

// Moves the window by the top band or one edge by its band. The geometry is read now, not taken from the
// last draw: the simulator may send several drags between two draws.
void TavloWindow::dragSelfDecorated(int x, int y) {
    // Example: a press at x = 500 followed by a drag to 510 gives dx = 10. On the left band, this
    // moves l right by 10 and narrows the window.
    int l = 0, t = 0, r = 0, b = 0;
    XPLMGetWindowGeometry(window, &l, &t, &r, &b);
    const float w = static_cast<float>(r - l), h = static_cast<float>(t - b);
    // wy is measured down from the top, matching the margins' layout.
    const float wx = static_cast<float>(x - l), wy = h - static_cast<float>(y - b);
    const int dx = x - lastX, dy = y - lastY;
    // The bands are tested in order: top handle, then left, right and bottom. The first match
    // wins, and dy moves t and b together, since the simulator's y grows upward.
    if (adjustedMargins[1] < wy && wy <= adjustedMargins[1] + static_cast<float>(topDragHandleSize)) {
        XPLMSetWindowGeometry(window, l + dx, t + dy, r + dx, b + dy);
    } else if (windowMargins[0] <= wx && wx < adjustedMargins[0]) {
        XPLMSetWindowGeometry(window, l + dx, t, r, b);
    } else if (w - adjustedMargins[2] < wx && wx <= w - windowMargins[2]) {
        XPLMSetWindowGeometry(window, l, t, r + dx, b);
    } else if (h - adjustedMargins[3] < wy && wy <= h - windowMargins[3]) {
        XPLMSetWindowGeometry(window, l, t, r, b + dy);
    }
    // The point is recorded after every drag, even one outside every band, so the next delta
    // starts here.
    lastX = x;
    lastY = y;
}

bool TavloWindow::onClick(int x, int y, int status) {
    // The dataref is looked up once and shared by every window.
    static PPL::DataRef<int> vrEnabledRef("sim/graphics/VR/enabled");
    if (!binding)
        return false;
    const auto [wx, wy] = transformWindowsMouseCoord(x, y);

    if (selfDecorated(decoration)) {
        // The simulator sends a self-decorated window the drags of every press in its bounds, also of one
        // on a band outside the content: each press is where the gesture's movement starts.
        if (status == xplm_MouseDown) {
            lastX = x;
            lastY = y;
        } else if (status == xplm_MouseDrag) {
            dragSelfDecorated(x, y);
            return true;
        }
    }

    // Returning false lets the simulator handle presses outside the content box.
    if (!binding->isValid() || !insideContent(wx, wy))
        return false;
    TavloPointerPhase phase;
    switch (status) {
    case xplm_MouseDown:
        lastX = x;
        lastY = y;
        pressButton(kPrimary);
        phase = kTavloPointerDown;
        break;
    case xplm_MouseUp:
        releaseButton(kPrimary);
        phase = kTavloPointerUp;
        break;
    case xplm_MouseDrag:
        // Worked case: with lastX at 100, a drag to 102 stays under the slop and is sent as a
        // hover. lastX is not moved, so the slop keeps counting from the press.
        if (vrEnabledRef != 0 && std::abs(x - lastX) < kVrDragSlop && std::abs(y - lastY) < kVrDragSlop) {
            binding->sendCursorEvent(kTavloPointerHover, wx, wy, buttons);
            return true;
        }
        lastX = x;
        lastY = y;
        phase = kTavloPointerMove;
        break;
    // Any other status drops input focus and is not consumed.
    default:
        requestInputFocus(false);
        return false;
    }
    binding->sendCursorEvent(phase, wx, wy, buttons);
    return true;
}

bool TavloWindow::onRightClick(int x, int y, int status) {
    if (!bindingValid())
        return false;
    const auto [wx, wy] = transformWindowsMouseCoord(x, y);
    // Right clicks are bounded by the whole window size rather than the content box.
    if (wx < 0.0f || wx > static_cast<float>(width) || wy < 0.0f || wy > static_cast<float>(height))
        return false;
    TavloPointerPhase phase;
    switch (status) {
    case xplm_MouseDown:
        pressButton(kSecondary);
        phase = kTavloPointerDown;
        break;
    case xplm_MouseUp:
        releaseButton(kSecondary);
        phase = kTavloPointerUp;
        break;
    case xplm_MouseDrag:
        phase = kTavloPointerMove;
        break;
    default:
        requestInputFocus(false);
        return false;
    }
    binding->sendCursorEvent(phase, wx, wy, buttons);
    return true;
}

int TavloWindow::onCursor(int x, int y) {
    // isResizing is shared by every window. It lets "basic" be restored once when the pointer
    // leaves a band, without overriding kinds the engine chose.
    static bool isResizing = false;
    if (!binding)
        return xplm_CursorDefault;
    const auto [wx, wy] = transformWindowsMouseCoord(x, y);
    if (selfDecorated(decoration)) {
        const float w = static_cast<float>(width), h = static_cast<float>(height);
        const char* kind = nullptr;
        // No resize cursor is offered for the top band.
        if (windowMargins[0] <= wx && wx < adjustedMargins[0])
            kind = "resizeLeft";
        else if (w - adjustedMargins[2] < wx && wx <= w - windowMargins[2])
            kind = "resizeRight";
        else if (h - adjustedMargins[3] < wy && wy <= h - windowMargins[3])
            kind = "resizeDown";
        if (kind) {
            binding->setCursorKind(kind);
            isResizing = true;
        } else if (isResizing) {
            binding->setCursorKind("basic");
            isResizing = false;
        }
    }
    if (binding->isValid() && insideContent(wx, wy))
        binding->sendCursorEvent(kTavloPointerHover, wx, wy, buttons);
    // A basic or empty kind uses the simulator's default cursor; any other kind is shown as a
    // custom cursor.
    if (binding->isCursorBasicKind())
        return xplm_CursorDefault;
    binding->showCurrentCursor();
    return xplm_CursorCustom;
}

bool TavloWindow::onMouseWheel(int x, int y, int wheel, int clicks) {
    // Wheel events over the window are consumed even when nothing is sent.
    if (!bindingValid())
        return true;
    const auto [wx, wy] = transformWindowsMouseCoord(x, y);
    if (wx < 0.0f || wx > static_cast<float>(width) || wy < 0.0f || wy > static_cast<float>(height))
        return true;
    double dx = 0.0, dy = 0.0;
    // Wheel 0 scrolls vertically and wheel 1 horizontally, with the sign flipped: +1 click gives a
    // delta of −1.
    if (wheel == 0)
        dy = -clicks;
    else if (wheel == 1)
        dx = -clicks;
    binding->sendScrollEvent(getTavloPhaseFromMouseState(), wx, wy, dx, dy, 30);
    return true;
}

void TavloWindow::onKey(char key, int flags, char virtualKey, bool losingFocus) {
    if (losingFocus || !bindingValid())
        return;
    // Key releases go straight to the base class and never reach the text input.
    if (flags & xplm_UpFlag) {
        FloatingWindow::onKey(key, flags, virtualKey, false);
        return;
    }
    const bool option = (flags & xplm_OptionAltFlag) != 0, control = (flags & xplm_ControlFlag) != 0;
    if (!option && !control) {
        // Mapped keys are checked first, so a key with a mapping never also sends its character.
        // Only printable ASCII (0x20–0x7E) becomes a character.
        const auto special = keyMap.find(static_cast<unsigned char>(virtualKey));
        const auto character = static_cast<unsigned char>(key);
        if (special != keyMap.end())
            binding->sendSpecialKeyEvent(special->second);
        else if (character >= 0x20 && character <= 0x7E)
            binding->sendCharEvent(character);
        // The base class still sees every key after the text input has taken it.
        FloatingWindow::onKey(key, flags, virtualKey, false);
    } else if (control && key == kControlV) {
        // The clipboard holds whatever other programs put there: text that is not UTF-8 is repaired
        // before it reaches the engine's JSON.
        binding->sendTextEvent(utf8::replace_invalid(util::GetClipboard()));
        FloatingWindow::onKey(kControlV, flags, virtualKey, false);
    } else {
        FloatingWindow::onKey(key, flags, virtualKey, false);
    }
}

}  // namespace yarlo::ui
