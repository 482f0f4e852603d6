/*
 * Tracks which window edges a press grabbed and reshapes the window on each drag, clamped to the
 * screen's global bounds and the minimum size. The cursor shows the edge under the mouse, or keeps
 * the grabbed one's shape while dragging.
 */
#include "plugin/windows/WindowResizer.h"

namespace quorin {

XPLMWindowID WindowResizer::window() const {
    return callback && callback->getWindow ? callback->getWindow() : nullptr;
}

bool WindowResizer::onClick(int x, int y, int status) {
    // Without a window there is no edge to take.
    const XPLMWindowID id = window();
    if (!id) {
        // Dropping the grabbed edges ends any drag when the window goes away.
        horizontalEdge = verticalEdge = 0;
        return false;
    }
    int left = 0, top = 0, right = 0, bottom = 0;
    XPLMGetWindowGeometry(id, &left, &top, &right, &bottom);
    // The screen's global bounds, in boxels like the window: the screen need not start at (0, 0), and
    // a boxel may be more than one pixel.
    int screenLeft = 0, screenTop = 0, screenRight = 0, screenBottom = 0;
    XPLMGetScreenBoundsGlobal(&screenLeft, &screenTop, &screenRight, &screenBottom);

    if (status == xplm_MouseDown) {
        // When both edges are in reach, as in a window narrower than twice edgeWidth, right wins
        // over left and top over bottom; a point beyond an edge also counts, as its distance is
        // negative.
        horizontalEdge = right - x < edgeWidth ? 2 : (x - left < edgeWidth ? 1 : 0);
        verticalEdge = top - y < edgeWidth ? 1 : (y - bottom < edgeWidth ? 2 : 0);
        lastX = x;
        lastY = y;
    } else if (status == xplm_MouseDrag) {
        const int dx = x - lastX, dy = y - lastY;
        if (horizontalEdge == 1) {
            left += dx;
            if (left < screenLeft)
                left = screenLeft;
            // The minimum width is applied after the screen clamp, so it wins: with right at 800,
            // dragging left to 600 sets left to 500.
            if (right - left < kMinWidth)
                left = right - kMinWidth;
            // The anchor moves only along an axis being dragged.
            lastX = x;
        } else if (horizontalEdge == 2) {
            right += dx;
            if (right > screenRight)
                right = screenRight;
            if (right - left < kMinWidth)
                right = left + kMinWidth;
            lastX = x;
        }
        if (verticalEdge == 1) {
            top += dy;
            if (top > screenTop)
                top = screenTop;
            if (top - bottom < kMinHeight)
                top = bottom + kMinHeight;
            lastY = y;
        } else if (verticalEdge == 2) {
            bottom += dy;
            if (bottom < screenBottom)
                bottom = screenBottom;
            if (top - bottom < kMinHeight)
                bottom = top - kMinHeight;
            lastY = y;
        }
        // A drag with no grabbed edge is left to other handlers.
        if (horizontalEdge == 0 && verticalEdge == 0)
            return false;
        XPLMSetWindowGeometry(id, left, top, right, bottom);
    } else if (status == xplm_MouseUp) {
        horizontalEdge = verticalEdge = 0;
        return false;
    }
    return horizontalEdge != 0 || verticalEdge != 0;
}

int WindowResizer::onCursor(int x, int y) {
    // During a drag the shape set before the press is kept, even if the mouse leaves the edge.
    if (horizontalEdge != 0 || verticalEdge != 0)
        return cursor.updateCursor();
    CustomCursor::Type shape = CustomCursor::Default;
    if (const XPLMWindowID id = window()) {
        int left = 0, top = 0, right = 0, bottom = 0;
        XPLMGetWindowGeometry(id, &left, &top, &right, &bottom);
        const bool nearRight = right - x < edgeWidth, nearLeft = x - left < edgeWidth;
        const bool nearTop = top - y < edgeWidth, nearBottom = y - bottom < edgeWidth;
        // Corners take diagonal shapes: top-right and bottom-left share one, top-left and
        // bottom-right the other.
        if (nearRight)
            shape = nearTop ? CustomCursor::ResizeTopRightBottomLeft
                            : (nearBottom ? CustomCursor::ResizeTopLeftBottomRight : CustomCursor::ResizeLeftRight);
        else if (nearLeft)
            shape = nearTop ? CustomCursor::ResizeTopLeftBottomRight
                            : (nearBottom ? CustomCursor::ResizeTopRightBottomLeft : CustomCursor::ResizeLeftRight);
        else if (nearTop || nearBottom)
            shape = CustomCursor::ResizeUpDown;
    }
    cursor.setCursor(shape);
    return cursor.updateCursor();
}

}  // namespace quorin
