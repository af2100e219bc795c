// The player controller on small scenes built in code, driven frame by frame on the real runtime.
// Long (about 900 lines) because the controller is one component with three behaviours that
// share one fixture: walking and input, combat and wounds, then death, revive, night end and
// sleep (the sections below). Split along those sections if it grows further.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/core/random.hpp"
#include "platform/core/scene_fade.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/ui.hpp"
#include "play/movement.hpp"
#include "progression/revive_manager.hpp"
#include "scenes/revive_bindings.hpp"

namespace {

constexpr double kStep = 0.02;  // one frame = one fixed step, so times below are exact steps

tw::AnimatorControllerRef player_controller() {
  auto c = std::make_shared<tw::AnimatorController>();
  c->name = "player";
  using T = tw::AnimParamType;
  c->params = {{"Speed", T::Float},  {"Vertical", T::Float}, {"Horizontal", T::Float}, {"direction", T::Int},
               {"attack", T::Bool},  {"dead", T::Bool},      {"knife", T::Bool}};
  tw::AnimState idle;
  idle.name = "idle";
  c->states = {idle};
  return c;
}

struct Player : ::testing::Test {
  tw::Engine engine;
  tw::Prefs mem;
  tw::Scene* s = nullptr;
  tw::GameObject* go = nullptr;
  movement* m = nullptr;
  tw::CircleCollider2D* axe = nullptr;
  tw::Light2D* light = nullptr;

  void SetUp() override {
    tw::log_set_echo(false);
    tw::log_clear();
    tw::set_prefs(&mem);
    tw::random().set_seed(7);
    for (const char* n : {"CountRewards", "TheVoid", "BedRoom", "DeathTip", "DayStatus"})
      engine.register_scene(n, [](tw::Scene&) {});
  }
  void TearDown() override {
    tw::set_prefs(nullptr);
    tw::set_audio_volume(1);
  }

  // A player as the night scene has it; `tweak` runs before the scene loads.
  void build(const std::string& scene_name, const std::function<void(movement&)>& tweak = {}) {
    s = &engine.load_empty(scene_name);
    go = &s->create_object("Player");
    go->tag = "Player";
    auto& body = go->add_component<tw::Rigidbody2D>();
    body.linear_damping = 0;
    go->add_component<tw::CircleCollider2D>().radius = 0.4f;
    go->add_component<tw::AudioSource>();
    auto& animator = go->add_component<tw::Animator>();
    animator.controller = player_controller();
    auto& sprite = go->add_component<tw::SpriteRenderer>();
    m = &go->add_component<movement>();

    tw::GameObject& weapon = s->create_object("axe", go);
    weapon.tag = "Weapon";
    axe = &weapon.add_component<tw::CircleCollider2D>();
    axe->is_trigger = true;
    tw::GameObject& lightGo = s->create_object("deathLight");
    light = &lightGo.add_component<tw::Light2D>();

    m->rb = &body;
    m->anim = &animator;
    m->spriteR = &sprite;
    m->axe = axe;
    m->deathLight = &lightGo;
    m->baseSpeed = m->speed = 2;
    m->maxLives = 3;
    m->knockbackTime = 1;
    m->minBleedingOffset = 1;
    m->maxBleedingOffset = 4;
    m->attackSpeed = 1;
    if (tweak) tweak(*m);
    s->load();
    engine.frame(kStep);
  }

