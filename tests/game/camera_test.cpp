// The camera's damped follow, objects pinned to a target, the flashlight, the crows and the
// objects placed ahead of a walking player, on the real runtime headless.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "game/game_fixture.hpp"
#include "platform/core/random.hpp"
#include "platform/physics/physics.hpp"
#include "play/movement.hpp"
#include "world/camera_follow.hpp"
#include "world/crows.hpp"

namespace {

// Brings an angle into 0 to 360, so that one turn has one number. fmod keeps the sign of its
// input: -90 stays -90 and becomes 270 here, the value expected for a light pointing right.
float wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  return r < 0 ? r + 360.0f : r;
}

// Each test gets a scene holding a bare object named and tagged Player. Starting is left to
// begin(), so that a test can first add components and set the fields they read when they start.
struct NightScene : game_test::GameTest {
  tw::GameObject* player = nullptr;

  void SetUp() override {
    GameTest::SetUp();
    // A fixed seed makes the crows' random places, sizes and speeds the same on each run.
    tw::random().set_seed(7);
    player = &make_scene("Gameplay").create_object("Player");
    player->tag = "Player";
  }
  void begin() { start(); }
};

TEST_F(NightScene, CameraSnapsWithinTheMarginAndDampsEachAxisOnItsOwn) {
  tw::GameObject& camGo = scene->create_object("Camera2D");
  camGo.transform().set_position({0, 0, -10});
  auto& cam = camGo.add_component<camera>();
  cam.m_XOffset = 1;
  cam.m_YOffset = -1;
  begin();
  ASSERT_EQ(cam.m_Target.get(), player) << "follows the object tagged Player when not set";

  struct Case {
    const char* what;
    tw::Vec3 camAt;
    float x, y;  // expected after one frame of 1/60 s, aim (1, -1)
  };
  // The share of the gap closed in one frame: frame time over a damping time of 10, which is
  // 1/600, and 1.77 times that on y. From (7, 5) towards (1, -1) both gaps are -6, so x moves by
  // -0.01 to 6.99 and y by -0.0177 to 4.9823.
  const float f = (1.0f / 60) / 10, g = f * 1.77f;
  const Case cases[] = {
      {"both far", {7, 5, -10}, 7 + (1 - 7) * f, 5 + (-1 - 5) * g},
      {"x inside the margin snaps, y damps", {1.09f, 5, -10}, 1, 5 + (-1 - 5) * g},
      {"y inside the margin snaps, x damps", {-5, -0.95f, -10}, -5 + (1 + 5) * f, -1},
      {"just outside the margin still damps", {1.11f, -1.11f, -10}, 1.11f + (1 - 1.11f) * f, -1.11f + (-1 + 1.11f) * g},
  };
  for (const Case& k : cases) {
    // The camera is put back for each case, so no case builds on the one before. The cases at 0.09
    // and 0.11 from the aim close in on the snap margin from both sides.
    camGo.transform().set_position(k.camAt);
    engine.frame(1.0 / 60);
    tw::Vec3 p = camGo.transform().position();
    EXPECT_NEAR(p.x, k.x, 1e-5) << k.what;
    EXPECT_NEAR(p.y, k.y, 1e-5) << k.what;
    EXPECT_FLOAT_EQ(p.z, -10) << k.what;
  }

  // A frame longer than the damping time lands on the aim at once.
  cam.m_DampTime = 0.01f;
  camGo.transform().set_position({30, -30, -10});
  // A frame of about 0.0167 s over 0.01 s gives a share of 1.67. Without a cap at 1, x would go
  // from 30 past the aim to about -18.3.
  engine.frame(1.0 / 60);
  EXPECT_EQ(camGo.transform().position(), tw::Vec3(1, -1, -10));

  scene->destroy(*player);
  engine.frame(1.0 / 60);
  camGo.transform().set_position({5, 5, -10});
  engine.frame(1.0 / 60);
  EXPECT_EQ(camGo.transform().position(), tw::Vec3(5, 5, -10)) << "nothing to follow: stays";
}

TEST_F(NightScene, FollowPinsToTheCameraWithOffsets) {
  // No camera component is added: a bare object with this name is enough for the follower to pin
  // to.
  tw::GameObject& camGo = scene->create_object("Camera2D");
  auto& rain = scene->create_object("Rain").add_component<follow>();
  rain.followsCamera = true;
  rain.offsetX = 1;
  rain.offsetY = 2;
  rain.offsetZ = 3;
  begin();
  // Moved after the start, so the test sees the position being followed and not just copied once:
  // 10 + 1, -4 + 2, -10 + 3.
  camGo.transform().set_position({10, -4, -10});
  engine.frame(1.0 / 60);
  EXPECT_EQ(rain.transform().position(), tw::Vec3(11, -2, -7));
}

