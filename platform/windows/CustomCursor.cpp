// The system cursor shapes that the plug-in's window movers and resizers show on Windows.
#include "plugin/windows/CustomCursor.h"

#include <XPLMDisplay.h>

#include <windows.h>

#include <iterator>

namespace quorin {

int CustomCursor::updateCursor() {
    // Hand, ResizeLeftRight, ResizeUpDown, ResizeTopLeftBottomRight, ResizeTopRightBottomLeft, Move.
    static const LPCWSTR kShapes[] = {IDC_HAND, IDC_SIZEWE, IDC_SIZENS, IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZEALL};
    const int index = static_cast<int>(getCursor()) - 1;
    if (index < 0 || index >= static_cast<int>(std::size(kShapes)))
        return xplm_CursorDefault;
    HCURSOR cursor = LoadCursorW(nullptr, kShapes[index]);
    if (!cursor)
        return xplm_CursorDefault;
    SetCursor(cursor);
    return xplm_CursorCustom;
}

}  // namespace quorin
