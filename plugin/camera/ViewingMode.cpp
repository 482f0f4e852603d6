/*
 * Names each viewing mode; the preset code builds its folder names and new view names from these
 * strings.
 */
#include "plugin/camera/ViewingMode.h"

namespace quorin {

std::string viewingModeToString(ViewingMode mode) {
    switch (mode) {
    case ViewingMode::notSet: return "NotSet";
    case ViewingMode::interior: return "Interior";
    case ViewingMode::exterior: return "Exterior";
    case ViewingMode::world: return "World";
    }
    return {};
}

}  // namespace quorin
