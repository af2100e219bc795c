/*
 * Lays out styled text and draws it as textured quads from cached glyph images. Measuring and
 * drawing share one layout step, which parses the markup and looks up a glyph for each character;
 * a cache miss renders it with SDL_ttf, or from the bitmap font, and uploads it to an atlas page.
 * Drawing then sends one geometry call for each page the text uses. Fonts, glyphs and pages are
 * kept until the engine is destroyed, and laid-out lines point straight into the glyph cache.
 */
#include "platform/render/gfx/text.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unordered_map>

#include "platform/core/log.hpp"
#include "platform/render/gfx/bitmap_font.hpp"

namespace tw::gfx {
namespace {

constexpr int kPageSize = 1024;
constexpr int kPad = 1;

// Bold and Italic are bits that combine to 3, and the value indexes kFaceFiles and face_path, so
// the order of those arrays must match.
enum Face { Regular = 0, Bold = 1, Italic = 2, BoldItalic = 3 };
constexpr const char* kFaceFiles[4] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                                       "DejaVuSans-BoldOblique.ttf"};

struct Glyph {
  int page = -1;  // -1: nothing to draw (space)
  SDL_Rect src{0, 0, 0, 0};
  int offset_x = 0;
  int advance = 0;
  int ascent = 0;
  int skip = 0;
};

// A null font records an open that failed, so it is not tried again for that size and face.
struct FontSlot {
  TTF_Font* font = nullptr;
  int ascent = 0, skip = 0;
};

// `g` points into the glyph cache. unordered_map keeps its elements in place when it grows and no
// glyph is erased, so the pointer outlasts later lookups.
struct Placed {
  const Glyph* g;
  Color color;
  float x;  // pen position within its line
  bool space;
};

struct Line {
  std::vector<Placed> glyphs;
  float width = 0;
  int ascent = 0;
  int skip = 0;
};

int face_of(const TextStyle& st) { return (st.bold ? Bold : 0) | (st.italic ? Italic : 0); }
// The clamp also keeps the size inside the bits that the glyph key sets aside for it.
int size_px(float size) { return std::clamp(static_cast<int>(std::lround(size)), 1, 512); }
bool is_space(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000 || c == 0xA0; }

}  // namespace

struct TextEngine::Impl {
  SDL_Renderer* renderer = nullptr;
  bool ttf_ok = false;
  std::string face_path[4];  // empty: not found
  std::unordered_map<std::uint64_t, FontSlot> fonts;
  std::unordered_map<std::uint64_t, Glyph> glyphs;
  std::vector<SDL_Texture*> pages;
  // The free spot on the newest page. Glyphs are packed left to right in rows, each row as tall as
  // its tallest glyph; older pages are not filled further.
  int shelf_x = 0, shelf_y = 0, shelf_h = 0;
  std::vector<SDL_Vertex> verts;
  std::vector<int> idx;
  bool open_failed_logged = false;

  // Only the regular face is required, since the other three can be derived from it.
  bool fallback() const { return !ttf_ok || face_path[Regular].empty(); }

  FontSlot* font(int px, int face) {
    // The face takes the low 8 bits and the size sits above: 24 pixels bold is 24 * 256 + 1 =
    // 6145.
    std::uint64_t key = (static_cast<std::uint64_t>(px) << 8) | static_cast<std::uint64_t>(face);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second.font ? &it->second : nullptr;
    FontSlot slot;
    // A missing face is made from the regular one with SDL_ttf's synthetic style.
    const std::string& path = face_path[face].empty() ? face_path[Regular] : face_path[face];
    slot.font = TTF_OpenFont(path.c_str(), px);
    if (!slot.font) {
      if (!open_failed_logged) log_error(std::string("text: cannot open font ") + path + ": " + TTF_GetError());
      open_failed_logged = true;
    } else {
      if (face_path[face].empty())
        TTF_SetFontStyle(slot.font, ((face & Bold) ? TTF_STYLE_BOLD : 0) | ((face & Italic) ? TTF_STYLE_ITALIC : 0));
      slot.ascent = TTF_FontAscent(slot.font);
      slot.skip = TTF_FontLineSkip(slot.font);
    }
    auto& stored = fonts[key] = slot;
    return stored.font ? &stored : nullptr;
  }

