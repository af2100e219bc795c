#include "content/app_icon.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "content/art.hpp"
#include "content/art_canvas.hpp"

namespace tw::content {

namespace {

// The drawing lives in a 512 x 512 space, y down, as the SVG's view box.
constexpr float kView = 512.0f;

// The tile: a rounded square of night sky, warm where the totem's light falls on it.
constexpr float kTileInset = 16.0f;
constexpr float kTileRadius = 96.0f;
struct Stop {
  float at;
  Rgba color;
};
// clang-format off
constexpr float kGlowX = 256.0f, kGlowY = 250.0f, kGlowR = 300.0f;
const Stop kSky[] = {
    {0.00f, {0x6a, 0x44, 0x26, 255}},
    {0.42f, {0x22, 0x1d, 0x2e, 255}},
    {1.00f, {0x09, 0x0c, 0x17, 255}},
};
// The shadow the totem stands in.
constexpr float kShadowX = 256.0f, kShadowY = 436.0f, kShadowRX = 132.0f, kShadowRY = 22.0f;
const Rgba kShadow = {0x03, 0x04, 0x08, 150};
// clang-format on

// The totem's feet stand here, on the middle of the tile.
constexpr float kCenterX = 256.0f;
constexpr float kFeetY = 440.0f;

// A run of pixels of one colour on one row of a figure, in the figure's pixels.
struct Block {
  int x, y, w;
  Rgba color;
};

// Pixel art stood on the tile: `cell` drawing units per art pixel, feet at kFeetY.
struct Figure {
  int w = 0, h = 0;
  float cell = 0;
  std::vector<Block> blocks;
};

// The figure's opaque pixels, cropped, as runs of one colour.
Figure figure_of(const Image& img, float cell) {
  Figure f;
  f.cell = cell;
  int x0 = img.w, y0 = img.h, x1 = -1, y1 = -1;
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x)
      if (art::get(img, x, y).a) {
        x0 = std::min(x0, x), y0 = std::min(y0, y);
        x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  if (x1 < 0) return f;
  f.w = x1 - x0 + 1;
  f.h = y1 - y0 + 1;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1;) {
      Rgba c = art::get(img, x, y);
      int end = x + 1;
      while (end <= x1 && art::get(img, end, y) == c) ++end;
      if (c.a) f.blocks.push_back({x - x0, y - y0, end - x, c});
      x = end;
    }
  return f;
}

// The night's totem at the height of its glow: the big sizes and the SVG.
const Figure& totem_figure() {
  static const Figure fig = [] {
    const SpriteArt* glow = find_art("totem_glow");
    if (!glow || glow->frames.empty()) return Figure{};
    // The brightest frame of the swell (the most red, in its runes).
    auto red = [](const Image& f) {
      long sum = 0;
      for (std::size_t i = 0; i < f.rgba.size(); i += 4) sum += f.rgba[i];
      return sum;
    };
    const Image* img = &glow->frames.front();
    for (const Image& f : glow->frames)
      if (red(f) > red(*img)) img = &f;
    return figure_of(*img, 10.0f);
  }();
  return fig;
}

// Below 40 px the sprite's carving is mush: the same totem, three heads with glowing eyes, in
// few enough pixels to stay sharp at 16 px (and at twice that at 32 px).
// clang-format off
constexpr const char* kSmallTotem = R"(
  ..kkkk..
  .kRnnRk.
  .knRRnk.
  .kkkkkk.
  .kRnnRk.
  .knjjnk.
  .kkkkkk.
  .knnnnk.
  .knRRnk.
  .knnnnk.
  knnnnnnk
  kkkkkkkk
)";
// clang-format on
constexpr int kSmallBelow = 40;

const Figure& small_totem_figure() {
  static const Figure fig = [] {
    std::vector<Image> frames = art::text_frames(kSmallTotem, "icon totem");
    if (frames.empty()) return Figure{};
    Image img = frames[0];
    // Runes lit as the big totem's are at full glow.
    for (int y = 0; y < img.h; ++y)
      for (int x = 0; x < img.w; ++x)
        if (art::get(img, x, y) == art::rgb(0xc8, 0x84, 0x38)) art::put(img, x, y, art::rgb(255, 214, 140));
    return figure_of(img, 32.0f);
  }();
  return fig;
}

Rgba sky_at(float x, float y) {
  float t = std::hypot(x - kGlowX, y - kGlowY) / kGlowR;
  if (t <= kSky[0].at) return kSky[0].color;
  for (std::size_t i = 1; i < std::size(kSky); ++i)
    if (t <= kSky[i].at)
      return art::mix(kSky[i - 1].color, kSky[i].color, (t - kSky[i - 1].at) / (kSky[i].at - kSky[i - 1].at));
  return kSky[std::size(kSky) - 1].color;
}

bool in_tile(float x, float y) {
  float c = kView / 2, half = c - kTileInset;
  float qx = std::abs(x - c) - (half - kTileRadius), qy = std::abs(y - c) - (half - kTileRadius);
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) <= kTileRadius;
}

bool in_shadow(float x, float y) {
  float dx = (x - kShadowX) / kShadowRX, dy = (y - kShadowY) / kShadowRY;
  return dx * dx + dy * dy <= 1.0f;
}

