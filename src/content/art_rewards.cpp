// The reward screen: the small souls, the mist the soul light glows on, and the fireworks (the
// rising spark and its burst).
//
// Safe by default: the burst fades in over its first frames, its sparks are thin and pale
// (gold, rose, lavender, ice; nothing saturated red) and cover little of their frame, and the
// mist stays so dark that no light on it can make a flash-sized change.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "content/art_canvas.hpp"

namespace tw::content {
namespace {
using namespace art;

constexpr float kPi = std::numbers::pi_v<float>;

// A soul: a pale core in a cold halo, and a wisp trailing below it.
Image small_soul(int k) {
  const int size = 24;
  Image img = blank(size, size);
  const float c = float(size) * 0.5f;
  const float swell = k == 0 ? 1.0f : 0.92f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float dx = float(x) + 0.5f - c, dy = float(y) + 0.5f - c;
      float d = std::sqrt(dx * dx + dy * dy) / (c * swell);
      if (d >= 1.0f) continue;
      float halo = (1.0f - d) * (1.0f - d);
      blend(img, x, y, rgb(120, 200, 230), halo * 0.75f);
    }
  fill_circle(img, c, c + 3.0f, 2.5f, rgb(170, 225, 240, 120), 2.0f);  // the wisp
  fill_circle(img, c, c, 4.0f * swell, rgb(200, 240, 250), 1.5f);
  fill_circle(img, c - 0.5f, c - 0.5f, 2.0f, rgb(245, 252, 255), 1.0f);
  return img;
}

// Dark violet-blue fog. Kept below a tenth of full luminance at its brightest (about 75 of 255
// on every channel), so the soul light moving over it never flashes.
Image reward_mist(int w, int h) {
  Image img = blank(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float n = fbm(float(x) / 48.0f, float(y) / 48.0f, 9300, 4);
      float wisp = fbm(float(x) / 20.0f + 7.0f, float(y) / 12.0f, 9301, 3);
      float v = std::clamp(0.35f + 0.5f * n + 0.25f * (wisp - 0.5f), 0.0f, 1.0f);
      put(img, x, y, rgb(20 + int(v * 55.0f), 22 + int(v * 60.0f), 36 + int(v * 76.0f)));
    }
  return img;
}

// The rising firework: a hot head and a fading tail below it.
Image firework_spark(int k) {
  const int w = 8, h = 20;
  Image img = blank(w, h);
  const float cx = float(w) * 0.5f;
  const int tail = k == 0 ? 15 : 12;
  for (int i = 0; i < tail; ++i) {
    float t = float(i) / float(tail);
    fill_circle(img, cx + (i % 2 ? 0.3f : -0.3f), 4.0f + float(i), 1.4f * (1.0f - t) + 0.3f,
                rgb(240, 200, 140, int(180.0f * (1.0f - t))), 1.0f);
  }
  fill_circle(img, cx, 3.5f, 2.2f, rgb(255, 236, 190), 1.0f);
  fill_circle(img, cx, 3.5f, 1.1f, rgb(255, 252, 240), 0.5f);
  return img;
}

// Burst frame k of count: sparks flying out from the centre and falling a little, each a thin
// streak with a bright head. Brightness rises over the first four frames, then dies away.
Image firework_burst(int k, int count) {
  const int size = 128;
  Image img = blank(size, size);
  const float c = float(size) * 0.5f;
  const float t = float(k) / float(count - 1);
  const float env = k < 4 ? float(k + 1) / 5.0f : 0.8f * std::exp(-float(k - 3) / 3.5f);
  const float reach = 58.0f * (1.0f - (1.0f - t) * (1.0f - t) * 0.85f);
  const Rgba hues[] = {rgb(250, 214, 140), rgb(240, 170, 190), rgb(190, 170, 245), rgb(180, 225, 245)};
  Rng rng(9400);
  const int sparks = 36;
  for (int i = 0; i < sparks; ++i) {
    float a = (float(i) + rng.range(-0.3f, 0.3f)) / float(sparks) * 2.0f * kPi;
    float speed = rng.range(0.75f, 1.0f);
    Rgba hue = hues[i % 4];
    // A few sparks wink out early; which ones is fixed per spark.
    float life = rng.range(0.7f, 1.0f);
    if (t > life) continue;
    float r = reach * speed;
    float drop = 14.0f * t * t;  // they fall as they slow
    float hx = c + std::cos(a) * r, hy = c + std::sin(a) * r + drop;
    float len = 5.0f + 11.0f * (1.0f - t);
    float tx = c + std::cos(a) * std::max(0.0f, r - len), ty = c + std::sin(a) * std::max(0.0f, r - len) + drop * 0.6f;
    draw_line(img, tx, ty, hx, hy, 1.2f, with_alpha(hue, 0.6f * env), 0.8f);
    fill_circle(img, hx, hy, 1.6f, with_alpha(mix(hue, rgb(255, 255, 255), 0.5f), env), 0.8f);
  }
  // A small soft heart in the first frames only, brightest in the middle.
  if (k < 4) {
    const float g = k < 2 ? float(k + 1) / 2.0f : float(4 - k) / 2.0f;
    const float radius = 8.0f + 2.0f * float(k);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        float dx = float(x) + 0.5f - c, dy = float(y) + 0.5f - c;
        float d = std::sqrt(dx * dx + dy * dy) / radius;
        if (d < 1.0f) blend(img, x, y, rgb(255, 240, 210), 0.45f * g * (1.0f - d) * (1.0f - d));
      }
  }
  return img;
}

}  // namespace

void add_reward_art(ArtBook& book) {
  book.add("soul_small", [] { return anim({small_soul(0), small_soul(1)}, 4.0f, true); });
  book.add("reward_mist", [] { return anim({reward_mist(320, 180)}, 1.0f, true); });
  book.add("firework_spark", [] { return anim({firework_spark(0), firework_spark(1)}, 12.0f, true, 0.5f, 0.82f); });
  book.add("firework_burst", [] {
    std::vector<Image> burst;
    constexpr int kBurstFrames = 14;
    for (int k = 0; k < kBurstFrames; ++k) burst.push_back(firework_burst(k, kBurstFrames));
    // 14 frames at 12 a second: gone before the firework's object is removed (1.33 s).
    return anim(std::move(burst), 12.0f, false);
  });
}

}  // namespace tw::content
