// Lights, overlays and effect sprites. Everything that moves in time stays gentle: no frame
// differs from the next by a flash-sized change of brightness, and nothing is saturated red.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "content/art_canvas.hpp"

namespace tw::content {
namespace {
using namespace art;

constexpr float kPi = std::numbers::pi_v<float>;

float smoothstep(float e0, float e1, float x) {
  float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

Image light_cookie(int size) {
  Image img = blank(size, size);
  float c = float(size) * 0.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float dx = (float(x) + 0.5f - c) / c, dy = (float(y) + 0.5f - c) / c;
      float d = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
      float a = (1.0f - d) * (1.0f - d);
      put(img, x, y, with_alpha(rgb(255, 255, 255), a));
    }
  return img;
}

// A cone from the bottom centre pointing up; `half_angle` in radians.
Image cone(int w, int h, float half_angle, Rgba col, float strength, float edge_soft) {
  Image img = blank(w, h);
  float ax = float(w) * 0.5f, ay = float(h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float dx = float(x) + 0.5f - ax, dy = ay - (float(y) + 0.5f);
      float d = std::sqrt(dx * dx + dy * dy) / float(h);
      if (d > 1.0f || dy <= 0.0f) continue;
      float ang = std::abs(std::atan2(dx, dy));
      float side = 1.0f - smoothstep(half_angle - edge_soft, half_angle, ang);
      float fall = 1.0f - smoothstep(0.55f, 1.0f, d);
      float a = side * fall * strength * (0.6f + 0.4f * (1.0f - d));
      if (a > 0.0f) put(img, x, y, with_alpha(col, a));
    }
  return img;
}

Image noise_texture(int size, std::uint32_t seed) {
  Image img = blank(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float n = fbm(float(x) / 16.0f, float(y) / 16.0f, seed, 4, size / 16);
      auto v = std::uint8_t(std::clamp(int(n * 255.0f), 0, 255));
      put(img, x, y, {v, v, v, 255});
    }
  return img;
}

Image grain(int size, std::uint32_t seed) {
  Image img = blank(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      auto v = std::uint8_t(hash_u32(x, y, seed) >> 24);
      put(img, x, y, {v, v, v, 255});
    }
  return img;
}

Image vignette(int w, int h) {
  Image img = blank(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float dx = (float(x) + 0.5f) / float(w) * 2.0f - 1.0f, dy = (float(y) + 0.5f) / float(h) * 2.0f - 1.0f;
      float d = std::sqrt(dx * dx * 0.8f + dy * dy * 0.8f);
      put(img, x, y, with_alpha(rgb(0, 0, 0), smoothstep(0.45f, 1.15f, d) * 0.85f));
    }
  return img;
}

// ---- the glitch overlay ----
// Torn horizontal bands of cold colour, scanlines and a few dead blocks, at low opacity. The
// frames have the same amount of each element in different places, so the overall brightness
// stays level from frame to frame: it unsettles without strobing.
Image glitch_frame(int w, int h, int k) {
  Image img = blank(w, h);
  Rng rng(7000 + std::uint64_t(k));
  for (int y = 0; y < h; y += 2)
    for (int x = 0; x < w; ++x) put(img, x, y, rgb(0, 0, 0, 40));
  const Rgba band_cols[] = {rgb(70, 150, 170), rgb(120, 110, 170), rgb(160, 170, 180)};
  for (int b = 0; b < 7; ++b) {
    int y0 = rng.range_i(0, h - 8), bh = rng.range_i(2, 7);
    int shift = rng.range_i(-24, 25);
    Rgba col = band_cols[b % 3];
    for (int y = y0; y < y0 + bh; ++y)
      for (int x = 0; x < w; ++x) {
        float n = hash01((x + shift) / 3, y, 7100 + std::uint32_t(k));
        float a = 0.10f + n * 0.16f;
        put(img, x, y, with_alpha(col, a));
      }
  }
  for (int i = 0; i < 14; ++i) {
    int bx = rng.range_i(0, w - 24), by = rng.range_i(0, h - 8);
    int bw = rng.range_i(8, 24), bh = rng.range_i(3, 8);
    Rgba col = i % 2 ? rgb(20, 24, 34, 120) : rgb(110, 140, 160, 60);
    fill_rect(img, bx, by, bw, bh, col);
  }
  return img;
}

// Pixel art from a drawing: every `block` x `block` square becomes one pixel (its centre's
// colour) and every channel is stepped to multiples of `step`, so the picture reads as the
// game's art does: hard pixels, few tones. Shown large, its pixels are large too.
Image pixelated(const Image& src, int block, int step) {
  Image out = blank(src.w / block, src.h / block);
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x) {
      Rgba c = get(src, x * block + block / 2, y * block + block / 2);
      auto q = [step](std::uint8_t v) { return std::uint8_t(std::min(255, (v + step / 2) / step * step)); };
      put(out, x, y, rgb(q(c.r), q(c.g), q(c.b), c.a));
    }
  return out;
}

// ---- the spider's picture ----
// A huge spider leaning out of the dark over the viewer: a hint of a body, legs that reach past
// the edges, a cluster of pale eyes. Dark by design; it frightens by shape, not by gore.
Image spider_scare(int w, int h) {
  Image img = blank(w, h, rgb(4, 4, 6));
  float cx = float(w) * 0.5f, cy = float(h) * 0.56f;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float dx = (float(x) - cx) / float(w), dy = (float(y) - cy) / float(h);
      float d = std::sqrt(dx * dx + dy * dy);
      float fog = (1.0f - smoothstep(0.0f, 0.6f, d)) * (0.5f + 0.5f * fbm(float(x) / 24.0f, float(y) / 24.0f, 8100, 3));
      put(img, x, y, rgb(4 + int(fog * 22.0f), 4 + int(fog * 20.0f), 6 + int(fog * 28.0f)));
    }
  Rgba body = rgb(10, 9, 12), rim = rgb(38, 35, 48), hair = rgb(26, 24, 32);
  Rng rng(8200);
  // Legs: four a side, each two segments with a bent knee, drawn thick with a faint rim light.
  for (int side = -1; side <= 1; side += 2) {
    for (int i = 0; i < 4; ++i) {
      float base_a = (-0.9f + float(i) * 0.55f);
      float sx = cx + float(side) * 18.0f, sy = cy - 6.0f + float(i) * 6.0f;
      float kx = cx + float(side) * (70.0f + float(i) * 14.0f), ky = cy - 70.0f + float(i) * 38.0f + base_a * 6.0f;
      float ex = cx + float(side) * (140.0f + float(i) * 12.0f), ey = ky + 50.0f + float(i) * 18.0f;
      float width = 9.0f - float(i);
      draw_line(img, sx, sy - 1.5f, kx, ky - 1.5f, width, rim, 1.0f);
      draw_line(img, kx, ky - 1.5f, ex, ey - 1.5f, width * 0.7f, rim, 1.0f);
      draw_line(img, sx, sy, kx, ky, width, body, 1.0f);
      draw_line(img, kx, ky, ex, ey, width * 0.7f, body, 1.0f);
      fill_circle(img, kx, ky, width * 0.6f, body, 1.0f);
      for (int k = 0; k < 16; ++k) {
        float t = rng.value();
        bool upper = k < 8;
        float px = upper ? sx + (kx - sx) * t : kx + (ex - kx) * t;
        float py = upper ? sy + (ky - sy) * t : ky + (ey - ky) * t;
        float hl = rng.range(3.0f, 6.0f);
        draw_line(img, px, py, px + float(side) * rng.range(-2.0f, 2.0f), py - hl, 1.0f, hair, 0.5f);
      }
    }
  }
  // Body: the abdomen looms above, the head below it, fangs at the bottom.
  // The faint light comes from above: only the upper edges catch it.
  fill_ellipse(img, cx, cy - 47.0f, 56.0f, 42.0f, rim, 3.0f);
  fill_ellipse(img, cx, cy - 44.0f, 56.0f, 42.0f, body, 3.0f);
  fill_ellipse(img, cx, cy + 4.0f, 32.0f, 26.0f, rim, 3.0f);
  fill_ellipse(img, cx, cy + 7.0f, 32.0f, 26.0f, body, 3.0f);
  for (int k = 0; k < 160; ++k) {
    float a = rng.range(0.0f, 2.0f * kPi), r = rng.range(0.5f, 1.0f);
    float px = cx + std::cos(a) * 56.0f * r, py = cy - 44.0f + std::sin(a) * 42.0f * r;
    draw_line(img, px, py, px + std::cos(a) * 4.0f, py + std::sin(a) * 4.0f, 1.0f, hair, 0.5f);
  }
  // Fangs.
  for (int side = -1; side <= 1; side += 2) {
    float fx = cx + float(side) * 9.0f;
    draw_line(img, fx, cy + 26.0f, fx - float(side) * 3.0f, cy + 46.0f, 6.0f, rgb(18, 16, 20), 1.0f);
    draw_line(img, fx - float(side) * 3.0f, cy + 46.0f, fx - float(side) * 7.0f, cy + 52.0f, 3.0f, rgb(30, 28, 30),
              1.0f);
    draw_line(img, fx - float(side) * 1.5f, cy + 30.0f, fx - float(side) * 4.0f, cy + 46.0f, 1.0f, rgb(70, 66, 70),
              0.5f);
  }
  // Eyes: two large, six small, pale with a cold shine; the only light in the picture.
  struct Eye {
    float x, y, r;
  };
  const Eye eyes[] = {{-9, 0, 5.5f},   {9, 0, 5.5f},   {-20, -5, 3.0f}, {20, -5, 3.0f},
                      {-4, -10, 2.6f}, {4, -10, 2.6f}, {-14, 9, 2.2f},  {14, 9, 2.2f}};
  for (const Eye& e : eyes) {
    float ex = cx + e.x, ey = cy + e.y;
    fill_circle(img, ex, ey, e.r + 1.5f, rgb(40, 44, 48), 1.5f);
    fill_circle(img, ex, ey, e.r, rgb(16, 20, 22), 1.0f);
    fill_circle(img, ex, ey, e.r * 0.75f, rgb(120, 140, 130), 1.0f);
    fill_circle(img, ex, ey, e.r * 0.5f, rgb(24, 30, 30), 1.0f);
    fill_circle(img, ex - e.r * 0.3f, ey - e.r * 0.35f, std::max(0.8f, e.r * 0.22f), rgb(210, 225, 220), 0.8f);
  }
  return img;
}

