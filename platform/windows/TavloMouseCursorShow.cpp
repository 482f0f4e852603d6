// The cursor kinds of the engine's mouse-cursor channel shown as Windows system cursors.
#include "framework/ui/TavloMouseCursor.h"

#include <windows.h>

#include <map>

namespace yarlo {

// Looks the kind up in a fixed table, built once. LoadCursorW with a null module loads a shared
// system cursor, which is never destroyed here.
HCURSOR TavloMouseCursor::systemCursorForKind(const std::string& kind) {
    // Built once; "none" has no cursor.
    static const std::map<std::string, LPCWSTR> kCursors = {
        {"allScroll", IDC_SIZEALL},
        {"basic", IDC_ARROW},
        {"click", IDC_HAND},
        {"forbidden", IDC_NO},
        {"help", IDC_HELP},
        {"move", IDC_SIZEALL},
        {"none", nullptr},
        {"noDrop", IDC_NO},
        {"precise", IDC_CROSS},
        {"progress", IDC_APPSTARTING},
        {"text", IDC_IBEAM},
        {"resizeColumn", IDC_SIZEWE},
        {"resizeDown", IDC_SIZENS},
        {"resizeDownLeft", IDC_SIZENESW},
        {"resizeDownRight", IDC_SIZENWSE},
        {"resizeLeft", IDC_SIZEWE},
        {"resizeLeftRight", IDC_SIZEWE},
        {"resizeRight", IDC_SIZEWE},
        {"resizeRow", IDC_SIZENS},
        {"resizeUp", IDC_SIZENS},
        {"resizeUpDown", IDC_SIZENS},
        {"resizeUpLeft", IDC_SIZENWSE},
        {"resizeUpRight", IDC_SIZENESW},
        {"resizeUpLeftDownRight", IDC_SIZENWSE},
        {"resizeUpRightDownLeft", IDC_SIZENESW},
        {"wait", IDC_WAIT},
    };
    const auto found = kCursors.find(kind);
    // An unknown kind falls back to the arrow; for example, "resizeDiagonal" is not in the table
    // and gives IDC_ARROW.
    const LPCWSTR id = found == kCursors.end() ? IDC_ARROW : found->second;
    // "none" maps to a null id and so returns a null cursor.
    return id ? LoadCursorW(nullptr, id) : nullptr;
}

// A null cursor, from "none" or from a failed load, leaves the current cursor unchanged rather
// than hiding it.
void TavloMouseCursor::showCurrentCursor() {
    if (HCURSOR cursor = systemCursorForKind(getCurrentKind()))
        SetCursor(cursor);
}

}  // namespace yarlo
