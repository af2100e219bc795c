// The frame passes read back from an off-screen device: lights, draw order, fills, post,
// render targets and screenshots.
#include <SDL_image.h>

#include <cstdio>

#include "gfx_fixture.hpp"
#include "platform/core/log.hpp"
#include "platform/render/gfx/meshes.hpp"

using namespace tw;
using namespace tw::gfx;
using gfx_test::GfxTest;
using gfx_test::Pixels;

TEST_F(GfxTest, PointLightLightsInsideItsRadiusAndNothingElseAtZeroAmbient) {
  TextureId grey = solid(8, 8, 200, 200, 200);
  dev->begin_frame(Color::black());
  cover(grey);
  dev->begin_light_map(Color::black());
  LightDraw l;
  l.center = {100, 90};
  l.inner_radius = 10;
  l.outer_radius = 50;
  dev->draw_light(l);
  dev->apply_light_map();
  Pixels p = grab();
  EXPECT_GT(p.luma(100, 90), 180);  // inside the inner radius: the sprite at full light
  EXPECT_GT(p.luma(130, 90), 10);   // in the falloff: dimmer but lit
  EXPECT_LT(p.luma(130, 90), p.luma(110, 90));
  EXPECT_EQ(p.luma(160, 90), 0);  // beyond the outer radius
  EXPECT_EQ(p.luma(300, 20), 0);  // far from every light
  EXPECT_EQ(p.luma(5, 170), 0);
}

TEST_F(GfxTest, AmbientAndLightColourScaleTheWorld) {
  TextureId white = solid(4, 4, 255, 255, 255);
  dev->begin_frame(Color::black());
  cover(white);
  dev->begin_light_map(Color{0.5f, 0.5f, 0.5f});
  LightDraw l;
  l.center = {250, 90};
  l.inner_radius = 20;
  l.outer_radius = 30;
  l.color = {1, 0, 0};
  l.intensity = 2;  // clamps: a light cannot make a sprite brighter than itself
  dev->draw_light(l);
  dev->apply_light_map();
  Pixels p = grab();
  EXPECT_NEAR(p.r(20, 20), 128, 3);
  EXPECT_NEAR(p.g(20, 20), 128, 3);
  EXPECT_EQ(p.r(250, 90), 255);
  EXPECT_NEAR(p.g(250, 90), 128, 3);
}

TEST_F(GfxTest, ConeLightLightsOnlyItsCone) {
  struct Case {
    float direction;
    Vec2 lit, dark1, dark2;
  };
  // Up is 0; angles turn counter-clockwise on screen, so 90 points left.
  const Case cases[] = {
      {0, {160, 50}, {160, 130}, {200, 90}},
      {90, {120, 90}, {200, 90}, {160, 50}},
      {180, {160, 130}, {160, 50}, {120, 90}},
      {-90, {200, 90}, {120, 90}, {160, 130}},
  };
  TextureId white = solid(4, 4, 255, 255, 255);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    dev->begin_frame(Color::black());
    cover(white);
    dev->begin_light_map(Color::black());
    LightDraw l;
    l.center = {160, 90};
    l.outer_radius = 70;
    l.inner_radius = 20;
    l.direction = c.direction;
    l.inner_angle = 40;
    l.outer_angle = 60;
    dev->draw_light(l);
    dev->apply_light_map();
    Pixels p = grab();
    // 40 px out of 20..70: the mesh follows the smooth falloff within the half-size map's error.
    EXPECT_NEAR(p.luma(static_cast<int>(c.lit.x), static_cast<int>(c.lit.y)), 255 * light_falloff(l, c.lit), 35);
    EXPECT_GT(p.luma(static_cast<int>(c.lit.x), static_cast<int>(c.lit.y)), 120);
    EXPECT_EQ(p.luma(static_cast<int>(c.dark1.x), static_cast<int>(c.dark1.y)), 0);
    EXPECT_EQ(p.luma(static_cast<int>(c.dark2.x), static_cast<int>(c.dark2.y)), 0);
  }
}