// ---- combat effects ----

Image swing_frame(int size, int k, int count) {
  Image img = blank(size, size);
  float c = float(size) * 0.5f;
  float start = -kPi * 0.5f;
  float head = start + (float(k) + 1.0f) / float(count) * 2.0f * kPi * 0.85f;
  float tail_len = 1.6f;
  float fade = k == count - 1 ? 0.45f : 1.0f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float dx = float(x) + 0.5f - c, dy = float(y) + 0.5f - c;
      float d = std::sqrt(dx * dx + dy * dy);
      float a = std::atan2(dy, dx);
      float behind = head - a;
      while (behind < 0.0f) behind += 2.0f * kPi;
      while (behind > 2.0f * kPi) behind -= 2.0f * kPi;
      if (behind > tail_len) continue;
      float t = 1.0f - behind / tail_len;  // 1 at the head of the arc
      float r_out = c - 3.0f, thick = 3.0f + 9.0f * t * t;
      if (d > r_out || d < r_out - thick) continue;
      float a01 = t * t * 0.9f * fade;
      Rgba col = mix(rgb(150, 170, 190), rgb(235, 240, 245), t);
      put(img, x, y, with_alpha(col, a01));
    }
  return img;
}

Image bullet(int k) {
  Image img = blank(12, 12);
  float r = k == 0 ? 5.5f : 5.0f;
  fill_circle(img, 6, 6, r, rgb(120, 190, 110, 90), 2.0f);
  fill_circle(img, 6, 6, 3.2f, rgb(170, 230, 150), 0.8f);
  fill_circle(img, 5.5f, 5.5f, 1.6f, rgb(235, 255, 225), 0.6f);
  return img;
}

