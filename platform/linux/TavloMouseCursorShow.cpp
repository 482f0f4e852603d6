// The simulator draws no system cursor for the plug-in on Linux; the engine window reports a custom
// cursor while the kind is not the basic one.
#include "framework/ui/TavloMouseCursor.h"

namespace yarlo {

void TavloMouseCursor::showCurrentCursor() {}

}  // namespace yarlo
