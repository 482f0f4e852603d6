#pragma once
// The wide text held in a locked global memory block (the clipboard's CF_UNICODETEXT form).
#include <windows.h>

#include <string_view>

namespace yarlo::win {

// Up to the first zero character, and never past the block: a block that holds no zero gives all of its
// whole characters.
std::wstring_view textInBlock(HGLOBAL block, const void* locked);

}  // namespace yarlo::win
