// The eye ability on the real runtime: its showing and cooldown, the choice of totem, the
// pointer on its circle, and hiding when a totem falls or none is left.
#include "world/look_at.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/anim/animator.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/render/render_components.hpp"

namespace {

// Gives a 4 x 4 texture filled with 255 (64 bytes, four per pixel) its own sprite. A texture is
// made on each call.
tw::SpriteRef sprite(const char* name) {
  auto tex = std::make_shared<tw::Texture>(4, 4, std::vector<std::uint8_t>(64, 255));
  return tw::make_sprite(tex, name);
}

// Brings an angle into one turn so it can be compared whichever way it was expressed. fmod keeps
// the sign of its input, hence the added turn: -260 stays -260 and becomes 100.
float wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  return r < 0 ? r + 360.0f : r;
}

struct EyeScene : ::testing::Test {
  tw::Engine engine;
  tw::Scene* scene = nullptr;
  tw::GameObject* player = nullptr;
  tw::GameObject* icon = nullptr;
  LookAt* eye = nullptr;
  tw::SpriteRenderer* renderer = nullptr;
  tw::Light2D* light = nullptr;
  tw::Animator* anim = nullptr;
  tw::SpriteRef seeking = sprite("seeking"), found = sprite("found"), blank = sprite("blank");

  void SetUp() override {
    tw::log_set_echo(false);
    tw::log_clear();
    scene = &engine.load_empty("Gameplay");
    player = &scene->create_object("Player");
    player->tag = "Player";
    icon = &scene->create_object("EyeIcon");
    tw::GameObject& e = scene->create_object("Eye");
    renderer = &e.add_component<tw::SpriteRenderer>();
    // Set before the scene loads, because the eye takes its seeking sprite from the renderer
    // instead of being given one like found and nullSprite.
    renderer->sprite = seeking;
    light = &e.add_component<tw::Light2D>();
    // Not zero, so that a dark light in expect_hidden is the eye's own doing.
    light->intensity = 3;
    anim = &e.add_component<tw::Animator>();
    eye = &e.add_component<LookAt>();
    eye->circlingDist = 3;
    eye->startPos = player;
    eye->anim = anim;
    eye->found = found;
    eye->nullSprite = blank;
    // Keeps the drawn rotation apart from the pointing angle: an angle of 90 must show as 100.
    eye->angleOffset = 10;
  }
  tw::GameObject& totem(tw::Vec2 at, const char* name = "Totem") {
    tw::GameObject& t = scene->create_object(name);
    // The tag makes it a target; the name only lets a test tell two totems apart.
    t.tag = "Totem";
    t.transform().set_position(at);
    return t;
  }
  // Called once the test has placed its totems; the one frame lets the eye settle into its hidden
  // start.
  void begin() {
    scene->load();
    engine.frame(1.0 / 60);
  }
  // Frames of 1/60 s for about `seconds`.
  void run(double seconds) { engine.run_frames(int(std::lround(seconds * 60)), 1.0 / 60); }
  // A hidden eye stays in the scene with a blank sprite. It is in the cooldown state even before
  // its first use, so that state alone does not mean the ability is unready.
  void expect_hidden() {
    EXPECT_EQ(eye->currState, LookAt::States::cooldown);
    EXPECT_EQ(renderer->sprite, blank);
    EXPECT_FALSE(anim->enabled());
    EXPECT_FLOAT_EQ(light->intensity, 0);
  }
};

TEST_F(EyeScene, StartsHiddenOnItsCircleAndKeepsItsLightDark) {
  totem({40, 0});
  begin();
  EXPECT_EQ(eye->seeking, seeking) << "the renderer's first sprite is the seeking one";
  EXPECT_TRUE(eye->ready);
  EXPECT_EQ(eye->transform().position(), tw::Vec3(0, 3, 0));
  expect_hidden();
  light->intensity = 7;  // anything else writing to a hidden eye's light
  engine.frame(1.0 / 60);
  EXPECT_FLOAT_EQ(light->intensity, 0);
}

