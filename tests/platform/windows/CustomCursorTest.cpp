// The cursor shapes of the plug-in's window movers and resizers, as Windows system cursors.
#include "plugin/windows/CustomCursor.h"

#include <XPLMDisplay.h>

#include <windows.h>

#include <gtest/gtest.h>

using quorin::CustomCursor;

namespace {

HCURSOR systemCursor(LPCWSTR id) { return LoadCursorW(nullptr, id); }

// A shape none of the cases sets, so that a change (or none) shows.
void startFromWait() {
    SetCursor(systemCursor(IDC_WAIT));
    ASSERT_EQ(GetCursor(), systemCursor(IDC_WAIT));
}

TEST(CustomCursorTest, EachShapeShowsItsSystemCursorAndAsksForACustomCursor) {
    const std::pair<CustomCursor::Type, LPCWSTR> shapes[] = {
        {CustomCursor::Hand, IDC_HAND},
        {CustomCursor::ResizeLeftRight, IDC_SIZEWE},
        {CustomCursor::ResizeUpDown, IDC_SIZENS},
        {CustomCursor::ResizeTopLeftBottomRight, IDC_SIZENWSE},
        {CustomCursor::ResizeTopRightBottomLeft, IDC_SIZENESW},
        {CustomCursor::Move, IDC_SIZEALL},
    };
    for (const auto& [type, id] : shapes) {
        SCOPED_TRACE(static_cast<int>(type));
        startFromWait();
        CustomCursor cursor;
        cursor.setCursor(type);
        EXPECT_EQ(cursor.updateCursor(), xplm_CursorCustom);
        EXPECT_EQ(GetCursor(), systemCursor(id));
    }
}

TEST(CustomCursorTest, DefaultOrUnknownShapeLeavesTheCursorToTheSimulator) {
    for (const int type : {0, 7, -1}) {
        SCOPED_TRACE(type);
        startFromWait();
        CustomCursor cursor(static_cast<CustomCursor::Type>(type));
        EXPECT_EQ(cursor.updateCursor(), xplm_CursorDefault);
        EXPECT_EQ(GetCursor(), systemCursor(IDC_WAIT));
    }
}

}  // namespace
