/*
 * Writes a complete pilot's-head pose to the simulator's six pilots_head datarefs in one call.
 */
#include "plugin/camera/PilotsHead.h"

#include "framework/core/ppl/DataRef.h"

namespace quorin {

void writePilotsHead(float x, float y, float z, float heading, float pitch, float roll) {
    // The dataref handles are looked up on the first call only and reused afterwards; each call
    // writes all six values.
    static PPL::DataRef<float> headX("sim/graphics/view/pilots_head_x", PPL::ReadWrite);
    static PPL::DataRef<float> headY("sim/graphics/view/pilots_head_y", PPL::ReadWrite);
    static PPL::DataRef<float> headZ("sim/graphics/view/pilots_head_z", PPL::ReadWrite);
    static PPL::DataRef<float> headPsi("sim/graphics/view/pilots_head_psi", PPL::ReadWrite);
    static PPL::DataRef<float> headThe("sim/graphics/view/pilots_head_the", PPL::ReadWrite);
    static PPL::DataRef<float> headPhi("sim/graphics/view/pilots_head_phi", PPL::ReadWrite);
    headX = x;
    headY = y;
    headZ = z;
    headPsi = heading;
    headThe = pitch;
    headPhi = roll;
}

}  // namespace quorin
