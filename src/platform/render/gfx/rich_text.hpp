#pragma once
// Markup of labels: <b>, <i>, <color=#RRGGBB[AA]> or <color=name>, <size=N> (pixels, or N%
// of the label's size), each closed by </b>, </i>, </color>, </size>. A tag that is not one of
// these is shown as written, so stray '<' in a message never eats text.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"

namespace tw::gfx {

struct TextStyle {
  float size = 24;  // pixels
  bool bold = false;
  bool italic = false;
  Color color = Color::white();
};

struct StyledChar {
  char32_t cp;
  TextStyle style;
};

// Decodes UTF-8 (bad bytes become U+FFFD) and, when `rich`, applies the markup.
std::vector<StyledChar> parse_rich_text(std::string_view utf8, const TextStyle& base, bool rich);

// "#RGB", "#RRGGBB", "#RRGGBBAA" or a colour name (red, lime, orange, ...). False if unknown.
bool parse_color(std::string_view text, Color& out);

}  // namespace tw::gfx
