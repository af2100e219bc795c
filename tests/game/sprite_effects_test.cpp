// Shadows, copied frames, the water reflection's camera and texture, the blur's ramp and the
// graphics switch, on the real runtime headless.
#include "home/sprite_effects.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"

namespace {

// Builds each effect by hand in an empty scene, loads it, and compares what the effect produced
// with its source. A shared fixture supplies the engine, in-memory preferences and a scene, plus
// helpers for tapping a key and for a character with a ready shadow. The water fixture extends it
// with a sprite, a camera and a reflection, and loads the scene itself. Sources are changed
// between frames, because followers catch up only when a frame runs. Pictures are sized in pixels
// at 32 to the unit, which is where the expected positions and texture sizes come from.
constexpr double kDt = 1.0 / 60.0;

tw::SpriteRef sprite_of(int w_px, int h_px, const char* name) {
  auto tex =
      std::make_shared<tw::Texture>(w_px, h_px, std::vector<std::uint8_t>(std::size_t(w_px) * h_px * 4, 255), name);
  return tw::make_sprite(tex, name);
}

struct Effects : ::testing::Test {
  tw::Engine engine;
  tw::Prefs mem;
  tw::Scene* scene = nullptr;
  void SetUp() override {
    tw::log_set_echo(false);
    tw::log_clear();
    tw::set_prefs(&mem);
    scene = &engine.load_empty("Gameplay");
  }
  // The global preferences point at a member of the fixture, so they are detached here, before the
  // fixture is destroyed.
  void TearDown() override { tw::set_prefs(nullptr); }
  // A tap costs exactly one frame, with the key down. The release is only queued and reaches the
  // engine with the next frame, so two taps need a frame between them to count as two presses.
  void tap(tw::Key k) {
    engine.input().push_key(k, true);
    engine.frame(kDt);
    engine.input().push_key(k, false);
  }
  // An object with a sprite and a generator whose shadow child is built as a scene does.
  shadow_generator& character(const char* name, tw::Vec3 at, bool animated, bool flipY) {
    tw::GameObject& g = scene->create_object(name);
    g.transform().set_position(at);
    g.add_component<tw::SpriteRenderer>().sprite = sprite_of(32, 32, "walk_0");
    auto& gen = g.add_component<shadow_generator>();
    gen.animated = animated;
    gen.FlipY = flipY;
    gen.color = {0, 0.02f, 0.2f, 0.5f};
    // Comes last because the child is built at once, with its tint and flip taken from the fields
    // set above.
    gen.CreateShadow();
    return gen;
  }
};

TEST_F(Effects, ShadowStaysHalfAUnitBelowAtZeroWhateverTheZ) {
  tw::GameObject& who = scene->create_object("Crow");
  auto& sh = scene->create_object("CrowShadow").add_component<shadow>();
  sh.ParentT = &who;
  scene->load();
  for (float z : {0.0f, -10.0f, 7.5f}) {
    who.transform().set_position({3, 4, z});
    engine.frame(kDt);
    EXPECT_EQ(sh.transform().position(), (tw::Vec3{3, 3.5f, 0})) << "z " << z;
  }
}

TEST_F(Effects, CreateShadowBuildsOneTintedChildBelowTheSource) {
  shadow_generator& gen = character("Dog", {2, 5, -3}, false, true);
  // The helper has already built one shadow. The flip is set after that, so only a second build
  // can carry it over, and the single child counted below shows that the first was removed.
  gen.game_object().get_component<tw::SpriteRenderer>()->flip_x = true;
  gen.CreateShadow();  // again: replaces the first
  tw::GameObject& dog = gen.game_object();
  ASSERT_EQ(dog.children().size(), 1u);
  tw::GameObject& child = *dog.children()[0];
  EXPECT_EQ(child.name, "shadow");
  // The position is in world space: y is 5 - 0.5, and z is 0 although the parent sits at -3.
  EXPECT_EQ(child.transform().position(), (tw::Vec3{2, 4.5f, 0}));
  auto* r = child.get_component<tw::SpriteRenderer>();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->sprite, dog.get_component<tw::SpriteRenderer>()->sprite);
  EXPECT_EQ(r->sorting_layer, "ground");
  EXPECT_EQ(r->sorting_order, -1);
  EXPECT_TRUE(r->flip_x);
  EXPECT_TRUE(r->flip_y);
  EXPECT_EQ(r->color, (tw::Color{0, 0.02f, 0.2f, 0.5f}));
  EXPECT_FALSE(gen.shad) << "the empty template is gone";
  EXPECT_EQ(scene->find("shadow(Clone)", true), nullptr);
  // The default tint keeps 0-255 values.
  EXPECT_EQ(shadow_generator{}.color, (tw::Color{0, 4, 51, 160}));
}

