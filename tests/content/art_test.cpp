/*
 * Holds the generated sprites to their promises: names, shapes, golden hashes, the text format for
 * pixel art, limits on flashing, tile borders and the PNG sheet. Tests share the set cached by
 * night_art(), while generate_night_art() draws afresh, giving a second result to compare or a new
 * round of warnings. Small helpers turn frames into hash lines and overlay pixels into luminance
 * for the thresholds further down. Warnings are read from one global log, so a test that looks for
 * them clears it first. TW_UPDATE_GOLDEN=1 rewrites the hash file, and TW_ART_SHEET names a path
 * for an extra copy of the sheet.
 */
#include "content/art.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include "content/assets.hpp"
#include "content/pixel_format.hpp"
#include "platform/core/log.hpp"

using namespace tw::content;

namespace {

// Built from __FILE__, the path the compiler was given, so an update is written beside this
// source. If that path is relative, it resolves against the directory the test runs in.
std::filesystem::path golden_path() { return std::filesystem::path(__FILE__).parent_path() / "art_hashes.txt"; }

// No padding and no prefix: 255 becomes "ff". The golden file holds this exact text, so another
// format would change its lines even with the art unchanged.
std::string hex(std::uint64_t v) {
  std::ostringstream s;
  s << std::hex << v;
  return s.str();
}

// "name frame hash" for every frame, in name order.
std::vector<std::string> hash_lines(const std::map<std::string, SpriteArt>& set) {
  // The map yields names in order and the frames follow by index, so equal sets give equal
  // vectors. A two-frame sprite adds two lines, numbered 0 and 1.
  std::vector<std::string> lines;
  for (const auto& [name, art] : set)
    for (std::size_t i = 0; i < art.frames.size(); ++i)
      lines.push_back(name + " " + std::to_string(i) + " " + hex(image_hash(art.frames[i])));
  return lines;
}

// Searches everything still in the log, so an earlier warning with the same text would satisfy it:
// clear the log before the call under test.
bool has_warning_containing(const std::string& text) {
  for (const auto& line : tw::log_lines())
    if (line.level == tw::LogLevel::Warning && line.text.find(text) != std::string::npos) return true;
  return false;
}

// Undoes the sRGB curve, with c in 0..1: a straight line near black, a power above it. A stored
// 0.5 is only about 0.214 of full light, and the luminance weights are meant for such linear
// values.
double srgb_to_linear(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// Relative luminance of an overlay pixel composited over `under` (grey level 0..1).
double composited_luminance(const Image& img, int x, int y, double under) {
  // Four bytes a pixel, row by row: in an image 10 wide, pixel (2, 1) starts at byte (1 * 10 + 2)
  // * 4 = 48.
  const std::uint8_t* p = &img.rgba[(std::size_t(y) * std::size_t(img.w) + std::size_t(x)) * 4];
  double a = p[3] / 255.0;
  double ch[3];
  // The blend is done on the stored values and only the result is made linear. White with alpha
  // 128 over black blends to 0.502, which is about 0.216 in linear light; blending after the
  // conversion would give 0.502 instead.
  for (int i = 0; i < 3; ++i) ch[i] = srgb_to_linear(p[i] / 255.0 * a + under * (1.0 - a));
  // The weights sum to 1, so opaque white gives 1 and thresholds can be read as fractions of full
  // luminance.
  return 0.2126 * ch[0] + 0.7152 * ch[1] + 0.0722 * ch[2];
}

// Averages over x0..x1-1 and y0..y1-1. The rectangle must lie inside the image and must not be
// empty, since the sum is divided by its area.
double mean_luminance(const Image& img, int x0, int y0, int x1, int y1, double under) {
  double sum = 0.0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) sum += composited_luminance(img, x, y, under);
  return sum / double((x1 - x0) * (y1 - y0));
}

// A pixel that would read as saturated red: red at least 80% of the channel sum (the usual
// red-flash measure), and bright enough to matter.
bool saturated_red(const Image& img, int x, int y) {
  const std::uint8_t* p = &img.rgba[(std::size_t(y) * std::size_t(img.w) + std::size_t(x)) * 4];
  // Alpha below 16 of 255, about 6%, is too faint to count whatever its colour.
  if (p[3] < 16) return false;
  int sum = p[0] + p[1] + p[2];
  // The share is taken from the stored bytes: (200, 30, 20) is 200 / 250 = 0.8 and counts, (200,
  // 40, 20) is about 0.77 and does not. Red of 80 or less is too dark to count even when pure.
  return p[0] > 80 && sum > 0 && double(p[0]) / sum >= 0.8;
}

}  // namespace

