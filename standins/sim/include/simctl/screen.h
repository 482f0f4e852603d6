#pragma once
// The simulator's screen: its size in boxels (one boxel is one pixel here) and the mouse on it.
namespace simctl {

// The whole screen is one monitor whose global bounds are left 0, bottom 0, right width, top height.
// After reset() it is 1024 x 768 with the mouse at (0, 0). A new size also resizes the window
// framebuffer of the GL area (simctl/gl.h) at the next frame.
void setScreenSize(int width, int height);
int screenWidth();
int screenHeight();

// Mouse position in global boxels, origin at the bottom left (XPLMGetMouseLocationGlobal).
void setMouseLocation(int x, int y);

}  // namespace simctl