TEST_F(NightScene, FlashlightPointsWhereThePlayerLastMoved) {
  auto& move = player->add_component<movement>();
  auto& light = scene->create_object("Flashlight").add_component<flashlight>();
  begin();
  EXPECT_EQ(light.player.get(), &move);
  struct Case {
    tw::Vec2 v;
    float z;  // the light's up axis along v
  };
  // Steered as the player is, through the stick; the controller halves a diagonal by sqrt 2.
  const Case cases[] = {{{0, 1}, 0}, {{1, 0}, 270}, {{-1, 0}, 90}, {{0, -1}, 180}, {{1, 1}, 315}, {{0, 0}, 315}};
  // The order of the cases matters. The last one is a stick at rest, and it expects the 315 left
  // by the diagonal before it, because the light keeps its last direction. Angles run
  // counterclockwise from straight up, so left is 90 and right 270.
  for (const Case& k : cases) {
    engine.input().set_joystick_override(k.v);
    engine.run_frames(3);
    // Only directions are compared, since the controller shortens a diagonal.
    ASSERT_NEAR(move.movementVector.normalized().x, k.v.normalized().x, 1e-4);
    ASSERT_NEAR(move.movementVector.normalized().y, k.v.normalized().y, 1e-4);
    EXPECT_NEAR(wrap360(light.transform().euler_angles().z), k.z, 1e-2) << k.v.x << "," << k.v.y;
    tw::Vec3 up = light.transform().up();
    // A stick at rest has no direction to compare the up axis with.
    if (k.v.length() > 0) {
      EXPECT_NEAR(up.x, k.v.normalized().x, 1e-4);
      EXPECT_NEAR(up.y, k.v.normalized().y, 1e-4);
    }
  }
}

TEST_F(NightScene, CrowsStartBelowThePlayerFlyStraightUpAndVanishAfterTenSeconds) {
  player->transform().set_position({3, 4, 0});
  tw::GameObject& tmpl = scene->create_template("Crow");
  auto& body = tmpl.add_component<tw::Rigidbody2D>();
  body.body_type = tw::BodyType::Kinematic;
  auto& crowT = tmpl.add_component<Crow>();
  crowT.rb = &body;
  auto& gen = scene->create_object("Crows").add_component<CrowGen>();
  gen.crow = &tmpl;
  gen.player = player;
  gen.cooldown = 2;
  gen.minSize = 0.5f;
  gen.maxSize = 1.5f;
  gen.minCrowSpeed = 2;
  gen.maxCrowSpeed = 4;
  begin();

  std::set<int> offsets;
  float firstSpawn = -1, firstX = 0;
  // A Ref turns false once its object is destroyed, so the first crow can still be asked about
  // after it has vanished; a plain pointer would dangle.
  tw::Ref<tw::GameObject> first;
  // 2400 frames are 40 s. With a cooldown of 2 s that gives about twenty crows to check the random
  // ranges on, and ample time for the first to be removed.
  for (int i = 0; i < 60 * 40; ++i) {
    std::size_t before = gen.game_object().children().size();
    engine.frame(1.0 / 60);
    const auto& kids = gen.game_object().children();
    if (kids.size() > before) {
      tw::GameObject* c = kids.back();
      if (firstSpawn < 0) {
        first = c;
        firstSpawn = float(engine.time().time());
        firstX = gen.spawnPos.x;
      }
      EXPECT_EQ(c->name, "Crow(Clone)");
      EXPECT_FLOAT_EQ(gen.spawnPos.y, 4 - 10);
      float dx = gen.spawnPos.x - 3;
      // The sideways offset from the player at x = 3 must be a whole number of units.
      EXPECT_EQ(dx, std::floor(dx));
      offsets.insert(int(dx));
      tw::Vec3 s = c->transform().local_scale();
      EXPECT_GE(s.x, 0.5f);
      EXPECT_LE(s.x, 1.5f);
      EXPECT_GE(s.y, 0.5f);
      EXPECT_LE(s.y, 1.5f);
      float speed = c->get_component<Crow>()->speed;
      EXPECT_GE(speed, 2);
      EXPECT_LE(speed, 4);
    }
    // The flight is checked from 1 s to 9.9 s of age, clear of the spawn itself and of the removal
    // at ten seconds.
    if (first && float(engine.time().time()) - firstSpawn < 9.9f && float(engine.time().time()) - firstSpawn > 1) {
      tw::Vec3 p = first->transform().position();
      float speed = first->get_component<Crow>()->speed;
      EXPECT_NEAR(p.x, firstX, 1e-4) << "never turns";
      // Straight up from its start at about speed units per second.
      EXPECT_GT(p.y, -6 + speed * (float(engine.time().time()) - firstSpawn) - speed * 0.1f);
      // The band is a tenth of a second of flight either way. At speed 3, five seconds after the
      // start at y = -6, the crow must be between 8.7 and 9.3.
      EXPECT_LT(p.y, -6 + speed * (float(engine.time().time()) - firstSpawn) + speed * 0.1f);
    }
  }
  // Without this the next check would pass for nothing: if no crow ever came, the Ref would be
  // empty as well.
  ASSERT_TRUE(firstSpawn > 0);
  EXPECT_FALSE(first) << "removed after ten seconds";
  // Ten seconds of life at one crow every 2 s is five alive, with one more allowed for the frame
  // where an old and a new one overlap.
  EXPECT_LE(gen.game_object().children().size(), 6u) << "at most ten seconds of crows alive";
  for (int dx : offsets) {
    EXPECT_GE(dx, -5);
    EXPECT_LE(dx, 4);
  }
  EXPECT_GE(offsets.size(), 4u);
}

