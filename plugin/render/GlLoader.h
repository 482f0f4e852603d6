#pragma once
// The OpenGL functions come through libepoxy, which resolves them from the simulator's current
// context on first use. Without a current context that first call would abort the process, so the
// plug-in checks for one first.
namespace quorin::render {

// True when the calling thread has a current OpenGL context (GLX or EGL, whichever the process has
// loaded) and libepoxy can serve its functions.
bool loadGlFunctions();

}  // namespace quorin::render
