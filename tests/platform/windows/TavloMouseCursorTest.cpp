// The engine's cursor kinds shown as Windows system cursors.
#include "framework/ui/TavloMouseCursor.h"

#include <windows.h>

#include <gtest/gtest.h>

using yarlo::TavloMouseCursor;

namespace {

// LoadCursorW with no module returns the shared system cursor, which is the same handle on every
// call, so the tests can compare handles directly.
HCURSOR systemCursor(LPCWSTR id) { return LoadCursorW(nullptr, id); }

// A shape none of the cases sets, so that a change (or none) shows.
void startFromWait() {
    // IDC_WAIT appears in no case except "wait" in the mapping test, so a cursor left at WAIT
    // shows that nothing was set.
    SetCursor(systemCursor(IDC_WAIT));
    ASSERT_EQ(GetCursor(), systemCursor(IDC_WAIT));
}

// Several kinds share one system cursor; for example, resizeLeft, resizeRight and resizeColumn all
// map to IDC_SIZEWE.
TEST(TavloMouseCursorTest, EveryKindOfTheEngineMapsToItsSystemCursor) {
    const std::pair<const char*, LPCWSTR> kinds[] = {
        {"allScroll", IDC_SIZEALL},          {"basic", IDC_ARROW},
        {"click", IDC_HAND},                 {"forbidden", IDC_NO},
        {"help", IDC_HELP},                  {"move", IDC_SIZEALL},
        {"noDrop", IDC_NO},                  {"precise", IDC_CROSS},
        {"progress", IDC_APPSTARTING},       {"text", IDC_IBEAM},
        {"resizeColumn", IDC_SIZEWE},        {"resizeDown", IDC_SIZENS},
        {"resizeDownLeft", IDC_SIZENESW},    {"resizeDownRight", IDC_SIZENWSE},
        {"resizeLeft", IDC_SIZEWE},          {"resizeLeftRight", IDC_SIZEWE},
        {"resizeRight", IDC_SIZEWE},         {"resizeRow", IDC_SIZENS},
        {"resizeUp", IDC_SIZENS},            {"resizeUpDown", IDC_SIZENS},
        {"resizeUpLeft", IDC_SIZENWSE},      {"resizeUpRight", IDC_SIZENESW},
        {"resizeUpLeftDownRight", IDC_SIZENWSE}, {"resizeUpRightDownLeft", IDC_SIZENESW},
        {"wait", IDC_WAIT},
        // Kinds are compared exactly; anything else is the arrow.
        {"Basic", IDC_ARROW},                {"grab", IDC_ARROW},
        {"", IDC_ARROW},
    };
    for (const auto& [kind, id] : kinds) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(TavloMouseCursor::systemCursorForKind(kind), systemCursor(id));
    }
    // "none" maps to no cursor at all, unlike unknown kinds, which get the arrow.
    EXPECT_EQ(TavloMouseCursor::systemCursorForKind("none"), nullptr);
}

TEST(TavloMouseCursorTest, ShowingTheCurrentKindSetsItsCursorAndNoneLeavesTheCursorAlone) {
    const std::pair<const char*, LPCWSTR> cases[] = {
        {"resizeUpLeft", IDC_SIZENWSE}, {"text", IDC_IBEAM}, {"unknownKind", IDC_ARROW}, {"none", IDC_WAIT}};
    for (const auto& [kind, id] : cases) {
        SCOPED_TRACE(kind);
        startFromWait();
        // A new object for each case, so no kind carries over from the case before.
        TavloMouseCursor cursor;
        cursor.setCurrentKind(kind);
        cursor.showCurrentCursor();
        EXPECT_EQ(GetCursor(), systemCursor(id));
    }
}

}  // namespace
