// The death pictures and the closing pictures of the last night. Big and seen once in a while,
// so they are a set of their own, made the first time one is asked for, not with the night's.
//
// Dark on purpose: the night's own palette, no blood beyond the night's dark splats, nothing
// saturated red, nothing that moves.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "content/art.hpp"
#include "content/art_canvas.hpp"

namespace tw::content {
namespace {
using namespace art;

constexpr float kPi = std::numbers::pi_v<float>;

// The death pictures fill the screen above a line of advice: 320 x 160, drawn at 4 x.
constexpr int kDeathW = 320;
constexpr int kDeathH = 160;
// The closing pictures: small framed pictures hung in the void.
constexpr int kEndW = 96;
constexpr int kEndH = 72;

// The night's colours.
const Rgba kSkyTop = rgb(6, 8, 15);
const Rgba kSkyLow = rgb(16, 21, 32);
const Rgba kGroundNear = rgb(9, 11, 11);
const Rgba kGroundFar = rgb(20, 25, 24);
const Rgba kSilhouette = rgb(4, 5, 9);

SpriteArt still(Image img) {
  SpriteArt a;
  a.frames.push_back(std::move(img));
  return a;
}

// Sky and ground with a little texture, and far trees on the horizon (the closing pictures).
Image night_backdrop(int w, int h, int horizon, std::uint32_t seed) {
  Image img = blank(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Rgba c;
      if (y < horizon) {
        c = mix(kSkyTop, kSkyLow, float(y) / float(horizon));
        c = mix(c, kSkyLow, 0.25f * fbm(float(x) / 40.0f, float(y) / 14.0f, seed, 3));
      } else {
        float t = float(y - horizon) / float(std::max(1, h - horizon));
        c = mix(kGroundFar, kGroundNear, t);
        float n = fbm(float(x) / 9.0f, float(y) / 5.0f, seed + 7, 3);
        c = scale_rgb(c, 0.75f + 0.5f * n);
      }
      put(img, x, y, c);
    }
  Rng rng(seed);
  for (int x = -6; x < w + 6; x += 5 + rng.range_i(0, 7)) {
    float top = float(horizon) - rng.range(float(horizon) * 0.25f, float(horizon) * 0.6f);
    draw_line(img, float(x), float(horizon) + 2.0f, float(x), top + 6.0f, rng.range(1.0f, 2.5f), kSilhouette, 0.6f);
    int crowns = 2 + rng.range_i(0, 3);
    for (int i = 0; i < crowns; ++i)
      fill_ellipse(img, float(x) + rng.range(-2.0f, 2.0f), top + float(i) * rng.range(3.0f, 5.0f),
                   rng.range(3.0f, 6.0f), rng.range(2.0f, 4.0f), kSilhouette, 1.0f);
  }
  return img;
}

// Darker towards the edges, so the eye goes to the middle.
void vignette(Image& img, float strength) {
  float cx = float(img.w) * 0.5f, cy = float(img.h) * 0.5f;
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      float dx = (float(x) - cx) / cx, dy = (float(y) - cy) / cy;
      float d = std::min(1.0f, std::sqrt(dx * dx + dy * dy) / 1.3f);
      put(img, x, y, scale_rgb(get(img, x, y), 1.0f - strength * d * d));
    }
}

void ground_glow(Image& img, float cx, float cy, float rx, float ry, Rgba tone, float strength) {
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      float dx = (float(x) - cx) / rx, dy = (float(y) - cy) / ry;
      float d = dx * dx + dy * dy;
      if (d >= 1.0f) continue;
      blend(img, x, y, tone, strength * (1.0f - d) * (1.0f - d));
    }
}

// --- The death pictures: the moment seen from above, as the night is, made of its own sprites --

// A frame of the night's art (a one-pixel stand-in if the name is missing, so nothing breaks).
const Image& night(const std::string& name, int frame = -1) {
  static const Image none = blank(1, 1);
  const SpriteArt* art = find_night_art(name);
  if (!art || art->frames.empty()) return none;
  const auto& frames = art->frames;
  std::size_t i = frame < 0 ? frames.size() - 1 : std::min<std::size_t>(std::size_t(frame), frames.size() - 1);
  return frames[i];
}

// Stamps a sprite with its centre at (cx, cy).
void place(Image& img, const Image& sprite, float cx, float cy, bool flip = false) {
  stamp(img, sprite, int(std::lround(cx - float(sprite.w) * 0.5f)), int(std::lround(cy - float(sprite.h) * 0.5f)),
        flip);
}

// The forest floor of the night, tiled.
Image forest_floor(std::uint32_t seed) {
  Image img = blank(kDeathW, kDeathH, rgb(20, 26, 20));
  Rng rng(seed);
  for (int y = 0; y < kDeathH; y += 64)
    for (int x = 0; x < kDeathW; x += 64) stamp(img, night("ground_" + std::to_string(rng.range_i(0, 4))), x, y);
  return img;
}

