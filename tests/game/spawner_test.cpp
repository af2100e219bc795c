// The dog spawner on a small scene built in code: availability by the player's state, the
// interval and its spread, and where dogs are placed.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/game_fixture.hpp"
#include "play/movement.hpp"
#include "world/dog.hpp"
#include "world/dog_spawner.hpp"

namespace {

constexpr double kStep = 0.02;

struct Spawner : game_test::GameTest {
  tw::Scene* s = nullptr;
  tw::GameObject* playerGo = nullptr;
  movement* m = nullptr;
  DogSpawner* sp = nullptr;

  void build(int base, int variety, tw::Vec2 playerAt = {3, 7}) {
    s = &make_scene("Gameplay");
    playerGo = &s->create_object("Player");
    playerGo->tag = "Player";
    playerGo->transform().set_position(playerAt);
    m = &playerGo->add_component<movement>();
    m->maxLives = 3;
    m->knockbackTime = 1;
    // A bare dog: no body or agent, so many dogs cost little.
    tw::GameObject& doggy = s->create_template("Dog");
    doggy.tag = "Dog";
    doggy.add_component<Dog>().minStuckDistance = -1;  // never stuck: they stay to be counted
    tw::GameObject& go = s->create_object("DogSpawner");
    sp = &go.add_component<DogSpawner>();
    sp->doggy = &doggy;
    sp->player = playerGo;
    sp->cooldown = base;  // as the gameplay manager writes it before start
    sp->cooldownVariety = variety;
    sp->spawnDist = 12;
    s->load();
  }

  void step(int n = 1) { engine.run_frames(n, kStep); }
  std::vector<tw::GameObject*> dogs() const {
    std::vector<tw::GameObject*> out;
    for (tw::GameObject* g : sp->game_object().children())
      if (!g->destroying()) out.push_back(g);
    return out;
  }
};

TEST_F(Spawner, FirstDogAfterTheBaseIntervalAndEveryIntervalEqualsItWithNoSpread) {
  build(2, 0);
  step(98);  // 1.96 s
  EXPECT_EQ(dogs().size(), 0u);
  EXPECT_EQ(sp->cooldownMax, 2);
  step(4);
  ASSERT_EQ(dogs().size(), 1u);
  EXPECT_EQ(sp->cooldown, 2);
  EXPECT_LT(sp->timer, 0.05f) << "the interval restarts at the spawn";
  // The dog was handed the player before it started.
  Dog* d = dogs()[0]->get_component<Dog>();
  EXPECT_EQ(d->player.get(), playerGo);
  EXPECT_EQ(d->movementSC.get(), m);
  step(110);
  EXPECT_EQ(dogs().size(), 2u);
  EXPECT_EQ(sp->cooldown, 2);
}

TEST_F(Spawner, AvailabilityByPlayerStateAndOneDogOnTheFirstFrameAfter) {
  using S = movement::State;
  struct Case {
    S state;
    bool avail;
  };
  const Case cases[] = {{S::Move, true}, {S::Death, false}, {S::Attack, true}, {S::Freezed, false},
                        {S::Menu, true}, {S::Poem, false},  {S::End, true},    {S::KnockBack, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    build(1, 0);
    step();  // the player starts in Move
    // Held in place every frame, whatever the controller itself would do with it.
    for (int i = 0; i < 140; ++i) {
      m->playerState = c.state;
      step();
    }
    const std::size_t held = dogs().size();
    EXPECT_EQ(held, c.avail ? 2u : 0u);
    if (c.avail) continue;
    EXPECT_GT(sp->timer, 2.5f) << "the timer keeps growing while held off";
    m->playerState = S::Move;
    step();
    EXPECT_EQ(dogs().size(), 1u) << "exactly one on the first frame after";
    EXPECT_LT(sp->timer, 0.05f);
    step(5);
    EXPECT_EQ(dogs().size(), 1u);
  }
}

TEST_F(Spawner, IntervalOfZeroOrLessSpawnsOnTheNextAvailableFrame) {
  build(5, 0);
  step();
  sp->cooldown = -2;
  step();
  EXPECT_EQ(dogs().size(), 1u);
  EXPECT_EQ(sp->cooldown, 5);
}

TEST_F(Spawner, SpreadStaysWithinBaseAndDogsSitExactlySpawnDistAsideWithinMinus5To4) {
  build(0, 2);
  // Each dog reseeds the generator with the whole seconds of real time, so frames of one real
  // second give every spawn fresh draws (scaled time is clamped to a third of a second).
  std::set<int> cooldowns, offsets, sides;
  for (int i = 0; i < 300; ++i) {
    sp->cooldown = 0;  // spawn now, whatever the last draw
    const std::size_t before = sp->game_object().children().size();
    engine.frame(1.0);
    ASSERT_GT(sp->game_object().children().size(), before);
    cooldowns.insert(sp->cooldown);
    tw::GameObject* dog = sp->game_object().children().back();
    const tw::Vec2 at = dog->transform().position().xy();
    EXPECT_EQ(at, sp->spawnPos);
    const float dx = at.x - 3;
    ASSERT_TRUE(dx == 12 || dx == -12) << dx;
    sides.insert(dx > 0 ? 1 : 0);
    const float dy = at.y - 7;
    ASSERT_EQ(dy, static_cast<float>(static_cast<int>(dy)));
    ASSERT_GE(dy, -5);
    ASSERT_LE(dy, 4);
    offsets.insert(static_cast<int>(dy));
  }
  EXPECT_EQ(cooldowns, (std::set<int>{-2, -1, 0, 1, 2}));
  EXPECT_EQ(offsets.size(), 10u) << "-5 to 4, every one reached";
  EXPECT_EQ(sides.size(), 2u);
}

}  // namespace
