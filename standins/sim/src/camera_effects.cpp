// Flight-model values that the camera's head effects read, with the simulator's type sets and writability.
#include <XPLMDataAccess.h>
#include <simctl/datarefs.h>

namespace simctl {
namespace {

const BuiltinTable cameraEffectDatarefs({
    {"sim/flightmodel/position/R", xplmType_Float, false},   // yaw rate, degrees per second
});

}  // namespace
}  // namespace simctl