Image trap(int press) {
  Image img = blank(32, 32);
  const Rgba edge = rgb(22, 20, 24);
  fill_round_rect(img, 2, 2, 30, 30, 4, edge);
  float inset = 3.0f + float(press);
  Rgba slab = press ? rgb(66, 62, 58) : rgb(88, 82, 74);
  fill_round_rect(img, inset, inset, 32 - inset, 32 - inset, 3, slab);
  // Raised: lit top-left edge; sunk: shadow there instead.
  Rgba top = press ? rgb(40, 38, 38) : rgb(116, 108, 96);
  Rgba bottom = press ? rgb(98, 92, 84) : rgb(56, 52, 48);
  for (int i = int(inset) + 2; i < 32 - int(inset) - 2; ++i) {
    put(img, i, int(inset), top);
    put(img, int(inset), i, top);
    put(img, i, 31 - int(inset), bottom);
    put(img, 31 - int(inset), i, bottom);
  }
  // A carved mark: a ring with a cross.
  Rgba carve = press ? rgb(40, 38, 36) : rgb(50, 46, 42);
  Image ring = blank(32, 32);
  fill_circle(ring, 16, 16, 7.0f, carve, 1.0f);
  fill_circle(ring, 16, 16, 5.5f, slab, 1.0f);
  stamp(img, ring, 0, press);
  draw_line(img, 16, 9 + float(press), 16, 23 + float(press), 1.0f, carve, 0.0f);
  draw_line(img, 9, 16 + float(press), 23, 16 + float(press), 1.0f, carve, 0.0f);
  // Moss creeping over the corners.
  for (int i = 0; i < 24; ++i) {
    int x = int(hash_u32(i, 0, 310) % 32), y = int(hash_u32(i, 1, 310) % 32);
    if (x > 6 && x < 26 && y > 6 && y < 26) continue;
    if (get(img, x, y).a) put(img, x, y, i % 3 ? rgb(52, 72, 42) : rgb(64, 86, 50));
  }
  return img;
}

