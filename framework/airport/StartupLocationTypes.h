/*
 * Declares the type, airplane-type and operation-type enumerations of start-up locations, each
 * with an EnumNames list giving every value's text, which the apt.dat and XML readers and writers
 * use to convert between names and values.
 */
#pragma once
// Enumerations of start-up locations; their value names are their text forms.
#include "framework/airport/EnumNames.h"

namespace yarlo {

enum class StartupLocType : int { invalid = 0, gate = 1, hangar = 2, misc = 3, tie_down = 4 };
enum class StartupLocAirpType : int { invalid = 0, all = 1, heavy = 2, jets = 3, turboprops = 4, props = 5, helos = 6, fighters = 7 };
enum class StartupLocOpType : int { invalid = 0, none = 1, general_aviation = 2, airline = 3, cargo = 4, military = 5 };

// Each list names the values in the enum's own order, from invalid = 0 upward, with a size equal
// to the value count; keep the two in step when adding a value.
template <>
struct EnumNames<StartupLocType> {
    static constexpr std::array<std::string_view, 5> names{"invalid", "gate", "hangar", "misc", "tie_down"};
};
template <>
struct EnumNames<StartupLocAirpType> {
    static constexpr std::array<std::string_view, 8> names{"invalid", "all",   "heavy", "jets",
                                                           "turboprops", "props", "helos", "fighters"};
};
template <>
struct EnumNames<StartupLocOpType> {
    static constexpr std::array<std::string_view, 6> names{"invalid", "none", "general_aviation", "airline", "cargo", "military"};
};

}  // namespace yarlo
