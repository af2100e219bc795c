// The whole game under the autoplayer, headless, from the menu to the titles and back to the
// menu, with what the store holds at each scene as the game's progression lays it down; and a
// final death, which sends the player home to play the same night again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/lib/autoplay.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/core/random.hpp"
#include "platform/core/scene.hpp"
#include "play/game_settings.hpp"
#include "play/movement.hpp"
#include "scenes/registry.hpp"

using namespace tw;

namespace {

// What the store holds as each scene comes in, and the dogs each night killed.
struct Visit {
  std::string scene;
  int level, souls, dogs_killed;
  bool has_dogs_killed;
};

struct StoreWatch : EngineService {
  std::vector<Visit> visits;
  std::vector<int> kills;  // per night played, as it ended
  void scene_loaded(Scene& s) override {
    Prefs& p = prefs();
    visits.push_back({s.name(), p.get_int("Level", -1), p.get_int("Souls", -1), p.get_int("DogsKilled", -1),
                      p.has_key("DogsKilled")});
  }
  void scene_unloading(Scene& s) override {
    if (s.name() != "Gameplay") return;
    GameObject* pl = s.find("Player");
    kills.push_back(pl && pl->get_component<movement>() ? pl->get_component<movement>()->dogsKilled : -1);
  }
};

struct WholeGame : ::testing::Test {
  Engine engine;
  Prefs store;               // in memory
  SettingsStore firstStart;  // in memory, never set: the menu opens on the brightness screen
  StoreWatch watch;
  void SetUp() override {
    log_set_echo(false);
    log_clear();
    set_prefs(&store);
    set_settings(&firstStart);
    register_all_scenes(engine);
    engine.add_service(&watch);
  }
  void TearDown() override {
    engine.remove_service(&watch);
    tw::time().set_time_scale(1);
    set_settings(nullptr);
    set_prefs(nullptr);
  }
  void play(app::Autoplayer& ap, double game_seconds) {
    for (int i = 0; i < game_seconds * 60 && !ap.finished(); ++i) engine.frame(1.0 / 60.0);
  }
  movement* player() {
    GameObject* p = engine.scene() ? engine.scene()->find("Player") : nullptr;
    return p ? p->get_component<movement>() : nullptr;
  }
  void tap(Key k) {
    engine.input().push_key(k, true);
    engine.frame(1.0 / 60.0);
    engine.input().push_key(k, false);
    engine.frame(1.0 / 60.0);
  }
};

TEST_F(WholeGame, FromTheMenuToTheTitlesAndBack) {
  tw::random().set_seed(1);
  ASSERT_TRUE(engine.load_now("Menu"));
  app::AutoplayDef def;
  def.print = false;
  app::Autoplayer ap(engine, def);
  ASSERT_TRUE(ap.whole_game());
  engine.add_service(&ap);
  play(ap, 3000);
  engine.remove_service(&ap);

  const app::AutoplayResult& r = ap.result();
  ASSERT_TRUE(ap.finished());
  ASSERT_EQ(r.result, "won") << r.summary();
  EXPECT_EQ(engine.scene_name(), "Menu");
  EXPECT_EQ(r.nights_won, 4);
  EXPECT_EQ(r.deaths, 0) << "this seed plays clean; a death would change the scenes below";
  EXPECT_EQ(r.night, 4);
  EXPECT_TRUE(firstStart.values().access.brightnessSet) << "the first start's brightness screen was passed";

  // Level, Souls and DogsKilled as each scene comes in: a new game is night 1 with no souls;
  // each night's end raises the night (but not after night 3: the knife does); each reward
  // banks the night's kills and 4 souls a night and clears the kills; the shop spends at home.
  // clang-format off
  struct Want { const char* scene; int level; };
  const Want want[] = {
      {"Menu", -1},
      {"BedRoom", 1}, {"DayStatus", 1}, {"Gameplay", 1}, {"CountRewards", 2},
      {"BedRoom", 2}, {"DayStatus", 2}, {"Gameplay", 2}, {"CountRewards", 3},
      {"BedRoom", 3}, {"DayStatus", 3}, {"Gameplay", 3}, {"TheVoid", 3},
      {"BedRoom", 4}, {"DayStatus", 4}, {"Gameplay", 4}, {"TheVoid", 4},
      {"Menu", 4}};
  // clang-format on
  ASSERT_EQ(watch.visits.size(), std::size(want));
  EXPECT_EQ(r.scenes, static_cast<int>(std::size(want)));
  for (std::size_t i = 0; i < watch.visits.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(watch.visits[i].scene, want[i].scene);
    EXPECT_EQ(watch.visits[i].level, want[i].level);
  }
  EXPECT_EQ(watch.visits[1].souls, 0);
  ASSERT_EQ(watch.kills.size(), 4u);
  int kills = 0;
  for (int night = 1; night <= 4; ++night) {
    SCOPED_TRACE(night);
    const Visit& before = watch.visits[4 * night - 2];  // the day title: what the night starts with
    const Visit& reward = watch.visits[4 * night];      // the reward screen or the void
    // A dog killed in the two seconds between the last totem and the fade is the night's, but
    // the count was handed on before it.
    const int dogs = watch.kills[static_cast<std::size_t>(night - 1)];
    kills += dogs;
    // Counted with the night as stored then: raised already after nights 1 and 2.
    const int level = night <= 2 ? night + 1 : night;
    if (night <= 2) {
      // The night hands its kills to the reward screen, which banks them and clears them.
      EXPECT_LE(reward.dogs_killed, dogs);
      EXPECT_GE(reward.dogs_killed, 0);
      EXPECT_EQ(reward.souls, before.souls);
      const Visit& home = watch.visits[4 * night + 1];
      EXPECT_EQ(home.souls, before.souls + reward.dogs_killed + 4 * level);
      EXPECT_EQ(home.dogs_killed, 0);
    } else {
      // After nights 3 and 4 the souls are banked at once; no kills are handed on.
      const int banked_dogs = reward.souls - before.souls - 4 * level;
      EXPECT_GE(banked_dogs, 0);
      EXPECT_LE(banked_dogs, dogs);
      EXPECT_FALSE(reward.has_dogs_killed && reward.dogs_killed != 0);
    }
  }
  EXPECT_EQ(r.dogs_killed, kills);
  EXPECT_EQ(r.souls, store.get_int("Souls"));
  EXPECT_GT(kills, 0);
  // The autoplayer read a poem and went shopping with what the first reward brought.
  EXPECT_GT(store.get_int("Axe") + store.get_int("Eye") + store.get_int("Sprint"), 3);
  EXPECT_FALSE(engine.input().joystick_override().has_value());
}

// A final death goes home with the night unchanged; the autoplayer sleeps again and the same
// night is played once more.
TEST_F(WholeGame, AFinalDeathGoesHomeAndTheNightIsPlayedAgain) {
  tw::random().set_seed(4);
  store.set_int("Level", 2);
  store.set_int("Souls", 5);
  ASSERT_TRUE(engine.load_now("BedRoom"));
  app::AutoplayDef def;
  def.print = false;
  app::Autoplayer ap(engine, def);
  engine.add_service(&ap);
  for (int i = 0; i < 60 * 60 && engine.scene_name() != "Gameplay"; ++i) engine.frame(1.0 / 60.0);
  ASSERT_EQ(engine.scene_name(), "Gameplay");
  engine.run_frames(60);
  ASSERT_NE(player(), nullptr);
  EXPECT_EQ(player()->currentLevel, 2);

  tap(Key::Backspace);  // the first death: the autoplayer takes the revive
  for (int i = 0; i < 9 * 60 && !player()->reviveAccepted; ++i) engine.frame(1.0 / 60.0);
  ASSERT_TRUE(player()->reviveAccepted);
  engine.run_frames(60);
  tap(Key::Backspace);  // the second: no offer, home through the death picture
  for (int i = 0; i < 120 * 60 && !(engine.scene_name() == "Gameplay" && watch.visits.size() > 5); ++i)
    engine.frame(1.0 / 60.0);
  engine.remove_service(&ap);

  std::vector<std::string> seen;
  for (const Visit& v : watch.visits) seen.push_back(v.scene);
  const std::vector<std::string> want = {"BedRoom", "DayStatus", "Gameplay", "DeathTip",
                                         "BedRoom", "DayStatus", "Gameplay"};
  ASSERT_EQ(seen, want);
  for (const Visit& v : watch.visits) EXPECT_EQ(v.level, 2) << v.scene;
  EXPECT_FALSE(ap.finished());
  EXPECT_EQ(ap.result().deaths, 2);
  EXPECT_EQ(ap.result().revives, 1);
  EXPECT_EQ(ap.result().nights_won, 0);
  engine.run_frames(3);
  ASSERT_NE(player(), nullptr);
  EXPECT_EQ(player()->currentLevel, 2);
  EXPECT_EQ(player()->currPages, 0);
}

}  // namespace
