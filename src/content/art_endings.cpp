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
constexpr int kHorizon = 92;  // the ground begins here
// The closing pictures: small framed pictures hung in the void.
constexpr int kEndW = 96;
constexpr int kEndH = 72;

// The night's colours.
const Rgba kSkyTop = rgb(6, 8, 15);
const Rgba kSkyLow = rgb(16, 21, 32);
const Rgba kGroundNear = rgb(9, 11, 11);
const Rgba kGroundFar = rgb(20, 25, 24);
const Rgba kSilhouette = rgb(4, 5, 9);
const Rgba kBloodDark = rgb(74, 12, 16);
const Rgba kBloodMid = rgb(104, 18, 22);
const Rgba kCoat = rgb(38, 44, 58);
const Rgba kSkin = rgb(120, 104, 92);
const Rgba kFur = rgb(24, 22, 22);
const Rgba kFurRim = rgb(58, 60, 70);
const Rgba kEyeGlow = rgb(196, 178, 96);

SpriteArt still(Image img) {
  SpriteArt a;
  a.frames.push_back(std::move(img));
  return a;
}

// Sky and ground with a little texture, and far trees on the horizon.
Image night_backdrop(int w, int h, int horizon, std::uint32_t seed) {
  Image img = blank(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Rgba c;
      if (y < horizon) {
        c = mix(kSkyTop, kSkyLow, float(y) / float(horizon));
        // A faint haze low in the sky.
        c = mix(c, kSkyLow, 0.25f * fbm(float(x) / 40.0f, float(y) / 14.0f, seed, 3));
      } else {
        float t = float(y - horizon) / float(std::max(1, h - horizon));
        c = mix(kGroundFar, kGroundNear, t);
        float n = fbm(float(x) / 9.0f, float(y) / 5.0f, seed + 7, 3);
        c = scale_rgb(c, 0.75f + 0.5f * n);
      }
      put(img, x, y, c);
    }
  // Far trees: trunks and ragged crowns against the sky.
  Rng rng(seed);
  for (int x = -6; x < w + 6; x += 5 + rng.range_i(0, 7)) {
    float top = float(horizon) - rng.range(22.0f, 58.0f);
    float width = rng.range(1.5f, 3.5f);
    draw_line(img, float(x), float(horizon) + 2.0f, float(x), top + 10.0f, width, kSilhouette, 0.6f);
    int crowns = 3 + rng.range_i(0, 3);
    for (int i = 0; i < crowns; ++i) {
      float cy = top + float(i) * rng.range(4.0f, 8.0f);
      fill_ellipse(img, float(x) + rng.range(-2.0f, 2.0f), cy, rng.range(4.0f, 9.0f), rng.range(3.0f, 6.0f),
                   kSilhouette, 1.0f);
    }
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
      Rgba c = get(img, x, y);
      put(img, x, y, scale_rgb(c, 1.0f - strength * d * d));
    }
}

// A pool of cold light on the ground where the picture's subject lies.
void ground_glow(Image& img, float cx, float cy, float rx, float ry, Rgba tone, float strength) {
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      float dx = (float(x) - cx) / rx, dy = (float(y) - cy) / ry;
      float d = dx * dx + dy * dy;
      if (d >= 1.0f) continue;
      blend(img, x, y, tone, strength * (1.0f - d) * (1.0f - d));
    }
}

void blood_pool(Image& img, float cx, float cy, float size, std::uint64_t seed) {
  Rng rng(seed);
  for (int i = 0; i < 4; ++i)
    fill_ellipse(img, cx + rng.range(-size, size), cy + rng.range(-size, size) * 0.4f, rng.range(size * 0.5f, size),
                 rng.range(size * 0.25f, size * 0.45f), kBloodDark, 1.0f);
  for (int i = 0; i < 2; ++i)
    fill_ellipse(img, cx + rng.range(-size, size) * 0.5f, cy, size * 0.4f, size * 0.18f, kBloodMid, 1.0f);
  for (int i = 0; i < 7; ++i) {
    float a = rng.range(0.0f, 2.0f * kPi), d = rng.range(size * 1.2f, size * 2.2f);
    fill_circle(img, cx + std::cos(a) * d, cy + std::sin(a) * d * 0.4f, rng.range(0.5f, 1.2f), kBloodDark);
  }
}

