#include "plugin/render/GlLoader.h"

#include <dlfcn.h>
#include <epoxy/gl.h>

namespace quorin::render {
namespace {

using GetCurrentContext = void* (*)();

// Asks a GL window-system library that the process already has loaded for its current context.
bool hasCurrentContext(const char* library, const char* function) {
    void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return false;
    const auto getCurrent = reinterpret_cast<GetCurrentContext>(dlsym(handle, function));
    const bool current = getCurrent && getCurrent() != nullptr;
    dlclose(handle);
    return current;
}

}  // namespace

bool loadGlFunctions() {
    const bool current = hasCurrentContext("libGLX.so.0", "glXGetCurrentContext") ||
                         hasCurrentContext("libGL.so.1", "glXGetCurrentContext") ||
                         hasCurrentContext("libEGL.so.1", "eglGetCurrentContext");
    return current && epoxy_gl_version() > 0;
}

}  // namespace quorin::render