// Each sprite is drawn by the recipe that promises its name, alone or with the few drawn from
// the same parts: so no two recipes may promise one name, each must draw what it promises, and
// together they are the whole set.
TEST(Art, RecipesShareNoNameAndMakeTheWholeSet) {
  std::set<std::string> promised;
  // insert().second is false when the name is already in the set, which is how a second recipe
  // promising it is caught.
  for (const std::string& name : night_art_names()) EXPECT_TRUE(promised.insert(name).second) << name << " twice";
  std::set<std::string> drawn;
  for (const auto& [name, art] : generate_night_art()) drawn.insert(name);
  // Set equality fails both ways: for a promised name that is not drawn and for a drawn name that
  // no recipe promised.
  EXPECT_EQ(promised, drawn);
  EXPECT_EQ(promised.size(), night_art().size());
  for (const auto& [name, art] : night_art()) {
    const SpriteArt* one = find_night_art(name);
    ASSERT_NE(one, nullptr) << name;
    EXPECT_EQ(one->frames.size(), art.frames.size()) << name;
  }
  EXPECT_EQ(find_night_art("no such sprite"), nullptr);
}

// A sprite is handed to a scene before it is drawn, so the table of what each will be must be
// what its recipe draws; its textures get their pixels, the art's own, when first read.
TEST(Art, KnownShapesMatchTheArt) {
  // Collects each wrong or missing entry instead of stopping at the first, so a single failing run
  // prints all the lines the table needs.
  std::string fix;
  for (const auto& [name, art] : night_art()) {
    bool same_sizes = true;
    for (const Image& f : art.frames) same_sizes = same_sizes && f.w == art.frames[0].w && f.h == art.frames[0].h;
    const SpriteArt* shape = night_art_shape(name);
    if (!same_sizes) {
      // Here a missing entry is the right answer: one shape has one size, so a sprite of mixed
      // sizes must not be in the table.
      EXPECT_EQ(shape, nullptr) << name << " has frames of several sizes: the table cannot hold it";
      continue;
    }
    // The null test comes first because a missing entry cannot be dereferenced. Comparing the
    // printed lines checks just what art_shape_line() writes, which is also what gets pasted into
    // the table.
    if (!shape || art_shape_line(name, *shape) != art_shape_line(name, art))
      fix += "    " + art_shape_line(name, art) + "\n";
  }
  EXPECT_TRUE(fix.empty()) << "art_shapes.cpp wants these entries:\n" << fix;
  EXPECT_EQ(night_art_shape("no such sprite"), nullptr);

  const auto& frames = tw::content::frames("glitch");
  ASSERT_EQ(frames.size(), 4u);
  const tw::Texture& tex = *frames[2]->texture;
  // The order matters: size and rect are read while the pixels are still unmade, and the pixels()
  // call below is what makes them. Anything in the process that read this texture earlier would
  // break the first check.
  EXPECT_FALSE(tex.pixels_made());
  EXPECT_EQ(tex.width(), 320);
  EXPECT_EQ(frames[2]->rect.h, 180.0f);
  EXPECT_EQ(tex.pixels(), night_art().at("glitch").frames[2].rgba);
  EXPECT_TRUE(tex.pixels_made());
}

TEST(Art, GenerationIsDeterministicAndMatchesGolden) {
  const auto& cached = night_art();
  auto again = generate_night_art();
  auto lines = hash_lines(cached);
  // An ASSERT ahead of the update branch, so art that differs between two runs can never be
  // written out as golden.
  ASSERT_EQ(lines, hash_lines(again));
  EXPECT_EQ(&cached, &night_art()) << "the set is generated once and cached";

  if (const char* up = std::getenv("TW_UPDATE_GOLDEN"); up && std::string(up) == "1") {
    std::ofstream out(golden_path());
    for (const auto& l : lines) out << l << "\n";
    // Skipping also leaves the test, so the new file is not compared with the lines it was just
    // written from.
    GTEST_SKIP() << "golden hashes rewritten to " << golden_path();
  }
  std::ifstream in(golden_path());
  ASSERT_TRUE(in) << "missing " << golden_path() << " (run with TW_UPDATE_GOLDEN=1)";
  std::vector<std::string> golden;
  for (std::string l; std::getline(in, l);)
    if (!l.empty()) golden.push_back(l);
  // Report the first few differences by name: far more useful than one big mismatch.
  std::vector<std::string> diffs;
  // Keeps the lines found on one side only. A changed hash appears twice, as the new line and the
  // golden one, so the eight kept below may cover just four frames.
  std::set_symmetric_difference(lines.begin(), lines.end(), golden.begin(), golden.end(), std::back_inserter(diffs));
  diffs.resize(std::min<std::size_t>(diffs.size(), 8));
  EXPECT_EQ(lines.size(), golden.size());
  EXPECT_TRUE(diffs.empty()) << "changed: " << ::testing::PrintToString(diffs);
}

