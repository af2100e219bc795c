// The forest, drawn procedurally: ground tiles, trees seen from above, bushes, rocks and blood.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "content/art_canvas.hpp"

namespace tw::content {
namespace {
using namespace art;

constexpr float kPi = std::numbers::pi_v<float>;

SpriteArt still(Image img, float pivot_x = 0.5f, float pivot_y = 0.5f) {
  SpriteArt a;
  a.frames.push_back(std::move(img));
  a.pivot_x = pivot_x;
  a.pivot_y = pivot_y;
  a.fps = 1.0f;
  return a;
}

// Picks one of a few tones: pixel art reads better in steps than in smooth ramps.
Rgba ramp(const Rgba* tones, int count, float t) {
  int i = std::clamp(int(t * float(count)), 0, count - 1);
  return tones[i];
}

// ---- ground ----
// Every tile shares the same wrapped base field, so any tile sits seamlessly beside any other;
// they differ only in what lies on top, kept clear of the edges.

constexpr int kTile = 64;

Image ground_base() {
  const Rgba tones[] = {rgb(28, 34, 30), rgb(34, 42, 34), rgb(40, 50, 38), rgb(48, 56, 42), rgb(56, 62, 46)};
  Image img = blank(kTile, kTile);
  for (int y = 0; y < kTile; ++y)
    for (int x = 0; x < kTile; ++x) {
      float n = fbm(float(x) / 8.0f, float(y) / 8.0f, 1001, 3, 8);
      float fine = hash01(x, y, 1002) * 0.18f;
      put(img, x, y, ramp(tones, 5, std::clamp((n - 0.25f) * 1.6f + fine, 0.0f, 0.999f)));
    }
  return img;
}

void grass_tuft(Image& img, int x, int y, Rng& rng) {
  Rgba dark = rgb(36, 52, 34), light = rgb(62, 80, 50);
  int blades = rng.range_i(3, 6);
  for (int b = 0; b < blades; ++b) {
    int bx = x + rng.range_i(-2, 3);
    int len = rng.range_i(2, 5);
    int lean = rng.range_i(-1, 2);
    for (int i = 0; i < len; ++i) put(img, bx + (i * lean) / 2, y - i, i == len - 1 ? light : dark);
  }
}

void leaf(Image& img, int x, int y, Rng& rng) {
  const Rgba tones[] = {rgb(86, 58, 34), rgb(104, 70, 38), rgb(70, 48, 32), rgb(92, 78, 44)};
  Rgba c = tones[rng.range_i(0, 4)];
  bool wide = rng.value() < 0.5f;
  put(img, x, y, c);
  put(img, x + 1, y, c);
  put(img, x, y + 1, scale_rgb(c, 0.8f));
  if (wide) put(img, x + 2, y + 1, scale_rgb(c, 0.8f));
}

void pebble(Image& img, int x, int y, Rng& rng) {
  Rgba c = mix(rgb(70, 72, 74), rgb(96, 96, 92), rng.value());
  put(img, x, y, c);
  put(img, x + 1, y, scale_rgb(c, 0.85f));
  put(img, x, y + 1, scale_rgb(c, 0.7f));
  put(img, x + 1, y + 1, scale_rgb(c, 0.6f));
}

Image ground_tile(int kind) {
  Image img = ground_base();
  Rng rng(5000 + std::uint64_t(kind));
  auto spot = [&](int margin) {
    return std::pair<int, int>(rng.range_i(margin, kTile - margin), rng.range_i(margin, kTile - margin));
  };
  if (kind == 0) {
    for (int i = 0; i < 14; ++i) {
      auto [x, y] = spot(4);
      grass_tuft(img, x, y, rng);
    }
  } else if (kind == 1) {
    for (int i = 0; i < 26; ++i) {
      auto [x, y] = spot(3);
      leaf(img, x, y, rng);
    }
    for (int i = 0; i < 4; ++i) {
      auto [x, y] = spot(5);
      grass_tuft(img, x, y, rng);
    }
  } else if (kind == 2) {
    // Bare earth showing through in a soft patch, with a twig.
    const Rgba dirt[] = {rgb(52, 42, 32), rgb(62, 50, 36), rgb(72, 58, 40)};
    for (int y = 6; y < kTile - 6; ++y)
      for (int x = 6; x < kTile - 6; ++x) {
        float dx = (float(x) - 32.0f) / 24.0f, dy = (float(y) - 32.0f) / 20.0f;
        float shape =
            1.0f - std::sqrt(dx * dx + dy * dy) + (fbm(float(x) / 6.0f, float(y) / 6.0f, 1003, 2) - 0.5f) * 0.8f;
        if (shape > 0.15f)
          put(img, x, y,
              ramp(dirt, 3,
                   std::clamp(fbm(float(x) / 3.0f, float(y) / 3.0f, 1004, 2) + hash01(x, y, 9) * 0.2f - 0.1f, 0.0f,
                              0.999f)));
      }
    draw_line(img, 18, 40, 34, 34, 1.0f, rgb(80, 60, 40), 0.0f);
    draw_line(img, 28, 36, 31, 31, 1.0f, rgb(80, 60, 40), 0.0f);
    for (int i = 0; i < 5; ++i) {
      auto [x, y] = spot(6);
      pebble(img, x, y, rng);
    }
  } else {
    // Moss cushions and a few small stones.
    for (int i = 0; i < 5; ++i) {
      auto [x, y] = spot(10);
      float r = rng.range(3.0f, 6.0f);
      fill_circle(img, float(x), float(y), r, rgb(40, 62, 40));
      fill_circle(img, float(x) - 1.0f, float(y) - 1.0f, r * 0.6f, rgb(50, 74, 46));
      for (int k = 0; k < 4; ++k) put(img, x + rng.range_i(-3, 4), y + rng.range_i(-3, 4), rgb(62, 86, 52));
    }
    for (int i = 0; i < 6; ++i) {
      auto [x, y] = spot(4);
      pebble(img, x, y, rng);
    }
  }
  return img;
}

// ---- trees (seen from above) ----

// Soft dark ground shadow cast down and to the right.
void drop_shadow(Image& img, float cx, float cy, float r) {
  fill_ellipse(img, cx + r * 0.18f, cy + r * 0.22f, r * 1.02f, r * 0.95f, rgb(6, 10, 8, 110), r * 0.35f);
}

// Canopy shading: darker towards the lower right, a lit rim at the upper left.
Rgba canopy_tone(const Rgba* tones, int count, float nx, float ny, float n) {
  float light = 0.5f - (nx + ny) * 0.25f + (n - 0.5f) * 0.9f;
  return ramp(tones, count, std::clamp(light, 0.0f, 0.999f));
}

Image pine_tree(int size, std::uint32_t seed, int spikes) {
  Image img = blank(size, size);
  float c = float(size) * 0.5f, R = float(size) * 0.44f;
  drop_shadow(img, c, c, R);
  const Rgba tones[] = {rgb(14, 28, 24), rgb(20, 38, 30), rgb(28, 50, 38), rgb(38, 62, 44), rgb(50, 76, 52)};
  // Three layers of needle spikes, each smaller and lighter: the tiers of a conifer from above.
  // Pixel by pixel with the tiers in order, so each pixel takes the last tier that covers it and
  // its distance and angle are worked out once for all three.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float dx = float(x) + 0.5f - c, dy = float(y) + 0.5f - c;
      float d = std::sqrt(dx * dx + dy * dy);
      float angle = 0.0f;
      for (int layer = 0; layer < 3; ++layer) {
        float lr = R * (1.0f - float(layer) * 0.28f);
        // The edge below is lr times at most 1 (the spike at most 1, the jag at least 0): a
        // pixel this far out is never inside this tier, nor the smaller ones after it.
        if (d >= lr) break;
        if (layer == 0) angle = std::atan2(dy, dx);
        float rot = float(layer) * 0.37f + float(seed % 7) * 0.1f;
        float a = angle + rot;
        float spike = 0.5f + 0.5f * std::cos(a * float(spikes));
        float jag = value_noise(a * 6.0f + 10.0f, float(layer), seed + 3) * 0.18f;
        float edge = lr * (0.72f + 0.28f * spike - jag);
        if (d < edge) {
          float n = fbm(float(x) * 0.3f, float(y) * 0.3f, seed + std::uint32_t(layer), 2);
          float t_layer = float(layer) * 0.14f;
          Rgba col = canopy_tone(tones, 5, dx / R, dy / R, n * 0.8f + t_layer + (1.0f - d / edge) * 0.25f);
          // A dark line where the tier ends keeps the tiers readable.
          if (d > edge - 1.2f) col = layer == 0 ? rgb(8, 16, 14) : rgb(14, 28, 22);
          put(img, x, y, col);
        }
      }
    }
  fill_circle(img, c, c, 2.0f, rgb(40, 30, 24));
  return img;
}

Image round_tree(int size, std::uint32_t seed) {
  Image img = blank(size, size);
  float c = float(size) * 0.5f, R = float(size) * 0.42f;
  drop_shadow(img, c, c, R);
  const Rgba tones[] = {rgb(16, 30, 22), rgb(24, 42, 28), rgb(34, 56, 34), rgb(46, 70, 40), rgb(60, 84, 46)};
  // A cluster of leafy clumps, drawn back to front so the upper-left ones sit on top.
  Rng rng(seed);
  struct Clump {
    float x, y, r;
  };
  std::vector<Clump> clumps;
  clumps.push_back({c, c, R * 0.62f});
  for (int i = 0; i < 9; ++i) {
    float a = float(i) / 9.0f * 2.0f * kPi + rng.range(-0.2f, 0.2f);
    float dist = R * rng.range(0.38f, 0.55f);
    clumps.push_back({c + std::cos(a) * dist, c + std::sin(a) * dist, R * rng.range(0.36f, 0.48f)});
  }
  std::sort(clumps.begin(), clumps.end(), [](const Clump& a, const Clump& b) { return a.x + a.y > b.x + b.y; });
  for (const Clump& k : clumps) {
    for (int y = int(k.y - k.r - 1); y <= int(k.y + k.r + 1); ++y)
      for (int x = int(k.x - k.r - 1); x <= int(k.x + k.r + 1); ++x) {
        float dx = float(x) + 0.5f - k.x, dy = float(y) + 0.5f - k.y;
        float d = std::sqrt(dx * dx + dy * dy);
        // The wobble is under 1.5 (the noise under 1): beyond that the clump never reaches.
        if (d > k.r + 1.51f) continue;
        float wob = (value_noise(float(x) * 0.35f, float(y) * 0.35f, seed + 11) - 0.5f) * 3.0f;
        if (d > k.r + wob) continue;
        float n = fbm(float(x) * 0.22f, float(y) * 0.22f, seed + 5, 3);
        Rgba col = canopy_tone(tones, 5, dx / k.r, dy / k.r, n * 0.6f + 0.15f);
        if (d > k.r + wob - 1.0f) col = rgb(10, 18, 14);
        put(img, x, y, col);
      }
  }
  return img;
}

Image dead_tree(int size, std::uint32_t seed) {
  Image img = blank(size, size);
  float c = float(size) * 0.5f;
  fill_ellipse(img, c + 3.0f, c + 4.0f, float(size) * 0.3f, float(size) * 0.26f, rgb(6, 8, 8, 70), 8.0f);
  Rng rng(seed);
  const Rgba bark = rgb(62, 54, 48), bark_dark = rgb(34, 30, 28);
  // Branches radiate from the trunk and fork twice, thinning as they go.
  struct Branch {
    float x, y, a, len, w;
    int depth;
  };
  std::vector<Branch> todo;
  int main_branches = 6;
  for (int i = 0; i < main_branches; ++i)
    todo.push_back({c, c, float(i) / float(main_branches) * 2.0f * kPi + rng.range(-0.3f, 0.3f),
                    float(size) * rng.range(0.24f, 0.34f), 3.0f, 0});
  std::vector<Branch> drawn;
  while (!todo.empty()) {
    Branch b = todo.back();
    todo.pop_back();
    float ex = b.x + std::cos(b.a) * b.len, ey = b.y + std::sin(b.a) * b.len;
    drawn.push_back(b);
    if (b.depth < 2) {
      for (int k = 0; k < 2; ++k) {
        float na = b.a + (k == 0 ? -1.0f : 1.0f) * rng.range(0.3f, 0.7f);
        todo.push_back({ex, ey, na, b.len * rng.range(0.45f, 0.65f), std::max(1.0f, b.w - 1.0f), b.depth + 1});
      }
    }
  }
  for (const Branch& b : drawn) {
    float ex = b.x + std::cos(b.a) * b.len, ey = b.y + std::sin(b.a) * b.len;
    draw_line(img, b.x + 1.0f, b.y + 1.0f, ex + 1.0f, ey + 1.0f, b.w + 1.0f, bark_dark, 0.0f);
  }
  for (const Branch& b : drawn) {
    float ex = b.x + std::cos(b.a) * b.len, ey = b.y + std::sin(b.a) * b.len;
    draw_line(img, b.x, b.y, ex, ey, b.w, bark, 0.0f);
  }
  fill_circle(img, c, c, 5.0f, rgb(48, 42, 38));
  fill_circle(img, c - 1.0f, c - 1.0f, 3.0f, rgb(74, 64, 56));
  fill_circle(img, c - 0.5f, c - 0.5f, 1.2f, rgb(30, 26, 24));
  return img;
}

// ---- bushes and rocks ----

Image bush(int size, std::uint32_t seed, int kind) {
  Image img = blank(size, size);
  float c = float(size) * 0.5f, R = float(size) * 0.4f;
  fill_ellipse(img, c + 2.0f, c + 3.0f, R, R * 0.85f, rgb(6, 10, 8, 100), 4.0f);
  Rng rng(seed);
  if (kind == 1) {
    // Fern: fronds from the middle, a leaflet every other pixel.
    int fronds = 7;
    for (int f = 0; f < fronds; ++f) {
      float a = float(f) / float(fronds) * 2.0f * kPi + rng.range(-0.2f, 0.2f);
      float len = R * rng.range(0.8f, 1.05f);
      for (float t = 0.0f; t < len; t += 1.0f) {
        float x = c + std::cos(a) * t, y = c + std::sin(a) * t;
        put(img, int(x), int(y), rgb(36, 62, 34));
        float side = (len - t) * 0.35f;
        if (int(t) % 2 == 0) {
          draw_line(img, x, y, x + std::cos(a + 1.2f) * side, y + std::sin(a + 1.2f) * side, 1.0f, rgb(48, 80, 42),
                    0.0f);
          draw_line(img, x, y, x + std::cos(a - 1.2f) * side, y + std::sin(a - 1.2f) * side, 1.0f, rgb(42, 72, 38),
                    0.0f);
        }
      }
    }
    return img;
  }
  Rgba t0[] = {rgb(18, 34, 24), rgb(28, 48, 30), rgb(40, 64, 36), rgb(54, 80, 42)};
  Rgba t2[] = {rgb(22, 26, 24), rgb(32, 38, 32), rgb(44, 50, 40), rgb(58, 62, 48)};
  const Rgba* tn = kind == 0 ? t0 : t2;
  for (int i = 0; i < 6; ++i) {
    float a = float(i) / 6.0f * 2.0f * kPi + rng.range(-0.4f, 0.4f);
    float d = R * 0.4f;
    float cx = c + std::cos(a) * d, cy = c + std::sin(a) * d, r = R * rng.range(0.45f, 0.6f);
    for (int y = int(cy - r - 1); y <= int(cy + r + 1); ++y)
      for (int x = int(cx - r - 1); x <= int(cx + r + 1); ++x) {
        float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
        float dd = std::sqrt(dx * dx + dy * dy);
        if (dd > r) continue;
        float n = hash01(x, y, seed) * 0.35f;
        Rgba col = canopy_tone(tn, 4, dx / r, dy / r, n + 0.3f);
        if (dd > r - 1.0f) col = rgb(10, 16, 12);
        put(img, x, y, col);
      }
  }
  if (kind == 0) {
    // A few pale berries catch the light.
    for (int i = 0; i < 5; ++i)
      put(img, int(c + rng.range(-R * 0.6f, R * 0.6f)), int(c + rng.range(-R * 0.6f, R * 0.6f)), rgb(150, 150, 170));
  } else {
    // Thorns.
    for (int i = 0; i < 10; ++i) {
      float a = rng.range(0.0f, 2.0f * kPi);
      float r0 = R * 0.8f;
      draw_line(img, c + std::cos(a) * r0, c + std::sin(a) * r0, c + std::cos(a) * (R + 3.0f),
                c + std::sin(a) * (R + 3.0f), 1.0f, rgb(40, 34, 30), 0.0f);
    }
  }
  return img;
}

Image rock(int w, int h, std::uint32_t seed, bool mossy) {
  Image img = blank(w, h);
  float cx = float(w) * 0.5f, cy = float(h) * 0.5f, rx = float(w) * 0.4f, ry = float(h) * 0.36f;
  fill_ellipse(img, cx + 2.0f, cy + 3.0f, rx, ry, rgb(6, 8, 10, 110), 3.0f);
  const Rgba tones[] = {rgb(44, 46, 52), rgb(58, 60, 66), rgb(74, 76, 80), rgb(92, 92, 94), rgb(110, 108, 106)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float dx = (float(x) + 0.5f - cx) / rx, dy = (float(y) + 0.5f - cy) / ry;
      float a = std::atan2(dy, dx);
      float edge = 1.0f - (value_noise(a * 2.0f + 5.0f, 0.0f, seed) - 0.5f) * 0.35f;
      float d = std::sqrt(dx * dx + dy * dy);
      if (d > edge) continue;
      // Facets: a coarse noise decides the tone, the light comes from the upper left.
      float n = value_noise(float(x) * 0.25f, float(y) * 0.25f, seed + 1);
      float t = 0.55f - (dx + dy) * 0.28f + (n - 0.5f) * 0.5f;
      Rgba col = ramp(tones, 5, std::clamp(t, 0.0f, 0.999f));
      if (mossy && dy < 0.1f && fbm(float(x) * 0.3f, float(y) * 0.3f, seed + 2, 2) > 0.5f)
        col = (hash01(x, y, seed) > 0.5f) ? rgb(52, 76, 44) : rgb(64, 90, 50);
      if (d > edge - 1.0f / std::min(rx, ry)) col = rgb(20, 20, 26);
      put(img, x, y, col);
    }
  return img;
}

// ---- blood ----

Image blood(int variant) {
  Image img = blank(32, 32);
  Rng rng(900 + std::uint64_t(variant));
  const Rgba dark = rgb(74, 12, 16), mid = rgb(104, 18, 22), sheen = rgb(128, 34, 36);
  float cx = 16.0f + rng.range(-2.0f, 2.0f), cy = 16.0f + rng.range(-2.0f, 2.0f);
  int blobs = 3 + variant;
  for (int i = 0; i < blobs; ++i) {
    float a = rng.range(0.0f, 2.0f * kPi), d = rng.range(0.0f, 5.0f);
    fill_circle(img, cx + std::cos(a) * d, cy + std::sin(a) * d, rng.range(3.0f, 6.5f), dark);
  }
  for (int i = 0; i < blobs; ++i) {
    float a = rng.range(0.0f, 2.0f * kPi), d = rng.range(0.0f, 3.0f);
    fill_circle(img, cx + std::cos(a) * d, cy + std::sin(a) * d, rng.range(1.5f, 3.5f), mid);
  }
  // Droplets thrown outwards, some with a short trail back to the pool.
  int drops = 6 + variant * 2;
  for (int i = 0; i < drops; ++i) {
    float a = rng.range(0.0f, 2.0f * kPi), d = rng.range(8.0f, 14.5f);
    float x = cx + std::cos(a) * d, y = cy + std::sin(a) * d;
    fill_circle(img, x, y, rng.range(0.6f, 1.6f), dark);
    if (rng.value() < 0.4f)
      draw_line(img, x, y, cx + std::cos(a) * (d - 4.0f), cy + std::sin(a) * (d - 4.0f), 1.0f, dark, 0.0f);
  }
  put(img, int(cx) - 2, int(cy) - 2, sheen);
  put(img, int(cx) - 1, int(cy) - 2, sheen);
  return img;
}

// The night's wrapping base field into `dst` at (off, off), n pixels a side: 3 octaves of
// value noise with lattice cells of 16, 8 and 4 pixels wrapping at n, plus a fine hash, stepped
// into the tones. The same sums as fbm() with a period, pixel for pixel, but each lattice
// corner is hashed once, the fade weights come from a table (the cells' fractions are exact
// sixteenths, eighths and quarters) and a row's blends along x are done once per lattice row.
void ground_field(Image& dst, int off, int n, const Rgba* tones) {
  constexpr int kOctaves = 3, kCell = 16;  // the loop below is written out for 3
  const std::uint32_t seed = 1011;
  struct Octave {
    int cell, cells;                 // pixels per lattice cell, lattice cells across (the period)
    std::vector<float> corner;       // hash01 of each lattice point, cells x cells
    std::vector<float> fade;         // smooth_unit of each fraction within a cell
    std::vector<float> top, bottom;  // one lattice row's blend along x, per pixel
    int row = -1;                    // the lattice row `top` and `bottom` hold
  };
  Octave oct[kOctaves];
  for (int o = 0; o < kOctaves; ++o) {
    Octave& k = oct[o];
    k.cell = kCell >> o;
    k.cells = n / k.cell;
    const std::uint32_t s = seed + std::uint32_t(o) * 101u;
    k.corner.resize(std::size_t(k.cells) * std::size_t(k.cells));
    for (int y = 0; y < k.cells; ++y)
      for (int x = 0; x < k.cells; ++x)
        k.corner[std::size_t(y) * std::size_t(k.cells) + std::size_t(x)] = hash01(x, y, s);
    for (int f = 0; f < k.cell; ++f) k.fade.push_back(smooth_unit(float(f) / float(k.cell)));
    k.top.resize(std::size_t(n));
    k.bottom.resize(std::size_t(n));
  }
  std::vector<float> fine(static_cast<std::size_t>(n));
  std::vector<float> levels(static_cast<std::size_t>(n));
  std::uint32_t packed[5];  // the tones as the 4 bytes a pixel stores
  for (int i = 0; i < 5; ++i) {
    const std::uint8_t px[4] = {tones[i].r, tones[i].g, tones[i].b, tones[i].a};
    std::memcpy(&packed[i], px, 4);
  }
  for (int y = 0; y < n; ++y) {
    float fy[kOctaves];
    for (Octave& k : oct) {
      const int ly = y / k.cell;
      fy[&k - oct] = k.fade[std::size_t(y % k.cell)];
      if (ly == k.row) continue;
      k.row = ly;
      const float* r0 = &k.corner[std::size_t(ly) * std::size_t(k.cells)];
      const float* r1 = &k.corner[std::size_t((ly + 1) % k.cells) * std::size_t(k.cells)];
      for (int lx = 0; lx < k.cells; ++lx) {
        const int lx1 = (lx + 1) % k.cells;
        const float a = r0[lx], b = r0[lx1], c = r1[lx], d = r1[lx1];
        float* top = &k.top[std::size_t(lx * k.cell)];
        float* bottom = &k.bottom[std::size_t(lx * k.cell)];
        for (int f = 0; f < k.cell; ++f) {
          top[f] = a + (b - a) * k.fade[std::size_t(f)];
          bottom[f] = c + (d - c) * k.fade[std::size_t(f)];
        }
      }
    }
    for (int x = 0; x < n; ++x) fine[std::size_t(x)] = hash01(x, y, 1012) * 0.18f;
    // As fbm(): the octaves' noise times 0.5, 0.25 and 0.125 summed in that order, divided by
    // the amplitudes' sum (0.875), then stepped as ramp() steps. Plain arrays and no branches,
    // so the compiler can do several pixels at once.
    const float *t0 = oct[0].top.data(), *b0 = oct[0].bottom.data();
    const float *t1 = oct[1].top.data(), *b1 = oct[1].bottom.data();
    const float *t2 = oct[2].top.data(), *b2 = oct[2].bottom.data();
    const float* fn = fine.data();
    float* level = levels.data();
    const float fy0 = fy[0], fy1 = fy[1], fy2 = fy[2];
    for (int x = 0; x < n; ++x) {
      float sum = 0.0f;
      sum += (t0[x] + (b0[x] - t0[x]) * fy0) * 0.5f;
      sum += (t1[x] + (b1[x] - t1[x]) * fy1) * 0.25f;
      sum += (t2[x] + (b2[x] - t2[x]) * fy2) * 0.125f;
      const float v = sum / 0.875f;
      // ramp() clamps t to 0..0.999 before it takes int(t * 5) and clamps that to 0..4; t
      // lies within -0.4..1.4 here, where clamping the int alone picks the same tone. Without
      // the float compares the compiler takes this loop several pixels at a time.
      level[x] = ((v - 0.25f) * 1.6f + fn[x]) * 5.0f;
    }
    std::uint8_t* out = &dst.rgba[(std::size_t(y + off) * std::size_t(dst.w) + std::size_t(off)) * 4];
    for (int x = 0; x < n; ++x) {
      const std::int32_t i = std::clamp(std::int32_t(level[x]), 0, 4);
      std::memcpy(out + std::size_t(x) * 4, &packed[i], 4);
    }
  }
}

// The night's ground as one wrapping picture, `cells` ground tiles a side: one noise field over
// the whole of it (so no tile repeats inside it and no seam runs along a tile's edge), details
// scattered anywhere, across the tiles' edges too, wrapping round so copies meet seamlessly.
Image night_ground(int cells) {
  const int n = kTile * cells;
  const Rgba tones[] = {rgb(28, 34, 30), rgb(34, 42, 34), rgb(40, 50, 38), rgb(48, 56, 42), rgb(56, 62, 46)};
  // Detail is drawn into a padded picture and folded back, so what crosses an edge comes in on
  // the other side. The base field goes straight into its middle.
  const int pad = 12;
  Image big = blank(n + 2 * pad, n + 2 * pad);
  ground_field(big, pad, n, tones);
  Rng rng(6100);
  const Rgba dirt[] = {rgb(52, 42, 32), rgb(62, 50, 36), rgb(72, 58, 40)};
  const int area = cells * cells;
  for (int i = 0; i < area / 3; ++i) {  // bare earth, here and there, of every size
    const float cx = rng.range(0, float(n)) + pad, cy = rng.range(0, float(n)) + pad;
    const float rx = rng.range(4.0f, 11.0f), ry = rx * rng.range(0.6f, 1.0f);
    for (int y = int(cy - ry - 3); y <= int(cy + ry + 3); ++y)
      for (int x = int(cx - rx - 3); x <= int(cx + rx + 3); ++x) {
        const float dx = (float(x) - cx) / rx, dy = (float(y) - cy) / ry;
        const float shape =
            1.0f - std::sqrt(dx * dx + dy * dy) + (fbm(float(x) / 5.0f, float(y) / 5.0f, 1013, 2) - 0.5f) * 0.8f;
        if (shape > 0.15f) put(big, x, y, ramp(dirt, 3, std::clamp(hash01(x, y, 1014) * 0.9f, 0.0f, 0.999f)));
      }
  }
  for (int i = 0; i < area * 10; ++i) {
    const int x = rng.range_i(0, n) + pad, y = rng.range_i(0, n) + pad;
    const float pick = rng.value();
    if (pick < 0.55f) grass_tuft(big, x, y, rng);
    else if (pick < 0.85f) leaf(big, x, y, rng);
    else if (pick < 0.95f) pebble(big, x, y, rng);
    else {
      const float r = rng.range(2.0f, 4.5f);
      fill_circle(big, float(x), float(y), r, rgb(40, 62, 40));
      fill_circle(big, float(x) - 1.0f, float(y) - 1.0f, r * 0.6f, rgb(50, 74, 46));
    }
  }
  // Fold the margins onto the opposite edges.
  const int side = n + 2 * pad;
  for (int y = 0; y < side; ++y) {
    const bool inside_row = y >= pad && y < n + pad;
    for (int x = 0; x < side; ++x) {
      if (inside_row && x == pad) x = n + pad;  // skip the inside of the row
      const Rgba c = get(big, x, y);
      if (c.a == 0) continue;  // nothing drawn there
      put(big, pad + ((x - pad) % n + n) % n, pad + ((y - pad) % n + n) % n, c);
    }
  }
  // Crop in place: each row moves towards the front, never over one still to move.
  const std::size_t row = std::size_t(n) * 4;
  for (int y = 0; y < n; ++y)
    std::memmove(&big.rgba[std::size_t(y) * row], &big.rgba[(std::size_t(y + pad) * std::size_t(side) + pad) * 4], row);
  big.rgba.resize(row * std::size_t(n));
  big.w = big.h = n;
  return big;
}

}  // namespace

void add_world_art(ArtBook& book) {
  for (int k = 0; k < 4; ++k) book.add("ground_" + std::to_string(k), [k] { return still(ground_tile(k)); });
  book.add("ground_night", [] { return still(night_ground(8)); });
  book.add("tree_0", [] { return still(pine_tree(96, 21, 9)); });
  book.add("tree_1", [] { return still(round_tree(96, 22)); });
  book.add("tree_2", [] { return still(dead_tree(80, 23)); });
  book.add("tree_3", [] { return still(pine_tree(128, 24, 11)); });
  book.add("tree_4", [] { return still(round_tree(72, 25)); });
  book.add("bush_0", [] { return still(bush(32, 31, 0)); });
  book.add("bush_1", [] { return still(bush(32, 32, 1)); });
  book.add("bush_2", [] { return still(bush(40, 33, 2)); });
  book.add("rock_0", [] { return still(rock(32, 28, 41, false)); });
  book.add("rock_1", [] { return still(rock(24, 20, 42, true)); });
  book.add("rock_2", [] { return still(rock(48, 36, 43, true)); });
  for (int k = 0; k < 4; ++k) book.add("blood_" + std::to_string(k), [k] { return still(blood(k)); });
}

}  // namespace tw::content