  void step(int n = 1) { engine.run_frames(n, kStep); }
  tw::Vec2 pos() const { return go->transform().position().xy(); }
  bool logged(const std::string& text) const {
    for (const auto& l : tw::log_lines())
      if (l.text.find(text) != std::string::npos) return true;
    return false;
  }
  int count_named(const std::string& name) const {
    int n = 0;
    s->visit_objects([&](tw::GameObject& g) { n += (g.name == name && !g.destroying()) ? 1 : 0; });
    return n;
  }
};

// ---------------------------------------------------------------------------------------------
// Walking

struct StickCase {
  const char* what;
  tw::Vec2 stick;
  std::vector<tw::Key> keys;
  tw::Vec2 vector;
  float speedParam;
  movement::Direction facing;  // with North as the facing before
};

TEST_F(Player, JoystickRoundingKeysAndDiagonalTable) {
  const float d = 1.0f / 1.4142135f;
  const StickCase cases[] = {
      {"half pushes round to even", {0.5f, 0.8f}, {}, {0, 1}, 1, movement::Direction::North},
      {"exact halves give 0", {-0.5f, 0.5f}, {}, {0, 0}, 0, movement::Direction::North},
      {"diagonal is divided and keeps the facing", {0.9f, 0.9f}, {}, {d, d}, 1, movement::Direction::North},
      {"keys add to the stick", {1, 0}, {tw::Key::D}, {2, 0}, 4, movement::Direction::WestOrEast},
      {"W adds to a stick pushed up", {0, 1}, {tw::Key::W}, {0, 2}, 4, movement::Direction::North},
      {"W and S cancel", {0, 0}, {tw::Key::W, tw::Key::S}, {0, 0}, 0, movement::Direction::North},
      {"S alone faces south", {0, 0}, {tw::Key::S}, {0, -1}, 1, movement::Direction::South},
      {"A with stick down is diagonal", {0, -1}, {tw::Key::A}, {-d, -d}, 1, movement::Direction::North},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    build("Gameplay");
    m->playerDirection = movement::Direction::North;
    engine.input().set_joystick_override(c.stick);
    for (tw::Key k : c.keys) engine.input().push_key(k, true);
    step();
    EXPECT_NEAR(m->movementVector.x, c.vector.x, 1e-5);
    EXPECT_NEAR(m->movementVector.y, c.vector.y, 1e-5);
    EXPECT_NEAR(m->anim->get_float("Speed"), c.speedParam, 1e-4);
    EXPECT_FLOAT_EQ(m->anim->get_float("Horizontal"), m->movementVector.x);
    EXPECT_FLOAT_EQ(m->anim->get_float("Vertical"), m->movementVector.y);
    EXPECT_EQ(m->playerDirection, c.facing);
    for (tw::Key k : c.keys) engine.input().push_key(k, false);
    engine.input().set_joystick_override(std::nullopt);
  }
}

TEST_F(Player, WalksAtSpeedByKeysAndFacesAndFlips) {
  build("Gameplay");
  const tw::Vec2 start = pos();
  engine.input().push_key(tw::Key::A, true);
  step(50);  // one second
  EXPECT_NEAR(pos().x - start.x, -2.0f, 0.1f);
  EXPECT_NEAR(pos().y - start.y, 0.0f, 1e-3f);
  EXPECT_TRUE(m->spriteR->flip_x);
  EXPECT_EQ(m->playerDirection, movement::Direction::WestOrEast);
  EXPECT_EQ(m->anim->get_integer("direction"), 1);

  // Standing still keeps the flip and the facing.
  engine.input().push_key(tw::Key::A, false);
  step(5);
  EXPECT_TRUE(m->spriteR->flip_x);
  EXPECT_EQ(m->playerDirection, movement::Direction::WestOrEast);
  // Going right unflips.
  engine.input().push_key(tw::Key::D, true);
  step();
  EXPECT_FALSE(m->spriteR->flip_x);
}

TEST_F(Player, SprintMultipliesAndEndSprintRestores) {
  build("Gameplay");
  m->EndSprint();  // not sprinting: nothing changes
  EXPECT_FLOAT_EQ(m->speed, 2);
  m->Sprint(1.5f);
  EXPECT_TRUE(m->sprinting);
  EXPECT_FLOAT_EQ(m->speed, 3);
  m->speed = 7;  // only a running sprint is undone
  m->EndSprint();
  EXPECT_FALSE(m->sprinting);
  EXPECT_FLOAT_EQ(m->speed, 2);
}

TEST_F(Player, CreationInHomeAndNightScenes) {
  mem.set_int("Level", 2);
  build("BedRoom");
  EXPECT_EQ(m->playerState, movement::State::Menu);
  EXPECT_EQ(m->currentLevel, 2);
  EXPECT_TRUE(logged("lvl :2"));
  step();
  EXPECT_EQ(s->find("deathLight", true), nullptr);  // no progress light at home
  EXPECT_FALSE(axe->enabled());

  // The night: progress light closed, state Move.
  build("Gameplay");
  EXPECT_EQ(m->playerState, movement::State::Move);
  ASSERT_TRUE(m->ded);
  EXPECT_FLOAT_EQ(light->point_light_inner_angle, 0);
  EXPECT_FLOAT_EQ(light->point_light_outer_angle, 0);
}

TEST_F(Player, FirstStepSwitchesFootstepsOnlyAtHome) {
  auto rain = tw::AudioClip::from_mono("rain", 8000, std::vector<float>(80, 0.0f));
  auto steps = tw::AudioClip::from_mono("steps", 8000, std::vector<float>(80, 0.0f));
  auto setup = [&](movement& pm) {
    pm.rainFootsteps = rain;
    pm.game_object().get_component<tw::AudioSource>()->clip = steps;
  };
  build("BedRoom", setup);
  EXPECT_EQ(m->audioS->clip, rain);
  build("Gameplay", setup);
  EXPECT_EQ(m->audioS->clip, steps);
}

TEST_F(Player, SpawnPointMovesPlayerAndCameraAndCountsTheNight) {
  build("Gameplay", [&](movement& pm) {
    tw::GameObject& parent = s->create_object("spawns");
    s->create_object("spawnA", &parent).transform().set_position({10, 0, 0});
    s->create_object("spawnB", &parent).transform().set_position({-10, 5, 0});
    tw::GameObject& camGo = s->create_object("Camera2D");
    pm.cam = &camGo.add_component<tw::Camera>();
    pm.spawnParent = &parent;
  });
  const tw::Vec2 p = pos();
  const bool atA = std::fabs(p.x - 10) < 1e-3f && std::fabs(p.y) < 1e-3f;
  const bool atB = std::fabs(p.x + 10) < 1e-3f && std::fabs(p.y - 5) < 1e-3f;
  ASSERT_TRUE(atA || atB);
  EXPECT_EQ(mem.get_int(atA ? "spawnA" : "spawnB"), 1);
  EXPECT_FALSE(mem.has_key(atA ? "spawnB" : "spawnA"));
  const tw::Vec3 c = m->cam->transform().position();
  EXPECT_FLOAT_EQ(c.x, p.x);
  EXPECT_FLOAT_EQ(c.y, p.y);
  EXPECT_FLOAT_EQ(c.z, -5);
}

TEST_F(Player, PoemClosesOnTouchOrPositiveStickOnly) {
  build("BedRoom", [&](movement& pm) {
    tw::GameObject& p1 = s->create_object("poem1");
    tw::GameObject& p2 = s->create_object("poem2");
    p1.set_active(false);
    p2.set_active(false);
    pm.poem1 = &p1;
    pm.poem2 = &p2;
  });
  m->readPoem(1);
  EXPECT_TRUE(m->poem1->active_self());
  EXPECT_FALSE(m->poem2->active_self());
  EXPECT_EQ(m->playerState, movement::State::Poem);

  // Left or down never closes it.
  for (tw::Vec2 v : {tw::Vec2{-1, 0}, tw::Vec2{0, -1}, tw::Vec2{-0.7f, -0.7f}}) {
    engine.input().set_joystick_override(v);
    step(3);
    EXPECT_EQ(m->playerState, movement::State::Poem);
  }
  // A small push right (below the rounding) does.
  engine.input().set_joystick_override(tw::Vec2{0.2f, 0});
  step();
  EXPECT_EQ(m->playerState, movement::State::Move);
  EXPECT_FALSE(m->poem1->active_self());
  engine.input().set_joystick_override(std::nullopt);

  m->readPoem(2);
  EXPECT_TRUE(m->poem2->active_self());
  engine.input().push_touch(1, {100, 100}, tw::TouchPhase::Began);
  step();
  EXPECT_EQ(m->playerState, movement::State::Move);
  EXPECT_FALSE(m->poem2->active_self());

  m->readPoem(3);  // no such poem: nothing shown, the state still changes
  EXPECT_FALSE(m->poem1->active_self());
  EXPECT_FALSE(m->poem2->active_self());
  EXPECT_EQ(m->playerState, movement::State::Poem);
}

// On a phone the poem opens from a button, and buttons act when the finger lifts: that lifted
// touch is still in the frame's list when the fixed step looks, and must not close the poem.
TEST_F(Player, ThePoemOpenedByATapStaysUntilTheNextTouch) {
  tw::Button* read = nullptr;
  build("BedRoom", [&](movement& pm) {
    tw::GameObject& p1 = s->create_object("poem1");
    p1.set_active(false);
    pm.poem1 = &p1;
    tw::GameObject& canvas = s->create_object("Canvas");
    canvas.add_component<tw::Canvas>().reference_resolution = tw::screen_size();
    tw::GameObject& b = s->create_object("Read", &canvas);
    auto& r = b.add_component<tw::RectTransform>();
    r.anchor_min = r.anchor_max = r.pivot = {0, 1};
    r.anchored_position = {0, 0};
    r.size_delta = {200, 200};
    b.add_component<tw::Image>();
    read = &b.add_component<tw::Button>();
  });
  int clicks = 0;
  read->add_listener([this, &clicks] {
    ++clicks;
    m->readPoem(1);
  });
  engine.input().push_touch(1, {100, 100}, tw::TouchPhase::Began);
  step();
  ASSERT_EQ(m->playerState, movement::State::Menu);
  engine.input().push_touch(1, {100, 100}, tw::TouchPhase::Ended);
  step();
  ASSERT_EQ(clicks, 1) << "the tap reached the button";
  EXPECT_TRUE(m->poem1->active_self());
  step(10);
  EXPECT_EQ(m->playerState, movement::State::Poem);
  EXPECT_TRUE(m->poem1->active_self());
  // The next touch closes it.
  engine.input().push_touch(2, {600, 300}, tw::TouchPhase::Began);
  step();
  EXPECT_EQ(m->playerState, movement::State::Move);
  EXPECT_FALSE(m->poem1->active_self());
}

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
    EXPECT_EQ(axe->offset, c.offset);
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

// ---------------------------------------------------------------------------------------------
// Death, night end

TEST_F(Player, KillCodesStored) {
  struct Case {
    int code;
    const char* msg;
  } cases[] = {{1, "TestDeath"}, {2, "begin stomped"}, {3, ""}};
  for (const auto& c : cases) {
    build("Gameplay");
    m->death(c.code, c.msg);
    EXPECT_EQ(mem.get_int("deathScene"), c.code);
    EXPECT_TRUE(m->dead);
    EXPECT_EQ(m->playerState, movement::State::Death);
    step();  // handled in the next step
    EXPECT_TRUE(m->playerIsDead);
    EXPECT_FALSE(m->dead);
  }
  // The test key.
  build("Gameplay");
  engine.input().push_key(tw::Key::Backspace, true);
  step();
  EXPECT_EQ(mem.get_int("deathScene"), 1);
  EXPECT_EQ(m->playerState, movement::State::Death);
}

TEST_F(Player, ABiteBeforeTheDeathIsHandledDoesNotUndoIt) {
  build("Gameplay");
  m->death(2, "begin stomped");
  m->GetHit(1, {1, 0}, 1);  // same frame
  step();
  EXPECT_TRUE(m->playerIsDead);
  EXPECT_EQ(m->playerState, movement::State::Death);
}

TEST_F(Player, ProgressLightWholeDegrees) {
  struct Case {
    int totems;
    std::vector<float> angles;
  } cases[] = {{5, {72, 144, 216, 288, 360}}, {7, {51, 102, 153, 204, 255, 306, 357}}};
  for (const auto& c : cases) {
    mem.set_int("Level", 1);
    build("Gameplay", [&](movement& pm) { pm.pages2 = c.totems; });
    for (float a : c.angles) {
      m->totemDestroyed();
      EXPECT_FLOAT_EQ(light->point_light_inner_angle, a);
      EXPECT_FLOAT_EQ(light->point_light_outer_angle, a);
    }
    EXPECT_EQ(m->playerState, movement::State::Freezed);  // the last one ended the night
  }
  // No totems set: the light stays shut and nothing ends the night.
  build("Gameplay");
  for (int i = 0; i < 5; ++i) m->totemDestroyed();
  EXPECT_FLOAT_EQ(light->point_light_outer_angle, 0);
  EXPECT_EQ(m->playerState, movement::State::Move);
}

TEST_F(Player, NightTwoEndsWithKillsStoredAndRewardsTwoRealSecondsLater) {
  mem.set_int("Level", 2);
  build("Gameplay", [&](movement& pm) { pm.pages2 = 1; });
  m->dogsKilled = 4;
  m->lives = 1;
  m->totemDestroyed();
  EXPECT_EQ(mem.get_int("DogsKilled"), 4);
  EXPECT_EQ(mem.get_int("Level"), 3);
  EXPECT_EQ(m->lives, 3);
  EXPECT_EQ(m->playerState, movement::State::Freezed);
  engine.time().set_time_scale(0);  // the wait is real time
  engine.run_frames(98, kStep);
  EXPECT_FALSE(tw::scene_fade().busy());
  engine.run_frames(3, kStep);
  EXPECT_TRUE(tw::scene_fade().busy());
  engine.run_frames(60, kStep);
  EXPECT_EQ(engine.scene_name(), "CountRewards");
}

TEST_F(Player, UKeyEndsTheNightAndPHeldEndsItOnce) {
  mem.set_int("Level", 1);
  build("Gameplay");
  engine.input().push_key(tw::Key::P, true);
  step(5);
  EXPECT_EQ(m->playerState, movement::State::Freezed);
  EXPECT_EQ(mem.get_int("Level"), 2);  // once only: P is not read once frozen
  engine.input().push_key(tw::Key::P, false);

  mem.set_int("Level", 1);
  build("Gameplay");
  engine.input().push_key(tw::Key::U, true);
  step();
  EXPECT_EQ(m->playerState, movement::State::Freezed);
  EXPECT_EQ(mem.get_int("Level"), 2);
}

TEST_F(Player, StoredNightOutsideTheTableIsClamped) {
  mem.set_int("Level", 9);
  build("Gameplay", [&](movement& pm) { pm.pages2 = 1; });
  m->totemDestroyed();
  EXPECT_TRUE(logged("stored night 9 is outside 1-4"));
  EXPECT_EQ(mem.get_int("DogsKilled"), 0);  // ended as night 4
  engine.run_frames(160, kStep);
  EXPECT_EQ(engine.scene_name(), "TheVoid");
}

TEST_F(Player, FinalDeathGoesThroughTheDeathPictureAfterFourRealSeconds) {
  build("Gameplay");
  m->maxLives = 5;
  m->lives = 1;
  m->PlayerDeath();
  EXPECT_EQ(m->lives, 5);
  EXPECT_FLOAT_EQ(engine.time().time_scale(), 1);
  engine.run_frames(199, kStep);
  EXPECT_FALSE(tw::scene_fade().busy());
  engine.run_frames(3, kStep);
  EXPECT_TRUE(tw::scene_fade().busy());
  engine.run_frames(60, kStep);
  EXPECT_EQ(engine.scene_name(), "DeathTip");
}

TEST_F(Player, DeathOutsideTheNightLogsOnceAndIsFinal) {
  build("BedRoom");
  tw::log_clear();
  engine.input().push_key(tw::Key::Backspace, true);
  step(3);
  int lines = 0;
  for (const auto& l : tw::log_lines()) lines += l.text.find("No revive offer") != std::string::npos;
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(m->playerState, movement::State::Death);
  engine.run_frames(260, kStep);
  EXPECT_EQ(engine.scene_name(), "DeathTip");
}

// ---------------------------------------------------------------------------------------------
// The revive offer, seen from the controller

struct Revive : Player {
  ReviveManager* offer = nullptr;
  void build_night(float attackSpeed = 1) {
    build("Gameplay", [&](movement& pm) {
      offer = &pm.game_object().add_component<ReviveManager>();
      offer->player = &pm;
      bind_revive_offer(*offer, pm);
      pm.attackSpeed = attackSpeed;
    });
  }
  // What the gameplay manager's respawn does 0.2 real seconds after the click.
  void resume() {
    m->playerState = movement::State::Move;
    m->playerIsDead = false;
    engine.time().set_time_scale(1);
    tw::set_audio_volume(1);
  }
  std::vector<std::string> lines_with(const std::vector<std::string>& wanted) const {
    std::vector<std::string> out;
    for (const auto& l : tw::log_lines())
      for (const auto& w : wanted)
        if (l.text == w) out.push_back(w);
    return out;
  }
  // Real seconds stepped until pred holds (frames of 0.02 s, whatever the time scale).
  double real_until(const std::function<bool()>& pred, int max_frames) {
    for (int i = 0; i < max_frames; ++i) {
      if (pred()) return i * kStep;
      engine.frame(kStep);
    }
    return -1;
  }
};

TEST_F(Revive, OfferRunsOutFreezingFromOneSecondThenDeathPicture) {
  build_night();
  tw::log_clear();
  m->death(2, "begin stomped");
  step();  // handled: the offer starts
  EXPECT_NEAR(real_until([&] { return engine.time().time_scale() == 0; }, 100), 1.0, 0.05);
  EXPECT_FLOAT_EQ(tw::audio_volume(), 0);
  // The countdown ends 7 real seconds after the offer, 6 after the freeze.
  EXPECT_NEAR(real_until([&] { return engine.time().time_scale() == 1; }, 400), 6.0, 0.05);
  EXPECT_FLOAT_EQ(tw::audio_volume(), 1);
  EXPECT_EQ(lines_with({"Revive Proposition", "Player rejected Revive", "Player Revived"}),
            (std::vector<std::string>{"Revive Proposition", "Player rejected Revive"}));
  // The final death: the picture screen 4 real seconds after the countdown.
  EXPECT_NEAR(real_until([&] { return tw::scene_fade().busy(); }, 300), 4.0, 0.05);
  engine.run_frames(60, kStep);
  EXPECT_EQ(engine.scene_name(), "DeathTip");
}

TEST_F(Revive, AcceptingClearsAnInterruptedAttackAndASecondDeathIsFinal) {
  build_night(0.5f);  // circle on from 1.2 s to 2 s, locked for 2 s
  m->attackClicked();
  step(15);
  m->death(2, "begin stomped");
  step();
  real_until([&] { return engine.time().time_scale() == 0; }, 100);
  ASSERT_TRUE(axe->enabled());  // frozen in the hit window
  ASSERT_TRUE(m->isAttacking);
  engine.run_frames(150, kStep);  // 3 s into the freeze: 3 left on the countdown

  m->ReviveAccepted();
  EXPECT_TRUE(m->reviveAccepted);
  EXPECT_TRUE(logged("Player Revived"));
  EXPECT_FLOAT_EQ(engine.time().time_scale(), 0);  // until the respawn resumes play
  // The attack ended as its last steps would have.
  EXPECT_FALSE(axe->enabled());
  EXPECT_FALSE(m->isAttacking);
  EXPECT_FALSE(m->anim->get_bool("attack"));
  EXPECT_FLOAT_EQ(m->anim->speed, 1);
  EXPECT_TRUE(m->audioS->loop);
  // The offer's countdown and the freeze were stopped: nothing changes scene or time.
  engine.run_frames(10, kStep);
  resume();
  engine.run_frames(300, kStep);
  EXPECT_FLOAT_EQ(engine.time().time_scale(), 1);
  EXPECT_FALSE(tw::scene_fade().busy());
  EXPECT_FALSE(logged("Player rejected Revive"));
  EXPECT_EQ(m->playerState, movement::State::Move);
  m->attackClicked();
  EXPECT_TRUE(m->isAttacking);  // the weapon works again
  step(110);

  // A second death this night: no offer, the picture 4 real seconds later, footsteps removed.
  tw::log_clear();
  tw::Ref<tw::AudioSource> footsteps = m->audioS;
  m->death(3, "");
  step();
  EXPECT_FALSE(logged("Revive Proposition"));
  EXPECT_FLOAT_EQ(engine.time().time_scale(), 1);
  step(16);
  EXPECT_FALSE(footsteps);
  EXPECT_NEAR(real_until([&] { return tw::scene_fade().busy(); }, 300), 4.0 - 17 * kStep, 0.05);
}

// Giants, bullets and dogs go on for the second before the freeze. A kill or bites on a player
// already dead must not start a second offer: it would record the half-dimmed lights as the
// ones to restore, and the night would stay dark after the revive.
TEST_F(Revive, KillsAndBitesOnAPlayerAlreadyDeadStartNoSecondOffer) {
  struct Case {
    const char* what;
    std::function<void(Revive&)> hurt;
  } cases[] = {
      {"a bullet", [](Revive& t) { t.m->death(3, "trap"); }},
      {"three bites", [](Revive& t) {
         for (int i = 0; i < 3; ++i) {
           t.m->GetHit(1, {1, 0}, 1);
           t.step(3);
         }
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    build_night();
    light->intensity = 1;
    tw::log_clear();
    m->death(2, "begin stomped");
    step();
    engine.run_frames(25, kStep);  // half a second: the lights are half down
    c.hurt(*this);
    engine.run_frames(5, kStep);
    EXPECT_EQ(lines_with({"Revive Proposition"}).size(), 1u);
    EXPECT_EQ(mem.get_int("deathScene"), 2);  // the kill that counts is the first
    EXPECT_EQ(m->lives, 3);
    ASSERT_EQ(offer->intensities.size(), 1u);
    EXPECT_FLOAT_EQ(offer->intensities[0], 1.0f);

    m->ReviveAccepted();
    engine.run_frames(10, kStep);
    resume();
    engine.run_frames(60, kStep);
    EXPECT_FLOAT_EQ(light->intensity, 1.0f);
    EXPECT_EQ(m->playerState, movement::State::Move);
  }
}

// ---------------------------------------------------------------------------------------------
// The final walk and going to bed

TEST_F(Player, FinalWalkAtHalfSpeedThenStabTimings) {
  auto stab = tw::AudioClip::from_mono("stab", 8000, std::vector<float>(80, 0.0f));
  auto song = tw::AudioClip::from_mono("song", 8000, std::vector<float>(80, 0.0f));
  tw::GameObject* knife = nullptr;
  tw::GameObject* ending = nullptr;
  build("TheVoid", [&](movement& pm) {
    tw::GameObject& hb = s->create_object("heartBeat");
    hb.add_component<tw::AudioSource>().volume = 0;
    pm.heartBeat = &hb;
    knife = &s->create_object("knife");
    ending = &s->create_object("showAfterDeath");
    ending->set_active(false);
    pm.showAfterDeath = ending;
    pm.stabSound = stab;
    pm.happyBirthDay = song;
  });
  ASSERT_TRUE(m->heartBeatAudio);
  m->SetStateEnd({3, -1}, knife);
  EXPECT_EQ(m->playerState, movement::State::End);
  EXPECT_EQ(m->knifePos, tw::Vec2(4, 0));
  EXPECT_TRUE(m->heartBeatAudio->loop);

  // Steps until pred holds; the seconds taken.
  auto seconds_until = [&](const std::function<bool()>& pred, int max_steps) {
    for (int i = 0; i < max_steps; ++i) {
      if (pred()) return i * kStep;
      step();
    }
    return -1.0;
  };
  // Distance 4 at half of speed 2: about 4 s.
  EXPECT_NEAR(seconds_until([&] { return m->anim->get_bool("knife"); }, 300), 4.0, 0.15);
  EXPECT_NEAR(m->heartBeatAudio->volume, 0.5f, 0.05f);  // the 8 s fade is half done
  EXPECT_NEAR(seconds_until([&] { return !knife->active_self(); }, 100), 1.0, 0.05);
  EXPECT_NEAR(seconds_until([&] { return ending->active_self(); }, 400), 5.0, 0.05);
  EXPECT_NEAR(seconds_until([&] { return m->audioS->clip == song; }, 1500), 27.0, 0.05);
  EXPECT_FALSE(m->audioS->loop);
}

TEST_F(Player, GoingToBedShowsTheSleeperAndLoadsTheDayTitle) {
  auto sleeping = tw::make_sprite(std::make_shared<tw::Texture>(1, 1, std::vector<std::uint8_t>{0, 0, 0, 255}), "asleep");
  tw::GameObject* bed = nullptr;
  build("BedRoom", [&](movement& pm) {
    bed = &s->create_object("bed");
    bed->add_component<tw::SpriteRenderer>();
    bed->add_component<tw::AudioSource>().clip = tw::AudioClip::from_mono("creak", 8000, std::vector<float>(800, 0));
    pm.sleepSprite = sleeping;
    s->create_object("second", &pm.game_object());  // child 0 is the axe
    s->create_object("third", &pm.game_object());
  });
  m->GoToSleep();
  EXPECT_EQ(bed->get_component<tw::SpriteRenderer>()->sprite, sleeping);
  EXPECT_TRUE(bed->get_component<tw::AudioSource>()->is_playing());
  EXPECT_EQ(m->playerState, movement::State::Freezed);
  step();
  EXPECT_EQ(go->get_component<tw::SpriteRenderer>(), nullptr);
  EXPECT_EQ(go->find_child("third"), nullptr);
  EXPECT_NE(go->find_child("second"), nullptr);
  engine.run_frames(148, kStep);
  EXPECT_FALSE(tw::scene_fade().busy());
  engine.run_frames(3, kStep);
  EXPECT_TRUE(tw::scene_fade().busy());
  engine.run_frames(60, kStep);
  EXPECT_EQ(engine.scene_name(), "DayStatus");
}

}  // namespace