// A name list kept by hand, apart from the recipes: dropping a sprite from both its recipe and the
// promised names would pass the tests above but fails here.
TEST(Art, EveryRequiredSpriteExistsWithEqualFrames) {
  const char* required[] = {"player_south_walk",
                            "player_north_walk",
                            "player_side_walk",
                            "player_south_idle",
                            "player_north_idle",
                            "player_side_idle",
                            "player_attack_south",
                            "player_attack_north",
                            "player_attack_side",
                            "player_death",
                            "player_knife",
                            "swing_fx",
                            "dog_run",
                            "dog_attack",
                            "dog_stunned",
                            "dog_death",
                            "giant_walk",
                            "giant_attack",
                            "giant_cone",
                            "spider_sleep",
                            "spider_crawl",
                            "spider_scare",
                            "totem_intact",
                            "totem_glow",
                            "totem_shattered",
                            "trap_idle",
                            "trap_pressed",
                            "cannon_idle",
                            "cannon_fired",
                            "bullet",
                            "eye_seek",
                            "eye_found",
                            "eye_blank",
                            "crow_fly",
                            "blood_0",
                            "blood_1",
                            "blood_2",
                            "blood_3",
                            "tree_0",
                            "tree_1",
                            "tree_2",
                            "bush_0",
                            "bush_1",
                            "rock_0",
                            "rock_1",
                            "ground_0",
                            "ground_1",
                            "glitch",
                            "light_cookie",
                            "hud_attack",
                            "hud_eye",
                            "hud_sprint",
                            "joystick_base",
                            "joystick_knob",
                            "bar_frame",
                            "bar_fill",
                            "button",
                            "revive_button",
                            "white",
                            "soul_small",
                            "reward_mist",
                            "firework_spark",
                            "firework_burst"};
  for (const char* name : required) {
    SCOPED_TRACE(name);
    const SpriteArt* art = find_art(name);
    ASSERT_NE(art, nullptr);
    ASSERT_FALSE(art->frames.empty());
    const Image& first = art->frames.front();
    EXPECT_GT(first.w, 0);
    EXPECT_GT(first.h, 0);
    for (const Image& f : art->frames) {
      EXPECT_EQ(f.w, first.w);
      EXPECT_EQ(f.h, first.h);
      EXPECT_EQ(f.rgba.size(), std::size_t(f.w) * std::size_t(f.h) * 4);
    }
    // The scale is fixed for the whole list: a sprite 64 pixels wide spans 2 units.
    EXPECT_EQ(art->pixels_per_unit, 32.0f);
    EXPECT_GT(art->fps, 0.0f);
    EXPECT_GE(art->pivot_x, 0.0f);
    EXPECT_LE(art->pivot_x, 1.0f);
    EXPECT_GE(art->pivot_y, 0.0f);
    EXPECT_LE(art->pivot_y, 1.0f);
  }
  EXPECT_EQ(find_art("no_such_sprite"), nullptr);

  // Every non-blank sprite draws something; the blank eye draws nothing at the eye's size.
  for (const auto& [name, art] : night_art()) {
    if (name == "eye_blank") continue;
    bool any = false;
    // Starts at byte 3 and steps by 4, so only alpha is looked at, and only in the first frame.
    // One pixel that is not fully clear is enough.
    for (std::size_t i = 3; i < art.frames[0].rgba.size() && !any; i += 4) any = art.frames[0].rgba[i] > 0;
    EXPECT_TRUE(any) << name << " is empty";
  }
  const Image& blank = find_art("eye_blank")->frames[0];
  EXPECT_TRUE(std::all_of(blank.rgba.begin(), blank.rgba.end(), [](std::uint8_t b) { return b == 0; }));
  EXPECT_EQ(blank.w, find_art("eye_seek")->frames[0].w);
  EXPECT_EQ(blank.h, find_art("eye_found")->frames[0].h);
}