TEST_F(Effects, ShadowNotAnimatedIsNeverMovedAnimatedFollowsWithFlipYOpposite) {
  shadow_generator& still = character("Totem", {0, 0, 0}, false, true);
  shadow_generator& moving = character("Player", {5, 0, 0}, true, true);
  scene->load();
  engine.frame(kDt);
  ASSERT_TRUE(still.shadow);
  ASSERT_TRUE(moving.shadow);
  // The shadow is pushed to a place no update would choose, so any later write to its position
  // would show in the last check.
  still.shadow->transform().set_position({9, 9, 9});
  moving.game_object().transform().set_position({6, 1, 4});
  auto* src = moving.game_object().get_component<tw::SpriteRenderer>();
  auto* dst = moving.shadow->get_component<tw::SpriteRenderer>();
  const tw::SpriteRef next = sprite_of(32, 32, "walk_1");
  // The third round repeats the first, so the shadow must also turn back. Both of the shadow's
  // flips equal !flipped for different reasons: x is copied from the source, y is its opposite.
  for (bool flipped : {false, true, false}) {
    src->flip_y = flipped;
    src->flip_x = !flipped;
    // A null picture has to be copied too; otherwise the shadow would keep showing the last frame
    // of a source that shows nothing.
    src->sprite = flipped ? next : nullptr;
    engine.frame(kDt);
    EXPECT_EQ(dst->flip_y, !flipped) << "upside down exactly when the source is not";
    EXPECT_EQ(dst->flip_x, !flipped);
    EXPECT_EQ(dst->sprite, src->sprite);
  }
  // The source moved to (6, 1, 4), so its shadow is at y 1 - 0.5 and z 0.
  EXPECT_EQ(moving.shadow->transform().position(), (tw::Vec3{6, 0.5f, 0}));
  EXPECT_EQ(still.shadow->transform().position(), (tw::Vec3{9, 9, 9}));
}

TEST_F(Effects, CopyOfATemplateFindsItsOwnShadow) {
  tw::GameObject& t = scene->create_template("Dog");
  t.add_component<tw::SpriteRenderer>().sprite = sprite_of(32, 32, "dog");
  auto& gen = t.add_component<shadow_generator>();
  gen.animated = true;
  // The shadow is built on the template, so every instance is copied with a child already in place
  // and a reference to it.
  gen.CreateShadow();
  ASSERT_EQ(t.children().size(), 1u);
  scene->load();
  tw::GameObject& a = scene->instantiate(t, {1, 1, 0});
  tw::GameObject& b = scene->instantiate(t, {-4, 2, 0});
  engine.frame(kDt);
  for (tw::GameObject* g : {&a, &b}) {
    auto* made = g->get_component<shadow_generator>();
    ASSERT_TRUE(made->shadow);
    // This is the point of the test: a reference still aimed at the template's child, or at the
    // other copy's, would have a different parent.
    EXPECT_EQ(made->shadow->parent(), g);
    EXPECT_NEAR(made->shadow->transform().position().y, g->transform().position().y - 0.5f, 1e-5);
  }
}

TEST_F(Effects, CopySpriteAnimationTurnsWithItsSource) {
  auto& src = scene->create_object("Crow").add_component<tw::SpriteRenderer>();
  src.sprite = sprite_of(32, 32, "crow_0");
  tw::GameObject& copyGo = scene->create_object("CrowShadow");
  copyGo.add_component<tw::SpriteRenderer>();
  auto& copy = copyGo.add_component<copySpriteAnimation>();
  copy.spriteRToCopy = &src;
  scene->load();
  // The two flips are always opposite, so mixing up the axes would fail, and the alternation
  // catches a copy that only turns once.
  for (bool left : {true, false, true, false}) {
    src.flip_x = left;
    src.flip_y = !left;
    engine.frame(kDt);
    EXPECT_EQ(copy.spriteR->flip_x, left);
    EXPECT_EQ(copy.spriteR->flip_y, !left);
    EXPECT_EQ(copy.spriteR->sprite, src.sprite);
  }
}

struct Water : Effects {
  tw::SpriteRenderer* sprite = nullptr;
  tw::Camera* cam = nullptr;
  WaterReflection* water = nullptr;
  // Everything is wired before the load at the end, since loading is what creates the texture and
  // material; the tests can check those without running a frame. Call it after choosing the scene,
  // as it adds its objects to the current one.
  void make(int w_px, int h_px, tw::Vec3 at, float offset) {
    tw::GameObject& camGo = scene->create_object("ReflectionCamera");
    camGo.transform().set_position({0, 0, -10});
    cam = &camGo.add_component<tw::Camera>();
    tw::GameObject& g = scene->create_object("Puddle");
    g.transform().set_position(at);
    sprite = &g.add_component<tw::SpriteRenderer>();
    sprite->sprite = sprite_of(w_px, h_px, "puddle");
    water = &g.add_component<WaterReflection>();
    water->spriteRenderer = sprite;
    water->camera = cam;
    water->waterShader = tw::MaterialEffect::Water;
    water->verticalCameraOffset = offset;
    water->color = {0.6f, 0.7f, 0.9f, 0.8f};
    scene->load();
  }
};

