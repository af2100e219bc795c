// The knife in the real "TheVoid": what taking it does after night 3 and after night 4, once per
// visit, and the end sequence's slot that the final stab opens.
#include "play/knife.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/core/scene_fade.hpp"
#include "platform/physics/physics.hpp"
#include "play/movement.hpp"
#include "scenes/menu_scene.hpp"
#include "scenes/placeholder_scenes.hpp"
#include "scenes/the_void_scene.hpp"

namespace {

struct Void : ::testing::Test {
  tw::Engine engine;
  tw::Prefs mem;  // in memory

  void SetUp() override {
    tw::log_set_echo(false);
    tw::set_prefs(&mem);
    register_placeholder_scenes(engine);
    register_menu_scene(engine);
    register_the_void_scene(engine);
    engine.register_scene("BedRoom", [](tw::Scene&) {});
  }
  void TearDown() override { tw::set_prefs(nullptr); }
  void open(int night) {
    mem.set_int("Level", night);
    ASSERT_TRUE(engine.load_now("TheVoid"));
    engine.run_frames(2, 0.02);
    tw::log_clear();
  }
  void steps(int n) { engine.run_frames(n, 0.02); }
  tw::GameObject* find(const char* name) { return engine.scene()->find(name, true); }
  Knife& knife() { return *find("Knife")->get_component<Knife>(); }
  movement& player() { return *find("Player")->get_component<movement>(); }
  // The player's body jumps there; its contacts come in the next steps.
  void put_player(tw::Vec2 p) {
    find("Player")->get_component<tw::Rigidbody2D>()->set_position(p);
    steps(3);
  }
  tw::Vec2 knife_at() { return find("Knife")->transform().position().xy(); }
  int logged(const std::string& text) const {
    int n = 0;
    for (const auto& l : tw::log_lines()) n += l.text == text;
    return n;
  }
};

TEST_F(Void, KnifeIsATriggerWithItsGlitchHiddenAndThePlayerIdle) {
  open(3);
  EXPECT_TRUE(knife().circleCol->is_trigger());
  EXPECT_EQ(knife().glitchScr.get(), find("Knife")->child(0));
  EXPECT_FALSE(knife().glitchScr->active_self());
  EXPECT_EQ(knife().currentLevel, 3);
  EXPECT_EQ(player().playerState, movement::State::Menu);
  EXPECT_FALSE(find("EndSequence")->active_self());
}

// After night 3 (and a store that says less): the glitch at one and a half, the next night
// stored, and a fade home; a second contact changes nothing more.
TEST_F(Void, TakenAfterNightThreeGlitchesStoresTheNextNightAndFadesHome) {
  for (int night : {3, 2}) {
    SCOPED_TRACE(night);
    open(night);
    put_player(knife_at());
    EXPECT_TRUE(knife().entered);
    ASSERT_TRUE(knife().glitchScr->active_self());
    EXPECT_EQ(knife().glitchScr->transform().local_scale(), tw::Vec3(1.5f, 1.5f, 1));
    EXPECT_EQ(mem.get_int("Level"), night + 1);
    EXPECT_TRUE(tw::scene_fade().fading_out());
    EXPECT_EQ(tw::scene_fade().target(), "BedRoom");
    put_player({0, -3});
    put_player(knife_at());
    EXPECT_EQ(mem.get_int("Level"), night + 1);
    steps(50);
    EXPECT_EQ(engine.scene_name(), "BedRoom");
    steps(60);
  }
}

TEST_F(Void, TakenAfterNightFourStartsTheFinalWalkOnce) {
  open(4);
  put_player(knife_at() + tw::Vec2(0, -0.5f));
  EXPECT_EQ(logged("end"), 1);
  EXPECT_EQ(player().playerState, movement::State::End);
  EXPECT_EQ(player().knifePos, knife_at() + tw::Vec2(1, 1));
  EXPECT_EQ(player().knifeGO.get(), find("Knife"));
  EXPECT_EQ(mem.get_int("Level"), 4);
  EXPECT_FALSE(knife().glitchScr->active_self());
  EXPECT_FALSE(tw::scene_fade().busy());
  // The walk leaves the circle and comes back through it on the way: nothing more.
  put_player({0, -3});
  put_player(knife_at());
  EXPECT_EQ(logged("end"), 1);
  // The stab opens the end sequence, whose titles go back to the menu.
  // About a second of walking, then one more until the knife goes and five until the stab.
  steps(50 * 8);
  ASSERT_EQ(engine.scene_name(), "TheVoid");
  EXPECT_FALSE(find("Knife")->active_self());
  EXPECT_TRUE(find("EndSequence")->active_self());
  steps(50 * 45);
  EXPECT_EQ(engine.scene_name(), "Menu");
}

TEST_F(Void, SwitchedOffCircleTakesNothing) {
  open(3);
  knife().circleCol->set_enabled(false);
  put_player(knife_at());
  EXPECT_FALSE(knife().entered);
  EXPECT_EQ(mem.get_int("Level"), 3);
  EXPECT_FALSE(tw::scene_fade().busy());
}

}  // namespace
