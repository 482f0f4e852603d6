#pragma once
// The camera's viewing modes. The camera names this type Camera::ViewingMode; the preset store
// groups its files by it.
#include <cstdint>
#include <string>

namespace quorin {

enum class ViewingMode : std::int32_t {
    notSet = 0,
    interior = 1,   // the pilot's head in the cockpit
    exterior = 2,   // a camera fixed to the aircraft
    world = 3,      // a camera at the airport
};

// The enumerator's name with its first letter in upper case ("Interior", "NotSet"); an empty
// string for values outside the enumeration.
std::string viewingModeToString(ViewingMode mode);

}  // namespace quorin
