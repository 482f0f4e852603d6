// The simulator's view and rendering settings and the pilot's head of the cockpit view, with their real
// type sets and writability.
#include <XPLMDataAccess.h>
#include <simctl/camera.h>
#include <simctl/datarefs.h>

namespace simctl {
namespace {

constexpr int kFloat = xplmType_Float;
constexpr int kInt = xplmType_Int;

const BuiltinTable viewDatarefs({
    {"sim/graphics/view/pilots_head_x", kFloat, true},
    {"sim/graphics/view/pilots_head_y", kFloat, true},
    {"sim/graphics/view/pilots_head_z", kFloat, true},
    {"sim/graphics/view/pilots_head_psi", kFloat, true},
    {"sim/graphics/view/pilots_head_the", kFloat, true},
    {"sim/graphics/view/pilots_head_phi", kFloat, true},
    {"sim/graphics/view/field_of_view_deg", kFloat, true, 0, 60.0},
    {"sim/graphics/view/view_type", kInt, true, 0, kView3dCockpit},
    {"sim/graphics/view/view_is_external", kInt, false},
    {"sim/graphics/view/using_modern_driver", kInt, false},
    {"sim/graphics/settings/HDR_on", kInt, true, 0, 1.0},
});

}  // namespace
}  // namespace simctl