TEST(GfxLightFalloff, ConeEdgesAndDegenerateLights) {
  LightDraw l;
  l.center = {0, 0};
  l.outer_radius = 100;
  l.inner_radius = 0;
  l.inner_angle = 20;
  l.outer_angle = 60;
  EXPECT_FLOAT_EQ(light_falloff(l, {0, 0}), 1);
  EXPECT_GT(light_falloff(l, {0, -50}), 0.4f);    // straight up, half way out
  EXPECT_GT(light_falloff(l, {-10, -50}), 0.0f);  // about 11 degrees off: in the soft edge
  EXPECT_LT(light_falloff(l, {-10, -50}), light_falloff(l, {0, -50}));
  EXPECT_EQ(light_falloff(l, {-40, -50}), 0);  // about 39 degrees off: outside the cone
  EXPECT_EQ(light_falloff(l, {0, 50}), 0);
  Mesh m;
  for (auto tweak : {+[](LightDraw& x) { x.outer_angle = 0; }, +[](LightDraw& x) { x.outer_radius = 0; },
                     +[](LightDraw& x) { x.intensity = 0; }}) {
    LightDraw off = l;
    tweak(off);
    append_light_mesh(off, m);
    EXPECT_TRUE(m.indices.empty());
    EXPECT_EQ(light_falloff(off, {0, -10}), 0);
  }
}

TEST_F(GfxTest, LaterSpriteCoversEarlierOne) {
  TextureId red = solid(4, 4, 255, 0, 0), blue = solid(4, 4, 0, 0, 255);
  for (bool blue_last : {true, false}) {
    dev->begin_frame(Color::black());
    SpriteDraw a{.texture = red, .pos = {100, 90}, .size = {60, 60}};
    SpriteDraw b{.texture = blue, .pos = {120, 90}, .size = {60, 60}};
    if (blue_last) {
      dev->draw_sprite(a);
      dev->draw_sprite(b);
    } else {
      dev->draw_sprite(b);
      dev->draw_sprite(a);
    }
    Pixels p = grab();
    EXPECT_EQ(p.b(110, 90) == 255, blue_last);
    EXPECT_EQ(p.r(110, 90) == 255, !blue_last);
    EXPECT_EQ(p.r(75, 90), 255);  // only the red one reaches here
    EXPECT_EQ(p.b(145, 90), 255);
  }
}

TEST_F(GfxTest, SpriteRotationPivotFlipAndColour) {
  // Left half red, right half green, so flips and turns show where each half lands.
  std::vector<std::uint8_t> px(4 * 2 * 4, 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      std::uint8_t* q = &px[(y * 4 + x) * 4];
      q[x < 2 ? 0 : 1] = 255;
      q[3] = 255;
    }
  TextureId t = dev->create_texture(4, 2, px.data());
  dev->begin_frame(Color::black());
  dev->draw_sprite({.texture = t, .pos = {40, 40}, .size = {40, 20}});
  dev->draw_sprite({.texture = t, .pos = {120, 40}, .size = {40, 20}, .flip_x = true});
  // Turned 90 degrees counter-clockwise: the left (red) half ends at the bottom.
  dev->draw_sprite({.texture = t, .pos = {200, 60}, .size = {40, 20}, .rotation = 90});
  // Pivot at the top-left corner: the sprite hangs right of and below pos.
  dev->draw_sprite({.texture = t, .pos = {260, 100}, .size = {40, 20}, .pivot = {0, 0}, .color = {2, 2, 2, 1}});
  dev->draw_sprite({.texture = t, .pos = {60, 140}, .size = {40, 20}, .color = {0.5f, 0.5f, 0.5f, 1}});
  Pixels p = grab();
  EXPECT_EQ(p.r(25, 40), 255);
  EXPECT_EQ(p.g(55, 40), 255);
  EXPECT_EQ(p.g(105, 40), 255);
  EXPECT_EQ(p.r(135, 40), 255);
  EXPECT_EQ(p.r(200, 75), 255);
  EXPECT_EQ(p.g(200, 45), 255);
  EXPECT_EQ(p.r(265, 110), 255);  // colour above 1 clamps to 1
  EXPECT_EQ(p.luma(255, 110), 0);
  EXPECT_NEAR(p.r(45, 140), 128, 2);
}