  // Reserves a rect in the atlas; opens a new page when the current one is full.
  bool reserve(int w, int h, int& page, SDL_Rect& r) {
    if (w + kPad > kPageSize || h + kPad > kPageSize) return false;
    if (pages.empty() || shelf_x + w + kPad > kPageSize) {
      shelf_x = 0;
      shelf_y += shelf_h;
      shelf_h = 0;
    }
    // The row has no height left on this page: at shelf_y 1000 a glyph 30 high needs 1031 of 1024.
    // This must follow the row change above, which may have moved shelf_y.
    if (pages.empty() || shelf_y + h + kPad > kPageSize) {
      SDL_Texture* t =
          SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, kPageSize, kPageSize);
      if (!t) {
        log_error(std::string("text: cannot create glyph atlas: ") + SDL_GetError());
        return false;
      }
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
      pages.push_back(t);
      shelf_x = shelf_y = shelf_h = 0;
    }
    page = static_cast<int>(pages.size()) - 1;
    r = {shelf_x, shelf_y, w, h};
    shelf_x += w + kPad;
    shelf_h = std::max(shelf_h, h + kPad);
    return true;
  }

  // The pixels must already be RGBA32, the format of the pages. A glyph that gets no room keeps
  // page -1: it still takes up its advance in a line, but draw skips it.
  void upload(Glyph& g, SDL_Surface* rgba) {
    if (rgba->w <= 0 || rgba->h <= 0) return;
    if (!reserve(rgba->w, rgba->h, g.page, g.src)) {
      g.page = -1;
      return;
    }
    SDL_UpdateTexture(pages[g.page], &g.src, rgba->pixels, rgba->pitch);
  }

  void make_bitmap_glyph(Glyph& g, char32_t cp, int px, int face) {
    // Each font pixel becomes a k by k block. At 24 pixels k is lround(2.67) = 3, giving an
    // advance of 18, an ascent of 24 and a line height of 30.
    int k = std::max(1, static_cast<int>(std::lround(px / 9.0f)));
    bool bold = face & Bold, italic = face & Italic;
    g.advance = (6 + (bold ? 1 : 0)) * k;
    g.ascent = 8 * k;
    g.skip = 10 * k;
    if (is_space(cp)) return;
    int w = (kBitmapGlyphW + (bold ? 1 : 0) + (italic ? 2 : 0)) * k, h = 9 * k;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return;
    SDL_FillRect(s, nullptr, 0);
    const std::uint8_t* rows = bitmap_glyph(cp);
    Uint32 white = SDL_MapRGBA(s->format, 255, 255, 255, 255);
    for (int r = 0; r < kBitmapGlyphH; ++r) {
      // Italic slants by moving upper rows right in whole blocks: with 7 rows the top one moves
      // 2k, the next three k and the rest not at all. The surface is 2k wider to hold this.
      int shear = italic ? (kBitmapGlyphH - 1 - r) / 3 * k : 0;
      for (int c = 0; c < kBitmapGlyphW; ++c) {
        if (!(rows[r] & (0x10 >> c))) continue;
        SDL_Rect px_rect{c * k + shear, (r + 1) * k, k * (bold ? 2 : 1), k};
        SDL_FillRect(s, &px_rect, white);
      }
    }
    upload(g, s);
    SDL_FreeSurface(s);
  }

  const Glyph& glyph(char32_t cp, const TextStyle& st) {
    int px = size_px(st.size), face = face_of(st);
    // The code point has the low 24 bits, the size the next 16 and the face the rest. The key is
    // built before a missing character is swapped for its substitute, so each missing one is
    // cached under its own code. Colour is left out because glyphs are rendered white and tinted
    // by vertex colour.
    std::uint64_t key = static_cast<std::uint64_t>(cp) | (static_cast<std::uint64_t>(px) << 24) |
                        (static_cast<std::uint64_t>(face) << 40);
    auto it = glyphs.find(key);
    if (it != glyphs.end()) return it->second;
    Glyph g;
    FontSlot* f = fallback() ? nullptr : font(px, face);
    if (!f) {
      make_bitmap_glyph(g, cp, px, face);
    } else {
      if (!TTF_GlyphIsProvided32(f->font, cp)) cp = TTF_GlyphIsProvided32(f->font, 0xFFFD) ? 0xFFFD : '?';
      int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
      TTF_GlyphMetrics32(f->font, cp, &minx, &maxx, &miny, &maxy, &adv);
      g.advance = adv;
      g.ascent = f->ascent;
      g.skip = f->skip;
      // The rendered surface starts at the glyph's left bearing when that is negative.
      g.offset_x = std::min(0, minx);
      if (!is_space(cp)) {
        SDL_Surface* s = TTF_RenderGlyph32_Blended(f->font, cp, SDL_Color{255, 255, 255, 255});
        if (s) {
          SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
          if (rgba) upload(g, rgba);
          SDL_FreeSurface(rgba);
          SDL_FreeSurface(s);
        }
      }
    }
    return glyphs.emplace(key, g).first->second;
  }

  std::vector<Line> layout(const TextDraw& td, TextMetrics& m) {
    TextStyle base{td.size, td.bold, td.italic, td.color};
    std::vector<StyledChar> chars = parse_rich_text(td.text, base, td.rich);
    std::vector<Line> lines;
    // This reference stays valid while later lookups add glyphs. It gives lines without glyphs
    // their height, so a blank line still takes up room.
    const Glyph& base_g = glyph(' ', base);
    auto new_line = [&] {
      lines.emplace_back();
      lines.back().ascent = base_g.ascent;
      lines.back().skip = base_g.skip;
    };
    new_line();
    bool can_wrap = td.wrap && td.box.w > 0;
    float pen = 0;
    int last_space = -1;  // index in the current line's glyphs of the last space
    for (const StyledChar& c : chars) {
      if (c.cp == '\r') continue;
      if (c.cp == '\n') {
        new_line();
        pen = 0;
        last_space = -1;
        continue;
      }
      const Glyph& g = glyph(c.cp, c.style);
      Line* line = &lines.back();
      // Spaces never cause a break; they may run past the edge. Requiring a glyph on the line lets
      // a character wider than the box stand alone instead of breaking forever.
      if (can_wrap && !is_space(c.cp) && pen + static_cast<float>(g.advance) > td.box.w && !line->glyphs.empty()) {
        // Break at the last space (dropping it); a word wider than the box breaks anywhere.
        std::vector<Placed> carry;
        // The unfinished word is copied out before resize cuts it off together with the space.
        // new_line can reallocate `lines`, so `line` has to be fetched again after it.
        if (last_space >= 0) {
          carry.assign(line->glyphs.begin() + last_space + 1, line->glyphs.end());
          line->glyphs.resize(static_cast<std::size_t>(last_space));
        }
        new_line();
        line = &lines.back();
        pen = 0;
        last_space = -1;
        for (Placed p : carry) {
          p.x = pen;
          pen += static_cast<float>(p.g->advance);
          line->glyphs.push_back(p);
        }
      }
      if (is_space(c.cp)) last_space = static_cast<int>(line->glyphs.size());
      line->glyphs.push_back({&g, c.style.color, pen, is_space(c.cp)});
      pen += static_cast<float>(g.advance);
    }
    m = {};
    float y = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      Line& l = lines[i];
      bool any = false;
      for (const Placed& p : l.glyphs) {
        // The first glyph replaces the base values, so a line made only of smaller text is lower
        // than the base size would make it.
        if (!any) {
          l.ascent = p.g->ascent;
          l.skip = p.g->skip;
          any = true;
        }
        l.ascent = std::max(l.ascent, p.g->ascent);
        l.skip = std::max(l.skip, p.g->skip);
      }
      // Trailing spaces take no room when aligning.
      l.width = 0;
      for (const Placed& p : l.glyphs)
        if (!p.space) l.width = p.x + static_cast<float>(p.g->advance);
      m.size.x = std::max(m.size.x, l.width);
      // Spacing counts between lines but not after the last: two lines of 28 at spacing 1.5 give
      // 42 + 28 = 70.
      y += static_cast<float>(l.skip) * (i + 1 < lines.size() ? td.line_spacing : 1.0f);
    }
    m.size.y = y;
    m.lines = chars.empty() ? 0 : static_cast<int>(lines.size());
    if (chars.empty()) m.size = {};
    return lines;
  }
};