TEST_F(Water, FourByTwoSpriteFilmsTheBandAboveIntoA128By64Texture) {
  make(128, 64, {3, -1, 0}, 0.25f);
  ASSERT_TRUE(water->renderTexture);
  EXPECT_EQ(water->renderTexture->width(), 128);
  EXPECT_EQ(water->renderTexture->height(), 64);
  EXPECT_EQ(water->renderTexture->name(), "Render Texture");
  EXPECT_TRUE(water->renderTexture->is_render_target());
  EXPECT_EQ(cam->target_texture, water->renderTexture);
  EXPECT_FLOAT_EQ(cam->aspect(), 2);
  EXPECT_FLOAT_EQ(cam->orthographic_size, 1);
  // Counted up from the sprite's centre at y -1: half its height (1) to the top edge, the offset
  // of 0.25, then half the view's height (1), giving 1.25. The camera keeps its own z of -10.
  EXPECT_EQ(cam->transform().position(), (tw::Vec3{3, -1 + 0.25f + 2, -10}));
  const tw::Material& m = *water->waterMaterial;
  EXPECT_EQ(sprite->material, water->waterMaterial);
  EXPECT_EQ(m.effect, tw::MaterialEffect::Water);
  EXPECT_EQ(m.get_texture("_RenderTex"), water->renderTexture);
  EXPECT_EQ(m.get_color("_Color"), (tw::Color{0.6f, 0.7f, 0.9f, 0.8f}));
  // The fixture sets none of the values from here on, so these are the component's defaults passed
  // on to the material.
  EXPECT_FLOAT_EQ(m.get_float("_TurbulencesStrength"), 0.4f);
  EXPECT_FLOAT_EQ(m.get_float("_WaterSpeed"), 0.01f);
  EXPECT_FLOAT_EQ(m.get_float("_Refraction"), 0.5f);
  EXPECT_FLOAT_EQ(m.get_float("_NoiseScale"), 10);
  EXPECT_FLOAT_EQ(m.get_float("_NoisePower"), 0.03f);
  EXPECT_EQ(m.get_vector("_PatternSizeReduction"), (tw::Vec3{1, 1, 0}));
  // Drawn with the camera's filming in a real frame would need a renderer; the camera sees the band.
  const tw::Rect seen = cam->view_rect();
  EXPECT_NEAR(seen.y, -1 + 1 + 0.25f, 1e-4) << "starts the offset above the top edge";
  EXPECT_NEAR(seen.h, 2, 1e-4);
}

TEST_F(Water, SizesAreTruncatedToWholeUnitsAndNeverZero) {
  struct Case {
    int w_px, h_px;
    int tex_w, tex_h;
  };
  // At 32 pixels to the unit, 112 is 3.5 units, cut to 3, hence 96. A side shorter than one unit
  // cuts to 0 and becomes one pixel, not one unit: 40 by 20 is 1.25 by 0.625 units, hence 32 by 1.
  for (Case c : {Case{112, 64, 96, 64}, Case{16, 8, 1, 1}, Case{40, 20, 32, 1}}) {
    SCOPED_TRACE(c.w_px);
    // A new scene for each case, so the previous camera and puddle are not left beside the new
    // ones.
    scene = &engine.load_empty("Gameplay");
    make(c.w_px, c.h_px, {0, 0, 0}, 0);
    ASSERT_TRUE(water->renderTexture);
    EXPECT_EQ(water->renderTexture->width(), c.tex_w);
    EXPECT_EQ(water->renderTexture->height(), c.tex_h);
  }
}

TEST_F(Water, PuddleEdgeIsOvalAndFilmsOnlyWhileInView) {
  tw::GameObject& mainGo = scene->create_object("Camera2D");
  mainGo.transform().set_position({0, 0, -10});
  mainGo.add_component<tw::Camera>().orthographic_size = 5;
  make(128, 64, {0, 0, 0}, 0);
  auto& edge = water->game_object().add_component<PuddleEdge>();
  edge.water = water;
  engine.frame(kDt);
  EXPECT_GT(water->waterMaterial->get_float("_OvalEdge"), 0);
  EXPECT_TRUE(cam->enabled());
  // The puddle reaches from x -2 to 2, since 128 pixels are 4 units. It is the main camera that
  // moves here; the reflection camera is the one switched on and off.
  mainGo.transform().set_position({40, 0, -10});
  engine.frame(kDt);
  EXPECT_FALSE(cam->enabled()) << "out of view: no pass";
  mainGo.transform().set_position({9, 0, -10});  // the view's edge overlaps the puddle again
  engine.frame(kDt);
  EXPECT_TRUE(cam->enabled());
}