TEST_F(GfxTest, BlendModes) {
  TextureId grey = solid(4, 4, 128, 128, 128);
  dev->begin_frame(Color{0.5f, 0.5f, 0.5f});
  dev->draw_sprite({.texture = grey, .pos = {50, 50}, .size = {20, 20}, .blend = Blend::Additive});
  dev->draw_sprite({.texture = grey, .pos = {100, 50}, .size = {20, 20}, .blend = Blend::Multiply});
  dev->draw_sprite({.texture = grey, .pos = {150, 50}, .size = {20, 20}, .color = {1, 1, 1, 0.5f}});
  Pixels p = grab();
  EXPECT_NEAR(p.r(50, 50), 255, 2);
  EXPECT_NEAR(p.r(100, 50), 64, 2);
  EXPECT_NEAR(p.r(150, 50), 128, 2);
}

namespace {
// Pixels of colour (r>200) in each quadrant of the 100x100 fill at (100,40).
std::array<int, 4> quadrant_counts(const Pixels& p) {
  std::array<int, 4> q{};  // top-left, top-right, bottom-left, bottom-right
  for (int y = 40; y < 140; ++y)
    for (int x = 100; x < 200; ++x)
      if (p.r(x, y) > 200) ++q[(y >= 90 ? 2 : 0) + (x >= 150 ? 1 : 0)];
  return q;
}
}  // namespace

