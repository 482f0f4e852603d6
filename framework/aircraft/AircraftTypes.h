#pragma once
// Small records of the aircraft model: locations in the aircraft frame, doors and special cases.
#include <string>

namespace yarlo {

// A point in the aircraft frame (metres: x right, y up, z toward the tail) with a heading in degrees.
struct RelativeLocation {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float psi = 0.0f;
};

// Aircraft that get special treatment; the names are printed in the log.
enum class SpecialCaseAircraft : int { none = 0, b738PellMarrow = 1, a321Toliss = 2, a320FlightFactor = 3 };
const char* specialCaseName(SpecialCaseAircraft specialCase);

// Door positions as named in the door table; `unknown` stands for a name that matches none.
enum class DoorPosition : int {
    LF1 = 0, LF2, LF3, LU1, LU2, LB1, LB2,
    RF1, RF2, RF3, RU1, RU2, RB1, RB2,
    unknown = 14
};
// Matches the upper-case name exactly; any other text gives `unknown`.
DoorPosition doorPositionFromName(const std::string& name);

// How one door is driven: by datarefs (type 0) or by commands (any other type).
struct DoorControl {
    enum State : int { idle = 0, opening = 1, open = 2, closing = 3, closed = 4 };

    int type = 0;
    std::string openDataRef;
    float openValue = -1.0f;
    int openDelay = -1;
    std::string closeDataRef;
    float closeValue = -1.0f;
    int closeDelay = -1;
    int state = idle;
};

}  // namespace yarlo