TEST(Art, BuiltInTextArtParsesCleanly) {
  tw::log_clear();
  // Drawn afresh on purpose: the cached set may have been made before the log was cleared, and its
  // warnings would be gone.
  generate_night_art();
  for (const auto& line : tw::log_lines()) EXPECT_EQ(line.text.find("pixel art"), std::string::npos) << line.text;
}

TEST(PixelFormat, ParsesPaletteFramesAndTransparency) {
  // Eight hex digits carry alpha, so a is red at 0x80 = 128; six digits mean opaque, so b is green
  // at 255.
  Palette base = parse_palette("a = ff000080\nb = 00ff00", "test");
  // The text adds its own colour c to the base palette, '-' starts a new frame and '.' is a clear
  // pixel. Frame 0 is the rows "ab." and ".cb", so its pixel (1, 1) is c; frame 1 ends in "cca",
  // so its pixel (2, 1) is a.
  auto r = parse_pixel_art(R"(
      # a comment
      c = 0000ff
      ab.
      .cb
      -
      ...
      cca
  )",
                           base, "ok");
  EXPECT_EQ(r.errors, 0);
  ASSERT_EQ(r.frames.size(), 2u);
  const Image& f0 = r.frames[0];
  ASSERT_EQ(f0.w, 3);
  ASSERT_EQ(f0.h, 2);
  auto px = [](const Image& img, int x, int y) {
    const std::uint8_t* p = &img.rgba[(std::size_t(y) * std::size_t(img.w) + std::size_t(x)) * 4];
    return Rgba{p[0], p[1], p[2], p[3]};
  };
  EXPECT_EQ(px(f0, 0, 0), (Rgba{255, 0, 0, 128}));
  EXPECT_EQ(px(f0, 1, 0), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(px(f0, 2, 0), (Rgba{}));
  EXPECT_EQ(px(f0, 1, 1), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(px(r.frames[1], 2, 1), (Rgba{255, 0, 0, 128}));
}

TEST(PixelFormat, BadInputIsLoggedAndDrawnSafely) {
  struct Case {
    const char* text;
    const char* log_part;  // expected in a warning
    int frames, w, h;
  };
  // Bad input still yields frames of one common size. Short rows are filled to the widest, so
  // "aaaa" over "aa" is 4x2; a one-row frame beside a two-row one becomes 2x2; no rows at all
  // gives a single 1x1 frame.
  const Case cases[] = {
      {"aZa\naaa", "unknown palette character 'Z'", 1, 3, 2},
      {"q = 12345\naa", "bad colour '12345'", 1, 2, 1},
      {"q = zzzzzz\naa", "bad colour 'zzzzzz'", 1, 2, 1},
      {". = ffffff\naa", "cannot be a palette colour", 1, 2, 1},
      {"aaaa\naa", "unequal size", 1, 4, 2},
      {"aa\n-\naa\naa", "unequal size", 2, 2, 2},
      {"# nothing here\n", "no pixel rows", 1, 1, 1},
      {"", "no pixel rows", 1, 1, 1},
  };
  Palette base = parse_palette("a = 808080", "test");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    tw::log_clear();
    auto r = parse_pixel_art(c.text, base, "broken");
    EXPECT_GT(r.errors, 0);
    EXPECT_TRUE(has_warning_containing(c.log_part));
    EXPECT_TRUE(has_warning_containing("'broken'"));
    ASSERT_EQ(int(r.frames.size()), c.frames);
    for (const Image& f : r.frames) {
      EXPECT_EQ(f.w, c.w);
      EXPECT_EQ(f.h, c.h);
      EXPECT_EQ(f.rgba.size(), std::size_t(c.w * c.h * 4));
    }
  }
  // The unknown character becomes transparent; its neighbours are kept.
  auto r = parse_pixel_art("aZa", base, "broken");
  // Byte 4 + 3 is the alpha of the second pixel, the unknown Z; byte 3 is that of the first.
  EXPECT_EQ(r.frames[0].rgba[4 + 3], 0);
  EXPECT_EQ(r.frames[0].rgba[3], 255);
  // One warning per unknown character, not one per pixel.
  tw::log_clear();
  parse_pixel_art("ZZZZ\nZZZZ", base, "broken");
  // Eight Z pixels, one line. The count takes in log lines of every level, so any extra message
  // from the parser fails this too.
  EXPECT_EQ(tw::log_lines().size(), 1u);
}

