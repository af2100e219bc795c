/*
 * Draws into RGBA images in plain software: pixel access, blending, soft-edged shapes, whole-image
 * transforms and repeatable noise. The curved shapes and lines measure the signed distance from
 * each pixel's centre, at +0.5, to their edge; coverage() turns that into a share from 0 to 1, and
 * blend() lays the colour on with it. Alpha is straight, not premultiplied. Reads outside an image
 * give transparent black and writes there are dropped, so callers may draw across the borders.
 */
#include "content/art_canvas.hpp"

#include <algorithm>
#include <cmath>

namespace tw::content::art {
namespace {

// Rounds half away from zero into 0..255, as lround and a clamp would, without the library
// call: the art rounds millions of channels.
std::uint8_t to_u8(float v) {
  if (!(v > 0.0f)) return 0;  // NaN too
  if (v >= 255.0f) return 255;
  int i = int(v);
  if (v - float(i) >= 0.5f) ++i;  // exact: v and i share the integer part
  return std::uint8_t(i);
}

// floor for the noise's lattice; the cast is exact well inside int's range.
int floor_i(float v) {
  if (!(std::abs(v) < 1.0e9f)) return int(std::floor(v));
  int i = int(v);
  // The cast truncates towards zero, so negative fractions need one less: -1.25 casts to -1, which
  // is greater, and gives -2.
  return float(i) > v ? i - 1 : i;
}

// Coverage of a pixel at signed distance d (negative inside) for an edge `soft` wide.
float coverage(float d, float soft) {
  if (soft <= 0.0f) return d <= 0.0f ? 1.0f : 0.0f;
  // The edge itself is half covered. With soft at 1, a distance of -0.5 gives 1, 0 gives 0.5 and
  // 0.5 gives 0.
  return std::clamp(0.5f - d / soft, 0.0f, 1.0f);
}

}  // namespace

Image blank(int w, int h, Rgba fill) {
  Image img;
  img.w = w;
  img.h = h;
  // A negative side gives an empty buffer; the bounds checks in get, put and blend then refuse
  // every coordinate.
  const std::size_t n = std::size_t(std::max(w, 0)) * std::size_t(std::max(h, 0)) * 4;
  if (fill.r == 0 && fill.g == 0 && fill.b == 0 && fill.a == 0) {
    img.rgba.assign(n, 0);  // the common case: one clear
    return img;
  }
  img.rgba.resize(n);
  for (std::size_t i = 0; i < n; i += 4) {
    img.rgba[i] = fill.r;
    img.rgba[i + 1] = fill.g;
    img.rgba[i + 2] = fill.b;
    img.rgba[i + 3] = fill.a;
  }
  return img;
}

Rgba get(const Image& img, int x, int y) {
  if (x < 0 || y < 0 || x >= img.w || y >= img.h) return {};
  const std::uint8_t* p = &img.rgba[(std::size_t(y) * std::size_t(img.w) + std::size_t(x)) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void put(Image& img, int x, int y, Rgba c) {
  if (x < 0 || y < 0 || x >= img.w || y >= img.h) return;
  std::uint8_t* p = &img.rgba[(std::size_t(y) * std::size_t(img.w) + std::size_t(x)) * 4];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = c.a;
}

// Source-over compositing, with cover scaling the colour's own alpha.
void blend(Image& img, int x, int y, Rgba c, float cover) {
  if (x < 0 || y < 0 || x >= img.w || y >= img.h) return;
  float sa = float(c.a) / 255.0f * std::clamp(cover, 0.0f, 1.0f);
  if (sa <= 0.0f) return;
  std::uint8_t* p = &img.rgba[(std::size_t(y) * std::size_t(img.w) + std::size_t(x)) * 4];
  // Opaque over anything, or anything over nothing: the sums below come to c's colour exactly
  // (over nothing they are c * sa / sa, within a rounding of c), with alpha sa.
  if (sa == 1.0f || p[3] == 0) {
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = to_u8(sa * 255.0f);
    return;
  }
  float da = float(p[3]) / 255.0f;
  float oa = sa + da * (1.0f - sa);
  if (oa <= 0.0f) return;
  const std::uint8_t src[3] = {c.r, c.g, c.b};
  for (int i = 0; i < 3; ++i) {
    float sc = float(src[i]);
    float dc = float(p[i]);
    // Dividing by the result's alpha keeps the colour straight. With both alphas near 0.5, 200
    // over 100 gives oa 0.75 and (100 + 25) / 0.75, about 167.
    p[i] = to_u8((sc * sa + dc * da * (1.0f - sa)) / oa);
  }
  p[3] = to_u8(oa * 255.0f);
}

// Arguments outside 0..255 wrap rather than clamp: 256 becomes 0.
Rgba rgb(int r, int g, int b, int a) { return {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), std::uint8_t(a)}; }

// Mixes alpha as well. t is not clamped, so values outside 0..1 extrapolate until to_u8 stops them
// at 0 or 255.
Rgba mix(Rgba a, Rgba b, float t) {
  auto m = [t](std::uint8_t x, std::uint8_t y) { return to_u8(float(x) + (float(y) - float(x)) * t); };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

Rgba scale_rgb(Rgba c, float f) { return {to_u8(float(c.r) * f), to_u8(float(c.g) * f), to_u8(float(c.b) * f), c.a}; }

// Replaces the alpha instead of multiplying it.
Rgba with_alpha(Rgba c, float a01) {
  c.a = to_u8(a01 * 255.0f);
  return c;
}

void fill_circle(Image& img, float cx, float cy, float r, Rgba c, float soft) {
  fill_ellipse(img, cx, cy, r, r, c, soft);
}

void fill_ellipse(Image& img, float cx, float cy, float rx, float ry, Rgba c, float soft) {
  if (rx <= 0.0f || ry <= 0.0f) return;
  int x0 = int(std::floor(cx - rx - soft - 1)), x1 = int(std::ceil(cx + rx + soft + 1));
  int y0 = int(std::floor(cy - ry - soft - 1)), y1 = int(std::ceil(cy + ry + soft + 1));
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, img.w - 1);
  y1 = std::min(y1, img.h - 1);
  float rm = std::min(rx, ry);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      float dx = (float(x) + 0.5f - cx) / rx, dy = (float(y) + 0.5f - cy) / ry;
      // Exact for a circle, an approximation for other ellipses. With radii 20 and 10, a point one
      // pixel beyond the long end measures (21 / 20 - 1) * 10 = 0.5, so the edge is softer there.
      float d = (std::sqrt(dx * dx + dy * dy) - 1.0f) * rm;
      float cov = coverage(d, soft);
      if (cov > 0.0f) blend(img, x, y, c, cov);
    }
  }
}

