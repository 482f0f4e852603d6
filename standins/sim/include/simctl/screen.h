#pragma once
// The simulator's screen: one monitor on the global desktop, its UI scale, and the mouse on it.
//
// Window geometry, the mouse and the screen bounds are global desktop boxels (origin bottom left, y up).
// The screen is the rectangle (left, bottom) to (left + width, bottom + height) of that desktop; its
// pixels are its boxels times the UI scale. After reset() it is 1024 x 768 boxels at (0, 0), scale 1,
// with the mouse at (0, 0).
//
// What the plug-in API reports:
// - XPLMGetScreenBoundsGlobal and XPLMGetAllMonitorBoundsGlobal (monitor 0): left, bottom + height,
//   left + width, bottom, in boxels;
// - XPLMGetScreenSize: the main window's size in pixels (boxels x scale), as the simulator documents it;
// - XPLMGetAllMonitorBoundsOS (monitor 0): 0, height, width, 0 in pixels: the operating system's desktop
//   holds the monitor at its origin, so an OS pixel is (boxel - screen corner) x scale.
// The window framebuffer of the GL area (simctl/gl.h), "sim/graphics/view/window_width" and
// "window_height" and the viewport are in pixels; in the 2D drawing phases and while windows are drawn
// the projection maps the screen's global boxels onto those pixels.
namespace simctl {

// A new size also resizes the window framebuffer at the next frame and moves every free window's edges
// by their gravity (simctl/windows.h).
void setScreenSize(int widthBoxels, int heightBoxels);
// Global boxels of the screen's bottom-left corner. Windows keep their global coordinates.
void setDesktopOrigin(int left, int bottom);
// Pixels per boxel, for example 2 for a 200 % UI scale; values that are not positive are refused as a
// fault. Window geometry stays in boxels; the framebuffer follows at the next frame.
void setUiScale(float pixelsPerBoxel);

int screenLeft();
int screenBottom();
int screenWidth();    // boxels
int screenHeight();   // boxels
float uiScale();
// The screen in pixels (boxels x scale, rounded): the window framebuffer's size.
int screenWidthPixels();
int screenHeightPixels();

// Mouse position in global boxels, origin at the bottom left (XPLMGetMouseLocationGlobal).
void setMouseLocation(int x, int y);

}  // namespace simctl
