#pragma once
// The built-in 5x7 font shown when no font file can be found, so text never disappears.
#include <cstdint>

namespace tw::gfx {

constexpr int kBitmapGlyphW = 5;
constexpr int kBitmapGlyphH = 7;

// Seven rows, top first; bit 4 is the leftmost column. Code points outside printable ASCII
// come back as '?'.
const std::uint8_t* bitmap_glyph(char32_t cp);

}  // namespace tw::gfx
