/*
 * Default behaviour for the camera's controllers: it keeps the arrow-key map up to date from key
 * events, sets look-key states only for codes already in that map, and turns right-button events
 * into a drag offset from the press point, while update does nothing at this level.
 */
#include "plugin/camera/CameraController.h"

namespace quorin {
namespace {
constexpr int kKeyDownFlag = 8;
constexpr int kKeyUpFlag = 16;
constexpr int kMouseDown = 1;
constexpr int kMouseDrag = 2;
constexpr int kMouseUp = 3;
}  // namespace

// Only the four arrow keys are seeded, so onKey ignores every other key; lookKeys stays empty
// here, so setLookKey changes nothing until an entry for its code exists.
CameraController::CameraController() : keys{{kLeft, false}, {kUp, false}, {kRight, false}, {kDown, false}} {}

void CameraController::update(float) {}

void CameraController::setEnabled(bool value) { enabled = value; }

XPLMCameraPosition_t& CameraController::getPosition() { return position; }

void CameraController::onKey(int flags, char key, bool losingFocus) {
    if (losingFocus)
        return;
    auto entry = keys.find(key);
    if (entry == keys.end())
        return;
    // The down bit wins when both bits are set; a flag word with neither bit leaves the key as it
    // was.
    if (flags & kKeyDownFlag)
        entry->second = true;
    else if (flags & kKeyUpFlag)
        entry->second = false;
}

void CameraController::setLookKey(bool pressed, char code) {
    auto entry = lookKeys.find(code);
    if (entry != lookKeys.end())
        entry->second = pressed;
}

bool CameraController::onRightClick(int x, int y, int status) {
    if (!enabled)
        return false;
    switch (status) {
    case kMouseDown:
        dragStartX = x;
        dragStartY = y;
        dragDeltaX = 0.0f;
        dragDeltaY = 0.0f;
        dragging = true;
        break;
    case kMouseDrag:
        // The delta is measured from the press point, not the previous event: a press at (100, 50)
        // then a drag to (130, 40) gives 30 and -10.
        dragDeltaX = static_cast<float>(x - dragStartX);
        dragDeltaY = static_cast<float>(y - dragStartY);
        break;
    case kMouseUp:
        dragging = false;
        break;
    default:
        break;
    }
    // Any status, an unknown one included, counts as handled while the controller is enabled.
    return true;
}

}  // namespace quorin
