#pragma once
// Labels: DejaVu Sans through SDL2_ttf, glyphs cached in texture atlases per (size, style,
// code point) so a label that changes every frame only lays out, never renders, once its
// glyphs have been seen. Without the font files a built-in 5x7 font stands in.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/render/gfx/rich_text.hpp"

struct SDL_Renderer;

namespace tw::gfx {

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct TextDraw {
  std::string text;
  // Logical px, x, y = top-left. w > 0: lines wrap (when `wrap`) and align inside the width;
  // w = 0: no wrapping, and alignment is about x (Center centres on x, Right ends at x).
  // h > 0: vertical alignment inside the height; h = 0: about y likewise.
  Rect box;
  float size = 24;  // pixels
  Color color = Color::white();
  bool bold = false;
  bool italic = false;
  HAlign align = HAlign::Left;
  VAlign valign = VAlign::Top;
  float line_spacing = 1;  // multiple of the font's line height
  bool rich = true;        // interpret <b>, <i>, <color>, <size>
  bool wrap = true;
};

struct TextMetrics {
  Vec2 size;      // width of the widest line, height of all lines
  int lines = 0;  // 0 for an empty text
};

class TextEngine {
 public:
  // font_dirs: folders searched in order for DejaVuSans.ttf and its bold / oblique faces.
  // Empty: data/fonts next to the executable, then /usr/share/fonts/truetype/dejavu.
  TextEngine(SDL_Renderer* renderer, std::vector<std::string> font_dirs);
  ~TextEngine();
  TextEngine(const TextEngine&) = delete;
  TextEngine& operator=(const TextEngine&) = delete;

  TextMetrics measure(const TextDraw& text);
  // Draws into the renderer's current target; returns the box the glyphs cover (empty: none).
  Rect draw(const TextDraw& text);

  bool using_fallback() const;
  std::size_t cached_glyphs() const;
  int atlas_pages() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tw::gfx
