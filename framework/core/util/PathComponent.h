#pragma once
// Names from outside (view names, aircraft ids, airport idents) that become file or folder names.
#include <string_view>

namespace yarlo::util {

// True for one plain path component of the running system: not empty, not "." or "..", and without
// "/", "\" or NUL, so that joining it to a folder can only name an entry inside that folder. On
// Windows the names it cannot store (see isPortableFileName) are refused too. Serves names that are
// read, listed or looked up.
bool isPlainPathComponent(std::string_view name);

// A plain path component that every system can store, so that what one build writes the other can
// read: it also refuses the characters < > : " | ? * and the control characters, and the device names
// (CON, PRN, AUX, NUL, COM0 to COM9, LPT0 to LPT9, in any letter case, also with an ending such as
// "NUL.json"). Serves names of files and folders that are made.
bool isPortableFileName(std::string_view name);

}  // namespace yarlo::util
