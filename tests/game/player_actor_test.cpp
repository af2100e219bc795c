// The shared player builder: the night's full player and the home's walking-only one, started
// on the real runtime headless.
#include "scenes/player_actor.hpp"

#include <gtest/gtest.h>

#include <string>

#include "game/game_fixture.hpp"
#include "progression/revive_manager.hpp"

namespace {

struct PlayerActorTest : game_test::GameTest {};

TEST_F(PlayerActorTest, NightAndHomePlayersCarryWhatTheirDefsAsk) {
  struct Case {
    const char* scene;
    bool night;  // weapon, torch, lights and revive on
    movement::State state;
  } cases[] = {
      {"Gameplay", true, movement::State::Move},
      {"BedRoom", false, movement::State::Menu},
      {"TheVoid", false, movement::State::Menu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    tw::log_clear();
    tw::Scene& s = make_scene(c.scene);
    tw::GameObject& cam = s.create_object("Camera2D");
    cam.add_component<tw::Camera>();
    PlayerDef def;
    def.state = c.state;
    def.position = {2, -3};
    def.speed = 4;
    def.weapon = def.flashlight = def.lights = def.revive = c.night;
    def.footsteps = c.night ? "footstep_forest" : "footstep_rain";
    def.camera = &cam;
    const PlayerActor a = build_player_actor(s, def);
    start();

    ASSERT_NE(a.object, nullptr);
    EXPECT_EQ(s.find("Player"), a.object);
    EXPECT_EQ(a.object->tag, "Player");
    EXPECT_EQ(a.controller->playerState, c.state);
    EXPECT_FLOAT_EQ(a.controller->speed, 4);
    EXPECT_EQ(a.controller->cam.get(), cam.get_component<tw::Camera>());
    EXPECT_FLOAT_EQ(cam.transform().position().x, 2);
    EXPECT_FLOAT_EQ(cam.transform().position().y, -3);
    EXPECT_EQ(a.object->find_child("Weapon") != nullptr, c.night);
    EXPECT_EQ(a.object->find_child("Flashlight") != nullptr, c.night);
    EXPECT_EQ(a.object->find_child("PlayerGlow") != nullptr, c.night);
    EXPECT_EQ(bool(a.controller->axe), c.night);
    EXPECT_EQ(bool(a.controller->AttackAnim), c.night);
    EXPECT_EQ(a.object->get_component<ReviveManager>() != nullptr, c.night);
    EXPECT_EQ(a.revive != nullptr, c.night);
    // Without HUD pointers the night's revive offer would show nothing: said once, plainly.
    EXPECT_EQ(logged("revive offer without", true) == 1, c.night);
    EXPECT_EQ(logged("another state"), 0);
  }
}

TEST_F(PlayerActorTest, AStateTheControllerWillNotTakeIsWarnedOf) {
  tw::Scene& s = make_scene("BedRoom");
  PlayerDef def;  // Move, but home puts the player in Menu
  def.revive = false;
  build_player_actor(s, def);
  EXPECT_EQ(logged("Player: scene BedRoom asks for another state", true), 1);
}

}  // namespace