TEST_F(Water, MissingShaderLeavesEverythingAlone) {
  tw::GameObject& g = scene->create_object("Puddle");
  auto& r = g.add_component<tw::SpriteRenderer>();
  r.sprite = sprite_of(128, 64, "puddle");
  auto& c = scene->create_object("Cam").add_component<tw::Camera>();
  // Sprite and camera are both given and only the shader is left unset, so that alone must stop
  // the setup before it touches either of them.
  auto& w = g.add_component<WaterReflection>();
  w.spriteRenderer = &r;
  w.camera = &c;
  scene->load();
  EXPECT_FALSE(w.renderTexture);
  EXPECT_FALSE(r.material);
  EXPECT_FALSE(c.target_texture);
}

TEST_F(Effects, BlurRampsToFourAndBackWithT) {
  auto material = std::make_shared<tw::Material>();
  material->effect = tw::MaterialEffect::Blur;
  auto& blur = scene->create_object("Backdrop").add_component<BlurAnimated>();
  blur.material = material;
  blur.blurAmount = 3;  // start sets it to 0
  scene->load();
  engine.run_frames(30, kDt);
  EXPECT_EQ(blur.blurAmount, 0);
  // The fallback of -1 tells a 0 that was really written from a value that was never set.
  EXPECT_EQ(material->get_float("_BlurAmount", -1), 0) << "holds at 0 while inactive";
  tap(tw::Key::T);
  EXPECT_TRUE(blur.blurActive);
  // The ramp runs at 15 per second, so the tap's own frame already adds 0.25. The 14 frames after
  // it bring 3.75, and the next three would reach 4.5 but stop at 4.
  EXPECT_NEAR(blur.blurAmount, 15 * kDt, 1e-5);
  engine.run_frames(14, kDt);
  EXPECT_NEAR(blur.blurAmount, 15 * 15 * kDt, 1e-4) << "0.25 s in";
  engine.run_frames(3, kDt);
  EXPECT_EQ(blur.blurAmount, 4) << "about 0.27 s";
  engine.run_frames(60, kDt);
  EXPECT_EQ(material->get_float("_BlurAmount"), 4);
  tap(tw::Key::T);
  EXPECT_FALSE(blur.blurActive);
  EXPECT_NEAR(blur.blurAmount, 4 - 15 * kDt, 1e-5);
  // One frame of the way down has passed, leaving 3.75. Twenty frames could take off 5, so the
  // value must stop at 0 and not go negative.
  engine.run_frames(20, kDt);
  EXPECT_EQ(material->get_float("_BlurAmount", -1), 0);
}

TEST_F(Effects, GraphicsSwitchTakesTheEffectsAwayWhilePFxIsOne) {
  tw::GameObject& camGo = scene->create_object("ReflectionCamera");
  auto& r = scene->create_object("Puddle").add_component<tw::SpriteRenderer>();
  auto material = std::make_shared<tw::Material>();
  r.material = material;
  r.lit = false;
  auto& vol = scene->create_object("Camera2D").add_component<tw::PostProcessVolume>();
  auto& sw = scene->create_object("Graphics").add_component<GraphicsEffectsSwitch>();
  sw.effectObjects = {&camGo};
  sw.effectSprites = {&r};
  sw.volume = &vol;
  // Written before the load, so the switch starts with the effects off and has to remember the
  // material and lighting it replaces.
  mem.set_int("PFx", 1);
  scene->load();
  engine.frame(kDt);
  EXPECT_FALSE(camGo.active_self());
  EXPECT_FALSE(r.material);
  EXPECT_TRUE(r.lit) << "drawn plainly, like the ground";
  EXPECT_TRUE(vol.enabled()) << "at start the gameplay manager decides the volume";
  // Only the stored preference changes and nothing calls the switch, so it has to notice the new
  // value during a frame.
  mem.set_int("PFx", 0);
  engine.frame(kDt);
  EXPECT_TRUE(camGo.active_self());
  // The very same material object must come back, not an equal one, along with the unlit setting
  // the sprite began with.
  EXPECT_EQ(r.material, material);
  EXPECT_FALSE(r.lit);
  EXPECT_TRUE(vol.enabled());
  mem.set_int("PFx", 1);
  engine.frame(kDt);
  EXPECT_FALSE(camGo.active_self());
  // Unlike at the start, a change to 1 while running does turn the volume off.
  EXPECT_FALSE(vol.enabled());
  mem.set_int("PFx", 7);  // anything but 1 is on
  engine.frame(kDt);
  EXPECT_TRUE(camGo.active_self());
  EXPECT_EQ(r.material, material);
}

}  // namespace
