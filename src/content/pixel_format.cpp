/*
 * Turns text into palettes and RGBA frames, one character per pixel. Both parsers walk the text
 * through the same line splitter and share the palette-line helpers, so colours are written alike
 * in a palette text and inside an art text. Art is read in two passes: rows of colours are
 * gathered per frame first, then copied into images once the largest width and height are known.
 * Bad input is logged and skipped or padded rather than stopping the parse, and the art parser
 * also counts it in its result.
 */
#include "content/pixel_format.hpp"

#include <algorithm>
#include <string>

#include "platform/core/log.hpp"

namespace tw::content {
namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Six digits leave alpha at the preset 255, so "ff8000" gives 255, 128, 0, 255; eight digits set
// it. On failure `out` is left untouched.
bool parse_hex_colour(std::string_view hex, Rgba& out) {
  if (hex.size() != 6 && hex.size() != 8) return false;
  std::uint8_t v[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int hi = hex_digit(hex[i]), lo = hex_digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    v[i / 2] = std::uint8_t(hi * 16 + lo);
  }
  out = {v[0], v[1], v[2], v[3]};
  return true;
}

// An "=" right after the first character, blanks aside, marks a palette entry, so a pixel row
// cannot have "=" as its second character.
bool is_palette_line(std::string_view line) { return line.size() >= 2 && trim(line.substr(1)).starts_with("="); }

// Returns false (after logging) when the line is malformed.
bool apply_palette_line(std::string_view line, Palette& pal, std::string_view name, int line_no) {
  char key = line[0];
  std::string_view value = trim(trim(line.substr(1)).substr(1));
  Rgba c;
  if (key == '.' || key == '-' || key == '#') {
    log_warning("pixel art '" + std::string(name) + "' line " + std::to_string(line_no) + ": '" + std::string(1, key) +
                "' cannot be a palette colour");
    return false;
  }
  if (!parse_hex_colour(value, c)) {
    log_warning("pixel art '" + std::string(name) + "' line " + std::to_string(line_no) + ": bad colour '" +
                std::string(value) + "' for '" + std::string(1, key) + "'");
    return false;
  }
  pal[key] = c;
  return true;
}

// Lines are numbered from 1 and blank ones count, so logged numbers match the text. A final
// newline does not produce an extra empty line.
template <typename Fn>
void for_each_line(std::string_view text, Fn fn) {
  int line_no = 0;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    ++line_no;
    fn(trim(line), line_no);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
}

}  // namespace

Palette parse_palette(std::string_view text, std::string_view name) {
  Palette pal;
  for_each_line(text, [&](std::string_view line, int line_no) {
    if (line.empty() || line[0] == '#') return;
    if (!is_palette_line(line)) {
      log_warning("pixel art palette '" + std::string(name) + "' line " + std::to_string(line_no) +
                  ": not a palette line");
      return;
    }
    apply_palette_line(line, pal, name, line_no);
  });
  return pal;
}

// Works on a copy of `base`, so entries in the art add to or override it for this text only.
// Pixels are resolved as their row is read, so an entry affects only the rows below it.
PixelArtResult parse_pixel_art(std::string_view text, const Palette& base, std::string_view name) {
  PixelArtResult result;
  Palette pal = base;
  struct RawFrame {
    std::vector<std::vector<Rgba>> rows;
  };
  std::vector<RawFrame> raw(1);
  // One warning per unknown character keeps a badly broken text from flooding the log.
  std::string reported;

  for_each_line(text, [&](std::string_view line, int line_no) {
    if (line.empty() || line[0] == '#') return;
    if (line == "-") {
      // A separator opens a frame only when the current one has rows, so leading or doubled
      // separators add no empty frames.
      if (!raw.back().rows.empty()) raw.emplace_back();
      return;
    }
    if (is_palette_line(line)) {
      if (!apply_palette_line(line, pal, name, line_no)) ++result.errors;
      return;
    }
    std::vector<Rgba> row;
    row.reserve(line.size());
    for (std::size_t col = 0; col < line.size(); ++col) {
      char ch = line[col];
      if (ch == '.') {
        row.push_back({});
        continue;
      }
      auto it = pal.find(ch);
      if (it == pal.end()) {
        // Every occurrence counts as an error, even when its warning is held back.
        ++result.errors;
        if (reported.find(ch) == std::string::npos) {
          reported.push_back(ch);
          log_warning("pixel art '" + std::string(name) + "' line " + std::to_string(line_no) + " column " +
                      std::to_string(col + 1) + ": unknown palette character '" + std::string(1, ch) +
                      "', drawn transparent");
        }
        row.push_back({});
        continue;
      }
      row.push_back(it->second);
    }
    raw.back().rows.push_back(std::move(row));
  });
  // Drops the empty frame a trailing separator leaves behind.
  if (raw.back().rows.empty() && raw.size() > 1) raw.pop_back();

  std::size_t w = 0, h = 0;
  for (const auto& f : raw) {
    h = std::max(h, f.rows.size());
    for (const auto& r : f.rows) w = std::max(w, r.size());
  }
  if (w == 0 || h == 0) {
    ++result.errors;
    log_warning("pixel art '" + std::string(name) + "': no pixel rows, using a blank frame");
    Image img;
    img.w = img.h = 1;
    img.rgba.assign(4, 0);
    result.frames.push_back(std::move(img));
    return result;
  }

  bool ragged_logged = false;
  for (std::size_t fi = 0; fi < raw.size(); ++fi) {
    const auto& f = raw[fi];
    Image img;
    img.w = int(w);
    img.h = int(h);
    // Starts fully transparent, so short rows are padded on the right and short frames at the
    // bottom.
    img.rgba.assign(w * h * 4, 0);
    bool ragged = f.rows.size() != h;
    for (std::size_t y = 0; y < f.rows.size(); ++y) {
      if (f.rows[y].size() != w) ragged = true;
      for (std::size_t x = 0; x < f.rows[y].size(); ++x) {
        const Rgba& c = f.rows[y][x];
        std::uint8_t* p = &img.rgba[(y * w + x) * 4];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
      }
    }
    if (ragged) {
      // Counted once per uneven frame, but only the first is logged.
      ++result.errors;
      if (!ragged_logged) {
        ragged_logged = true;
        log_warning("pixel art '" + std::string(name) + "' frame " + std::to_string(fi) +
                    ": rows or frames of unequal size, padded to " + std::to_string(w) + "x" + std::to_string(h));
      }
    }
    result.frames.push_back(std::move(img));
  }
  return result;
}

}  // namespace tw::content