TEST_F(NightScene, ObjectsGoAheadOfAWalkingPlayerNeverNearAnEarlierOne) {
  auto& move = player->add_component<movement>();
  tw::GameObject& knife = scene->create_template("Knife");
  auto& spawner = scene->create_object("Spawner").add_component<ObjSpawnInFrontOfPlayer>();
  spawner.objToSpawn = &knife;
  spawner.target = player;
  spawner.delay = 1;
  spawner.offset = {0, 1};
  begin();
  ASSERT_EQ(spawner.move.get(), &move);
  // Held still so the test writes the direction; the player is moved by hand.
  move.playerState = movement::State::Freezed;
  // Copies are made as children of the spawner, so its child count is the number placed.
  auto spawned = [&] { return spawner.game_object().children().size(); };

  // Two seconds are well past the delay of 1 s, so the missing direction is all that holds the
  // spawner back.
  engine.run_frames(120);
  EXPECT_EQ(spawned(), 0u) << "standing: nothing placed";

  move.movementVector = {0, 0.5f};  // shorter than 1: scaled to length 1
  engine.frame(1.0 / 60);
  ASSERT_EQ(spawned(), 1u);
  // The direction scaled to length 1 is carried 15 units, then the offset (0, 1) is added: 0 + 15
  // + 1 = 16.
  EXPECT_EQ(spawner.game_object().children()[0]->transform().position(), tw::Vec3(0, 16, 0));
  EXPECT_EQ(tw::log_lines().back().text, "Object Spawned");
  EXPECT_FLOAT_EQ(spawner.timer, 0);

  // 14 units from the first copy: the timer runs on but nothing is placed.
  player->transform().set_position({0, 14, 0});
  // The next spot would be 14 + 15 + 1 = 30, only 14 from the copy at 16. With the player at 15 it
  // is 31, exactly 15 away, and that is accepted.
  engine.run_frames(120);
  EXPECT_EQ(spawned(), 1u);
  EXPECT_GT(spawner.timer, 1.9f);
  // 15 units away is far enough, and the overdue timer places it in that very frame.
  player->transform().set_position({0, 15, 0});
  engine.frame(1.0 / 60);
  EXPECT_EQ(spawned(), 2u);
  EXPECT_EQ(spawner.game_object().children()[1]->transform().position(), tw::Vec3(0, 31, 0));

  // Far away but within the delay.
  player->transform().set_position({100, 0, 0});
  engine.run_frames(30);
  EXPECT_EQ(spawned(), 2u);
  // Together with the 30 frames before, 61 frames have passed since the last copy reset the timer,
  // just over the delay of 1 s.
  engine.run_frames(31);
  EXPECT_EQ(spawned(), 3u);
}

// Crows and objects placed ahead are made unrotated, whatever turn their template has.
TEST_F(NightScene, CrowsAndObjectsAheadAreMadeUnrotatedWhateverTheTemplatesTurn) {
  player->transform().set_position({3, 4, 0});
  tw::GameObject& crowT = scene->create_template("Crow");
  crowT.add_component<Crow>();
  crowT.transform().set_euler_angles({0, 0, 40});
  auto& gen = scene->create_object("Crows").add_component<CrowGen>();
  gen.crow = &crowT;
  gen.player = player;
  // A cooldown of 0 here and a delay of -1 below make both spawners due at once, so a single frame
  // is enough.
  gen.cooldown = 0;
  gen.minSize = gen.maxSize = 1;

  auto& move = player->add_component<movement>();
  tw::GameObject& knife = scene->create_template("Knife");
  knife.transform().set_euler_angles({0, 0, 75});
  auto& ahead = scene->create_object("Spawner").add_component<ObjSpawnInFrontOfPlayer>();
  ahead.objToSpawn = &knife;
  ahead.target = player;
  ahead.delay = -1;
  begin();
  move.playerState = movement::State::Freezed;
  // Set after the start and with the player frozen, so the direction stays as written; with no
  // direction nothing would be placed ahead.
  move.movementVector = {1, 0};
  engine.frame(1.0 / 60);

  // The two spawners have different types, so both are cast to their common base to share one
  // list.
  for (tw::Component* owner : {static_cast<tw::Component*>(&gen), static_cast<tw::Component*>(&ahead)}) {
    const auto& kids = owner->game_object().children();
    // Calling back() on an empty list is undefined, so an empty one must end the test here.
    ASSERT_FALSE(kids.empty()) << owner->game_object().name;
    EXPECT_NEAR(kids.back()->transform().rotation_z(), 0, 1e-4) << owner->game_object().name;
  }
}

}  // namespace
