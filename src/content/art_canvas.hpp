#pragma once
// Drawing helpers for the generated art: a few shape fills with straight-alpha blending, and
// hash-based noise that gives the same values everywhere. Internal to the content library.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "content/content_types.hpp"
#include "content/pixel_format.hpp"

namespace tw::content::art {

Image blank(int w, int h, Rgba fill = {});
Rgba get(const Image& img, int x, int y);    // transparent outside
void put(Image& img, int x, int y, Rgba c);  // clipped
// Source-over blend of c (its own alpha times `cover`) onto the pixel.
void blend(Image& img, int x, int y, Rgba c, float cover = 1.0f);

Rgba rgb(int r, int g, int b, int a = 255);
Rgba mix(Rgba a, Rgba b, float t);
Rgba scale_rgb(Rgba c, float f);  // brightness, alpha kept
Rgba with_alpha(Rgba c, float a01);

// Shapes with an anti-aliased edge `soft` pixels wide (0 gives hard pixel edges).
void fill_circle(Image& img, float cx, float cy, float r, Rgba c, float soft = 0.0f);
void fill_ellipse(Image& img, float cx, float cy, float rx, float ry, Rgba c, float soft = 0.0f);
void fill_rect(Image& img, int x0, int y0, int w, int h, Rgba c);
void draw_line(Image& img, float x0, float y0, float x1, float y1, float width, Rgba c, float soft = 0.5f);
// Rounded rectangle; `border` > 0 draws only a ring of that width.
void fill_round_rect(Image& img, float x0, float y0, float x1, float y1, float radius, Rgba c, float border = 0.0f);

// Copies src over dst at (dx, dy) with blending; `flip` mirrors src horizontally.
void stamp(Image& dst, const Image& src, int dx, int dy, bool flip = false);
Image flip_h(const Image& img);
Image rotate_cw(const Image& img);  // 90 degrees clockwise, lossless
// Darkens each transparent pixel touching an opaque one to `c` (a one-pixel silhouette line).
void outline(Image& img, Rgba c);
// Multiplies all colours (alpha kept) by a tint.
void tint(Image& img, float r, float g, float b);

// Noise: hashes of integer lattice points, smoothed. `period` > 0 makes it tile with that period
// in lattice cells.
// Inline so that loops over pixels can keep it in registers.
inline std::uint32_t hash_u32(int x, int y, std::uint32_t seed) {
  std::uint32_t h = seed * 0x9E3779B9u;
  h ^= std::uint32_t(x) * 0x85EBCA6Bu;
  h = (h << 13) | (h >> 19);
  h ^= std::uint32_t(y) * 0xC2B2AE35u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}
inline float hash01(int x, int y, std::uint32_t seed) {
  return float(hash_u32(x, y, seed) >> 8) * (1.0f / 16777216.0f);
}
// The noise's fade curve and its blend of a lattice cell's corners (a b on top, c d below),
// shared by the per-pixel noise and the night ground's row-at-a-time version of it: they must
// do the same float operations in the same order to give the same pixels.
inline float smooth_unit(float t) { return t * t * (3.0f - 2.0f * t); }
inline float lerp_square(float a, float b, float c, float d, float fx, float fy) {
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}
float value_noise(float x, float y, std::uint32_t seed, int period = 0);
float fbm(float x, float y, std::uint32_t seed, int octaves, int period = 0);

// A small deterministic sequence for placing things (splitmix64).
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : s_(seed) {}
  std::uint64_t next();
  float value();                    // [0, 1)
  float range(float lo, float hi);  // [lo, hi)
  int range_i(int lo, int hi);      // [lo, hi)
 private:
  std::uint64_t s_;
};

// The shared character palette used by the text sprites.
Palette character_palette();

// HUD icons drawn as text art: "axe", "eye", "sprint", "heart".
Image icon(const std::string& name);

// Parses a text sprite; problems are logged by the parser.
std::vector<Image> text_frames(std::string_view text, std::string_view name, const Palette& pal = character_palette());

// An animated sprite from its frames (pivot at the centre unless given).
inline SpriteArt anim(std::vector<Image> frames, float fps, bool loop, float px = 0.5f, float py = 0.5f) {
  SpriteArt a;
  a.frames = std::move(frames);
  a.fps = fps;
  a.loop = loop;
  a.pivot_x = px;
  a.pivot_y = py;
  return a;
}

}  // namespace tw::content::art

namespace tw::content {
// The night's set as recipes, so that a sprite is drawn only when something first asks for it
// (a night's first frame should not pay for the menu's backdrop or the spider's scare).
class ArtBook {
 public:
  using Set = std::map<std::string, SpriteArt>;
  struct Recipe {
    std::vector<std::string> names;  // what it draws
    std::function<void(Set&)> make;
  };
  // One sprite.
  void add(std::string name, std::function<SpriteArt()> make);
  // Sprites drawn from the same parts, all made when one of them is asked for.
  void add_together(std::vector<std::string> names, std::function<void(Set&)> make);
  const std::vector<Recipe>& recipes() const { return recipes_; }

 private:
  std::vector<Recipe> recipes_;
};

// The recipes of each part of the set (art_characters.cpp, art_world.cpp, art_effects.cpp,
// art_ui.cpp, art_rewards.cpp, art_home.cpp, art_options.cpp, art_menu.cpp).
void add_character_art(ArtBook& book);
void add_world_art(ArtBook& book);
void add_effect_art(ArtBook& book);
void add_ui_art(ArtBook& book);
void add_reward_art(ArtBook& book);
void add_home_art(ArtBook& book);
void add_options_art(ArtBook& book);
void add_menu_art(ArtBook& book);
}  // namespace tw::content