// The player lying on the ground, head to the left, about 26 pixels long.
void fallen_player(Image& img, float x, float y, bool face_down) {
  fill_ellipse(img, x + 13.0f, y + 3.0f, 15.0f, 3.5f, with_alpha(kSilhouette, 0.6f), 1.5f);  // shadow
  fill_round_rect(img, x + 5.0f, y - 3.0f, x + 20.0f, y + 3.0f, 2.5f, kCoat);                // body
  draw_line(img, x + 19.0f, y - 1.0f, x + 27.0f, y - 2.5f, 2.2f, scale_rgb(kCoat, 0.8f));    // legs
  draw_line(img, x + 19.0f, y + 1.5f, x + 27.0f, y + 2.5f, 2.2f, scale_rgb(kCoat, 0.7f));
  draw_line(img, x + 8.0f, y + 2.0f, x + 2.0f, y + 6.0f, 1.6f, scale_rgb(kCoat, 0.9f));  // an arm out
  fill_circle(img, x + 2.5f, y + 6.2f, 1.2f, scale_rgb(kSkin, 0.8f));
  fill_circle(img, x + 2.5f, y - 0.5f, 3.2f, face_down ? rgb(30, 26, 24) : kSkin, 0.6f);  // head
  if (!face_down) put(img, int(x + 2.0f), int(y - 1.0f), rgb(40, 34, 30));
}

// A hunting dog seen from the side, facing left when `left`; about 30 pixels long.
void dog(Image& img, float x, float y, bool left, float crouch) {
  float s = left ? 1.0f : -1.0f;
  auto X = [&](float dx) { return x + s * dx; };
  fill_ellipse(img, X(0.0f), y + 10.0f, 14.0f, 2.5f, with_alpha(kSilhouette, 0.6f), 1.5f);
  // Legs.
  for (float lx : {-9.0f, -5.0f, 7.0f, 10.0f})
    draw_line(img, X(lx), y - 1.0f, X(lx + (lx < 0 ? -1.5f : 1.5f)), y + 9.0f, 1.6f, kFur);
  fill_ellipse(img, X(0.0f), y - 2.0f + crouch, 12.0f, 5.0f, kFur, 1.0f);  // body
  // Neck and head, low and forward.
  draw_line(img, X(-9.0f), y - 3.0f + crouch, X(-14.0f), y - 1.0f + crouch * 1.5f, 4.0f, kFur);
  fill_ellipse(img, X(-16.0f), y - 1.0f + crouch * 1.5f, 4.5f, 3.2f, kFur, 1.0f);
  draw_line(img, X(-18.0f), y + 0.5f + crouch * 1.5f, X(-22.0f), y + 1.5f + crouch * 1.5f, 2.4f, kFur);  // snout
  draw_line(img, X(-14.5f), y - 3.5f + crouch * 1.5f, X(-13.0f), y - 7.0f + crouch * 1.5f, 1.5f, kFur);  // ear
  draw_line(img, X(11.0f), y - 4.0f + crouch, X(16.0f), y - 7.0f, 1.4f, kFur);                           // tail
  // Rim light along the back, from the cold sky.
  draw_line(img, X(-8.0f), y - 6.5f + crouch, X(8.0f), y - 6.5f + crouch, 0.8f, with_alpha(kFurRim, 0.8f), 0.5f);
  put(img, int(X(-17.0f)), int(y - 2.0f + crouch * 1.5f), kEyeGlow);
}

