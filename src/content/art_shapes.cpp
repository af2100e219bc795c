// What each night sprite is, known without drawing it: its frames' count and size, its pivot,
// scale and rate. A sprite handed to a scene gets textures of that size whose pixels are drawn
// when the renderer first reads them, so a scene pays only for what it shows (and a headless
// run, which draws no frame, for none). A sprite missing here is drawn when first asked for;
// the art tests hold every entry to the sprite it names and print the lines to fix.
#include <cstdio>
#include <map>
#include <string>

#include "content/art.hpp"

namespace tw::content {

namespace {
// A constant table of sprite measurements is turned, on the first lookup, into a map of SpriteArt
// objects whose frames have a size but no pixels. night_art_shape() serves lookups from that map,
// while art_shape_line() goes the other way and prints a SpriteArt as a row of the table. The
// field order here is a contract: the rows are filled in by position and the printed row follows
// the same order, so a new or moved field means changing the rows, the copying loop and the
// printer together.
struct Shape {
  const char* name;
  // One width and height serve all frames of a sprite, so its frames have to be drawn at equal
  // size.
  int frames, w, h;
  // Pivots often come from whole pixels over the frame height: 0.09375 is 3/32 for the player and
  // 0.055555556 is 4/72 for the giant.
  float pivot_x, pivot_y, pixels_per_unit, fps;
  bool loop;
};

// Each row repeats facts that the drawing code also holds, so both must change together:
// firework_burst is 14 frames of 128 x 128 at 12 a second, not looping, exactly as
// add_reward_art() builds it. Names have to be unique. The order of rows has no effect on lookups,
// since the map sorts by name.
constexpr Shape kShapes[] = {
    {"bar_fill", 1, 96, 10, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"bar_frame", 1, 100, 14, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"blood_0", 1, 32, 32, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"blood_1", 1, 32, 32, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"blood_2", 1, 32, 32, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"blood_3", 1, 32, 32, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"bullet", 2, 12, 12, 0.5f, 0.5f, 32.0f, 4.0f, true},
    {"bush_0", 1, 32, 32, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"bush_1", 1, 32, 32, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"bush_2", 1, 40, 40, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"button", 1, 160, 48, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"cannon_fired", 4, 32, 32, 0.5f, 0.5f, 32.0f, 10.0f, false},
    {"cannon_idle", 1, 32, 32, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"crow_fly", 4, 18, 12, 0.5f, 0.5f, 32.0f, 10.0f, true},
    {"dog_attack", 4, 30, 18, 0.5f, 0.25f, 32.0f, 8.0f, true},
    {"dog_attack_eyes", 4, 30, 18, 0.5f, 0.25f, 32.0f, 8.0f, true},
    {"dog_death", 4, 30, 18, 0.5f, 0.25f, 32.0f, 8.0f, false},
    {"dog_run", 4, 30, 18, 0.5f, 0.25f, 32.0f, 12.0f, true},
    {"dog_run_eyes", 4, 30, 18, 0.5f, 0.25f, 32.0f, 12.0f, true},
    {"dog_stunned", 1, 30, 18, 0.5f, 0.25f, 32.0f, 1.0f, true},
    {"eye_blank", 1, 24, 14, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"eye_found", 2, 24, 14, 0.5f, 0.5f, 32.0f, 2.0f, true},
    {"eye_seek", 4, 24, 14, 0.5f, 0.5f, 32.0f, 3.0f, true},
    {"firework_burst", 14, 128, 128, 0.5f, 0.5f, 32.0f, 12.0f, false},
    {"firework_spark", 2, 8, 20, 0.5f, 0.819999993f, 32.0f, 12.0f, true},
    {"giant_attack", 3, 88, 72, 0.5f, 0.055555556f, 32.0f, 6.0f, false},
    {"giant_cone", 1, 96, 128, 0.5f, 0.0f, 32.0f, 1.0f, true},
    {"giant_walk", 4, 88, 72, 0.5f, 0.055555556f, 32.0f, 4.0f, true},
    {"glitch", 4, 320, 180, 0.5f, 0.5f, 32.0f, 3.0f, true},
    {"grain", 1, 64, 64, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"ground_0", 1, 64, 64, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"ground_1", 1, 64, 64, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"ground_2", 1, 64, 64, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"ground_3", 1, 64, 64, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"ground_night", 1, 512, 512, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"home_bed", 1, 64, 96, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"home_bed_sleep", 1, 64, 96, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"home_desk", 1, 112, 40, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"home_dialogue_box", 1, 530, 115, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"home_door", 1, 48, 12, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"home_floor", 1, 512, 256, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"home_jar", 3, 32, 44, 0.5f, 0.5f, 32.0f, 3.0f, true},
    {"home_lamp_table", 1, 36, 34, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"home_page", 1, 20, 24, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"home_page_folded", 1, 20, 24, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"home_phone", 1, 28, 24, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"home_phone_ring", 2, 28, 24, 0.5f, 0.5f, 32.0f, 12.0f, true},
    {"home_poem_paper", 1, 180, 220, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"home_rug", 1, 128, 84, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"home_wall_back", 1, 544, 52, 0.5f, 0.0f, 32.0f, 1.0f, true},
    {"home_wardrobe", 1, 56, 40, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"home_window", 4, 96, 44, 0.5f, 0.5f, 32.0f, 6.0f, true},
    {"hud_attack", 1, 56, 56, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"hud_attack_pressed", 1, 56, 56, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"hud_bite_mark", 1, 32, 32, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"hud_eye", 1, 56, 56, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"hud_eye_pressed", 1, 56, 56, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"hud_heart", 1, 20, 20, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"hud_sprint", 1, 56, 56, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"hud_sprint_pressed", 1, 56, 56, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"joystick_base", 1, 128, 128, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"joystick_knob", 1, 64, 64, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"knife", 1, 12, 32, 0.5f, 0.5f, 32.0f, 1.0f, false},
    {"light_cone", 1, 128, 128, 0.5f, 0.0f, 32.0f, 1.0f, true},
    {"light_cookie", 1, 128, 128, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"loading_ring", 1, 64, 64, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"menu_backdrop", 1, 400, 225, 0.5f, 0.5f, 20.0f, 1.0f, true},
    {"menu_focus", 1, 176, 60, 0.5f, 0.5f, 32.0f, 1.0f, false},
    {"menu_title", 8, 320, 120, 0.5f, 0.5f, 32.0f, 4.0f, true},
    {"menu_title_continue", 8, 320, 120, 0.5f, 0.5f, 32.0f, 4.0f, true},
    {"noise", 1, 128, 128, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"options_close", 1, 56, 56, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"options_gear", 1, 56, 56, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"options_panel", 1, 380, 190, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"panel", 1, 64, 64, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"player_attack_north", 3, 40, 40, 0.5f, 0.075000003f, 32.0f, 12.0f, false},
    {"player_attack_side", 3, 40, 40, 0.5f, 0.075000003f, 32.0f, 12.0f, false},
    {"player_attack_south", 3, 40, 40, 0.5f, 0.075000003f, 32.0f, 12.0f, false},
    {"player_death", 4, 32, 32, 0.5f, 0.09375f, 32.0f, 6.0f, false},
    {"player_knife", 1, 16, 16, 0.5f, 0.5f, 32.0f, 8.0f, false},
    {"player_north_idle", 3, 24, 32, 0.5f, 0.09375f, 32.0f, 3.0f, true},
    {"player_north_walk", 4, 24, 32, 0.5f, 0.09375f, 32.0f, 8.0f, true},
    {"player_side_idle", 3, 24, 32, 0.5f, 0.09375f, 32.0f, 3.0f, true},
    {"player_side_walk", 4, 24, 32, 0.5f, 0.09375f, 32.0f, 8.0f, true},
    {"player_south_idle", 3, 24, 32, 0.5f, 0.09375f, 32.0f, 3.0f, true},
    {"player_south_walk", 4, 24, 32, 0.5f, 0.09375f, 32.0f, 8.0f, true},
    {"puddle", 1, 128, 64, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"puddle_rim", 1, 136, 72, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"revive_button", 1, 192, 64, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"reward_mist", 1, 320, 180, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"rock_0", 1, 32, 28, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"rock_1", 1, 24, 20, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"rock_2", 1, 48, 36, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"shadow", 1, 24, 10, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"soul_small", 2, 24, 24, 0.5f, 0.5f, 32.0f, 4.0f, true},
    {"spider_crawl", 4, 32, 24, 0.5f, 0.5f, 32.0f, 10.0f, true},
    {"spider_scare", 1, 160, 90, 0.5f, 0.5f, 32.0f, 1.0f, false},
    {"spider_sleep", 3, 32, 24, 0.5f, 0.5f, 32.0f, 2.0f, true},
    {"swing_fx", 4, 64, 64, 0.5f, 0.5f, 32.0f, 16.0f, false},
    {"toggle_box", 1, 30, 30, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"toggle_check", 1, 30, 30, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"totem_glow", 6, 24, 36, 0.5f, 0.0833333358f, 32.0f, 4.0f, true},
    {"totem_intact", 1, 24, 36, 0.5f, 0.0833333358f, 32.0f, 1.0f, true},
    {"totem_shattered", 3, 24, 36, 0.5f, 0.0833333358f, 32.0f, 10.0f, false},
    {"trap_idle", 1, 32, 32, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"trap_pressed", 2, 32, 32, 0.5f, 0.5f, 32.0f, 12.0f, false},
    {"tree_0", 1, 96, 96, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"tree_1", 1, 96, 96, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"tree_2", 1, 80, 80, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"tree_3", 1, 128, 128, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"tree_4", 1, 72, 72, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"vignette", 1, 256, 144, 0.5f, 0.5f, 32.0f, 1.0f, true},
    {"void_floor", 1, 128, 128, 0.5f, 0.5f, 32.0f, 1.0f, false},
    {"white", 1, 4, 4, 0.5f, 0.5f, 32.0f, 1.0f, true},
};

// A float as a literal that reads back the same.
std::string literal(float v) {
  // The longest finite float at nine digits, such as -1.17549435e-38, takes 15 characters, so 32
  // leaves ample room.
  char buf[32];
  // Nine significant digits are enough to tell any two floats apart. That is why 0.82f appears in
  // the table as 0.819999993f: both spell the same value.
  std::snprintf(buf, sizeof buf, "%.9g", double(v));
  std::string s = buf;
  // A whole number prints bare, and 32f is not a valid C++ literal, so 32 has to become 32.0
  // before the suffix goes on. Text that already has a point or an exponent is left alone.
  if (s.find_first_of(".en") == std::string::npos) s += ".0";
  return s + "f";
}
}  // namespace

// Matches the name exactly and returns null when the table has no such row, so callers must check.
// The object belongs to the static map and is shared by all callers; the pointer stays good until
// the program's statics are destroyed, and a caller that wants pixels in it needs its own copy.
const SpriteArt* night_art_shape(const std::string& name) {
  // The lambda runs once, on the first call, and the language makes other threads wait until it is
  // done. After that the map is never changed, so lookups need no lock.
  static const std::map<std::string, SpriteArt> shapes = [] {
    std::map<std::string, SpriteArt> out;
    for (const Shape& s : kShapes) {
      SpriteArt a;
      // Every frame gets its width and height but an empty pixel store, so code that indexes
      // pixels by w and h must not be handed these frames as they are. For firework_burst this
      // saves 14 x 128 x 128 x 4 bytes, about 900 KB.
      a.frames.assign(std::size_t(s.frames), Image{s.w, s.h, {}});
      a.pivot_x = s.pivot_x;
      a.pivot_y = s.pivot_y;
      // At 20 pixels per unit, menu_backdrop's 400 x 225 pixels span 20 x 11.25 units; at 32 they
      // would span only 12.5 units across.
      a.pixels_per_unit = s.pixels_per_unit;
      a.fps = s.fps;
      a.loop = s.loop;
      // emplace() keeps the entry already there, so a second row with the same name would be
      // dropped without a sign.
      out.emplace(s.name, std::move(a));
    }
    return out;
  }();
  auto it = shapes.find(name);
  return it == shapes.end() ? nullptr : &it->second;
}

// Builds a row ready to paste into kShapes, braces and trailing comma included, for example
// {"soul_small", 2, 24, 24, 0.5f, 0.5f, 32.0f, 4.0f, true}, for that sprite. The name goes in
// unescaped, so it must hold no quotes or backslashes.
std::string art_shape_line(const std::string& name, const SpriteArt& art) {
  // Declared as a named object because f below may refer to it; it lets art without frames be
  // printed with a count of 0 instead of calling front() on an empty vector.
  const Image none;
  // Only the first frame is measured, so a later frame of another size would not show in the row.
  const Image& f = art.frames.empty() ? none : art.frames.front();
  return "{\"" + name + "\", " + std::to_string(art.frames.size()) + ", " + std::to_string(f.w) + ", " +
         std::to_string(f.h) + ", " + literal(art.pivot_x) + ", " + literal(art.pivot_y) + ", " +
         literal(art.pixels_per_unit) + ", " + literal(art.fps) + ", " + (art.loop ? "true" : "false") + "},";
}

}  // namespace tw::content