TEST_F(GfxTest, RadialFillQuarterColoursOneQuadrant) {
  struct Case {
    float amount, start;
    bool clockwise, ellipse;
    std::array<int, 4> expect;  // 1: full quadrant, 0: empty
  };
  const Case cases[] = {
      {0.25f, 0, true, false, {0, 1, 0, 0}},  {0.25f, 0, false, false, {1, 0, 0, 0}},
      {0.25f, 90, true, false, {0, 0, 0, 1}}, {0.5f, 180, true, false, {1, 0, 1, 0}},
      {0.0f, 0, true, false, {0, 0, 0, 0}},   {1.0f, 0, true, false, {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.amount << " from " << c.start << (c.clockwise ? " cw" : " ccw"));
    dev->begin_frame(Color::black());
    dev->draw_radial_fill({.rect = {100, 40, 100, 100},
                           .amount = c.amount,
                           .start_angle = c.start,
                           .clockwise = c.clockwise,
                           .ellipse = c.ellipse,
                           .color = {1, 0, 0, 1}});
    auto q = quadrant_counts(grab());
    for (int i = 0; i < 4; ++i) {
      if (c.expect[i]) EXPECT_NEAR(q[i], 2500, 120) << "quadrant " << i;
      else EXPECT_LT(q[i], 60) << "quadrant " << i;
    }
  }
  // A textured fill shows the texture only in the swept part.
  TextureId red = solid(8, 8, 255, 0, 0);
  dev->begin_frame(Color::black());
  dev->draw_radial_fill({.rect = {100, 40, 100, 100}, .amount = 0.25f, .texture = red});
  auto q = quadrant_counts(grab());
  EXPECT_NEAR(q[1], 2500, 120);
  EXPECT_LT(q[0] + q[2] + q[3], 60);
}

TEST_F(GfxTest, PostEffectsEachSwitchable) {
  TextureId grey = solid(4, 4, 160, 160, 160);
  auto frame_with = [&](const PostDraw& post) {
    dev->begin_frame(Color::black());
    cover(grey);
    dev->apply_post(post);
    return grab();
  };
  Pixels none = frame_with({});
  EXPECT_EQ(none.r(2, 2), 160);

  PostDraw v;
  v.vignette = true;
  v.vignette_strength = 0.8f;
  Pixels vig = frame_with(v);
  EXPECT_LT(vig.r(1, 1), 80);
  EXPECT_EQ(vig.r(160, 90), 160);

  PostDraw g;
  g.grain = true;
  g.grain_amount = 0.5f;
  Pixels gr = frame_with(g);
  int darker = 0, brighter = 0;
  for (int x = 0; x < kW; ++x) {
    darker += gr.r(x, 50) < 150;
    brighter += gr.r(x, 50) > 160;
  }
  EXPECT_GT(darker, kW / 4);
  EXPECT_EQ(brighter, 0);  // grain only darkens

  PostDraw c;
  c.grading = true;
  c.grade_contrast = 0;
  EXPECT_NEAR(frame_with(c).r(50, 50), 128, 2);
  c.grade_contrast = 1;
  c.grade_tint = {1, 0.5f, 0};
  c.grade_lift = {0, 0, 0.25f};
  Pixels tinted = frame_with(c);
  EXPECT_EQ(tinted.r(50, 50), 160);
  EXPECT_NEAR(tinted.g(50, 50), 80, 2);
  EXPECT_NEAR(tinted.b(50, 50), 64, 2);
}

TEST_F(GfxTest, FadeCoversEverything) {
  TextureId white = solid(4, 4, 255, 255, 255);
  dev->begin_frame(Color::black());
  cover(white);
  dev->draw_fade({0, 0, 0, 1});
  Pixels p = grab();
  EXPECT_EQ(p.luma(0, 0), 0);
  EXPECT_EQ(p.luma(kW - 1, kH - 1), 0);
  dev->begin_frame(Color::black());
  cover(white);
  dev->draw_fade({0, 0, 0, 0.5f});
  EXPECT_NEAR(grab().luma(10, 10), 128, 2);
}

TEST_F(GfxTest, RenderTargetWaterAndBlur) {
  TextureId rt = dev->create_render_target(64, 32);
  ASSERT_TRUE(rt);
  TextureId green = solid(4, 4, 0, 255, 0);
  dev->begin_frame(Color::black());
  dev->begin_target(rt, true, Color::clear());
  dev->draw_sprite({.texture = green, .pos = {32, 8}, .size = {64, 16}});  // top half
  dev->end_target();
  dev->draw_sprite({.texture = rt, .pos = {40, 40}, .size = {64, 32}});
  dev->draw_water({.texture = rt, .rect = {120, 20, 64, 32}, .time = 1.5f, .columns = 8, .rows = 4});
  dev->draw_blurred({.texture = green, .pos = {260, 40}, .size = {20, 20}}, 2);  // 10 px at 5x
  Pixels p = grab();
  EXPECT_EQ(p.g(40, 30), 255);  // the target's top half landed on screen
  EXPECT_EQ(p.g(40, 50), 0);    // its cleared bottom half is transparent
  // The reflection is upside down: green at the bottom, wobbling a little at the seam.
  EXPECT_GT(p.g(150, 48), 200);
  EXPECT_LT(p.g(150, 24), 50);
  EXPECT_EQ(p.g(260, 40), 255);  // blur keeps the middle
  EXPECT_GT(p.g(245, 40), 0);    // and spreads past the sharp edge at 250
  EXPECT_LT(p.g(245, 40), 255);
  EXPECT_EQ(p.g(238, 40), 0);
}

TEST_F(GfxTest, TexturesAreHandlesThatGoStale) {
  TextureId a = solid(3, 5, 255, 255, 255);
  int w = 0, h = 0;
  ASSERT_TRUE(dev->texture_size(a, w, h));
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 5);
  dev->destroy_texture(a);
  EXPECT_FALSE(dev->texture_size(a, w, h));
  TextureId b = solid(2, 2, 255, 0, 0);  // reuses the slot with a new generation
  EXPECT_FALSE(a == b);
  dev->begin_frame(Color::black());
  SpriteDraw s{.texture = a, .pos = {10, 10}, .size = {20, 20}};
  dev->draw_sprite(s);  // stale: draws nothing
  EXPECT_EQ(grab().luma(10, 10), 0);
  dev->destroy_texture(a);  // twice is harmless
  EXPECT_FALSE(dev->create_texture(0, 4, nullptr));
}

