// Totems on a small scene: the weapon through the hit area, the B key, the light by distance
// and its fade, and the count on the player's controller.
#include "world/totem.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/animator.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/render/render_components.hpp"
#include "play/movement.hpp"

namespace {

constexpr double kStep = 0.02;  // one frame per fixed step

// Declares shattered because the animator drops writes to a parameter its controller does not
// have. The single state has no frames or transitions, so get_bool shows just what the totem
// wrote.
tw::AnimatorControllerRef shattered_controller() {
  auto c = std::make_shared<tw::AnimatorController>();
  c->params = {{"shattered", tw::AnimParamType::Bool}};
  c->states = {tw::AnimState{}};
  return c;
}

// A player with its controller, a free-moving weapon and totems made on demand.
struct Night {
  tw::Engine engine;
  tw::Prefs mem;
  tw::Scene* s = nullptr;
  tw::GameObject* player = nullptr;
  movement* m = nullptr;
  tw::GameObject* weapon = nullptr;

  // Builds the scene without loading it, so a test can still add totems, change tags or preset
  // fields before begin(). The player stands at the origin, from which the tests measure their
  // distances.
  Night() {
    tw::log_set_echo(false);
    tw::log_clear();
    tw::set_prefs(&mem);
    s = &engine.load_empty("TotemTest");
    player = &s->create_object("Player");
    player->tag = "Player";
    auto& body = player->add_component<tw::Rigidbody2D>();
    player->add_component<tw::CircleCollider2D>().set_radius(0.4f);
    m = &player->add_component<movement>();
    m->rb = &body;
    m->pages2 = 10;  // never the last one here
    weapon = &s->create_object("axe");
    weapon->tag = "Weapon";
    // Parked far off, so the weapon touches no totem until swing_at brings it.
    weapon->transform().set_position({-40, 0});
    weapon->add_component<tw::Rigidbody2D>().body_type = tw::BodyType::Kinematic;
    auto& circle = weapon->add_component<tw::CircleCollider2D>();
    circle.set_radius(0.5f);
    circle.set_trigger(true);
  }
  // The body runs before the members are destroyed, so the global store is unset while mem still
  // exists.
  ~Night() { tw::set_prefs(nullptr); }

