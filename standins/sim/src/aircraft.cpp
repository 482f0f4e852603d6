// The user aircraft's datarefs: identity, geographic position, weights, lights, engines, gear and doors,
// with the simulator's type sets and writability (the local position, attitude and eye point are in position.cpp).
#include <XPLMDataAccess.h>
#include <simctl/datarefs.h>

namespace simctl {
namespace {

constexpr int kDouble = xplmType_Float | xplmType_Double;  // the simulator offers its doubles as floats too
constexpr int kFloat = xplmType_Float;
constexpr int kInt = xplmType_Int;
constexpr int kFloats = xplmType_FloatArray;
constexpr int kBytes = xplmType_Data;

const BuiltinTable aircraftDatarefs({
    {"sim/aircraft/view/acf_author", kBytes, true, 500},
    {"sim/aircraft/view/acf_descrip", kBytes, true, 260},
    {"sim/aircraft/view/acf_livery_path", kBytes, false, 1024},
    {"sim/flightmodel/position/latitude", kDouble, false},
    {"sim/flightmodel/position/longitude", kDouble, false},
    {"sim/flightmodel/position/elevation", kDouble, false},
    {"sim/flightmodel/position/y_agl", kFloat, false},
    {"sim/flightmodel/position/groundspeed", kFloat, false},
    {"sim/flightmodel/failures/onground_any", kInt, false},
    {"sim/cockpit/electrical/beacon_lights_on", kInt, true},
    {"sim/cockpit/electrical/landing_lights_on", kInt, true},
    {"sim/cockpit/electrical/strobe_lights_on", kInt, true},
    {"sim/cockpit2/engine/indicators/fuel_flow_kg_sec", kFloats, false, 8},
    {"sim/cockpit2/engine/actuators/throttle_ratio", kFloats, true, 8},
    {"sim/cockpit2/tcas/targets/position/vertical_speed", kFloats, true, 64},
    {"sim/aircraft/weight/acf_m_empty", kFloat, true},
    {"sim/aircraft/weight/acf_m_fuel_tot", kFloat, true},
    {"sim/aircraft/weight/acf_m_max", kFloat, true},
    {"sim/flightmodel/weight/m_fixed", kFloat, true},
    {"sim/flightmodel/weight/m_fuel_total", kFloat, false},
    {"sim/aircraft/parts/acf_gear_xnodef", kFloats, true, 10},
    {"sim/aircraft/parts/acf_gear_ynodef", kFloats, true, 10},
    {"sim/aircraft/parts/acf_gear_znodef", kFloats, true, 10},
    {"sim/aircraft/view/acf_door_x", kFloat, true},
    {"sim/aircraft/view/acf_door_y", kFloat, true},
    {"sim/aircraft/view/acf_door_z", kFloat, true},
});

}  // namespace
}  // namespace simctl