TEST(Art, AnimatedEffectsDoNotFlash) {
  // A flash: a luminance change of 0.10 or more where the darker state is below 0.80. Checked on
  // the whole frame and each quarter, over a black and over a mid-grey scene.
  for (const char* name : {"glitch", "totem_glow", "eye_found", "eye_seek", "bullet", "firework_burst", "soul_small",
                           "menu_title", "menu_title_continue"}) {
    SCOPED_TRACE(name);
    const SpriteArt& art = *find_art(name);
    EXPECT_LE(art.fps, 12.0f);
    if (std::string(name) == "glitch") {
      EXPECT_LE(art.fps, 3.0f);
    }
    // Black hides whatever an overlay darkens, so a lighter scene is tried as well. 0.2 is a
    // stored grey, about 0.033 in linear light.
    for (double under : {0.0, 0.2}) {
      for (std::size_t i = 0; i < art.frames.size(); ++i) {
        const Image& a = art.frames[i];
        // The modulo pairs the last frame with the first, because the jump where a loop restarts
        // can flash too. A sprite with one frame is compared with itself and passes.
        const Image& b = art.frames[(i + 1) % art.frames.size()];
        // Halves round down and the right and lower quarters take the rest: a width of 321 splits
        // into 160 and 161. The quarters catch a local change that the whole-frame mean would
        // dilute.
        int hw = a.w / 2, hh = a.h / 2;
        const int regions[5][4] = {
            {0, 0, a.w, a.h}, {0, 0, hw, hh}, {hw, 0, a.w, hh}, {0, hh, hw, a.h}, {hw, hh, a.w, a.h}};
        for (const auto& r : regions) {
          double la = mean_luminance(a, r[0], r[1], r[2], r[3], under);
          double lb = mean_luminance(b, r[0], r[1], r[2], r[3], under);
          // The darker of the two decides: 0.05 to 0.16 fails with a change of 0.11, while 0.85 to
          // 0.97 is exempt because both are above 0.80.
          if (std::min(la, lb) < 0.8) {
            EXPECT_LT(std::abs(la - lb), 0.10) << "frame " << i;
          }
        }
      }
    }
  }
  // Neither the overlay nor the jump-scare picture uses saturated red; the picture is dark.
  for (const char* name : {"glitch", "spider_scare"}) {
    for (const Image& f : find_art(name)->frames)
      for (int y = 0; y < f.h; ++y) {
        for (int x = 0; x < f.w; ++x) {
          // ASSERT stops at the first bad pixel, which avoids a message for each of thousands, but
          // it also ends the test before the checks below.
          ASSERT_FALSE(saturated_red(f, x, y)) << name << " " << x << "," << y;
        }
      }
  }
  const Image& scare = find_art("spider_scare")->frames[0];
  EXPECT_LT(mean_luminance(scare, 0, 0, scare.w, scare.h, 0.0), 0.05);

  // A firework's burst fades in over its first frames rather than popping up at full brightness,
  // and ends dark; its sparks are never saturated red, whatever their tint takes away.
  const SpriteArt& burst = *find_art("firework_burst");
  // Must stay an ASSERT: the loop below reads lum[0] to lum[3].
  ASSERT_GE(burst.frames.size(), 6u);
  std::vector<double> lum;
  for (const Image& f : burst.frames) lum.push_back(mean_luminance(f, 0, 0, f.w, f.h, 0.0));
  for (std::size_t i = 1; i < 4; ++i) EXPECT_GT(lum[i], lum[i - 1]) << "frame " << i;
  // Both limits are relative to the brightest frame: with a peak of 0.4 the first frame must be
  // under 0.2 and the last under 0.08.
  EXPECT_LT(lum[0], 0.5 * *std::max_element(lum.begin(), lum.end()));
  EXPECT_LT(lum.back(), 0.2 * *std::max_element(lum.begin(), lum.end()));
  for (const char* name : {"firework_burst", "firework_spark"})
    for (const Image& f : find_art(name)->frames)
      for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x) ASSERT_FALSE(saturated_red(f, x, y)) << name << " " << x << "," << y;
  // The mist under the soul light stays below a tenth of full luminance: no light on it can
  // make a flash-sized change.
  const Image& mist = find_art("reward_mist")->frames[0];
  // Takes the single brightest pixel rather than the mean, so a small bright spot cannot hide in a
  // dark picture.
  double brightest = 0;
  for (int y = 0; y < mist.h; ++y)
    for (int x = 0; x < mist.w; ++x) brightest = std::max(brightest, composited_luminance(mist, x, y, 0.0));
  EXPECT_LT(brightest, 0.10);
}

