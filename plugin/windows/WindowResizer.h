#pragma once
// Resizes a simulator window by dragging an edge or a corner within `edgeWidth` boxels of it, keeping a
// minimum size of 300 x 100 boxels and the main screen's global bounds.
#include "plugin/windows/CustomCursor.h"

#include <XPLMDisplay.h>

#include <functional>
#include <memory>

namespace quorin {

class WindowResizer {
public:
    struct Callback {
        std::function<XPLMWindowID()> getWindow;
    };

    explicit WindowResizer(int edgeWidth) : edgeWidth(edgeWidth) {}

    void setCallback(std::shared_ptr<Callback> newCallback) { callback = std::move(newCallback); }
    // True while an edge is being dragged (the press that started it included).
    bool onClick(int x, int y, int status);
    int onCursor(int x, int y);
    // The shape chosen by the last cursor query.
    CustomCursor::Type getCursorShape() const { return cursor.getCursor(); }

    static constexpr int kMinWidth = 300;
    static constexpr int kMinHeight = 100;

private:
    XPLMWindowID window() const;

    int edgeWidth;
    int horizontalEdge = 0;   // 0 none, 1 left, 2 right
    int verticalEdge = 0;     // 0 none, 1 top, 2 bottom
    int lastX = 0;
    int lastY = 0;
    CustomCursor cursor;
    std::shared_ptr<Callback> callback;
};

}  // namespace quorin