// Share of the pixel (px, py) (drawing units per pixel `u`) that a test covers, 8 x 8 samples.
template <typename Inside>
float sampled(int px, int py, float u, Inside inside) {
  constexpr int kN = 8;
  int hits = 0;
  for (int j = 0; j < kN; ++j)
    for (int i = 0; i < kN; ++i)
      hits += inside((float(px) + (float(i) + 0.5f) / kN) * u, (float(py) + (float(j) + 0.5f) / kN) * u);
  return float(hits) / float(kN * kN);
}

std::string hex(Rgba c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
  return buf;
}

std::string num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", double(v));
  return buf;
}

}  // namespace

Image app_icon(int size) {
  if (size < 1 || size > 4096) return {};
  Image img = art::blank(size, size);
  const float u = kView / float(size);  // drawing units per pixel
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float cover = sampled(x, y, u, in_tile);
      if (cover > 0.0f) art::blend(img, x, y, sky_at((float(x) + 0.5f) * u, (float(y) + 0.5f) * u), cover);
    }
  int sx0 = std::max(0, int((kShadowX - kShadowRX) / u)), sx1 = std::min(size - 1, int((kShadowX + kShadowRX) / u));
  int sy0 = std::max(0, int((kShadowY - kShadowRY) / u)), sy1 = std::min(size - 1, int((kShadowY + kShadowRY) / u));
  for (int y = sy0; y <= sy1; ++y)
    for (int x = sx0; x <= sx1; ++x) {
      float cover = sampled(x, y, u, in_shadow);
      if (cover > 0.0f) art::blend(img, x, y, kShadow, cover);
    }
  // The figure on whole pixels while its pixels are small, so its edges stay sharp; larger, the
  // exact share of each pixel a block covers.
  const Figure& fig = size < kSmallBelow ? small_totem_figure() : totem_figure();
  float cell = fig.cell / u;
  float left = kCenterX / u - float(fig.w) * cell / 2, top = kFeetY / u - float(fig.h) * cell;
  if (cell < 4.0f) {
    cell = std::max(1.0f, std::floor(cell));
    left = std::round(kCenterX / u - float(fig.w) * cell / 2);
    top = std::round(kFeetY / u) - float(fig.h) * cell;
  }
  for (const Block& b : fig.blocks) {
    float bx0 = left + float(b.x) * cell, by0 = top + float(b.y) * cell;
    float bx1 = bx0 + float(b.w) * cell, by1 = by0 + cell;
    for (int y = std::max(0, int(by0)); y < std::min(size, int(std::ceil(by1))); ++y) {
      float cy = std::min(by1, float(y + 1)) - std::max(by0, float(y));
      for (int x = std::max(0, int(bx0)); x < std::min(size, int(std::ceil(bx1))); ++x) {
        float cx = std::min(bx1, float(x + 1)) - std::max(bx0, float(x));
        if (cx > 0.0f && cy > 0.0f) art::blend(img, x, y, b.color, cx * cy);
      }
    }
  }
  return img;
}

std::string app_icon_svg() {
  std::string s;
  s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"512\" height=\"512\" viewBox=\"0 0 512 512\">\n";
  s += "  <title>Totemwood</title>\n";
  s += "  <defs>\n    <radialGradient id=\"sky\" gradientUnits=\"userSpaceOnUse\" cx=\"" + num(kGlowX) + "\" cy=\"" +
       num(kGlowY) + "\" r=\"" + num(kGlowR) + "\">\n";
  for (const Stop& st : kSky) s += "      <stop offset=\"" + num(st.at) + "\" stop-color=\"" + hex(st.color) + "\"/>\n";
  s += "    </radialGradient>\n  </defs>\n";
  float side = kView - 2 * kTileInset;
  s += "  <rect x=\"" + num(kTileInset) + "\" y=\"" + num(kTileInset) + "\" width=\"" + num(side) + "\" height=\"" +
       num(side) + "\" rx=\"" + num(kTileRadius) + "\" fill=\"url(#sky)\"/>\n";
  s += "  <ellipse cx=\"" + num(kShadowX) + "\" cy=\"" + num(kShadowY) + "\" rx=\"" + num(kShadowRX) + "\" ry=\"" +
       num(kShadowRY) + "\" fill=\"" + hex(kShadow) + "\" fill-opacity=\"" + num(float(kShadow.a) / 255.0f) + "\"/>\n";
  s += "  <g shape-rendering=\"crispEdges\">\n";
  const Figure& fig = totem_figure();
  float left = kCenterX - float(fig.w) * fig.cell / 2, top = kFeetY - float(fig.h) * fig.cell;
  for (const Block& b : fig.blocks) {
    s += "    <rect x=\"" + num(left + float(b.x) * fig.cell) + "\" y=\"" + num(top + float(b.y) * fig.cell) +
         "\" width=\"" + num(float(b.w) * fig.cell) + "\" height=\"" + num(fig.cell) + "\" fill=\"" + hex(b.color) +
         "\"";
    if (b.color.a < 255) s += " fill-opacity=\"" + num(float(b.color.a) / 255.0f) + "\"";
    s += "/>\n";
  }
  s += "  </g>\n</svg>\n";
  return s;
}

}  // namespace tw::content
