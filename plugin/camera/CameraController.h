#pragma once
// The base of the camera's controllers: the state of the arrow keys, the look keys, a right-button
// drag and a camera position, with the operations through which the camera drives every controller.
#include <XPLMCamera.h>

#include <map>

namespace quorin {

class CameraController {
public:
    // Virtual key codes of the arrow keys.
    static constexpr char kLeft = 37;
    static constexpr char kUp = 38;
    static constexpr char kRight = 39;
    static constexpr char kDown = 40;
    // Look-key codes of the plug-in's commands.
    static constexpr char kLookUp = 1;
    static constexpr char kLookDown = 2;
    static constexpr char kLookLeft = 3;
    static constexpr char kLookRight = 4;
    static constexpr char kFaster = 5;
    static constexpr char kSlower = 6;

    CameraController();
    virtual ~CameraController() = default;

    virtual void update(float dt);
    virtual void setEnabled(bool value);
    virtual XPLMCameraPosition_t& getPosition();

    bool isEnabled() const { return enabled; }

    // Key flags as the simulator gives them (down 8, up 16); nothing happens while focus is lost.
    void onKey(int flags, char key, bool losingFocus);
    void setLookKey(bool pressed, char code);
    // Mouse status 1 down, 2 drag, 3 up. Works only while enabled; true when it did.
    bool onRightClick(int x, int y, int status);

protected:
    std::map<char, bool> keys;
    std::map<char, bool> lookKeys;
    XPLMCameraPosition_t position{};
    bool enabled = false;
    int dragStartX = 0;
    int dragStartY = 0;
    bool dragging = false;
    float dragDeltaX = 0.0f;
    float dragDeltaY = 0.0f;
};

}  // namespace quorin
