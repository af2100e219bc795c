// The hunting dog on small scenes built in code: stuck removal, stun, bites, kills and detours,
// driven frame by frame on the real runtime (one frame = one fixed step).
#include "world/dog.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/core/random.hpp"
#include "platform/effects/shake.hpp"
#include "play/movement.hpp"
#include "world/blood_splatter.hpp"

namespace {

constexpr double kStep = 0.02;

tw::AnimatorControllerRef dog_controller() {
  auto c = std::make_shared<tw::AnimatorController>();
  c->name = "dog";
  c->params = {{"isBye", tw::AnimParamType::Bool}, {"attack", tw::AnimParamType::Bool}};
  tw::AnimState run;
  run.name = "run";
  c->states = {run};
  return c;
}

struct DogScene : ::testing::Test {
  tw::Engine engine;
  tw::Prefs mem;
  tw::Scene* s = nullptr;
  tw::GameObject* playerGo = nullptr;
  movement* m = nullptr;
  tw::GameObject* splat = nullptr;

  void SetUp() override {
    tw::log_set_echo(false);
    tw::set_prefs(&mem);
    s = &engine.load_empty("Gameplay");
    playerGo = &s->create_object("Player");
    playerGo->tag = "Player";
    auto& body = playerGo->add_component<tw::Rigidbody2D>();
    playerGo->add_component<tw::CircleCollider2D>().set_radius(0.4f);
    playerGo->add_component<tw::AudioSource>();
    m = &playerGo->add_component<movement>();
    m->rb = &body;
    m->maxLives = 3;
    m->knockbackTime = 1;
    m->minBleedingOffset = 100;
    m->maxBleedingOffset = 100;
    m->attackSpeed = 1;
    splat = &s->create_template("splat");
    splat->add_component<tw::SpriteRenderer>();
  }
  void TearDown() override { tw::set_prefs(nullptr); }

  // A dog as its template has it: a solid box kept clear of the player, a trigger capsule.
  Dog& make_dog(tw::Vec2 at) {
    tw::GameObject& go = s->create_object("Dog");
    go.tag = "Dog";
    go.transform().set_position(at);
    auto& d = go.add_component<Dog>();
    auto& body = go.add_component<tw::Rigidbody2D>();
    auto& box = go.add_component<tw::BoxCollider2D>();
    box.set_size({0.2f, 0.2f});
    box.set_offset({0, 3});
    auto& capsule = go.add_component<tw::CapsuleCollider2D>();
    capsule.set_trigger(true);
    auto& anim = go.add_component<tw::Animator>();
    anim.controller = dog_controller();
    d.sp = &go.add_component<tw::SpriteRenderer>();
    d.audioS = &go.add_component<tw::AudioSource>();
    go.add_component<tw::PathAgent>();
    go.add_component<tw::DestinationSetter>();
    d.rb = &body;
    d.bc = &box;
    d.cc = &capsule;
    d.anim = &anim;
    d.speed = 0;  // a dog that stays put, so the stuck check decides
    d.acceleration = 1;
    d.kbPower = 0;
    d.audioVol = 0.5f;
    d.weaponCol = "Weapon";
    d.playerCol = "Player";
    d.splatter = splat;
    d.randChance = 1e30f;  // no detours unless a test asks
    d.SetPlayer(playerGo);
    return d;
  }

