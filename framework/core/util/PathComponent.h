#pragma once
// Names from outside (view names, aircraft ids, airport idents) that become file or folder names.
#include <string_view>

namespace yarlo::util {

// True for one plain path component: not empty, not "." or "..", and without "/", "\" or NUL,
// so that joining it to a folder can only name an entry inside that folder. Names that Windows
// cannot store are refused on every system, so that what one build writes the other can read:
// the characters < > : " | ? * and the control characters, and the device names (CON, PRN, AUX,
// NUL, COM0 to COM9, LPT0 to LPT9, in any letter case, also with an ending such as "NUL.json").
bool isPlainPathComponent(std::string_view name);

}  // namespace yarlo::util
