#pragma once
// Questions about the simulator's graphics settings that pick the model renderer's drawing path.

namespace quorin::utilities {

// 1 with the simulator's modern driver, 0 with OpenGL.
int getRenderingBackend();
// True with OpenGL and HDR off.
bool isOpenGLMediumLowSettings();
bool isHDR();

}  // namespace quorin::utilities
