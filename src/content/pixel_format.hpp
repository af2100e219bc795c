#pragma once
// A small readable pixel-art text format, so characters and props can be drawn by hand in the
// source and read back at start-up.
//
//   k = 141218        a palette line: one character, '=', hex RRGGBB or RRGGBBAA
//   ..kkkk..          a row of pixels, one palette character each; '.' is always transparent
//   .kssssk.
//   -                 a line holding only '-' ends a frame and starts the next
//
// Leading and trailing spaces on a line are ignored (the text lives in indented raw string
// literals); empty lines and lines starting with '#' are skipped. Palette lines may appear
// anywhere and apply from there on, over the base palette the caller passes.
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "content/content_types.hpp"

namespace tw::content {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

using Palette = std::map<char, Rgba>;

struct PixelArtResult {
  std::vector<Image> frames;  // all the same size (short rows and frames padded transparent)
  int errors = 0;             // problems found; each was logged as a warning
};

// Parses a palette-only text ("c = RRGGBB[AA]" lines). Bad lines are logged and skipped.
Palette parse_palette(std::string_view text, std::string_view name);

// Parses frames. Never throws: an unknown character becomes a transparent pixel, a ragged row or
// frame is padded, and each problem is logged once with `name` and its place. A text with no
// rows gives one 1x1 transparent frame, so callers always get something drawable.
PixelArtResult parse_pixel_art(std::string_view text, const Palette& base, std::string_view name);

}  // namespace tw::content