// Blends rather than overwrites, so a translucent colour lets the old pixels show through.
void fill_rect(Image& img, int x0, int y0, int w, int h, Rgba c) {
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) blend(img, x, y, c);
}

void draw_line(Image& img, float x0, float y0, float x1, float y1, float width, Rgba c, float soft) {
  float hw = width * 0.5f;
  int bx0 = std::max(0, int(std::floor(std::min(x0, x1) - hw - soft - 1)));
  int bx1 = std::min(img.w - 1, int(std::ceil(std::max(x0, x1) + hw + soft + 1)));
  int by0 = std::max(0, int(std::floor(std::min(y0, y1) - hw - soft - 1)));
  int by1 = std::min(img.h - 1, int(std::ceil(std::max(y0, y1) + hw + soft + 1)));
  float vx = x1 - x0, vy = y1 - y0;
  float len2 = vx * vx + vy * vy;
  for (int y = by0; y <= by1; ++y) {
    for (int x = bx0; x <= bx1; ++x) {
      float px = float(x) + 0.5f - x0, py = float(y) + 0.5f - y0;
      // Nearest point on the segment, as a share of its length. Clamping it gives the line round
      // ends, and a zero-length line becomes a dot of diameter width.
      float t = len2 > 0.0f ? std::clamp((px * vx + py * vy) / len2, 0.0f, 1.0f) : 0.0f;
      float dx = px - vx * t, dy = py - vy * t;
      float d = std::sqrt(dx * dx + dy * dy) - hw;
      float cov = coverage(d, soft);
      if (cov > 0.0f) blend(img, x, y, c, cov);
    }
  }
}

// Takes two opposite corners, not a position and a size. A border above 0 draws just a ring of
// that thickness, inside the edge.
void fill_round_rect(Image& img, float x0, float y0, float x1, float y1, float radius, Rgba c, float border) {
  float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
  float hx = (x1 - x0) * 0.5f, hy = (y1 - y0) * 0.5f;
  for (int y = std::max(0, int(y0) - 1); y <= std::min(img.h - 1, int(y1) + 1); ++y) {
    for (int x = std::max(0, int(x0) - 1); x <= std::min(img.w - 1, int(x1) + 1); ++x) {
      float qx = std::abs(float(x) + 0.5f - cx) - (hx - radius);
      float qy = std::abs(float(y) + 0.5f - cy) - (hy - radius);
      float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
      // The first term measures outside the inner box at the corners, the second is negative
      // inside it; subtracting the radius rounds the corners.
      float d = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
      float cov = coverage(d, 1.0f);
      // Cuts out the middle. With a border of 3, a pixel at distance -1 gives coverage(-2), which
      // is 1, while one at -5 gives coverage(2), which is 0.
      if (border > 0.0f) cov = std::min(cov, coverage(-(d + border), 1.0f));
      if (cov > 0.0f) blend(img, x, y, c, cov);
    }
  }
}