TEST(Art, GroundTilesJoinSeamlessly) {
  // Across a tile border (any tile beside any other, either way) neighbouring pixels differ no
  // more than neighbouring pixels inside a tile do.
  auto diff = [](const Image& a, int xa, const Image& b, int xb) {
    // Compares one pixel column of a with one of b: the differences in red, green and blue are
    // added up and averaged over the rows, with alpha left out. If each channel is off by 4 all
    // the way down, the result is 12.
    double sum = 0.0;
    for (int y = 0; y < a.h; ++y)
      for (int c = 0; c < 3; ++c)
        sum += std::abs(int(a.rgba[(std::size_t(y) * a.w + xa) * 4 + c]) -
                        int(b.rgba[(std::size_t(y) * b.w + xb) * 4 + c]));
    return sum / a.h;
  };
  // All 16 ordered pairs, so each tile is tried on both sides of every other and beside itself.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      const Image& a = find_art("ground_" + std::to_string(i))->frames[0];
      const Image& b = find_art("ground_" + std::to_string(j))->frames[0];
      ASSERT_EQ(a.w, b.w);
      double inside = 0.0;
      for (int x = 0; x + 1 < a.w; ++x) inside += diff(a, x, a, x + 1);
      // A tile w pixels wide has w - 1 pairs of neighbouring columns.
      inside /= a.w - 1;
      // The right edge of a meets the left edge of b. The limit scales with the tile's own
      // texture: an inside mean of 10 allows a border under 17, and the added 2 leaves room for
      // nearly flat tiles.
      EXPECT_LT(diff(a, a.w - 1, b, 0), inside * 1.5 + 2.0) << i << " beside " << j;
    }
}

TEST(Art, SpriteSheetHoldsEveryFrameAndRoundTripsThroughPng) {
  const auto& set = night_art();
  Image sheet = sprite_sheet(set, 1024);
  ASSERT_GT(sheet.w, 0);
  EXPECT_LE(sheet.w, 1024);
  std::size_t frame_area = 0;
  for (const auto& [name, art] : set)
    for (const Image& f : art.frames) frame_area += std::size_t(f.w) * std::size_t(f.h);
  // A lower bound only: a sheet with less area than its frames together must have dropped or
  // overlapped some.
  EXPECT_GE(std::size_t(sheet.w) * std::size_t(sheet.h), frame_area);

  // One file per process: other builds on the machine run this test at the same time.
  auto path =
      (std::filesystem::temp_directory_path() / ("tw_art_sheet_test_" + std::to_string(getpid()) + ".png")).string();
  ASSERT_TRUE(write_png(sheet, path));
  SDL_Surface* loaded = IMG_Load(path.c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  // A PNG may load in another pixel layout. RGBA32 is r, g, b, a in memory on any byte order, the
  // layout Image uses, so the bytes can be compared directly.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  ASSERT_NE(rgba, nullptr);
  EXPECT_EQ(rgba->w, sheet.w);
  EXPECT_EQ(rgba->h, sheet.h);
  // Compared row by row because SDL may pad a surface's rows: pitch can be larger than w * 4,
  // while the sheet's rows are packed.
  bool same = true;
  for (int y = 0; y < sheet.h && same; ++y)
    same = std::memcmp(static_cast<std::uint8_t*>(rgba->pixels) + std::size_t(y) * rgba->pitch,
                       sheet.rgba.data() + std::size_t(y) * sheet.w * 4, std::size_t(sheet.w) * 4) == 0;
  EXPECT_TRUE(same);
  // The conversion returned a new surface, so both have to be freed.
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(loaded);
  std::filesystem::remove(path);

  if (const char* out = std::getenv("TW_ART_SHEET")) {
    EXPECT_TRUE(write_png(sheet, out));
  }

  tw::log_clear();
  // An empty image must be refused with a warning, and a folder that does not exist must give
  // false rather than a crash.
  EXPECT_FALSE(write_png(Image{}, path));
  EXPECT_TRUE(has_warning_containing("write_png"));
  EXPECT_FALSE(write_png(sheet, "/nonexistent-dir/x.png"));
}
