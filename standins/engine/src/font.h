#pragma once
// A small bitmap font of our own, for frames that show what the UI application holds.
#include <cstdint>

namespace tavlo_standin {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;

// The seven rows of a character's glyph; characters outside printable ASCII are drawn as '?'.
const std::uint8_t* glyphRows(char32_t c);

}  // namespace tavlo_standin
