#pragma once
// The simulator's pilot's-head datarefs: the cockpit view's eye position relative to the aircraft
// (metres) and its heading, pitch and roll (degrees).

namespace quorin {

void writePilotsHead(float x, float y, float z, float heading, float pitch, float roll);

}  // namespace quorin