  void step(int n = 1) { engine.run_frames(n, kStep); }
  int live(const std::string& name) const {
    int n = 0;
    s->visit_objects([&](tw::GameObject& g) { n += (g.name == name && !g.destroying()) ? 1 : 0; });
    return n;
  }
};

// ---------------------------------------------------------------------------------------------
// Stuck check

TEST_F(DogScene, StuckRemovalDependsOnDistanceCoveredInFirstCheck) {
  struct Case {
    float perStep;  // hand-moved distance per step
    bool removed;
  };
  // 0.001 per step is 0.075 over 1.5 s (under 0.1); 0.002 is 0.15.
  bool first = true;
  for (Case c : {Case{0.0f, true}, Case{0.001f, true}, Case{0.002f, false}}) {
    SCOPED_TRACE(c.perStep);
    if (!first) SetUp();  // a fresh scene per case
    first = false;
    Dog& d = make_dog({10, 0});
    tw::GameObject* go = &d.game_object();
    s->load();
    for (int i = 0; i < 74; ++i) {
      step();
      go->transform().translate({c.perStep, 0, 0});
    }
    EXPECT_EQ(live("Dog"), 1) << "no check before 1.5 s";
    step(3);
    EXPECT_EQ(live("Dog"), c.removed ? 0 : 1);
  }
}

TEST_F(DogScene, StunPausesStuckTimerAndFirstCheckAfterItNeverRemoves) {
  Dog& d = make_dog({0.3f, 0});  // overlapping the player: bites after the first step
  tw::Ref<Dog> dog = &d;
  s->load();
  step(2);
  ASSERT_EQ(dog->enemyS, Dog::enemyState::playerHit);
  EXPECT_EQ(m->lives, 2);
  const float stuckAtBite = dog->stuckTimer;

  // Stunned for 1.6 s: the stuck timer stands still and the stun counts down.
  step(40);
  EXPECT_EQ(dog->enemyS, Dog::enemyState::playerHit);
  EXPECT_FLOAT_EQ(dog->stuckTimer, stuckAtBite);
  EXPECT_FALSE(dog->anim->enabled()) << "frozen while stunned";
  step(41);
  ASSERT_EQ(dog->enemyS, Dog::enemyState::running);
  EXPECT_TRUE(dog->anim->enabled());
  EXPECT_EQ(dog->lastPos, tw::Vec3(1000, 1000001, 100000));
  EXPECT_TRUE(dog->audioS->loop);

  // The dog does not move, yet the first check after the stun keeps it; the second removes it.
  step(80);
  ASSERT_TRUE(dog) << "first check after the stun";
  EXPECT_NE(dog->lastPos, tw::Vec3(1000, 1000001, 100000)) << "the check has run";
  step(80);
  EXPECT_FALSE(dog);
}

// ---------------------------------------------------------------------------------------------
// Bites

TEST_F(DogScene, BiteInKnockbackCostsNoLifeButStunsBleedsAndShakes) {
  Dog& d = make_dog({10, 0});
  tw::Ref<Dog> dog = &d;
  s->load();
  step();  // the player starts
  m->StartKnockback();
  dog->transform().set_position({0.3f, 0, 0});
  step();
  ASSERT_EQ(dog->enemyS, Dog::enemyState::playerHit);
  EXPECT_EQ(m->lives, 3);
  EXPECT_EQ(m->playerState, movement::State::KnockBack);
  EXPECT_FLOAT_EQ(dog->stunnTimer, dog->stunnTime);
  EXPECT_FALSE(dog->path->can_move);
  EXPECT_EQ(live("splat(Clone)"), 1);
  EXPECT_NE(dog->get_component<tw::ShakeInducer>(), nullptr);
  EXPECT_FLOAT_EQ(dog->get_component<tw::ShakeInducer>()->max_stress, 0.3f);
  // The splatter rides with the dog and goes after 2 s.
  tw::GameObject* copy = s->find("splat(Clone)");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->parent(), &dog->game_object());
  step(101);
  EXPECT_EQ(live("splat(Clone)"), 0);
}

TEST_F(DogScene, BiteThatTakesTheLastLifeLeavesTheDogStandingInPlayerDeath) {
  Dog& d = make_dog({10, 0});
  tw::Ref<Dog> dog = &d;
  s->load();
  step();
  m->lives = 1;
  dog->transform().set_position({0.3f, 0, 0});
  step();
  EXPECT_EQ(m->lives, 0);
  ASSERT_EQ(dog->enemyS, Dog::enemyState::playerDeath);
  EXPECT_TRUE(dog->anim->enabled());
  EXPECT_TRUE(dog->anim->get_bool("attack"));
  step(300);
  EXPECT_TRUE(dog) << "only the revive removes it";
  EXPECT_EQ(dog->enemyS, Dog::enemyState::playerDeath);
}

