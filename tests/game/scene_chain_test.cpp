// Scene changes asked for by impatient hands: keys mashed through the menu, home and the night's
// way in never leave a screen waiting for a change that was dropped.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/core/scene_fade.hpp"
#include "platform/physics/physics.hpp"
#include "play/game_settings.hpp"
#include "play/movement.hpp"
#include "play/scene_changer.hpp"
#include "scenes/menu_scene.hpp"
#include "scenes/registry.hpp"

namespace {

// A screen that asks for the next scene once, at the first key, as a hurried player meets it.
class AskOnce : public tw::Component {
  TW_COMPONENT(AskOnce)
 public:
  std::string next;
  bool asked = false;
  void update() override {
    const tw::Input& in = tw::input();
    if (!asked && (in.key_down(tw::Key::Space) || in.key_down(tw::Key::Enter))) {
      asked = true;
      SceneChanger::ChangeScene(next);
    }
  }
};

TEST(SceneChain, MashingKeysFromTheMenuAlwaysReachesTheNight) {
  tw::log_set_echo(false);
  for (int every : {2, 5, 9, 17, 31, 47, 59, 61, 73, 89, 97}) {
    SCOPED_TRACE(every);
    tw::Engine engine;
    tw::Prefs mem;
    tw::set_prefs(&mem);
    SettingsStore firstStart;  // in memory: each run is a first start
    set_settings(&firstStart);
    register_menu_scene(engine);
    engine.register_scene("BedRoom",
                          [](tw::Scene& s) { s.create_object("home").add_component<AskOnce>().next = "Gameplay"; });
    engine.register_scene("Gameplay", [](tw::Scene&) {});
    ASSERT_TRUE(engine.load_now("Menu"));
    // Space and Enter by turns for five and a half seconds: the first start's brightness screen,
    // the menu's press, the content note, then home's one ask.
    for (int frame = 0, n = 0; frame < 330; ++frame) {
      if (frame % every == 0) engine.input().push_key(n++ % 2 ? tw::Key::Space : tw::Key::Enter, true);
      if (frame % every == 1) {
        engine.input().push_key(tw::Key::Space, false);
        engine.input().push_key(tw::Key::Enter, false);
      }
      engine.frame(1.0 / 60.0);
    }
    engine.input().push_key(tw::Key::Space, false);
    engine.input().push_key(tw::Key::Enter, false);
    engine.run_frames(180, 1.0 / 60.0);
    // Home asked once, at the latest at 5.5 s; a change is never lost, so the night is reached.
    EXPECT_EQ(engine.scene_name(), "Gameplay");
    EXPECT_FALSE(tw::scene_fade().busy());
    EXPECT_EQ(mem.get_int("Level"), 1);
    set_settings(nullptr);
    tw::set_prefs(nullptr);
  }
}

// Notes every scene load with the fade's cover at that moment: the fade's own loads happen at
// full cover, any other load at none.
struct LoadWatch : tw::EngineService {
  std::vector<std::pair<std::string, float>> loads;
  void scene_loaded(tw::Scene& s) override {
    tw::SceneFade* f = tw::Engine::current()->find_owned_service<tw::SceneFade>();
    loads.emplace_back(s.name(), f ? f->alpha() : 0.0f);
  }
};

// One game through every scene the game has, each change made by the game itself: each is a
// fade to black (the scene loads under full cover).
TEST(SceneChain, EveryChangeOfAWholeGameIsAFade) {
  tw::log_set_echo(false);
  tw::Engine engine;
  tw::Prefs mem;
  tw::set_prefs(&mem);
  register_all_scenes(engine);
  LoadWatch watch;
  engine.add_service(&watch);
  auto seconds = [&](double s) { engine.run_frames(static_cast<int>(s * 60 + 0.5), 1.0 / 60.0); };
  auto tap = [&](tw::Key k) {
    engine.input().push_key(k, true);
    engine.run_frames(1);
    engine.input().push_key(k, false);
    engine.run_frames(1);
  };
  auto player = [&]() -> movement& { return *engine.scene()->find("Player")->get_component<movement>(); };
  auto to_knife = [&] {
    tw::Vec2 k = engine.scene()->find("Knife")->transform().position().xy();
    engine.scene()->find("Player")->get_component<tw::Rigidbody2D>()->set_position(k);
    seconds(0.1);
  };

  ASSERT_TRUE(engine.load_now("Menu"));
  seconds(0.1);
  tap(tw::Key::Enter);  // the first start's brightness screen: Done
  tap(tw::Key::Enter);  // a new game
  tap(tw::Key::Enter);  // the content note's Begin
  for (int night = 1; night <= 4; ++night) {
    SCOPED_TRACE(night);
    seconds(2.2);
    ASSERT_EQ(engine.scene_name(), "BedRoom");
    ASSERT_FALSE(tw::scene_fade().busy());
    // The first day lasts a minute before the bed offers sleep; later days start at night.
    if (night == 1) seconds(61);
    // To bed: the bed's message offers it, Enter takes it; the day title, then the night.
    tw::GameObject* bed = engine.scene()->find("bed");
    ASSERT_NE(bed, nullptr);
    engine.scene()->find("Player")->get_component<tw::Rigidbody2D>()->set_position(bed->transform().position().xy());
    seconds(2);
    tap(tw::Key::Enter);
    seconds(4.1);
    ASSERT_EQ(engine.scene_name(), "DayStatus");
    seconds(4.2);
    ASSERT_EQ(engine.scene_name(), "Gameplay");
    ASSERT_EQ(player().currentLevel, night);
    player().pages2 = player().currPages + 1;  // the night's last totem
    player().totemDestroyed();
    seconds(3.1);
    if (night <= 2) {
      ASSERT_EQ(engine.scene_name(), "CountRewards");
      // Hurried along by taps, the count ends and the screen goes home by itself.
      for (int i = 0; i < 3; ++i) tap(tw::Key::Space);
      for (int i = 0; i < 40 && engine.scene_name() == "CountRewards"; ++i) seconds(0.5);
      continue;
    }
    ASSERT_EQ(engine.scene_name(), "TheVoid");
    seconds(1.1);
    to_knife();
    if (night == 3) continue;
    seconds(52);  // the walk, the stab, the closing pictures and the titles
  }
  ASSERT_EQ(engine.scene_name(), "Menu");
  const char* expected[] = {"Menu",      "BedRoom",  "DayStatus",    "Gameplay", "CountRewards", "BedRoom",
                            "DayStatus", "Gameplay", "CountRewards", "BedRoom",  "DayStatus",    "Gameplay",
                            "TheVoid",   "BedRoom",  "DayStatus",    "Gameplay", "TheVoid",      "Menu"};
  ASSERT_EQ(watch.loads.size(), std::size(expected));
  for (std::size_t i = 0; i < watch.loads.size(); ++i) {
    SCOPED_TRACE(watch.loads[i].first);
    EXPECT_EQ(watch.loads[i].first, expected[i]);
    if (i > 0) {
      EXPECT_FLOAT_EQ(watch.loads[i].second, 1.0f);  // loaded by the fade, at full cover
    }
  }
  EXPECT_EQ(tw::scene_fade().color().r, 0);
  EXPECT_EQ(mem.get_int("Level"), 4);
  engine.remove_service(&watch);
  tw::set_prefs(nullptr);
}

}  // namespace
