/*
 * Moves a window, or a rectangle its owner supplies, by the mouse's movement between drag events.
 */
#include "plugin/windows/WindowMover.h"

namespace quorin {

bool WindowMover::onClick(int x, int y, int status) {
    if (status == xplm_MouseDown) {
        lastX = x;
        lastY = y;
        return true;
    }
    if (status != xplm_MouseDrag)
        return true;
    // An unset window getter names no window: there is nothing to read or move.
    auto window = [this]() -> XPLMWindowID { return callback->getWindow ? callback->getWindow() : nullptr; };
    int left = 0, top = 0, right = 0, bottom = 0;
    // Without a callback the geometry stays zero and nothing is set.
    if (callback) {
        if (callback->getGeometry)
            callback->getGeometry(&left, &top, &right, &bottom);
        else if (XPLMWindowID id = window())
            XPLMGetWindowGeometry(id, &left, &top, &right, &bottom);
    }
    // Deltas are from the last event: from (100, 100) to (110, 95) shifts every edge by +10 and
    // -5.
    const int dx = x - lastX, dy = y - lastY;
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
    if (callback) {
        if (callback->setGeometry)
            callback->setGeometry(left, top, right, bottom);
        else if (XPLMWindowID id = window())
            XPLMSetWindowGeometry(id, left, top, right, bottom);
    }
    // Each drag moves from the previous point, so the rectangle follows the mouse step by step.
    lastX = x;
    lastY = y;
    return true;
}

int WindowMover::onCursor(int, int) { return cursor.updateCursor(); }

}  // namespace quorin
