// The simulator's clock as datarefs: the speed factor it actually achieves.
#include <simctl/datarefs.h>

namespace simctl {
namespace {

BuiltinTable timeDatarefs({
    {"sim/time/sim_speed_actual_ogl", xplmType_Float, false, 0, 1.0},
});

}  // namespace
}  // namespace simctl