TEST_F(EyeScene, ShowsForEightSecondsAndIsReadyThirtySecondsAfterUse) {
  totem({40, 0});
  begin();
  eye->UseAbility(icon);
  EXPECT_EQ(eye->currState, LookAt::States::totemsLeft);
  EXPECT_FLOAT_EQ(light->intensity, 15);
  EXPECT_TRUE(anim->enabled());
  EXPECT_FALSE(eye->ready);
  EXPECT_FALSE(icon->active_self());
  ASSERT_FALSE(tw::log_lines().empty());
  EXPECT_EQ(tw::log_lines().back().text, "HUH");

  run(7.9);
  EXPECT_EQ(eye->currState, LookAt::States::totemsLeft);
  // Were this second use to restart the showing, the eye would still be visible at 8.1 s.
  eye->UseAbility(icon);  // not ready: nothing happens
  run(0.2);
  expect_hidden();
  EXPECT_FALSE(eye->ready);
  run(21.8);  // 29.9 s after use
  EXPECT_FALSE(eye->ready);
  EXPECT_FALSE(icon->active_self());
  run(0.2);
  EXPECT_TRUE(eye->ready);
  EXPECT_TRUE(icon->active_self());
}

TEST_F(EyeScene, ThePerkLengthensTheShowingButNotTheCooldown) {
  totem({40, 0});
  begin();
  // Added to the base eight seconds: still shown at 11.9 s, hidden at 12.1 s.
  eye->eyeDuration = 4;
  eye->UseAbility(icon);
  run(11.9);
  EXPECT_EQ(eye->currState, LookAt::States::totemsLeft);
  run(0.2);
  expect_hidden();
  run(18.0);  // 30.1 s after use
  EXPECT_TRUE(eye->ready);
}

TEST_F(EyeScene, PointsAlongItsCircleAtTheNearestTotemFromWhereItStands) {
  // Made first, so that picking by creation order would give the wrong totem.
  totem({0, 40}, "Far");
  totem({0, 20}, "Near");
  begin();
  eye->UseAbility(icon);
  engine.frame(1.0 / 60);
  EXPECT_EQ(eye->target->name, "Near");
  EXPECT_EQ(renderer->sprite, seeking);
  EXPECT_NEAR(eye->angle, 90.0f, 1e-3);
  tw::Vec3 p = eye->transform().position();
  EXPECT_NEAR(p.x, 0, 1e-4);
  EXPECT_NEAR(p.y, 3, 1e-4);
  EXPECT_NEAR(wrap360(eye->transform().euler_angles().z), 100.0f, 1e-2) << "angle plus the offset";

  // The player walks; the direction is taken from the eye's old place on the circle.
  player->transform().set_position({20, 20, 0});
  engine.frame(1.0 / 60);
  // From (0, 3) to the totem at (0, 20): straight up again, but around the new centre.
  EXPECT_NEAR(eye->angle, 90.0f, 1e-3);
  p = eye->transform().position();
  EXPECT_NEAR(p.x, 20, 1e-4);
  EXPECT_NEAR(p.y, 23, 1e-4);
  engine.frame(1.0 / 60);
  // Now from (20, 23) to (0, 20).
  float expected = std::atan2(-3.0f, -20.0f) * 57.29578f;
  // About -171.5 degrees, not 188.5.
  EXPECT_NEAR(eye->angle, expected, 1e-3) << "atan2 keeps its sign: " << expected;
}

