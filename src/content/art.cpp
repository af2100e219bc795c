#include "content/art.hpp"

#include <algorithm>
#include <memory>

#include "content/art_canvas.hpp"
#include "platform/core/log.hpp"

namespace tw::content {

std::map<std::string, SpriteArt> generate_night_art() {
  std::map<std::string, SpriteArt> set;
  add_character_art(set);
  add_world_art(set);
  add_effect_art(set);
  add_ui_art(set);
  add_reward_art(set);
  add_home_art(set);
  add_options_art(set);
  add_menu_art(set);
  return set;
}

const std::map<std::string, SpriteArt>& night_art() {
  // Built on first use during start-up, which runs on the one game thread.
  static const std::map<std::string, SpriteArt> set = generate_night_art();
  return set;
}

const SpriteArt* find_art(const std::string& name) {
  const auto& set = night_art();
  if (auto it = set.find(name); it != set.end()) return &it->second;
  const auto& ending = ending_art();
  auto it = ending.find(name);
  return it == ending.end() ? nullptr : &it->second;
}

std::uint64_t image_hash(const Image& img) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  auto feed = [&h](std::uint8_t b) {
    h ^= b;
    h *= 0x100000001b3ULL;
  };
  for (int v : {img.w, img.h}) {
    auto u = std::uint32_t(v);
    for (int i = 0; i < 4; ++i) feed(std::uint8_t(u >> (8 * i)));
  }
  for (std::uint8_t b : img.rgba) feed(b);
  return h;
}

Image sprite_sheet(const std::map<std::string, SpriteArt>& set, int max_width) {
  constexpr int kGap = 4;
  max_width = std::max(max_width, 64);
  struct Place {
    const Image* img;
    int x, y;
  };
  std::vector<Place> places;
  int x = kGap, y = kGap, row_h = 0, sheet_w = 0;
  for (const auto& [name, art] : set) {
    for (const Image& f : art.frames) {
      if (f.w <= 0 || f.h <= 0) continue;
      if (x > kGap && x + f.w + kGap > max_width) {
        x = kGap;
        y += row_h + kGap;
        row_h = 0;
      }
      places.push_back({&f, x, y});
      x += f.w + kGap;
      sheet_w = std::max(sheet_w, x);
      row_h = std::max(row_h, f.h);
    }
  }
  int sheet_h = y + row_h + kGap;
  Image sheet = art::blank(std::max(sheet_w, 1), std::max(sheet_h, 1), art::rgb(22, 24, 30));
  for (const Place& p : places) {
    // A slightly lighter backing shows each frame's bounds.
    art::fill_rect(sheet, p.x, p.y, p.img->w, p.img->h, art::rgb(34, 38, 46));
    art::stamp(sheet, *p.img, p.x, p.y);
  }
  return sheet;
}

}  // namespace tw::content
