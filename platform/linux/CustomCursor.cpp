// On Linux the simulator keeps drawing its own cursor: the shape is held but never shown.
#include "plugin/windows/CustomCursor.h"

#include <XPLMDisplay.h>

namespace quorin {

int CustomCursor::updateCursor() { return xplm_CursorDefault; }

}  // namespace quorin
