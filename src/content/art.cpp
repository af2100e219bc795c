#include "content/art.hpp"

#include <algorithm>
#include <memory>

#include "content/art_canvas.hpp"
#include "platform/core/log.hpp"

namespace tw::content {

namespace {
using ArtGroup = void (*)(std::map<std::string, SpriteArt>&);
// The night's set in groups, in the order a night needs them: a night's first frame asks only
// for the first five (the options' gear and the puddles are in the night too), and the menu's,
// home's and reward screen's art wait for their scenes.
constexpr ArtGroup kGroups[] = {add_character_art, add_world_art,  add_effect_art, add_ui_art,
                                add_options_art,   add_reward_art, add_home_art,   add_menu_art};
constexpr std::size_t kGroupCount = std::size(kGroups);

struct BuiltGroups {
  std::map<std::string, SpriteArt> sets[kGroupCount];
  std::size_t built = 0;
};
BuiltGroups& built_groups() {
  // Filled on first use, on the one game thread.
  static BuiltGroups g;
  return g;
}
}  // namespace

std::map<std::string, SpriteArt> generate_night_art() {
  std::map<std::string, SpriteArt> set;
  for (ArtGroup add : kGroups) add(set);
  return set;
}

const SpriteArt* find_night_art(const std::string& name) {
  BuiltGroups& g = built_groups();
  // No two groups share a name (the art tests hold them to it), so the first found is the one.
  for (std::size_t i = 0;; ++i) {
    if (i == g.built) {
      if (g.built == kGroupCount) return nullptr;
      kGroups[g.built](g.sets[g.built]);
      ++g.built;
    }
    if (auto it = g.sets[i].find(name); it != g.sets[i].end()) return &it->second;
  }
}

const std::map<std::string, SpriteArt>& night_art() {
  static const std::map<std::string, SpriteArt> set = [] {
    find_night_art("");  // builds every group: no sprite has an empty name
    std::map<std::string, SpriteArt> all;
    for (const auto& part : built_groups().sets)
      for (const auto& [name, art] : part) all[name] = art;
    return all;
  }();
  return set;
}

std::vector<std::map<std::string, SpriteArt>> generate_night_art_groups() {
  std::vector<std::map<std::string, SpriteArt>> out(kGroupCount);
  for (std::size_t i = 0; i < kGroupCount; ++i) kGroups[i](out[i]);
  return out;
}

const SpriteArt* find_art(const std::string& name) {
  if (const SpriteArt* art = find_night_art(name)) return art;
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
