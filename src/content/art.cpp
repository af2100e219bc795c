/*
 * Keeps the recipes that draw the night's sprites and runs them on demand. The part functions
 * register recipes in an ArtBook; a lookup goes from sprite name to recipe index, runs that recipe
 * at most once and keeps its sprites until the program ends. Generating from scratch and listing
 * names build a book of their own, so they leave that cache alone. An image hash and a packer for
 * contact sheets sit on top.
 */
#include "content/art.hpp"

#include <algorithm>
#include <memory>

#include "content/art_canvas.hpp"
#include "platform/core/log.hpp"

namespace tw::content {

namespace {
// The order fixes the recipe indices, and with them the order of night_art_names().
constexpr void (*kParts[])(ArtBook&) = {add_character_art, add_world_art,  add_effect_art, add_ui_art,
                                        add_options_art,   add_reward_art, add_home_art,   add_menu_art};

ArtBook all_recipes() {
  ArtBook book;
  for (auto add : kParts) add(book);
  return book;
}

// The book is filled by its initialiser before the constructor body indexes it. The flags in made
// run parallel to book.recipes(), so the book must not change afterwards.
struct Library {
  ArtBook book = all_recipes();
  std::map<std::string, std::size_t> recipe_of;  // name -> recipe
  std::vector<bool> made;
  std::map<std::string, SpriteArt> art;  // what has been drawn so far (nodes stay put)
  Library() {
    made.assign(book.recipes().size(), false);
    for (std::size_t i = 0; i < book.recipes().size(); ++i)
      for (const std::string& name : book.recipes()[i].names)
        if (!recipe_of.emplace(name, i).second) log_error("art: two recipes draw '" + name + "'; the first is kept");
  }
};
Library& library() {
  // Filled on first use, on the one game thread.
  static Library lib;
  return lib;
}

// Runs one recipe into `out`, keeping only what it promised.
void make_recipe(const ArtBook::Recipe& r, std::map<std::string, SpriteArt>& out) {
  ArtBook::Set drawn;
  r.make(drawn);
  for (const std::string& name : r.names) {
    auto it = drawn.find(name);
    if (it == drawn.end()) {
      log_error("art: the recipe for '" + name + "' did not draw it");
      continue;
    }
    // emplace never replaces a sprite already present, so pointers handed out earlier keep their
    // pixels. Anything drawn but not promised is dropped with the local set.
    out.emplace(name, std::move(it->second));
  }
}
}  // namespace

void ArtBook::add(std::string name, std::function<SpriteArt()> make) {
  Recipe r;
  r.names.push_back(name);
  r.make = [name, make = std::move(make)](Set& set) { set[name] = make(); };
  recipes_.push_back(std::move(r));
}

void ArtBook::add_together(std::vector<std::string> names, std::function<void(Set&)> make) {
  recipes_.push_back({std::move(names), std::move(make)});
}

std::map<std::string, SpriteArt> generate_night_art() {
  std::map<std::string, SpriteArt> set;
  const ArtBook book = all_recipes();
  for (const ArtBook::Recipe& r : book.recipes()) make_recipe(r, set);
  return set;
}

const SpriteArt* find_night_art(const std::string& name) {
  Library& lib = library();
  auto at = lib.recipe_of.find(name);
  if (at == lib.recipe_of.end()) return nullptr;
  if (!lib.made[at->second]) {
    // Marked before the recipe runs, so one that fails to draw a promised name is not run, or
    // logged, again on the next lookup.
    lib.made[at->second] = true;
    make_recipe(lib.book.recipes()[at->second], lib.art);
  }
  auto it = lib.art.find(name);
  return it == lib.art.end() ? nullptr : &it->second;
}

const std::map<std::string, SpriteArt>& night_art() {
  static const std::map<std::string, SpriteArt> set = [] {
    std::map<std::string, SpriteArt> all;
    // Goes through the cache, then copies each sprite; a name whose recipe did not draw it is left
    // out.
    for (const auto& [name, recipe] : library().recipe_of)
      if (const SpriteArt* art = find_night_art(name)) all[name] = *art;
    return all;
  }();
  return set;
}

std::vector<std::string> night_art_names() {
  std::vector<std::string> names;
  const ArtBook book = all_recipes();
  for (const ArtBook::Recipe& r : book.recipes()) names.insert(names.end(), r.names.begin(), r.names.end());
  return names;
}

const SpriteArt* find_art(const std::string& name) {
  if (const SpriteArt* art = find_night_art(name)) return art;
  // A name the night set lacks, even a misspelt one, makes the whole ending set be generated on
  // the first such call.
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
  // The size goes in first, so a 2 x 3 and a 3 x 2 image with equal bytes feed different input. A
  // width of 300 feeds 0x2c, 0x01, 0, 0.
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
      // With a width of 64, two 30-pixel frames do not share a row: the first leaves x at 38, and
      // 38 + 30 + 4 is 72. The x > kGap test keeps an overwide frame from leaving an empty row
      // above it.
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
  // An empty set still gives a valid picture, 1 x 8 pixels.
  Image sheet = art::blank(std::max(sheet_w, 1), std::max(sheet_h, 1), art::rgb(22, 24, 30));
  for (const Place& p : places) {
    // A slightly lighter backing shows each frame's bounds.
    art::fill_rect(sheet, p.x, p.y, p.img->w, p.img->h, art::rgb(34, 38, 46));
    art::stamp(sheet, *p.img, p.x, p.y);
  }
  return sheet;
}

}  // namespace tw::content
