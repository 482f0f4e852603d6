#pragma once
// Drags a simulator window, or a rectangle its owner exposes, by the mouse.
#include "plugin/windows/CustomCursor.h"

#include <XPLMDisplay.h>

#include <functional>
#include <memory>

namespace quorin {

class WindowMover {
public:
    struct Callback {
        std::function<XPLMWindowID()> getWindow;
        std::function<void(int* left, int* top, int* right, int* bottom)> getGeometry;
        std::function<void(int left, int top, int right, int bottom)> setGeometry;
    };

    WindowMover() : cursor(CustomCursor::Move) {}

    void setCallback(std::shared_ptr<Callback> newCallback) { callback = std::move(newCallback); }
    // Takes every event: a press remembers the point, a drag moves the rectangle by the mouse's movement.
    bool onClick(int x, int y, int status);
    int onCursor(int x, int y);

private:
    int lastX = 0;
    int lastY = 0;
    CustomCursor cursor;
    std::shared_ptr<Callback> callback;
};

}  // namespace quorin