// Trees, bushes and rocks around the edges, leaving the middle clear.
void forest_edge(Image& img, std::uint32_t seed) {
  Rng rng(seed);
  for (int i = 0; i < 10; ++i) {
    float x = rng.range(0.0f, float(kDeathW)), y = rng.range(0.0f, float(kDeathH));
    float dx = (x - 160.0f) / 120.0f, dy = (y - 80.0f) / 55.0f;
    if (dx * dx + dy * dy < 1.0f) continue;
    place(img, night("rock_" + std::to_string(rng.range_i(0, 3))), x, y);
  }
  for (int i = 0; i < 8; ++i) {
    float x = rng.range(0.0f, float(kDeathW)), y = rng.range(0.0f, float(kDeathH));
    float dx = (x - 160.0f) / 130.0f, dy = (y - 80.0f) / 60.0f;
    if (dx * dx + dy * dy < 1.0f) continue;
    place(img, night("bush_" + std::to_string(rng.range_i(0, 3))), x, y);
  }
  const float trees[][2] = {{-10, 10}, {60, -30}, {300, 0}, {335, 120}, {20, 170}, {250, 190}, {170, -45}};
  for (const auto& t : trees) place(img, night("tree_" + std::to_string(rng.range_i(0, 5))), t[0], t[1]);
}

// The night's darkness: a faint cold ambient, and pools of light where they fall.
struct Pool {
  float x, y, radius, strength;
  Rgba tone;
};
void light_the_night(Image& img, const std::vector<Pool>& pools, float ambient) {
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      float r = ambient * 0.8f, g = ambient * 0.88f, b = ambient * 1.1f;
      for (const Pool& p : pools) {
        float dx = float(x) - p.x, dy = float(y) - p.y;
        float d = std::sqrt(dx * dx + dy * dy) / p.radius;
        if (d >= 1.0f) continue;
        float f = p.strength * (1.0f - d) * (1.0f - d);
        r += f * float(p.tone.r) / 255.0f;
        g += f * float(p.tone.g) / 255.0f;
        b += f * float(p.tone.b) / 255.0f;
      }
      Rgba c = get(img, x, y);
      auto ch = [](std::uint8_t v, float k) {
        return std::uint8_t(std::clamp(int(float(v) * std::min(k, 1.1f)), 0, 255));
      };
      put(img, x, y, {ch(c.r, r), ch(c.g, g), ch(c.b, b), c.a});
    }
}

const Rgba kTorch = rgb(255, 236, 200);
const Rgba kCold = rgb(170, 190, 255);

Image death_by_dogs() {
  Image img = forest_floor(4101);
  forest_edge(img, 4102);
  place(img, night("blood_1"), 154.0f, 86.0f);
  place(img, night("blood_3"), 176.0f, 78.0f);
  place(img, night("blood_0"), 132.0f, 96.0f);
  place(img, night("player_death"), 160.0f, 80.0f);
  place(img, night("dog_attack", 2), 196.0f, 74.0f);        // facing left, at the body
  place(img, night("dog_attack", 1), 122.0f, 84.0f, true);  // from the other side
  place(img, night("dog_run", 0), 250.0f, 44.0f);           // one more coming in
  place(img, night("dog_run", 2), 70.0f, 122.0f, true);
  light_the_night(img, {{160, 82, 78, 1.0f, kTorch}, {250, 44, 40, 0.35f, kCold}}, 0.22f);
  vignette(img, 0.6f);
  return img;
}

Image death_by_giant() {
  Image img = forest_floor(4201);
  forest_edge(img, 4202);
  // The cone of its sight, laid on the ground towards the player (it points up in the art).
  const Image& cone = night("giant_cone");
  place(img, cone, 150.0f, 60.0f);
  place(img, night("blood_2"), 148.0f, 92.0f);
  place(img, night("player_death"), 150.0f, 88.0f);
  place(img, night("giant_attack", 2), 188.0f, 86.0f);
  light_the_night(img, {{150, 40, 90, 0.55f, rgb(230, 220, 170)}, {170, 88, 70, 0.8f, kTorch}}, 0.2f);
  vignette(img, 0.6f);
  return img;
}

Image death_by_trap() {
  Image img = forest_floor(4301);
  forest_edge(img, 4302);
  place(img, rotate_cw(night("cannon_fired")), 52.0f, 74.0f);  // turned to face the player
  place(img, night("trap_pressed"), 176.0f, 88.0f);
  // The shot's way from the cannon to the player: it bends after whoever runs.
  const Image& shot = night("bullet", 0);
  for (int i = 1; i < 9; ++i) {
    float t = float(i) / 9.0f;
    float x = 68.0f + (204.0f - 68.0f) * t;
    float y = 74.0f - 22.0f * std::sin(t * kPi) + 10.0f * t;
    Image faded = shot;
    for (std::size_t k = 3; k < faded.rgba.size(); k += 4)
      faded.rgba[k] = std::uint8_t(float(faded.rgba[k]) * (0.15f + 0.5f * t));
    place(img, faded, x, y);
  }
  place(img, night("blood_0"), 204.0f, 86.0f);
  place(img, night("player_death"), 206.0f, 82.0f);
  light_the_night(img, {{200, 84, 70, 0.9f, kTorch}, {52, 74, 34, 0.45f, rgb(255, 200, 140)}}, 0.2f);
  vignette(img, 0.6f);
  return img;
}