// ---------------------------------------------------------------------------------------------
// Kills

TEST_F(DogScene, WeaponOverBothCollidersKillsOnceAndTheCorpseGoesAfterItsFade) {
  Dog& d = make_dog({10, 0});
  tw::Ref<Dog> dog = &d;
  tw::GameObject& weapon = s->create_object("axe");
  weapon.tag = "Weapon";
  weapon.transform().set_position({10, 1.5f, 0});
  auto& circle = weapon.add_component<tw::CircleCollider2D>();
  circle.set_trigger(true);
  circle.set_radius(3);  // covers the capsule and the box above it
  s->load();
  step(2);
  ASSERT_EQ(dog->enemyS, Dog::enemyState::death);
  EXPECT_EQ(m->dogsKilled, 1);
  EXPECT_TRUE(dog->anim->get_bool("isBye"));
  EXPECT_FALSE(dog->path->can_move);
  // The death impulse, acceleration x the unit vector to the player: the body slides on.
  EXPECT_NEAR(dog->rb->velocity().x, -1.0f, 0.05f);
  EXPECT_NEAR(dog->rb->velocity().y, 0.0f, 0.05f);
  step(10);
  EXPECT_EQ(dog->get_component<tw::BoxCollider2D>(), nullptr);
  EXPECT_EQ(dog->get_component<tw::CapsuleCollider2D>(), nullptr);
  EXPECT_EQ(m->dogsKilled, 1);
  EXPECT_LT(dog->audioS->volume, 0.5f) << "the run fades out";
  step(95);
  EXPECT_FALSE(dog) << "removed once the 2 s fade is over";
  EXPECT_EQ(m->dogsKilled, 1);
}

TEST_F(DogScene, YHeldKillsRunningDogsOnceAndAStunnedDogStopsItsCountdown) {
  Dog& a = make_dog({10, 0});
  Dog& b = make_dog({0.3f, 0});
  tw::Ref<Dog> runner = &a, stunned = &b;
  s->load();
  step(2);
  ASSERT_EQ(stunned->enemyS, Dog::enemyState::playerHit);
  engine.input().push_key(tw::Key::Y, true);
  step(20);
  EXPECT_EQ(runner->enemyS, Dog::enemyState::death);
  EXPECT_EQ(stunned->enemyS, Dog::enemyState::playerHit) << "Y acts on running dogs only";
  EXPECT_EQ(m->dogsKilled, 1);

  // Killed while stunned: death, and the stun no longer counts down.
  tw::GameObject& weapon = s->create_object("axe");
  weapon.tag = "Weapon";
  weapon.transform().set_position({0.3f, 0, 0});
  weapon.add_component<tw::CircleCollider2D>().set_trigger(true);
  step(2);
  ASSERT_EQ(stunned->enemyS, Dog::enemyState::death);
  EXPECT_EQ(m->dogsKilled, 2);
  const float left = stunned->stunnTimer;
  step(10);
  EXPECT_FLOAT_EQ(stunned->stunnTimer, left);
}

// ---------------------------------------------------------------------------------------------
// Detours

TEST_F(DogScene, DetourPointsPastTheTargetAndItsWaypointGoesWhenItEnds) {
  Dog& d = make_dog({10, 0});
  tw::Ref<Dog> dog = &d;
  d.randChance = 1;         // every roll succeeds: rolls at the steps after 0.1 s, 0.22 s...
  d.minStuckDistance = -1;  // never stuck, so the detours run their course
  playerGo->transform().set_position({1, 2, 0});
  s->load();
  step(6);  // 0.12 s: the first roll
  dog->randChance = 1e30f;
  tw::GameObject* wp = dog->dest->target.get();
  ASSERT_NE(wp, nullptr);
  EXPECT_EQ(wp->name, "DogWaypoint");
  EXPECT_EQ(wp->transform().position(), tw::Vec3(21, 22, 0));
  step(98);
  EXPECT_EQ(live("DogWaypoint"), 1) << "still running at 2.08 s";
  step(12);
  EXPECT_EQ(dog->dest->target.get(), playerGo);
  EXPECT_EQ(live("DogWaypoint"), 0);
}

