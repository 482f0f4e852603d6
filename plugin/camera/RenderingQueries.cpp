/*
 * Reads graphics-setting datarefs on demand; each query looks up its handle once and reads the
 * current value on every call.
 */
#include "plugin/camera/RenderingQueries.h"

#include "framework/core/ppl/DataRef.h"

namespace quorin::utilities {

int getRenderingBackend() {
    static PPL::DataRef<int> modernDriverRef("sim/graphics/view/using_modern_driver", PPL::ReadOnly);
    return modernDriverRef > 0 ? 1 : 0;
}

bool isOpenGLMediumLowSettings() {
    static PPL::DataRef<int> hdrRef("sim/graphics/settings/HDR_on", PPL::ReadOnly);
    // The modern driver answers false whatever HDR says.
    if (getRenderingBackend() == 1)
        return false;
    return hdrRef == 0;
}

bool isHDR() {
    static PPL::DataRef<int> hdrRef("sim/graphics/settings/HDR_on", PPL::ReadOnly);
    return hdrRef > 0;
}

}  // namespace quorin::utilities