TextEngine::TextEngine(SDL_Renderer* renderer, std::vector<std::string> dirs) : impl_(std::make_unique<Impl>()) {
  impl_->renderer = renderer;
  impl_->ttf_ok = TTF_Init() == 0;
  if (!impl_->ttf_ok) {
    log_error(std::string("text: SDL_ttf failed to start (") + TTF_GetError() + "); using the built-in 5x7 font");
    return;
  }
  if (dirs.empty()) {
    // SDL's base path ends with a separator, so none is added, and the caller must free it.
    if (char* base = SDL_GetBasePath()) {
      dirs.push_back(std::string(base) + "data/fonts");
      SDL_free(base);
    }
    dirs.push_back("/usr/share/fonts/truetype/dejavu");
  }
  std::string looked;
  for (int f = 0; f < 4; ++f) {
    // Each face is searched separately and the first folder that has it wins, so faces may come
    // from different folders.
    for (const std::string& d : dirs) {
      std::error_code ec;
      std::filesystem::path p = std::filesystem::path(d) / kFaceFiles[f];
      if (std::filesystem::is_regular_file(p, ec)) {
        impl_->face_path[f] = p.string();
        break;
      }
    }
  }
  if (impl_->face_path[Regular].empty()) {
    for (const std::string& d : dirs) looked += (looked.empty() ? "" : ", ") + d;
    log_error(std::string("text: font file ") + kFaceFiles[Regular] + " not found (looked in " + looked +
              "); using the built-in 5x7 font");
  }
}

