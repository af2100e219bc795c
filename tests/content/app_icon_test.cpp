// The desktop icon: every installed size shows the lit totem on its tile, and the SVG is the
// same drawing as the PNGs.
#include "content/app_icon.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

using namespace tw::content;

namespace {

struct Px {
  int r, g, b, a;
};
Px at(const Image& img, int x, int y) {
  const std::uint8_t* p = &img.rgba[(std::size_t(y) * std::size_t(img.w) + std::size_t(x)) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// A lit rune: bright and warm (the night sky and the wood are dark).
int lit_pixels(const Image& img) {
  int n = 0;
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      Px p = at(img, x, y);
      n += p.a == 255 && p.r > 200 && p.g > 150 && p.b < p.r;
    }
  return n;
}

}  // namespace

TEST(AppIcon, EverySizeIsTheLitTotemOnATileWithClearCorners) {
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
    SCOPED_TRACE(size);
    Image img = app_icon(size);
    ASSERT_EQ(img.w, size);
    ASSERT_EQ(img.h, size);
    ASSERT_EQ(img.rgba.size(), std::size_t(size) * std::size_t(size) * 4);
    EXPECT_EQ(at(img, 0, 0).a, 0);
    EXPECT_EQ(at(img, size - 1, size - 1).a, 0);
    EXPECT_EQ(at(img, size / 2, size / 2).a, 255);
    EXPECT_EQ(at(img, size / 2, 1 + size / 16).a, 255);  // the tile reaches near the edge
    // The totem is there (a sprite renamed away would leave only the sky) with its runes lit.
    EXPECT_GE(lit_pixels(img), 4);
  }
  EXPECT_EQ(app_icon(128).rgba, app_icon(128).rgba);
  EXPECT_TRUE(app_icon(0).rgba.empty());
  EXPECT_TRUE(app_icon(-3).rgba.empty());
  EXPECT_TRUE(app_icon(5000).rgba.empty());
}

// At 512 px one drawing unit is one pixel: each block the SVG draws has its colour in the PNG.
TEST(AppIcon, SvgDrawsWhatThePngsShow) {
  std::string svg = app_icon_svg();
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("viewBox=\"0 0 512 512\""), std::string::npos);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
  Image png = app_icon(512);
  std::regex block(
      R"re(<rect x="([0-9.]+)" y="([0-9.]+)" width="([0-9.]+)" height="([0-9.]+)" fill="#([0-9a-f]{6})"/>)re");
  int blocks = 0, lit = 0;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), block); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    int cx = int(std::stof(m[1]) + std::stof(m[3]) / 2), cy = int(std::stof(m[2]) + std::stof(m[4]) / 2);
    unsigned r = 0, g = 0, b = 0;
    std::sscanf(m[5].str().c_str(), "%02x%02x%02x", &r, &g, &b);
    Px p = at(png, cx, cy);
    EXPECT_EQ(p.r, int(r)) << m[0];
    EXPECT_EQ(p.g, int(g)) << m[0];
    EXPECT_EQ(p.b, int(b)) << m[0];
    ++blocks;
    lit += r > 200 && g > 150;
  }
  EXPECT_GT(blocks, 50);
  EXPECT_GT(lit, 0);
}
