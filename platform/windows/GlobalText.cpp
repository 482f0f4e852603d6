/*
 * Returns the wide text held in a locked global block, never reading past the block's size.
 */
#include "platform/windows/GlobalText.h"

#include <cwchar>

namespace yarlo::win {

std::wstring_view textInBlock(HGLOBAL block, const void* locked) {
    if (!block || !locked)
        return {};
    const auto* text = static_cast<const wchar_t*>(locked);
    // Integer division drops any odd trailing byte.
    const std::size_t capacity = GlobalSize(block) / sizeof(wchar_t);
    return std::wstring_view(text, wcsnlen(text, capacity));
}

}  // namespace yarlo::win
