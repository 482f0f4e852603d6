/*
 * Checks that a name from outside can serve as one file or folder name. isPortableFileName refuses
 * empty and dot names, separators, the characters Windows forbids, control bytes and device names,
 * the last through isWindowsDeviceName; isPlainPathComponent does only the separator and dot
 * checks, except on Windows, where it hands over to isPortableFileName.
 */
#include "framework/core/util/PathComponent.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace yarlo::util {
namespace {

// The cast makes bytes of 0x80 and above, as in UTF-8 text, compare as large values, so only bytes
// 0 to 31 count.
bool isControlCharacter(char c) { return static_cast<unsigned char>(c) < 0x20; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// Windows opens a device for these whatever the ending after the first dot, and ignores blanks
// before that dot.
bool isWindowsDeviceName(std::string_view name) {
    // With no dot, find gives npos and the whole name is the stem; "nul .txt" gives "nul " and
    // then "nul", a device.
    std::string_view stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ')
        stem.remove_suffix(1);
    for (const std::string_view device : {"CON", "PRN", "AUX", "NUL"})
        if (equalsIgnoringCase(stem, device))
            return true;
    // At least one character must follow the prefix, so "COM" alone is no device.
    if (stem.size() < 4 || !(equalsIgnoringCase(stem.substr(0, 3), "COM") || equalsIgnoringCase(stem.substr(0, 3), "LPT")))
        return false;
    const std::string_view number = stem.substr(3);
    // A digit, or the superscript one, two or three in UTF-8.
    constexpr std::array<std::string_view, 3> kSuperscripts{"\xc2\xb9", "\xc2\xb2", "\xc2\xb3"};
    // "COM10" leaves "10", two characters, and is not a device.
    return (number.size() == 1 && std::isdigit(static_cast<unsigned char>(number[0]))) ||
           std::find(kSuperscripts.begin(), kSuperscripts.end(), number) != kSuperscripts.end();
}

}  // namespace

bool isPlainPathComponent(std::string_view name) {
#ifdef _WIN32
    return isPortableFileName(name);
#else
    // The explicit length 3 puts the NUL byte into the set; a literal read up to its first NUL
    // would leave it out.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
#endif
}

bool isPortableFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    if (name.find_first_of(std::string_view("/\\<>:\"|?*")) != std::string_view::npos)
        return false;
    if (std::any_of(name.begin(), name.end(), isControlCharacter))
        return false;
    return !isWindowsDeviceName(name);
}

}  // namespace yarlo::util