Image cannon(int recoil, float smoke, bool spark) {
  Image img = blank(32, 32);
  fill_circle(img, 17, 19, 10.0f, rgb(6, 8, 8, 110), 3.0f);
  // Base: a squat wooden drum, seen from above.
  fill_circle(img, 16, 18, 9.0f, rgb(22, 18, 16));
  fill_circle(img, 16, 18, 8.0f, rgb(82, 58, 38));
  fill_circle(img, 15, 17, 5.0f, rgb(104, 74, 46));
  for (int a = 0; a < 8; ++a) {
    float ang = float(a) / 8.0f * 2.0f * kPi;
    put(img, int(16 + std::cos(ang) * 7.0f), int(18 + std::sin(ang) * 7.0f), rgb(60, 60, 66));
  }
  // Barrel pointing up, pushed back by the recoil.
  float top = 2.0f + float(recoil);
  fill_round_rect(img, 12, top, 20, 19 + float(recoil), 2, rgb(18, 18, 22));
  fill_round_rect(img, 13, top + 1, 19, 18 + float(recoil), 2, rgb(58, 60, 68));
  draw_line(img, 14.5f, top + 2, 14.5f, 16 + float(recoil), 1.0f, rgb(96, 98, 108), 0.0f);
  fill_rect(img, 14, int(top) + 1, 4, 2, rgb(10, 10, 12));
  fill_circle(img, 16, 18, 3.0f, rgb(40, 40, 46));
  if (spark) fill_circle(img, 16, top - 1.5f, 2.0f, rgb(220, 170, 100, 200), 1.0f);
  if (smoke > 0.0f) {
    Rng rng(6100 + std::uint64_t(recoil));
    for (int i = 0; i < 6; ++i) {
      float px = 16.0f + rng.range(-5.0f, 5.0f) * smoke, py = top - 2.0f - rng.range(0.0f, 6.0f) * smoke;
      fill_circle(img, px, py, 1.5f + 2.5f * smoke, rgb(120, 120, 124, int(150.0f * (1.2f - smoke))), 1.5f);
    }
  }
  return img;
}

Image shadow_blob(int w, int h) {
  Image img = blank(w, h);
  fill_ellipse(img, float(w) * 0.5f, float(h) * 0.5f, float(w) * 0.42f, float(h) * 0.36f, rgb(0, 0, 0, 120), 3.0f);
  return img;
}

}  // namespace

void add_effect_art(ArtBook& book) {
  book.add("light_cookie", [] { return anim({light_cookie(128)}, 1.0f, true); });
  book.add("light_cone",
           [] { return anim({cone(128, 128, 0.42f, rgb(255, 255, 255), 1.0f, 0.15f)}, 1.0f, true, 0.5f, 0.0f); });
  book.add("giant_cone",
           [] { return anim({cone(96, 128, 0.5f, rgb(230, 214, 150), 0.55f, 0.08f)}, 1.0f, true, 0.5f, 0.0f); });
  book.add("noise", [] { return anim({noise_texture(128, 8800)}, 1.0f, true); });
  book.add("grain", [] { return anim({grain(64, 8801)}, 1.0f, true); });
  book.add("vignette", [] { return anim({vignette(256, 144)}, 1.0f, true); });
  book.add("shadow", [] { return anim({shadow_blob(24, 10)}, 1.0f, true); });

  book.add("glitch", [] {
    std::vector<Image> glitch;
    for (int k = 0; k < 4; ++k) glitch.push_back(glitch_frame(320, 180, k));
    // Three frames a second at most, by design (see the effect-safety rule).
    return anim(std::move(glitch), 3.0f, true);
  });
  book.add("spider_scare", [] { return anim({pixelated(spider_scare(320, 180), 2, 10)}, 1.0f, false); });
  book.add("swing_fx", [] {
    std::vector<Image> swing;
    for (int k = 0; k < 4; ++k) swing.push_back(swing_frame(64, k, 4));
    return anim(std::move(swing), 16.0f, false);
  });

  book.add("bullet", [] { return anim({bullet(0), bullet(1)}, 4.0f, true); });
  book.add("trap_idle", [] { return anim({trap(0)}, 1.0f, true); });
  book.add("trap_pressed", [] { return anim({trap(1), trap(2)}, 12.0f, false); });
  book.add("cannon_idle", [] { return anim({cannon(0, 0.0f, false)}, 1.0f, true); });
  book.add("cannon_fired", [] {
    return anim({cannon(2, 0.2f, true), cannon(1, 0.5f, false), cannon(0, 0.8f, false), cannon(0, 1.0f, false)}, 10.0f,
                false);
  });
}

}  // namespace tw::content
