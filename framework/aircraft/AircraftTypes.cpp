/*
 * Maps special cases to their log names and door names to DoorPosition values.
 */
#include "framework/aircraft/AircraftTypes.h"

#include <array>

namespace yarlo {

const char* specialCaseName(SpecialCaseAircraft specialCase) {
    switch (specialCase) {
    case SpecialCaseAircraft::none:
        return "none";
    case SpecialCaseAircraft::b738PellMarrow:
        return "b738PellMarrow";
    case SpecialCaseAircraft::a321Toliss:
        return "a321Toliss";
    case SpecialCaseAircraft::a320FlightFactor:
        return "a320FlightFactor";
    }
    // Only a value outside the named enumerators gets here.
    return "none";
}

DoorPosition doorPositionFromName(const std::string& name) {
    // The table order must follow the DoorPosition enumerators, since a name's index is cast
    // straight to the enum; e.g. "RF1" at index 7 gives RF1.
    static constexpr std::array<const char*, 14> names = {"LF1", "LF2", "LF3", "LU1", "LU2", "LB1", "LB2",
                                                          "RF1", "RF2", "RF3", "RU1", "RU2", "RB1", "RB2"};
    for (std::size_t i = 0; i < names.size(); ++i)
        if (name == names[i])
            return static_cast<DoorPosition>(i);
    return DoorPosition::unknown;
}

}  // namespace yarlo