  // Call it before begin(). The order of the children matters: Light is child 0 and hitArea child
  // 1, and a test reaches the relay by that index.
  totem& make_totem(const std::string& name, tw::Vec3 at, bool shattered = false) {
    tw::GameObject& t = s->create_object(name);
    t.tag = "Totem";
    t.transform().set_position(at);
    auto& audio = t.add_component<tw::AudioSource>();
    // 8000 * 2 silent samples at 8000 Hz last 2 s, so a start at 0.35 s lies well inside the clip.
    audio.clip = tw::AudioClip::from_mono("shatter", 8000, std::vector<float>(8000 * 2, 0.0f));
    auto& anim = t.add_component<tw::Animator>();
    anim.controller = shattered_controller();
    tw::GameObject& light = s->create_object("Light", &t);
    light.add_component<tw::Light2D>().intensity = 2;
    totem& tm = t.add_component<totem>();
    tm.audioS = &audio;
    tm.anim = &anim;
    tm.Light = &light;
    tm.shattered = shattered;
    tw::GameObject& hit = s->create_object("hitArea", &t);
    hit.add_component<tw::BoxCollider2D>().set_trigger(true);
    auto& relay = hit.add_component<TotemCollider>();
    relay.ObjTag = "Weapon";
    relay.totem = &tm;
    return tm;
  }
  void begin() {
    s->load();
    engine.frame(kStep);
  }
  void step(int n = 1) { engine.run_frames(n, kStep); }
  // Two steps on the spot let the contact be reported, and two steps back at the parking place end
  // it, so the next swing makes a new contact. The weapon is moved through its body, not its
  // transform.
  void swing_at(tw::Vec2 p) {
    weapon->get_component<tw::Rigidbody2D>()->set_position(p);
    step(2);
    weapon->get_component<tw::Rigidbody2D>()->set_position({-40, 0});
    step(2);
  }
  // Counts whole-line matches since the constructor cleared the log, so the number covers the
  // entire night and not just the last swing.
  int lines(const std::string& text) const {
    int n = 0;
    for (const auto& l : tw::log_lines()) n += l.text == text ? 1 : 0;
    return n;
  }
  float intensity(totem& t) const { return t.Light->get_component<tw::Light2D>()->intensity; }
};

TEST(Totem, TheWeaponShattersOnceAndTheNightCountsItOnce) {
  Night n;
  totem& t = n.make_totem("totem0", {0, 3});
  n.begin();
  EXPECT_EQ(t.Player.get(), n.player);
  EXPECT_TRUE(t.Light->active_self()) << "3 units from the player";

  n.swing_at({0, 3});
  EXPECT_TRUE(t.shattered);
  EXPECT_EQ(n.lines("worksTTT"), 1);
  EXPECT_EQ(t.game_object().tag, "Untagged");
  EXPECT_TRUE(n.s->find_all_with_tag("Totem").empty()) << "the eye no longer finds it";
  EXPECT_TRUE(t.anim->get_bool("shattered"));
  EXPECT_TRUE(t.audioS->is_playing());
  EXPECT_NEAR(t.audioS->time(), 0.35f, 1e-3);
  EXPECT_EQ(n.m->currPages, 1);

  n.swing_at({0, 3});
  n.swing_at({0, 3});
  EXPECT_EQ(n.m->currPages, 1) << "a shattered totem never counts again";
  EXPECT_EQ(n.lines("worksTTT"), 1);
}

TEST(Totem, ThePassOnNeedsBothTagsToMatch) {
  struct Case {
    const char* objTag;
    const char* colliderTag;
    bool shatters;
  } cases[] = {
      {"Weapon", "Weapon", true},
      {"Weapon", "Player", false},
      {"Player", "Player", false},  // passed on, refused by the totem
      {"", "Untagged", false},
  };
  // Two checks run in a row: the relay passes on a collider whose tag equals ObjTag, then the
  // totem itself accepts a weapon but not a player. Row two fails the first check; row three
  // passes it and fails the second.
  for (const Case& c : cases) {
    // A new night per row, since a shattered totem stays shattered and would spoil the next row.
    Night n;
    totem& t = n.make_totem("totem0", {0, 3});
    t.game_object().child(1)->get_component<TotemCollider>()->ObjTag = c.objTag;
    n.weapon->tag = c.colliderTag;
    n.begin();
    n.swing_at({0, 3});
    EXPECT_EQ(t.shattered, c.shatters) << c.objTag << " / " << c.colliderTag;
    EXPECT_EQ(n.m->currPages, c.shatters ? 1 : 0) << c.objTag << " / " << c.colliderTag;
  }
}

TEST(Totem, TheLightIsOnStrictlyBelowFifteenUnitsInSpace) {
  struct Case {
    tw::Vec3 totemAt;  // the player stands at the origin
    bool on;
  } cases[] = {
      {{0, 14.99f}, true}, {{0, 15}, false},  {{9, 12}, false},
      {{9, 11.99f}, true}, {{-30, 2}, false}, {{0, 14, 5.5f}, false},  // z counts: 15.04 away
      {{0, 0}, true},
  };
  Night n;
  // Starts 50 units away, so the light is off and the first row has to switch it on.
  totem& t = n.make_totem("totem0", {0, 50});
  n.begin();
  // {9, 12} is exactly 15 away (81 + 144 = 225) and stays dark, while {9, 11.99} is about 14.99
  // away and lights up.
  for (const Case& c : cases) {
    t.transform().set_position(c.totemAt);
    n.step();
    EXPECT_EQ(t.Light->active_self(), c.on) << c.totemAt.x << ", " << c.totemAt.y << ", " << c.totemAt.z;
  }
}

TEST(Totem, TheLightFadesToZeroInHalfASecondEvenWhileSwitchedOff) {
  Night n;
  totem& near = n.make_totem("near", {0, 3});
  totem& far = n.make_totem("far", {40, 0});
  n.begin();
  ASSERT_FALSE(far.Light->active_self());
  n.engine.input().push_key(tw::Key::B, true);  // shatters every intact totem
  n.step();
  n.engine.input().push_key(tw::Key::B, false);
  EXPECT_TRUE(near.shattered);
  EXPECT_TRUE(far.shattered);
  EXPECT_EQ(n.m->currPages, 2);
  // 11 steps are 0.22 s. A linear fall from 2 to 0 over 0.5 s would stand near 1.1 here, and the
  // limits leave room around that.
  n.step(11);  // about half-way
  EXPECT_GT(n.intensity(near), 0.5f);
  EXPECT_LT(n.intensity(near), 1.5f);
  // 11 + 14 steps make 25, or 0.5 s, on top of the step that shattered the totems.
  n.step(14);  // past 0.5 s
  EXPECT_FLOAT_EQ(n.intensity(near), 0);
  EXPECT_FLOAT_EQ(n.intensity(far), 0);
  EXPECT_TRUE(near.Light->active_self()) << "still switched by distance after the shatter";
  // Four units from the player. The light object comes on although its intensity has already faded
  // to 0: distance drives the one, the shatter the other.
  far.transform().set_position({0, -4});
  n.step();
  EXPECT_TRUE(far.Light->active_self());
  n.engine.input().push_key(tw::Key::B, true);
  n.step(3);
  EXPECT_EQ(n.m->currPages, 2) << "holding B again counts nothing";
}

TEST(Totem, PlacedShatteredLooksSoAtOnceAndNeverCounts) {
  Night n;
  totem& t = n.make_totem("totem0", {0, 3}, true);
  n.begin();
  EXPECT_TRUE(t.anim->get_bool("shattered"));
  // At 100 times the normal speed the shatter animation is over almost at once, so a totem placed
  // broken is not seen breaking.
  EXPECT_FLOAT_EQ(t.anim->speed, 100);
  n.swing_at({0, 3});
  // Tries the second way to shatter, the key, after the weapon has failed to count.
  n.engine.input().push_key(tw::Key::B, true);
  n.step(2);
  EXPECT_EQ(n.m->currPages, 0);
  EXPECT_EQ(n.lines("worksTTT"), 0);
  EXPECT_TRUE(t.Light->active_self());
  t.transform().set_position({0, 20});
  n.step();
  EXPECT_FALSE(t.Light->active_self());
}

}  // namespace