Image death_by_dogs() {
  Image img = night_backdrop(kDeathW, kDeathH, kHorizon, 4101);
  ground_glow(img, 160.0f, 124.0f, 90.0f, 26.0f, rgb(110, 130, 160), 0.22f);
  blood_pool(img, 152.0f, 126.0f, 7.0f, 11);
  blood_pool(img, 176.0f, 130.0f, 4.0f, 12);
  fallen_player(img, 146.0f, 123.0f, true);
  dog(img, 214.0f, 118.0f, true, 1.5f);   // standing over the body
  dog(img, 104.0f, 121.0f, false, 2.5f);  // tearing from the other side
  dog(img, 262.0f, 104.0f, true, 0.0f);   // coming out of the trees
  // Eyes in the dark between the far trees: more of them.
  const float eyes[][2] = {{36, 86}, {58, 90}, {290, 84}};
  for (const auto& e : eyes) {
    put(img, int(e[0]), int(e[1]), scale_rgb(kEyeGlow, 0.7f));
    put(img, int(e[0]) + 3, int(e[1]), scale_rgb(kEyeGlow, 0.7f));
  }
  vignette(img, 0.75f);
  return img;
}

Image death_by_giant() {
  Image img = night_backdrop(kDeathW, kDeathH, kHorizon, 4202);
  const Rgba stone = rgb(30, 32, 38), stone_dark = rgb(16, 17, 22), stone_rim = rgb(70, 74, 84);
  // The cone of its sight, thrown on the ground from above the picture.
  for (int y = kHorizon - 10; y < kDeathH; ++y)
    for (int x = 0; x < kDeathW; ++x) {
      float t = float(y - (kHorizon - 10)) / float(kDeathH - kHorizon + 10);
      float half = 18.0f + 70.0f * t;
      float dx = std::abs(float(x) - (150.0f + 40.0f * t));
      if (dx > half) continue;
      float edge = std::clamp((half - dx) / 10.0f, 0.0f, 1.0f);
      blend(img, x, y, rgb(196, 186, 140), 0.16f * edge * (0.4f + 0.6f * t));
    }
  // The giant's legs: two columns of stone coming down out of the sky.
  fill_round_rect(img, 60.0f, -10.0f, 96.0f, 118.0f, 6.0f, stone_dark);
  fill_round_rect(img, 150.0f, -10.0f, 196.0f, 128.0f, 7.0f, stone);
  // Cracks and a rim of cold light on the near leg.
  Rng rng(77);
  for (int i = 0; i < 9; ++i) {
    float x0 = rng.range(154.0f, 192.0f), y0 = rng.range(0.0f, 110.0f);
    draw_line(img, x0, y0, x0 + rng.range(-5.0f, 5.0f), y0 + rng.range(4.0f, 10.0f), 0.8f, stone_dark, 0.3f);
  }
  draw_line(img, 151.5f, -10.0f, 151.5f, 124.0f, 1.0f, with_alpha(stone_rim, 0.7f), 0.4f);
  // The foot, set down flat, a little dust around it.
  fill_round_rect(img, 140.0f, 118.0f, 214.0f, 134.0f, 5.0f, stone);
  fill_round_rect(img, 140.0f, 130.0f, 214.0f, 135.0f, 2.0f, stone_dark);
  for (int i = 0; i < 14; ++i)
    fill_circle(img, rng.range(132.0f, 222.0f), rng.range(128.0f, 138.0f), rng.range(1.0f, 3.0f),
                with_alpha(rgb(60, 62, 64), 0.35f), 1.0f);
  // What is left out from under it: an arm and the dropped axe.
  draw_line(img, 140.0f, 130.0f, 124.0f, 136.0f, 2.0f, kCoat);
  fill_circle(img, 123.0f, 136.5f, 1.4f, scale_rgb(kSkin, 0.8f));
  draw_line(img, 104.0f, 142.0f, 116.0f, 136.0f, 1.2f, rgb(70, 56, 40));
  fill_round_rect(img, 101.0f, 139.0f, 106.0f, 144.0f, 1.0f, rgb(90, 96, 104));
  blood_pool(img, 218.0f, 134.0f, 4.0f, 21);
  vignette(img, 0.75f);
  return img;
}