TEST(GfxDevice, BadDefinitionFailsWithOneErrorLine) {
  log_set_echo(false);
  log_clear();
  DeviceDef def;
  def.mode = DeviceDef::Offscreen;
  def.logical_w = 0;
  EXPECT_EQ(Device::create(def), nullptr);
  int errors = 0;
  for (const auto& l : log_lines()) errors += l.level == LogLevel::Error;
  EXPECT_EQ(errors, 1);
  log_set_echo(true);
}

TEST_F(GfxTest, ScreenshotWritesThePresentedFrame) {
  TextureId red = solid(4, 4, 255, 0, 0);
  dev->begin_frame(Color::black());
  dev->draw_sprite({.texture = red, .pos = {10, 10}, .size = {20, 20}});
  dev->present();
  std::string path = testing::TempDir() + "gfx_shot.png";
  ASSERT_TRUE(dev->save_png(path));
  SDL_Surface* s = IMG_Load(path.c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w, kW);
  EXPECT_EQ(s->h, kH);
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  auto* px = static_cast<std::uint8_t*>(rgba->pixels);
  EXPECT_EQ(px[(5 * rgba->pitch) + 5 * 4], 255);
  EXPECT_EQ(px[(50 * rgba->pitch) + 50 * 4], 0);
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(s);
  std::remove(path.c_str());
  EXPECT_FALSE(dev->save_png("/nonexistent-dir/x.png"));
}

TEST_F(GfxTest, UnlitDrawsAfterTheLightMapStayBright) {
  TextureId white = solid(4, 4, 255, 255, 255);
  dev->begin_frame(Color::black());
  dev->begin_light_map(Color::black());  // built before the world, applied after it
  dev->end_light_map();
  cover(white);
  dev->apply_light_map();
  dev->draw_sprite({.texture = white, .pos = {50, 50}, .size = {20, 20}});  // unlit
  Pixels p = grab();
  EXPECT_EQ(p.luma(50, 50), 255);
  EXPECT_EQ(p.luma(200, 100), 0);  // the lit world under zero ambient
}

TEST_F(GfxTest, PostRidingInTheLightMapLooksLikePostOnItsOwn) {
  TextureId grey = solid(4, 4, 200, 200, 200);
  PostDraw post;
  post.vignette = true;
  post.vignette_strength = 0.9f;
  post.grading = true;
  post.grade_tint = {1, 0.8f, 0.6f};
  post.grade_contrast = 0.8f;
  LightDraw l{.center = {100, 90}, .outer_radius = 80, .inner_radius = 30};
  auto frame = [&](int how) {
    dev->begin_frame(Color::black());
    dev->begin_light_map({0.3f, 0.3f, 0.3f});
    dev->draw_light(l);
    if (how == 0) dev->end_light_map(&post);  // fused ahead of time
    if (how != 0) dev->end_light_map();
    cover(grey);
    dev->apply_light_map();
    if (how == 2) dev->draw_rect({-10, -10, 1, 1}, Color::white());  // a draw in between: no fusing
    dev->apply_post(post);                                           // how 1: fused here
    return grab();
  };
  Pixels fused_early = frame(0), fused_late = frame(1), separate = frame(2);
  for (Vec2 pt : {Vec2{100, 90}, Vec2{150, 90}, Vec2{5, 5}, Vec2{300, 170}, Vec2{250, 40}}) {
    int x = static_cast<int>(pt.x), y = static_cast<int>(pt.y);
    for (int ch = 0; ch < 3; ++ch) {
      EXPECT_NEAR(fused_early.at(x, y)[ch], separate.at(x, y)[ch], 6) << x << "," << y << " ch " << ch;
      EXPECT_NEAR(fused_late.at(x, y)[ch], separate.at(x, y)[ch], 6) << x << "," << y << " ch " << ch;
    }
  }
  EXPECT_LT(separate.luma(2, 2), separate.luma(250, 40));  // the vignette shows
  EXPECT_GT(separate.r(100, 90), separate.b(100, 90));     // and the tint
}