// Fonts must be closed before TTF_Quit, and the renderer must still exist here because the pages
// belong to it.
TextEngine::~TextEngine() {
  for (auto& [key, slot] : impl_->fonts)
    if (slot.font) TTF_CloseFont(slot.font);
  for (SDL_Texture* t : impl_->pages) SDL_DestroyTexture(t);
  if (impl_->ttf_ok) TTF_Quit();
}

// Measuring fills the same caches as drawing, so it can open fonts and create atlas textures.
TextMetrics TextEngine::measure(const TextDraw& td) {
  TextMetrics m;
  impl_->layout(td, m);
  return m;
}

Rect TextEngine::draw(const TextDraw& td) {
  TextMetrics m;
  std::vector<Line> lines = impl_->layout(td, m);
  if (m.lines == 0) return {};
  float bx0 = 1e30f, by0 = 1e30f, bx1 = -1e30f, by1 = -1e30f;
  float top = td.box.y;
  // Without a box height the free space is minus the text height, which aligns about y: 60 high,
  // Middle at y 100 starts at 70. Widths work the same way for each line below.
  float free_h = td.box.h > 0 ? td.box.h - m.size.y : -m.size.y;
  if (td.valign == VAlign::Middle) top += free_h * 0.5f;
  if (td.valign == VAlign::Bottom) top += free_h;
  // SDL_RenderGeometry takes a single texture, so each page gets its own pass over the lines.
  // Layout has to come first, as it may add pages.
  for (std::size_t page = 0; page < impl_->pages.size(); ++page) {
    auto& v = impl_->verts;
    auto& ix = impl_->idx;
    v.clear();
    ix.clear();
    float y = top;
    for (std::size_t li = 0; li < lines.size(); ++li) {
      const Line& l = lines[li];
      float left = td.box.x;
      float free_w = td.box.w > 0 ? td.box.w - l.width : -l.width;
      if (td.align == HAlign::Center) left += free_w * 0.5f;
      if (td.align == HAlign::Right) left += free_w;
      // Whole pixels keep nearest-sampled glyphs crisp.
      left = std::round(left);
      float line_y = std::round(y);
      for (const Placed& p : l.glyphs) {
        if (p.g->page != static_cast<int>(page)) continue;
        float x0 = left + p.x + static_cast<float>(p.g->offset_x);
        // Shorter glyphs are pushed down so that mixed sizes share a baseline: ascent 11 in a line
        // of ascent 22 starts 11 lower.
        float y0 = line_y + static_cast<float>(l.ascent - p.g->ascent);
        float x1 = x0 + static_cast<float>(p.g->src.w), y1 = y0 + static_cast<float>(p.g->src.h);
        bx0 = std::min(bx0, x0);
        by0 = std::min(by0, y0);
        bx1 = std::max(bx1, x1);
        by1 = std::max(by1, y1);
        float u0 = static_cast<float>(p.g->src.x) / kPageSize, v0 = static_cast<float>(p.g->src.y) / kPageSize;
        float u1 = static_cast<float>(p.g->src.x + p.g->src.w) / kPageSize;
        float v1 = static_cast<float>(p.g->src.y + p.g->src.h) / kPageSize;
        auto u8 = [](float c) { return static_cast<Uint8>(std::lround(clamp01(c) * 255.0f)); };
        SDL_Color col{u8(p.color.r), u8(p.color.g), u8(p.color.b), u8(p.color.a)};
        int b = static_cast<int>(v.size());
        v.push_back({{x0, y0}, col, {u0, v0}});
        v.push_back({{x1, y0}, col, {u1, v0}});
        v.push_back({{x0, y1}, col, {u0, v1}});
        v.push_back({{x1, y1}, col, {u1, v1}});
        ix.insert(ix.end(), {b, b + 2, b + 1, b + 1, b + 2, b + 3});
      }
      // `y` itself stays unrounded; only line_y is rounded, so rounding errors do not add up over
      // many lines.
      y += static_cast<float>(l.skip) * td.line_spacing;
    }
    if (!v.empty())
      SDL_RenderGeometry(impl_->renderer, impl_->pages[page], v.data(), static_cast<int>(v.size()), ix.data(),
                         static_cast<int>(ix.size()));
  }
  // The bounds start inside out, so they are still inverted if no glyph was drawn, as with text
  // made only of spaces.
  if (bx1 < bx0) return {};
  return {bx0, by0, bx1 - bx0, by1 - by0};
}

bool TextEngine::using_fallback() const { return impl_->fallback(); }
std::size_t TextEngine::cached_glyphs() const { return impl_->glyphs.size(); }
int TextEngine::atlas_pages() const { return static_cast<int>(impl_->pages.size()); }

}  // namespace tw::gfx
