// The player controller: the attack and its timeline, the weapon circle, bites, knockback,
// bleeding and wounds. On small scenes built in code, frame by frame on the real runtime.
#include "game/player_fixture.hpp"

namespace {

using player_test::kStep;
using player_test::Player;

// ---------------------------------------------------------------------------------------------
// Attack

struct Timeline {
  double circle_on = -1, circle_off = -1, unlocked = -1, back_to_move = -1, shake = -1;
};

Timeline record_attack(Player& t) {
  Timeline tl;
  const double t0 = t.engine.time().time();
  bool was_on = false;
  for (int i = 0; i < 100; ++i) {
    t.step();
    const double now = t.engine.time().time() - t0;
    const bool on = t.axe->enabled();
    if (on && !was_on && tl.circle_on < 0) tl.circle_on = now;
    if (!on && was_on && tl.circle_off < 0) tl.circle_off = now;
    was_on = on;
    if (!t.m->isAttacking && tl.unlocked < 0) tl.unlocked = now;
    if (t.m->playerState == movement::State::Move && tl.back_to_move < 0) tl.back_to_move = now;
    if (t.m->shakeInd && tl.shake < 0) tl.shake = now;
  }
  return tl;
}

TEST_F(Player, AttackTimelineAtSpeedOneAndTwo) {
  struct Case {
    float speed;
    double on, off, unlock;
  } cases[] = {{1, 0.6, 1.0, 1.0}, {2, 0.3, 0.5, 0.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.speed);
    build("Gameplay", [&](movement& pm) { pm.attackSpeed = c.speed; });
    m->attackClicked();
    // The first steps ran at once.
    EXPECT_TRUE(m->isAttacking);
    EXPECT_EQ(m->playerState, movement::State::Attack);
    EXPECT_TRUE(m->anim->get_bool("attack"));
    EXPECT_FLOAT_EQ(m->anim->speed, c.speed);
    const Timeline tl = record_attack(*this);
    // A wait is over in the first frame at or past its time: one step late at most, two for
    // the window's second wait, which starts when the first one resumed.
    EXPECT_NEAR(tl.circle_on, c.on, kStep + 1e-6);
    EXPECT_NEAR(tl.circle_off, c.off, 2 * kStep + 1e-6);
    EXPECT_NEAR(tl.unlocked, c.unlock, kStep + 1e-6);
    EXPECT_NEAR(tl.back_to_move, c.off, 2 * kStep + 1e-6);
    // The swing and its shake are not scaled by the speed.
    EXPECT_NEAR(tl.shake, 0.6, kStep + 1e-6);
    EXPECT_FALSE(m->anim->get_bool("attack"));
    EXPECT_FLOAT_EQ(m->anim->speed, 1);
  }
}

TEST_F(Player, AttackLockedDuringCooldownAndRefusedInQuietStates) {
  build("Gameplay");
  m->attackClicked();
  step(10);
  m->attackSpeed = 2;
  m->attackClicked();  // the cooldown runs: refused, so the playback speed stays
  EXPECT_FLOAT_EQ(m->anim->speed, 1);
  step(45);
  EXPECT_FALSE(m->isAttacking);
  m->attackClicked();  // unlocked
  EXPECT_FLOAT_EQ(m->anim->speed, 2);

  for (auto st : {movement::State::Menu, movement::State::Freezed, movement::State::Poem, movement::State::Death}) {
    build("Gameplay");
    m->playerState = st;
    m->attackClicked();
    EXPECT_FALSE(m->isAttacking) << static_cast<int>(st);
  }
  // A knockback allows one.
  build("Gameplay");
  m->StartKnockback();
  m->attackClicked();
  EXPECT_TRUE(m->isAttacking);
  EXPECT_EQ(m->playerState, movement::State::Attack);
}

TEST_F(Player, WeaponCirclePlacedByFacing) {
  build("Gameplay");
  struct {
    movement::Direction dir;
    bool flipped;
    tw::Vec2 offset;
  } cases[] = {{movement::Direction::North, false, {0, -1}},
               {movement::Direction::South, false, {0, 1}},
               {movement::Direction::WestOrEast, true, {1.6f, 0}},
               {movement::Direction::WestOrEast, false, {-1.6f, 0}}};
  for (const auto& c : cases) {
    m->isAttacking = false;
    m->playerState = movement::State::Move;
    m->movementVector = {0, 0};  // no new facing from the vector
    m->playerDirection = c.dir;
    m->spriteR->flip_x = c.flipped;
    m->attackClicked();
    EXPECT_EQ(axe->offset(), c.offset);
  }
}

TEST_F(Player, SwingEffectIsAChildGoneAfterThreeSeconds) {
  build("Gameplay", [&](movement& pm) {
    tw::GameObject& fx = s->create_template("AttackAnim");
    pm.AttackAnim = &fx;
  });
  m->attackClicked();
  step();
  tw::GameObject* fx = go->find_child("AttackAnim(Clone)");
  ASSERT_NE(fx, nullptr);
  tw::Ref<tw::GameObject> ref = fx;
  step(145);
  EXPECT_TRUE(ref);
  step(10);
  EXPECT_FALSE(ref);
}

// ---------------------------------------------------------------------------------------------
// Hits, knockback, bleeding, wounds

TEST_F(Player, BitesCostOneLifeOutsideKnockbackAndAlwaysPush) {
  build("Gameplay");
  m->GetHit(1, {1, 0}, 5);  // the dog stands to the right
  EXPECT_EQ(m->lives, 2);
  EXPECT_EQ(m->playerState, movement::State::KnockBack);
  step();
  EXPECT_LT(m->rb->velocity().x, -1.0f);  // thrown to the left
  step(10);
  m->GetHit(1, {0, -3}, 5);  // second bite within the knockback: no life, a new push up
  EXPECT_EQ(m->lives, 2);
  step();
  EXPECT_GT(m->rb->velocity().y, 1.0f);
  // The timer was not restarted: the knockback ends about 1 s after the first bite.
  step(35);
  EXPECT_EQ(m->playerState, movement::State::KnockBack);
  step(8);
  EXPECT_EQ(m->playerState, movement::State::Move);
  EXPECT_FLOAT_EQ(m->knockbackTimer, 1);
  EXPECT_LT(m->rb->velocity().length(), 1e-3f);
  // Input does not move the player during a knockback, but does afterwards.
  m->GetHit(1, {0, 0}, 5);  // a zero direction pushes nowhere
  EXPECT_EQ(m->lives, 1);
  const tw::Vec2 before = pos();
  engine.input().push_key(tw::Key::D, true);
  step(20);
  EXPECT_NEAR(pos().x, before.x, 1e-4f);
}

TEST_F(Player, ThreeBitesKillByWoundsAndResetLives) {
  mem.set_int("deathScene", 2);
  build("Gameplay");
  for (int bite = 0; bite < 3; ++bite) {
    m->GetHit(1, {1, 0}, 1);
    EXPECT_EQ(m->lives, 2 - bite);
    if (bite < 2) step(100);  // 2 s apart
  }
  EXPECT_EQ(m->lives, 0);
  step();
  EXPECT_EQ(m->playerState, movement::State::Death);
  EXPECT_TRUE(m->playerIsDead);  // handled in the same step
  EXPECT_FALSE(m->dead);
  EXPECT_TRUE(m->anim->get_bool("dead"));
  EXPECT_EQ(mem.get_int("deathScene"), 0);  // the dogs' picture, not the giant's from before
  // No offer in this scene: the death is final at once.
  EXPECT_TRUE(logged("the death is final"));
  EXPECT_EQ(m->lives, 3);
  // The state is held at Death however it is written.
  m->playerState = movement::State::Move;
  step();
  EXPECT_EQ(m->playerState, movement::State::Death);
}

TEST_F(Player, BleedingIntervalsShortenWithLives) {
  struct Case {
    int lives;
    double interval;  // -1: no splats
  } cases[] = {{3, -1}, {2, 3.0}, {1, 2.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lives);
    build("Gameplay", [&](movement& pm) {
      auto sheet = std::make_shared<SpriteSheet>();
      auto tex = std::make_shared<tw::Texture>(1, 1, std::vector<std::uint8_t>{200, 0, 0, 255});
      sheet->sprites.push_back({{tw::make_sprite(tex, "blood0"), tw::make_sprite(tex, "blood1")}});
      pm.spriteS = sheet;
    });
    m->SetLives(c.lives);
    m->bloodTimer = 0;
    std::vector<double> at;
    const double t0 = engine.time().time();
    for (int i = 0; i < 400; ++i) {  // 8 s
      const int before = count_named("BloodSplat(Clone)");
      step();
      if (count_named("BloodSplat(Clone)") > before) at.push_back(engine.time().time() - t0);
    }
    if (c.interval < 0) {
      EXPECT_TRUE(at.empty());
      continue;
    }
    ASSERT_GE(at.size(), 2u);
    EXPECT_NEAR(at[0], c.interval, 2 * kStep);
    EXPECT_NEAR(at[1] - at[0], c.interval, 2 * kStep);
    tw::GameObject* splat = s->find("BloodSplat(Clone)");
    ASSERT_NE(splat, nullptr);
    auto* r = splat->get_component<tw::SpriteRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->sorting_layer, "background");
    ASSERT_TRUE(r->sprite);
    EXPECT_TRUE(r->sprite->name == "blood0" || r->sprite->name == "blood1");
    EXPECT_EQ(splat->parent(), nullptr);  // splats stay where they fell
  }
}

TEST_F(Player, FirstBiteOfALongNightBleedsAtOnce) {
  build("Gameplay");
  step(250);  // 5 s at full lives: the timer runs anyway
  const int before = count_named("BloodSplat(Clone)");
  m->GetHit(1, {1, 0}, 1);
  step();
  EXPECT_EQ(count_named("BloodSplat(Clone)"), before + 1);
}

TEST_F(Player, PerkSettersIgnoreAbsentBonuses) {
  build("Gameplay");
  m->SetAttackSpeed(0);
  m->SetAttackSpeed(-1);
  EXPECT_FLOAT_EQ(m->attackSpeed, 1);
  m->SetAttackSpeed(1.5f);
  EXPECT_FLOAT_EQ(m->attackSpeed, 1.5f);
  m->eyeDuration = 3;
  m->SetEyeDuration(0);
  EXPECT_FLOAT_EQ(m->eyeDuration, 3);
  m->SetEyeDuration(2.5f);
  EXPECT_FLOAT_EQ(m->eyeDuration, 2.5f);
  m->SetLives(-1);
  EXPECT_EQ(m->lives, 3);
  m->SetLives(0);
  EXPECT_EQ(m->GetLives(), 0);
}

}  // namespace