TEST_F(DogScene, OverlappingDetoursEndOnThePlayerWithNoWaypointLeft) {
  Dog& d = make_dog({10, 0});
  tw::Ref<Dog> dog = &d;
  d.randChance = 1;
  d.minStuckDistance = -1;
  s->load();
  step(12);  // two rolls: the second detour remembers the first one's waypoint
  dog->randChance = 1e30f;
  EXPECT_EQ(live("DogWaypoint"), 2);
  EXPECT_EQ(dog->dest->target->transform().position(), tw::Vec3(40, 40, 0));
  step(95);  // the first has ended, the second runs
  EXPECT_EQ(live("DogWaypoint"), 1);
  EXPECT_EQ(dog->dest->target.get(), playerGo);
  step(10);
  EXPECT_EQ(live("DogWaypoint"), 0);
  EXPECT_EQ(dog->dest->target.get(), playerGo) << "the older waypoint is gone: back to the player";
}

TEST_F(DogScene, OverlappingDetoursEndingInOneFrameAlsoEndOnThePlayer) {
  Dog& d = make_dog({10, 0});
  tw::Ref<Dog> dog = &d;
  d.randChance = 1;
  d.randAOffset = -1;  // a roll in each of the frame's two steps
  d.minStuckDistance = -1;
  s->load();
  engine.run_frames(1, 0.04);
  dog->randChance = 1e30f;
  ASSERT_EQ(live("DogWaypoint"), 2);
  // Both waits end in the same frame: the older waypoint is only marked for removal when the
  // second detour restores it.
  engine.run_frames(60, 0.04);
  EXPECT_EQ(live("DogWaypoint"), 0);
  EXPECT_EQ(dog->dest->target.get(), playerGo);
}

TEST_F(DogScene, DissapearRemovesAtOnceWithItsWaypointAndSoDoesTheAnimationEvent) {
  Dog& a = make_dog({10, 0});
  Dog& b = make_dog({-10, 0});
  tw::Ref<Dog> first = &a, second = &b;
  a.randChance = 1;
  a.minStuckDistance = b.minStuckDistance = -1;
  s->load();
  step(6);  // one detour under way
  tw::Ref<tw::GameObject> wp = first->dest->target.get();
  ASSERT_EQ(wp->name, "DogWaypoint");
  first->Dissapear();  // as the revive does, between frames
  EXPECT_FALSE(first);
  step();
  EXPECT_FALSE(wp) << "a detour cut short leaves no waypoint behind";

  second->on_animation_event("Dissapear");
  EXPECT_FALSE(second);
  EXPECT_EQ(live("Dog"), 0);
}

TEST_F(DogScene, DetourRollSucceedsAboutOnceIn136NotOnceIn250) {
  Dog& d = make_dog({10, 0});
  tw::Ref<Dog> dog = &d;
  d.randChance = 250;
  d.randAOffset = -1;       // a roll in every step
  d.minStuckDistance = -1;  // never stuck
  s->load();
  step();
  std::set<std::uint64_t> seen;
  const int rolls = 40000;
  for (int i = 0; i < rolls; ++i) {
    step();
    // Every success makes a new waypoint and heads for it at once.
    if (tw::GameObject* t = dog->dest->target.get(); t && t != playerGo)
      seen.insert((std::uint64_t(t->handle().index) << 32) | t->handle().gen);
  }
  const double rate = double(seen.size()) / rolls;
  // Over the whole range 1 in 136.45 succeed (1 in 250 would be 0.004): expect about 293,
  // give or take 17.
  EXPECT_GT(rate, 1.0 / 160);
  EXPECT_LT(rate, 1.0 / 118);
}

}  // namespace