Image death_by_trap() {
  Image img = night_backdrop(kDeathW, kDeathH, kHorizon, 4303);
  const Rgba slab = rgb(36, 40, 42), slab_dark = rgb(20, 22, 24), rune = rgb(90, 150, 150);
  const Rgba iron = rgb(28, 30, 34), iron_rim = rgb(74, 80, 90);
  // The pressure tile the player stepped on, its rune still faintly lit.
  fill_round_rect(img, 196.0f, 116.0f, 232.0f, 134.0f, 2.0f, slab_dark);
  fill_round_rect(img, 197.0f, 115.0f, 231.0f, 131.0f, 2.0f, slab);
  fill_round_rect(img, 205.0f, 119.0f, 223.0f, 127.0f, 1.5f, with_alpha(rune, 0.55f), 1.0f);
  ground_glow(img, 214.0f, 123.0f, 30.0f, 10.0f, rune, 0.12f);
  // The cannon on its block, at the left, smoke still at its mouth.
  fill_round_rect(img, 34.0f, 104.0f, 66.0f, 126.0f, 3.0f, slab_dark);
  fill_round_rect(img, 38.0f, 94.0f, 76.0f, 108.0f, 5.0f, iron);
  fill_circle(img, 77.0f, 101.0f, 6.0f, iron);
  fill_circle(img, 78.0f, 101.0f, 3.0f, kSilhouette);
  draw_line(img, 40.0f, 95.0f, 72.0f, 95.0f, 1.0f, with_alpha(iron_rim, 0.8f), 0.4f);
  for (int i = 0; i < 6; ++i)
    fill_circle(img, 86.0f + float(i) * 6.0f, 98.0f - float(i) * 2.0f, 3.0f + float(i) * 0.8f,
                with_alpha(rgb(70, 74, 82), 0.28f - float(i) * 0.035f), 2.0f);
  // The shot's path: a pale trail that bends after the player across the ground.
  const int steps = 60;
  for (int i = 0; i < steps; ++i) {
    float t = float(i) / float(steps - 1);
    float x = 84.0f + (236.0f - 84.0f) * t;
    float y = 101.0f + 26.0f * t * t - 14.0f * std::sin(t * kPi);
    fill_circle(img, x, y, 0.8f + 0.8f * t, with_alpha(rgb(170, 190, 210), 0.12f + 0.3f * t), 1.0f);
  }
  fallen_player(img, 232.0f, 128.0f, false);
  blood_pool(img, 248.0f, 133.0f, 4.0f, 31);
  vignette(img, 0.75f);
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
  const Rgba wall = rgb(24, 24, 30), roof = rgb(14, 14, 20);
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
  const Rgba totem = rgb(44, 46, 52), crack = rgb(16, 16, 20);
  const float spots[][2] = {{22, 52}, {48, 56}, {74, 51}};
  for (const auto& p : spots) {
    fill_round_rect(img, p[0] - 4.0f, p[1] - 9.0f, p[0] + 4.0f, p[1] + 3.0f, 1.5f, totem);
    draw_line(img, p[0] - 2.0f, p[1] - 9.0f, p[0] + 1.0f, p[1] - 2.0f, 1.0f, crack, 0.0f);
    fill_circle(img, p[0] + 6.0f, p[1] + 3.0f, 1.5f, totem);  // a fallen piece
  }
  vignette(img, 0.5f);
  frame(img);
  return img;
}

// A soft-edged card, white: the renderer tints it to the shadow's colour.
Image end_shadow() {
  Image img = blank(kEndW + 8, kEndH + 8);
  fill_round_rect(img, 1.0f, 1.0f, float(kEndW + 7), float(kEndH + 7), 4.0f, rgb(255, 255, 255, 150));
  fill_round_rect(img, 3.0f, 3.0f, float(kEndW + 5), float(kEndH + 5), 3.0f, rgb(255, 255, 255, 255));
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