TEST_F(EyeScene, ATotemUnderTenUnitsTakesTheEyeOntoIt) {
  struct Case {
    tw::Vec2 totem;
    bool onIt;
  };
  // The limit is strict and measured from the player at the origin: (6, 7.99) is about 9.99 away,
  // (6, 8) exactly 10. By then the eye stands at (6, 7.99), so measuring from the eye would
  // wrongly keep it on the totem.
  const Case cases[] = {{{6, 7.99f}, true}, {{6, 8}, false}, {{-9.99f, 0}, true}, {{0, -10}, false}};
  auto& t = totem(cases[0].totem);
  begin();
  eye->UseAbility(icon);
  // One showing runs through the cases in order, so the sprite must also change back from found to
  // seeking.
  for (const Case& k : cases) {
    t.transform().set_position(k.totem);
    tw::Vec3 rotBefore = eye->transform().euler_angles();
    engine.frame(1.0 / 60);
    if (k.onIt) {
      EXPECT_EQ(eye->transform().position(), tw::Vec3(k.totem)) << k.totem.x << "," << k.totem.y;
      EXPECT_EQ(renderer->sprite, found);
      EXPECT_EQ(eye->transform().euler_angles(), rotBefore) << "the rotation is left as it was";
    } else {
      EXPECT_NEAR(tw::Vec2::distance(eye->transform().position().xy(), {0, 0}), 3.0f, 1e-4);
      EXPECT_EQ(renderer->sprite, seeking);
    }
  }
}

TEST_F(EyeScene, AShatteredTotemHidesTheEyeAtOnceAndTheCooldownGoesOn) {
  auto& a = totem({30, 0});
  totem({-30, 0});
  begin();
  eye->UseAbility(icon);
  run(2.0);
  a.tag = "Untagged";  // what shattering does to a totem
  eye->FoundTotem();
  expect_hidden();
  // 12 s after use, past the point where the showing would have ended by itself.
  run(10.0);
  expect_hidden();
  EXPECT_FALSE(icon->active_self());
  run(18.1);  // 30.1 s after use
  EXPECT_TRUE(eye->ready);
  EXPECT_TRUE(icon->active_self());
  eye->UseAbility(icon);
  engine.frame(1.0 / 60);
  EXPECT_EQ(eye->target->name, "Totem");
  EXPECT_NEAR(eye->transform().position().x, -3.0f, 1e-4) << "only the intact totem is pointed at";
}

TEST_F(EyeScene, NoTotemLeftRemovesTheEyeForTheNight) {
  auto& last = totem({30, 0});
  begin();
  last.tag = "Untagged";
  eye->UseAbility(icon);
  // The state changes on this frame; the object is gone within the next two.
  engine.frame(1.0 / 60);
  EXPECT_EQ(eye->currState, LookAt::States::noTotems);
  EXPECT_EQ(last.transform().position(), tw::Vec3(30, 0, 0)) << "the last target is left where it lies";
  engine.frame(1.0 / 60);
  engine.frame(1.0 / 60);
  // The eye's component pointers go with its object, so the remaining checks use only the scene
  // and the icon.
  EXPECT_EQ(scene->find("Eye"), nullptr);
  run(31.0);  // its cooldown ended with it; nothing touches the icon any more
  EXPECT_FALSE(icon->active_self());
}

TEST(EyeNearest, FirstStrictlyNearestInThePlaneElseIndexZero) {
  tw::Engine engine;
  tw::Scene& s = engine.load_empty("Gameplay");
  auto at = [&](tw::Vec3 p) {
    tw::GameObject& g = s.create_object("t");
    g.transform().set_position(p);
    return &g;
  };
  tw::GameObject* a = at({5, 0, 0});
  tw::GameObject* b = at({0, 5, 0});
  tw::GameObject* c = at({0, 2, 50});  // depth does not count
  tw::GameObject* far1 = at({20000, 0, 0});
  tw::GameObject* far2 = at({0, -10000, 0});
  EXPECT_EQ(LookAt::GetShortestDistanceIndex({a, b}, {0, 0, 0}), 0) << "a tie keeps the earlier";
  // Counting depth would put c more than 50 away and give 0.
  EXPECT_EQ(LookAt::GetShortestDistanceIndex({a, b, c}, {0, 0, 0}), 2);
  // The second lies at exactly 10000, which is already too far.
  EXPECT_EQ(LookAt::GetShortestDistanceIndex({far1, far2}, {0, 0, 0}), 0) << "nothing under 10000";
  EXPECT_EQ(LookAt::GetShortestDistanceIndex({far1, a}, {0, 0, 0}), 1);
  // An empty list also gives 0, so the result is a usable index only when the list has an entry.
  EXPECT_EQ(LookAt::GetShortestDistanceIndex({}, {0, 0, 0}), 0);
}

}  // namespace
