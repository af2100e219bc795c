// The trap tile, its cannon and the homing bullet on small scenes driven step by step.
#include "world/traps.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/keys.hpp"
#include "platform/anim/animator.hpp"
#include "platform/audio/audio_engine.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/core/random.hpp"
#include "play/movement.hpp"

namespace {

constexpr double kStep = 0.02;  // one frame per fixed step

// Used for both the tile and the cannon, with a separate controller from each call. No transition
// reads pressed, so get_bool tells only whether the trap code set it.
tw::AnimatorControllerRef pressed_controller() {
  auto c = std::make_shared<tw::AnimatorController>();
  c->name = "trap";
  c->params = {{"pressed", tw::AnimParamType::Bool}};
  tw::AnimState idle;
  idle.name = "idle";
  c->states = {idle};
  return c;
}

// Silence of the given length: 2.0 s gives 16000 samples. The clips must outlast the checks,
// because a one-shot that has ended no longer counts as playing.
tw::ClipRef clip(const char* name, float seconds) {
  return tw::AudioClip::from_mono(name, 8000, std::vector<float>(std::size_t(seconds * 8000), 0.0f));
}

struct Trap : ::testing::Test {
  tw::Engine engine;
  tw::Prefs mem;
  tw::Scene* s = nullptr;
  tw::GameObject* player = nullptr;
  movement* m = nullptr;
  tw::GameObject* tile = nullptr;
  TrapTile* trap = nullptr;
  tw::GameObject* cannonGo = nullptr;
  Canon* cannon = nullptr;
  tw::GameObject* bulletTmpl = nullptr;

  void SetUp() override {
    tw::log_set_echo(false);
    tw::log_clear();
    tw::set_prefs(&mem);
    // Loading draws the cannon's side from the global generator, so a fixed seed gives the same
    // layout in each run.
    tw::random().set_seed(11);
    s = &engine.load_empty("TrapTest");
    player = &s->create_object("Player");
    player->tag = "Player";
    player->transform().set_position({-20, 0});
    auto& body = player->add_component<tw::Rigidbody2D>();
    player->add_component<tw::CircleCollider2D>().set_radius(0.4f);
    m = &player->add_component<movement>();
    m->rb = &body;

    tile = &s->create_object("canon0");
    tile->transform().set_position({2, 1});
    auto& pad = tile->add_component<tw::BoxCollider2D>();
    pad.set_trigger(true);
    tile->add_component<tw::AudioSource>();
    tile->add_component<tw::Animator>().controller = pressed_controller();
    trap = &tile->add_component<TrapTile>();
    trap->clickSound = clip("click", 2.0f);

    // Being the tile's child is the only link made between trap and cannon; no field of the trap
    // is set to it.
    cannonGo = &s->create_object("cannon", tile);
    cannonGo->add_component<tw::AudioSource>();
    cannonGo->add_component<tw::Animator>().controller = pressed_controller();
    cannon = &cannonGo->add_component<Canon>();
    cannon->shoot = clip("shoot", 2.0f);

    // A template, not an object in play: bullets() does not count it, and a shot adds a copy of it
    // to the scene. Its target stays unset, so the copy looks for the player itself.
    bulletTmpl = &s->create_template("bullet");
    bulletTmpl->add_component<tw::CircleCollider2D>().set_radius(0.2f);
    bulletTmpl->get_component<tw::CircleCollider2D>()->set_trigger(true);
    bulletTmpl->add_component<Bullet>().targetTag = "Player";
    cannon->bullet = bulletTmpl;
  }
  void TearDown() override { tw::set_prefs(nullptr); }

