// The letterbox keeps the whole logical picture visible at its aspect for any window shape,
// and maps mouse and touch positions through the same fit.
#include <gtest/gtest.h>

#include "platform/render/gfx/letterbox.hpp"

using namespace tw;
using namespace tw::gfx;

TEST(GfxLetterbox, KeepsAspectForWideAndTallWindows) {
  struct Case {
    int out_w, out_h;
    Letterbox expect;
  };
  const Case cases[] = {
      {1280, 720, {0, 0, 1280, 720, 1}},    {2560, 720, {640, 0, 1280, 720, 1}},  // wide: bars left and right
      {1280, 1440, {0, 360, 1280, 720, 1}},                                       // tall: bars above and below
      {640, 720, {0, 180, 640, 360, 0.5f}}, {3840, 2160, {0, 0, 3840, 2160, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.out_w << "x" << c.out_h);
    Letterbox lb = fit_letterbox(c.out_w, c.out_h, 1280, 720);
    EXPECT_FLOAT_EQ(lb.x, c.expect.x);
    EXPECT_FLOAT_EQ(lb.y, c.expect.y);
    EXPECT_FLOAT_EQ(lb.w, c.expect.w);
    EXPECT_FLOAT_EQ(lb.h, c.expect.h);
    EXPECT_FLOAT_EQ(lb.scale, c.expect.scale);
    EXPECT_FLOAT_EQ(lb.w / lb.h, 1280.0f / 720.0f);
  }
  Letterbox zero = fit_letterbox(0, 0, 1280, 720);  // a minimised window
  EXPECT_FLOAT_EQ(zero.scale, 1);
}

// Whole pixels: the scale is rounded down (bars grow); below one it stays smooth, as nothing
// smaller than a pixel could be shown.
TEST(GfxLetterbox, WholePixelsRoundTheScaleDown) {
  struct Case {
    int out_w, out_h;
    Letterbox expect;
  };
  const Case cases[] = {
      {1920, 1080, {320, 180, 1280, 720, 1}},
      {2560, 1600, {0, 80, 2560, 1440, 2}},
      {3840, 2160, {0, 0, 3840, 2160, 3}},
      {640, 720, {0, 180, 640, 360, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.out_w << "x" << c.out_h);
    Letterbox lb = fit_letterbox(c.out_w, c.out_h, 1280, 720, true);
    EXPECT_FLOAT_EQ(lb.x, c.expect.x);
    EXPECT_FLOAT_EQ(lb.y, c.expect.y);
    EXPECT_FLOAT_EQ(lb.w, c.expect.w);
    EXPECT_FLOAT_EQ(lb.scale, c.expect.scale);
  }
}

TEST(GfxLetterbox, MapsWindowAndTouchPositionsThroughTheBars) {
  // Wide window: the picture starts 640 px in.
  Letterbox wide = fit_letterbox(2560, 720, 1280, 720);
  EXPECT_EQ(window_to_logical(wide, {640, 0}, 2560, 720, 2560, 720), Vec2(0, 0));
  EXPECT_EQ(window_to_logical(wide, {1280, 360}, 2560, 720, 2560, 720), Vec2(640, 360));
  EXPECT_LT(window_to_logical(wide, {100, 100}, 2560, 720, 2560, 720).x, 0);  // in the bar
  EXPECT_EQ(touch_to_logical(wide, {0.5f, 0.5f}, 2560, 720), Vec2(640, 360));
  EXPECT_EQ(touch_to_logical(wide, {0.75f, 1.0f}, 2560, 720), Vec2(1280, 720));

  // Tall window at half scale.
  Letterbox tall = fit_letterbox(640, 1000, 1280, 720);
  Vec2 top_left = window_to_logical(tall, {0, tall.y}, 640, 1000, 640, 1000);
  EXPECT_FLOAT_EQ(top_left.x, 0);
  EXPECT_FLOAT_EQ(top_left.y, 0);
  Vec2 br = touch_to_logical(tall, {1.0f, (tall.y + tall.h) / 1000.0f}, 640, 1000);
  EXPECT_NEAR(br.x, 1280, 1e-3);
  EXPECT_NEAR(br.y, 720, 1e-3);

  // High DPI: 1280x720 points over 2560x1440 pixels; events come in points.
  Letterbox hidpi = fit_letterbox(2560, 1440, 1280, 720);
  EXPECT_EQ(window_to_logical(hidpi, {640, 360}, 1280, 720, 2560, 1440), Vec2(640, 360));
  EXPECT_EQ(window_to_logical(hidpi, {1280, 720}, 1280, 720, 2560, 1440), Vec2(1280, 720));
}
