// The death and closing pictures: made the same every time, the sizes the scenes lay out, dark,
// and never saturated red.
#include <gtest/gtest.h>

#include <cmath>

#include "content/art.hpp"

using namespace tw::content;

namespace {

double srgb_to_linear(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double luminance(const std::uint8_t* p) {
  return 0.2126 * srgb_to_linear(p[0] / 255.0) + 0.7152 * srgb_to_linear(p[1] / 255.0) +
         0.0722 * srgb_to_linear(p[2] / 255.0);
}

}  // namespace

TEST(EndingArt, PicturesAreDeterministicSizedDarkAndNotRed) {
  const auto& set = ending_art();
  const auto again = generate_ending_art();
  ASSERT_EQ(set.size(), again.size());
  for (const auto& [name, art] : set) {
    SCOPED_TRACE(name);
    ASSERT_EQ(art.frames.size(), 1u);
    EXPECT_EQ(image_hash(art.frames[0]), image_hash(again.at(name).frames[0]));
  }
  struct Size {
    const char* name;
    int w, h;
  };
  // The death pictures fill 1280 x 640 of the screen at 4 x; the closing pictures share one shadow.
  const Size sizes[] = {{"death_dogs", 320, 160}, {"death_giant", 320, 160}, {"death_trap", 320, 160},
                        {"end_knife", 96, 72},    {"end_home", 96, 72},      {"end_dawn", 96, 72},
                        {"end_shadow", 104, 80}};
  for (const Size& s : sizes) {
    SCOPED_TRACE(s.name);
    const SpriteArt* art = find_art(s.name);  // found through the same lookup as the night's art
    ASSERT_NE(art, nullptr);
    EXPECT_EQ(art->frames[0].w, s.w);
    EXPECT_EQ(art->frames[0].h, s.h);
  }
  for (const char* name : {"death_dogs", "death_giant", "death_trap", "end_knife", "end_home", "end_dawn"}) {
    SCOPED_TRACE(name);
    const Image& img = set.at(name).frames[0];
    double sum = 0;
    int red = 0;
    for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
      const std::uint8_t* p = &img.rgba[i];
      EXPECT_EQ(p[3], 255) << "opaque";
      sum += luminance(p);
      const int total = p[0] + p[1] + p[2];
      if (p[0] > 80 && double(p[0]) / total >= 0.8) ++red;
    }
    EXPECT_LT(sum / double(img.w * img.h), 0.06) << "a night picture stays dark";
    EXPECT_EQ(red, 0) << "saturated red pixels";
  }
}