  // Kept out of SetUp so that a test can add objects or preset the bullet's target before the
  // scene loads.
  void begin() {
    s->load();
    engine.frame(kStep);
  }
  void step(int n = 1) { engine.run_frames(n, kStep); }
  // Skips bullets already marked for removal, which the scene may still visit.
  std::vector<tw::GameObject*> bullets() const {
    std::vector<tw::GameObject*> out;
    s->visit_objects([&](tw::GameObject& g) {
      if (g.get_component<Bullet>() && !g.destroying()) out.push_back(&g);
    });
    return out;
  }
  int one_shots(const tw::GameObject& g) const {
    return tw::audio().one_shots_playing(g.get_component<tw::AudioSource>()->voice());
  }
  // The controller drives the body each step, so the player is moved through its body.
  void put_player(tw::Vec2 p) { player->get_component<tw::Rigidbody2D>()->set_position(p); }
  void step_on_tile() {
    put_player({2, 1});
    step();
  }
};

TEST_F(Trap, CannonGoesToTheDrawnSideThreeUnitsAwayAndTurns) {
  struct Side {
    tw::Vec3 offset;
    float rotation;
  };
  // Indexed by the draw, 1 to 4; entry 0 is a filler. Draw 3, for example, moves the cannon by {3,
  // 0} and turns it to 270 degrees, so beside the tile at (5, -7) it stands at (8, -7).
  const Side sides[5] = {{}, {{0, 3}, 0}, {{0, -3}, 180}, {{3, 0}, 270}, {{-3, 0}, 90}};
  bool seen[5] = {};
  for (std::uint64_t seed = 1; seed < 40; ++seed) {
    // Reads the number this seed yields first, to know which side to expect.
    tw::random().set_seed(seed);
    const int draw = tw::random().range(1, 5);
    tw::Engine e;
    tw::Scene& sc = e.load_empty("TrapTest");
    tw::GameObject& t = sc.create_object("tile");
    // The tile's z of 2 shows that the cannon does not take its depth from the tile.
    t.transform().set_position({5, -7, 2});
    t.add_component<TrapTile>();
    tw::GameObject& c = sc.create_object("cannon", &t);
    c.add_component<Canon>();
    // Seeded again right before the load, so the tile's own draw repeats the number read above.
    // Any other draw in between would shift it.
    tw::random().set_seed(seed);
    sc.load();
    e.frame(kStep);
    const tw::Vec3 at = c.transform().position();
    EXPECT_FLOAT_EQ(at.x, 5 + sides[draw].offset.x) << "draw " << draw;
    EXPECT_FLOAT_EQ(at.y, -7 + sides[draw].offset.y) << "draw " << draw;
    EXPECT_FLOAT_EQ(at.z, 0) << "the cannon always stands at z 0";
    EXPECT_NEAR(c.transform().euler_angles().z, sides[draw].rotation, 1e-3) << "draw " << draw;
    seen[draw] = true;
  }
  for (int d = 1; d <= 4; ++d) EXPECT_TRUE(seen[d]) << "side " << d << " never drawn";
}

TEST_F(Trap, SteppingOnFiresOnceWithTheShotSoundLater) {
  begin();
  EXPECT_TRUE(bullets().empty());
  put_player({-3, 20});  // not on the tile: a contact of nothing tagged Player
  step_on_tile();
  // Pressed: click, both animations, one bullet at the cannon as its child, tile switched off.
  EXPECT_TRUE(trap->clicked);
  EXPECT_FALSE(trap->enabled());
  EXPECT_EQ(one_shots(*tile), 1);
  EXPECT_TRUE(tile->get_component<tw::Animator>()->get_bool("pressed"));
  EXPECT_TRUE(cannonGo->get_component<tw::Animator>()->get_bool("pressed"));
  auto shots = bullets();
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0]->parent(), cannonGo);
  EXPECT_EQ(cannon->bulletTemp.get(), shots[0]);
  EXPECT_EQ(one_shots(*cannonGo), 0) << "the shot sound waits for the cannon's animation";

  step(29);  // 0.58 s after firing
  EXPECT_EQ(one_shots(*cannonGo), 0);
  // Step 30 is nominally 0.60 s, but the summed clock may fall just short of it; step 31 settles
  // it.
  step(2);  // 0.60 s, give or take the rounding of the clock
  EXPECT_EQ(one_shots(*cannonGo), 1);

  // Off and on again: nothing more.
  put_player({-30, 0});
  step(3);
  step_on_tile();
  step(2);
  // At most one, because the first bullet may be gone by now; a second one would fail the check.
  EXPECT_LE(bullets().size(), 1u);
  EXPECT_EQ(cannon->bulletTemp.get(), shots[0]);
  EXPECT_EQ(one_shots(*tile), 1) << "no second click";
}

TEST_F(Trap, OnlyThePlayersTagPressesTheTile) {
  tw::GameObject& rock = s->create_object("rock");
  rock.tag = "Dog";
  rock.transform().set_position({30, 30});
  rock.add_component<tw::Rigidbody2D>();
  rock.add_component<tw::CircleCollider2D>();
  begin();
  // Moved on only after the load, so the tile sees it arrive just as it would the player.
  rock.transform().set_position({2, 1});
  step(3);
  EXPECT_FALSE(trap->clicked);
  EXPECT_TRUE(bullets().empty());
}

