// The user aircraft's position, attitude and pilot's eye point, with the simulator's own type sets.
#include <XPLMDataAccess.h>
#include <simctl/datarefs.h>

namespace simctl {
namespace {

constexpr int kDouble = xplmType_Float | xplmType_Double;   // the simulator reports doubles as float too

BuiltinTable positionDatarefs({
    {"sim/flightmodel/position/local_x", kDouble, true},
    {"sim/flightmodel/position/local_y", kDouble, true},
    {"sim/flightmodel/position/local_z", kDouble, true},
    {"sim/flightmodel/position/theta", xplmType_Float, true},
    {"sim/flightmodel/position/phi", xplmType_Float, true},
    {"sim/flightmodel/position/psi", xplmType_Float, true},
    {"sim/aircraft/view/acf_peX", xplmType_Float, true},
    {"sim/aircraft/view/acf_peY", xplmType_Float, true},
    {"sim/aircraft/view/acf_peZ", xplmType_Float, true},
});

}  // namespace
}  // namespace simctl
