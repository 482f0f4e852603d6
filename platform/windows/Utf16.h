#pragma once
// Text between UTF-8 (the plug-in's strings) and UTF-16 (the Win32 wide calls).
#include <string>
#include <string_view>

namespace yarlo::win {

// Malformed input is not dropped: each bad sequence becomes U+FFFD.
std::wstring toUtf16(std::string_view utf8);
std::string toUtf8(std::wstring_view utf16);

}  // namespace yarlo::win