struct BulletFlight : Trap {
  // Moves the cannon after begin(), since loading puts it on its drawn side, then fires without
  // the tile. The bullet returned has not started yet; it does so in the next step.
  tw::GameObject* fire_at(tw::Vec3 from) {
    begin();
    cannonGo->transform().set_position(from);
    cannon->Trigger();
    return cannon->bulletTemp.get();
  }
};

TEST_F(BulletFlight, ChasesAtTwentyFiveKillsOnceThenFliesStraightOn) {
  player->transform().set_position({-20, 0});
  tw::GameObject* b = fire_at({0, 0, 0});
  ASSERT_NE(b, nullptr);
  Bullet* bullet = b->get_component<Bullet>();
  step();  // starts and takes its first step
  EXPECT_EQ(bullet->target.get(), player) << "no preset target: the object named Player";
  const float x0 = b->transform().position().x;
  step();
  EXPECT_NEAR(x0 - b->transform().position().x, 0.5f, 1e-4) << "25 units a second, 0.02 s a step";
  EXPECT_NEAR(bullet->movementVector.x, -1.0f, 1e-5);

  // Move the player aside: the bullet turns after it.
  put_player({-10, 10});
  // The bullet is near (-1, 0), so the way to (-10, 10) is about (-9, 10), which normalised has a
  // y of 0.74.
  step(2);
  EXPECT_GT(bullet->movementVector.y, 0.5f);

  // The limit of 100 steps, 50 units of flight, makes a miss end in a failed check and not an
  // endless loop.
  for (int i = 0; i < 100 && bullet->currState == Bullet::States::looking; ++i) step();
  ASSERT_EQ(bullet->currState, Bullet::States::found);
  EXPECT_EQ(m->playerState, movement::State::Death);
  EXPECT_EQ(mem.get_int(keys::kDeathScene), 3) << "kill code of the cannon bullet";

  // Later contacts kill nothing, and the flight keeps its last direction.
  mem.set_int(keys::kDeathScene, 0);
  const tw::Vec3 dir = bullet->movementVector;
  const tw::Vec3 p0 = b->transform().position();
  // 10 steps of 0.5 units make the 5 units expected below.
  step(10);
  const tw::Vec3 p1 = b->transform().position();
  EXPECT_NEAR(p1.x - p0.x, dir.x * 5.0f, 1e-3);
  EXPECT_NEAR(p1.y - p0.y, dir.y * 5.0f, 1e-3);
  // Half a unit ahead is less than the two radii together, 0.2 + 0.4, so the player is touched
  // again for certain.
  put_player((p1 + dir * 0.5f).xy());  // put the player in its way again
  step(3);
  EXPECT_EQ(mem.get_int(keys::kDeathScene), 0) << "a bullet kills once";
  EXPECT_EQ(bullet->movementVector, dir);
}

TEST_F(BulletFlight, GoneEightSecondsAfterItsStart) {
  // In 8 s at 25 units a second the bullet covers 200 units, far short of 1000.
  player->transform().set_position({1000, 0});  // out of reach: it flies the whole time
  tw::GameObject* b = fire_at({0, 0, 0});
  // The reference turns false once the bullet is destroyed, when the plain pointer could no longer
  // be used.
  tw::Ref<tw::GameObject> ref = b;
  step();  // its start
  // Taken after the first step because the lifetime runs from the bullet's start, not from the
  // shot.
  const double started = tw::time().time();
  while (ref && tw::time().time() - started < 9.0) step();
  EXPECT_FALSE(ref);
  EXPECT_NEAR(tw::time().time() - started, 8.0, kStep + 1e-6);
}

TEST_F(BulletFlight, StandsStillWhenItsTargetIsOnIt) {
  tw::GameObject& mark = s->create_object("mark");
  mark.transform().set_position({4, 4});
  // Set on the template before the shot, so that the copy starts with a target and does not look
  // for the player.
  bulletTmpl->get_component<Bullet>()->target = &mark;
  // About 0.000005 units above the mark, a gap that float still resolves near 4. The bullet treats
  // it as no direction at all; normalising it would send the bullet off by 0.5 units a step.
  tw::GameObject* b = fire_at({4, 4.000005f, 0});
  step(3);
  EXPECT_EQ(b->get_component<Bullet>()->target.get(), &mark) << "a preset target is kept";
  EXPECT_FLOAT_EQ(b->transform().position().y, 4.000005f);
  EXPECT_EQ(b->get_component<Bullet>()->movementVector, tw::Vec3{});
}

}  // namespace
