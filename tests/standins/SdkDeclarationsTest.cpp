// Our declarations of the simulator's API carry the simulator's own signatures, so that code built
// against them also builds against the official SDK. Checked when this file compiles.
#include <XPLMGraphics.h>

#include <type_traits>

// The simulator takes the text as char*, not const char*: callers must pass a modifiable buffer.
static_assert(std::is_same_v<decltype(&XPLMDrawString), void (*)(float*, int, int, char*, int*, XPLMFontID)>);