void stamp(Image& dst, const Image& src, int dx, int dy, bool flip) {
  for (int y = 0; y < src.h; ++y)
    for (int x = 0; x < src.w; ++x) {
      Rgba c = get(src, flip ? src.w - 1 - x : x, y);
      if (c.a) blend(dst, dx + x, dy + y, c);
    }
}

Image flip_h(const Image& img) {
  Image out = blank(img.w, img.h);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) put(out, img.w - 1 - x, y, get(img, x, y));
  return out;
}

Image rotate_cw(const Image& img) {
  // Width and height swap. In a 3 x 2 image the top-left pixel lands at (1, 0), the top right of
  // the 2 x 3 result.
  Image out = blank(img.h, img.w);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) put(out, img.h - 1 - y, x, get(img, x, y));
  return out;
}

void outline(Image& img, Rgba c) {
  // Neighbours are read from a copy; otherwise freshly written outline pixels would count as solid
  // and the outline would spread across the image.
  Image src = img;
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      // Just fully transparent pixels are painted, so faint edge pixels stay as they are. A shape
      // touching the image border gets no outline on that side, as there is no pixel to hold it.
      if (get(src, x, y).a > 0) continue;
      if (get(src, x - 1, y).a > 128 || get(src, x + 1, y).a > 128 || get(src, x, y - 1).a > 128 ||
          get(src, x, y + 1).a > 128)
        put(img, x, y, c);
    }
}

void tint(Image& img, float r, float g, float b) {
  for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
    img.rgba[i] = to_u8(float(img.rgba[i]) * r);
    img.rgba[i + 1] = to_u8(float(img.rgba[i + 1]) * g);
    img.rgba[i + 2] = to_u8(float(img.rgba[i + 2]) * b);
  }
}

// Hashes the four lattice corners around the point and blends them with eased fractions. A period
// above 0 makes the lattice repeat after that many cells on both axes.
float value_noise(float x, float y, std::uint32_t seed, int period) {
  int xi = floor_i(x), yi = floor_i(y);
  float fx = smooth_unit(x - float(xi)), fy = smooth_unit(y - float(yi));
  int x0 = xi, x1 = xi + 1, y0 = yi, y1 = yi + 1;
  if (period > 0) {
    // The second modulo handles negatives: with a period of 8, -1 % 8 is -1, plus 8 is 7.
    auto wrap = [period](int v) { return ((v % period) + period) % period; };
    x0 = wrap(x0);
    x1 = wrap(x1);
    y0 = wrap(y0);
    y1 = wrap(y1);
  }
  float a = hash01(x0, y0, seed), b = hash01(x1, y0, seed);
  float c = hash01(x0, y1, seed), d = hash01(x1, y1, seed);
  return lerp_square(a, b, c, d, fx, fy);
}

// octaves must be at least 1, or the final division is 0 by 0.
float fbm(float x, float y, std::uint32_t seed, int octaves, int period) {
  float sum = 0.0f, amp = 0.5f, norm = 0.0f;
  for (int o = 0; o < octaves; ++o) {
    sum += value_noise(x, y, seed + std::uint32_t(o) * 101u, period) * amp;
    norm += amp;
    amp *= 0.5f;
    x *= 2.0f;
    y *= 2.0f;
    // The period doubles along with the coordinates, so each octave repeats over the same stretch
    // of the original x and y.
    if (period > 0) period *= 2;
  }
  // Brings the sum back to the range of a single octave; three octaves weigh 0.5 + 0.25 + 0.125 =
  // 0.875.
  return sum / norm;
}

// SplitMix64: the state moves by a fixed step and the output is a scramble of it, so equal states
// give equal sequences.
std::uint64_t Rng::next() {
  std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Keeps the top 24 bits, which a float holds exactly, and divides by 2^24, so the result can be 0
// but never reaches 1.
float Rng::value() { return float(next() >> 40) * (1.0f / 16777216.0f); }
float Rng::range(float lo, float hi) { return lo + (hi - lo) * value(); }
int Rng::range_i(int lo, int hi) {
  // hi is exclusive: 0 and 3 give 0, 1 or 2. An empty range returns lo without drawing a number,
  // so the sequence does not advance.
  if (hi <= lo) return lo;
  return lo + int(next() % std::uint64_t(hi - lo));
}

std::vector<Image> text_frames(std::string_view text, std::string_view name, const Palette& pal) {
  return parse_pixel_art(text, pal, name).frames;
}

}  // namespace tw::content::art
