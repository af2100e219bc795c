// The player controller: walking, keys and joystick, creation at home and in the night, spawn
// points and poems. On small scenes built in code, frame by frame on the real runtime.
#include "game/player_fixture.hpp"

namespace {

using player_test::kStep;
using player_test::Player;

// ---------------------------------------------------------------------------------------------
// Walking

struct StickCase {
  const char* what;
  tw::Vec2 stick;
  std::vector<tw::Key> keys;
  // Expected sum of both sources: each stick axis is rounded first, then a held key adds 1 on its
  // axis. A push of {1, 0} with D gives {2, 0}, which is not clamped. With both axes in use the
  // vector is divided by the root of two, so {0.9, 0.9} becomes {1, 1} and then about {0.707,
  // 0.707}.
  tw::Vec2 vector;
  // Squared length of the vector, not its length: {2, 0} gives 4, and the diagonal gives 0.5 + 0.5
  // = 1.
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
    // Starting from North shows a kept facing: the diagonal with A and stick down ends on North
    // although nothing in it points up.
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
    // Keys and the override are set on the engine's input, not on the scene, so they are undone
    // here to keep them out of the next case.
    for (tw::Key k : c.keys) engine.input().push_key(k, false);
    engine.input().set_joystick_override(std::nullopt);
  }
}

TEST_F(Player, WalksAtSpeedByKeysAndFacesAndFlips) {
  build("Gameplay");
  const tw::Vec2 start = pos();
  engine.input().push_key(tw::Key::A, true);
  // At speed 2 a step of 0.02 s covers 0.04 units, so 50 steps give 2 units to the left. The
  // tolerance of 0.1 leaves room for about two steps.
  step(50);  // one second
  EXPECT_NEAR(pos().x - start.x, -2.0f, 0.1f);
  EXPECT_NEAR(pos().y - start.y, 0.0f, 1e-3f);
  EXPECT_TRUE(m->spriteR->flip_x);
  EXPECT_EQ(m->playerDirection, movement::Direction::WestOrEast);
  // The animator gets the same number for left and right; flip_x alone tells them apart.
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
  // EndSprint goes back to the speed from before the sprint instead of dividing by the factor: 7 /
  // 1.5 would leave about 4.67, not 2.
  m->speed = 7;  // only a running sprint is undone
  m->EndSprint();
  EXPECT_FALSE(m->sprinting);
  EXPECT_FLOAT_EQ(m->speed, 2);
}

TEST_F(Player, CreationInHomeAndNightScenes) {
  // Stored before build, because the controller reads the level while it is being created.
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
  // Runs inside build, so the clips are in place before the controller chooses between them. The
  // steps clip is the one expected to survive in the night scene.
  auto setup = [&](movement& pm) {
    pm.rainFootsteps = rain;
    pm.game_object().get_component<tw::AudioSource>()->clip = steps;
  };
  build("BedRoom", setup);
  // No step() is needed here: the swap has already happened when build returns. The clips are
  // silent, since only their identity is compared.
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
  // Either child of the spawn parent may be chosen, so the test works out which one from the
  // player's position and derives the other expectations from it.
  const bool atA = std::fabs(p.x - 10) < 1e-3f && std::fabs(p.y) < 1e-3f;
  const bool atB = std::fabs(p.x + 10) < 1e-3f && std::fabs(p.y - 5) < 1e-3f;
  ASSERT_TRUE(atA || atB);
  // The count is kept under the name of the chosen spawn object, and the point not chosen gets no
  // key at all.
  EXPECT_EQ(mem.get_int(atA ? "spawnA" : "spawnB"), 1);
  EXPECT_FALSE(mem.has_key(atA ? "spawnB" : "spawnA"));
  const tw::Vec3 c = m->cam->transform().position();
  EXPECT_FLOAT_EQ(c.x, p.x);
  EXPECT_FLOAT_EQ(c.y, p.y);
  // The camera follows the player in x and y only; its depth is -5 although both spawn points lie
  // at z 0.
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
    // Several steps, so that a close delayed by a frame or two would show as well.
    step(3);
    EXPECT_EQ(m->playerState, movement::State::Poem);
  }
  // A small push right (below the rounding) does.
  engine.input().set_joystick_override(tw::Vec2{0.2f, 0});
  step();
  // Closing leads to Move even in the bedroom, where the controller started in Menu.
  EXPECT_EQ(m->playerState, movement::State::Move);
  EXPECT_FALSE(m->poem1->active_self());
  // Must be cleared before the next poem opens: a stick still at 0.2 would close it, and the touch
  // below would prove nothing.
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
    // With the reference resolution equal to the screen, canvas units match pixels, so the 200 by
    // 200 button anchored in the corner has the tap at {100, 100} in its middle.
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
  // Pressing alone opens nothing; the listener runs on the lift.
  ASSERT_EQ(m->playerState, movement::State::Menu);
  engine.input().push_touch(1, {100, 100}, tw::TouchPhase::Ended);
  step();
  ASSERT_EQ(clicks, 1) << "the tap reached the button";
  // Checked right after the step that handled the lift, the one in which the ended touch could
  // have closed the poem again.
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

}  // namespace
