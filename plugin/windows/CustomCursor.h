#pragma once
// The cursor shape a window mover or resizer wants shown. Each platform's updateCursor shows it (or not)
// and gives the simulator's cursor status.
namespace quorin {

class CustomCursor {
public:
    enum Type {
        Default = 0,
        Hand = 1,
        ResizeLeftRight = 2,
        ResizeUpDown = 3,
        ResizeTopLeftBottomRight = 4,
        ResizeTopRightBottomLeft = 5,
        Move = 6,
    };

    explicit CustomCursor(Type type = Default) : type(type) {}

    void setCursor(Type newType) { type = newType; }
    Type getCursor() const { return type; }
    // The simulator's cursor status for the held shape.
    int updateCursor();

private:
    Type type;
};

}  // namespace quorin
