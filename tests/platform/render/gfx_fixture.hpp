/*
 * A test paints between begin_frame and grab(), then checks single pixels of the returned copy.
 * SetUp makes a new device for each test, so textures and frame state do not carry over.
 */
#pragma once
// An off-screen device and pixel read-back helpers for the drawing tests.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/render/gfx/device.hpp"

namespace gfx_test {

struct Pixels {
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  // Rows run from the top, four bytes a pixel: in a 320 wide frame (2, 1) starts at byte (320 + 2)
  // * 4 = 1288. x and y must lie within the frame.
  const std::uint8_t* at(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * w + x) * 4]; }
  int r(int x, int y) const { return at(x, y)[0]; }
  int g(int x, int y) const { return at(x, y)[1]; }
  int b(int x, int y) const { return at(x, y)[2]; }
  // A plain average, rounded down and not weighted by eye response: pure red gives 85.
  int luma(int x, int y) const { return (r(x, y) + g(x, y) + b(x, y)) / 3; }
};

class GfxTest : public ::testing::Test {
 public:
  static constexpr int kW = 320, kH = 180;
  std::unique_ptr<tw::gfx::Device> dev;

  void SetUp() override {
    dev = make_device({});
    ASSERT_TRUE(dev);
  }

  static std::unique_ptr<tw::gfx::Device> make_device(std::vector<std::string> font_dirs) {
    tw::gfx::DeviceDef def;
    def.logical_w = kW;
    def.logical_h = kH;
    def.mode = tw::gfx::DeviceDef::Offscreen;
    def.font_dirs = std::move(font_dirs);
    return tw::gfx::Device::create(def);
  }

  tw::gfx::TextureId solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
      px[i] = r;
      px[i + 1] = g;
      px[i + 2] = b;
      px[i + 3] = a;
    }
    return dev->create_texture(w, h, px.data());
  }

  Pixels grab() {
    // Reading comes after present because the finished frame is what the tests compare.
    dev->present();
    Pixels p;
    // EXPECT rather than ASSERT, which returns without a value and so cannot be used in a function
    // that returns one.
    EXPECT_TRUE(dev->read_pixels(p.rgba, p.w, p.h));
    return p;
  }

  // A full-screen sprite of the given texture.
  void cover(tw::gfx::TextureId t) {
    tw::gfx::SpriteDraw s;
    s.texture = t;
    s.pos = {kW / 2.0f, kH / 2.0f};
    s.size = {static_cast<float>(kW), static_cast<float>(kH)};
    dev->draw_sprite(s);
  }
};

}  // namespace gfx_test
