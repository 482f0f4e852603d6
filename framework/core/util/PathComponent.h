#pragma once
// Names from outside (view names, aircraft ids, airport idents) that become file or folder names.
#include <string_view>

namespace yarlo::util {

// True for one plain path component: not empty, not "." or "..", and without "/", "\" or NUL,
// so that joining it to a folder can only name an entry inside that folder.
bool isPlainPathComponent(std::string_view name);

}  // namespace yarlo::util