// --- The closing pictures --------------------------------------------------------------------

// A thin pale frame around a picture, so each reads as a picture hung in the dark.
void frame(Image& img) {
  const Rgba outer = rgb(62, 60, 56), inner = rgb(22, 22, 24);
  for (int x = 0; x < img.w; ++x) {
    put(img, x, 0, outer);
    put(img, x, img.h - 1, outer);
    put(img, x, 1, inner);
    put(img, x, img.h - 2, inner);
  }
  for (int y = 0; y < img.h; ++y) {
    put(img, 0, y, outer);
    put(img, img.w - 1, y, outer);
    put(img, 1, y, inner);
    put(img, img.w - 2, y, inner);
  }
}

// The knife in the ground, where the walk ended.
Image end_knife() {
  Image img = blank(kEndW, kEndH, rgb(4, 4, 8));
  ground_glow(img, 48.0f, 40.0f, 36.0f, 30.0f, rgb(120, 130, 160), 0.3f);
  fill_ellipse(img, 48.0f, 58.0f, 30.0f, 6.0f, rgb(12, 13, 16), 2.0f);
  const Rgba blade = rgb(150, 156, 168), blade_dark = rgb(86, 90, 100), grip = rgb(52, 38, 28);
  fill_round_rect(img, 45.0f, 34.0f, 51.0f, 57.0f, 1.0f, blade_dark);
  fill_round_rect(img, 46.0f, 34.0f, 49.0f, 57.0f, 1.0f, blade);
  fill_round_rect(img, 41.0f, 30.0f, 55.0f, 34.0f, 1.0f, rgb(70, 66, 60));  // guard
  fill_round_rect(img, 45.0f, 14.0f, 51.0f, 30.0f, 2.0f, grip);
  fill_circle(img, 48.0f, 13.0f, 2.5f, rgb(70, 66, 60));
  vignette(img, 0.6f);
  frame(img);
  return img;
}

// The house at night, one window lit.
Image end_home() {
  Image img = night_backdrop(kEndW, kEndH, 50, 4404);
  const Rgba wall = rgb(34, 33, 40), roof = rgb(18, 18, 25);
  fill_rect(img, 28, 30, 40, 26, wall);
  for (int i = 0; i < 14; ++i) draw_line(img, 24.0f + float(i), 31.0f, 48.0f, 14.0f, 1.0f, roof, 0.0f);
  for (int i = 0; i < 14; ++i) draw_line(img, 72.0f - float(i), 31.0f, 48.0f, 14.0f, 1.0f, roof, 0.0f);
  fill_rect(img, 54, 37, 8, 7, rgb(196, 160, 96));
  fill_rect(img, 57, 37, 1, 7, rgb(90, 70, 40));
  fill_rect(img, 36, 42, 7, 14, rgb(12, 12, 16));
  ground_glow(img, 58.0f, 58.0f, 16.0f, 5.0f, rgb(196, 160, 96), 0.25f);
  vignette(img, 0.6f);
  frame(img);
  return img;
}

// The forest at first light, the shattered totems standing in it.
Image end_dawn() {
  Image img = night_backdrop(kEndW, kEndH, 46, 4505);
  // A pale band of morning low in the sky.
  for (int y = 20; y < 46; ++y)
    for (int x = 2; x < kEndW - 2; ++x) blend(img, x, y, rgb(96, 104, 124), 0.35f * float(y - 20) / 26.0f);
  // The night's own broken totems, in the grey before sunrise.
  Image totem = night("totem_shattered");
  tint(totem, 0.6f, 0.62f, 0.7f);
  place(img, totem, 22.0f, 50.0f);
  place(img, totem, 50.0f, 54.0f, true);
  place(img, totem, 76.0f, 49.0f);
  vignette(img, 0.5f);
  frame(img);
  return img;
}

// A soft-edged card. The shadow's tint is full blue, so the card's own grey sets how deep a blue
// it is drawn: dark, a shadow rather than a glow.
Image end_shadow() {
  const Rgba shade = rgb(46, 46, 64);
  Image img = blank(kEndW + 8, kEndH + 8);
  fill_round_rect(img, 1.0f, 1.0f, float(kEndW + 7), float(kEndH + 7), 4.0f, with_alpha(shade, 0.5f));
  fill_round_rect(img, 3.0f, 3.0f, float(kEndW + 5), float(kEndH + 5), 3.0f, shade);
  return img;
}

}  // namespace

std::map<std::string, SpriteArt> generate_ending_art() {
  std::map<std::string, SpriteArt> set;
  set["death_dogs"] = still(death_by_dogs());
  set["death_giant"] = still(death_by_giant());
  set["death_trap"] = still(death_by_trap());
  set["end_knife"] = still(end_knife());
  set["end_home"] = still(end_home());
  set["end_dawn"] = still(end_dawn());
  set["end_shadow"] = still(end_shadow());
  return set;
}

const std::map<std::string, SpriteArt>& ending_art() {
  static const std::map<std::string, SpriteArt> set = generate_ending_art();
  return set;
}

}  // namespace tw::content
