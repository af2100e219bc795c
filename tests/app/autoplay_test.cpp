// The night end to end, headless, with every scene registered: the built-in player wins night 1
// and the reward screen banks its kills; a final death leads to the death picture.
#include "app/lib/autoplay.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/core/random.hpp"
#include "play/movement.hpp"
#include "scenes/registry.hpp"

using namespace tw;

namespace {

bool logged(const std::string& text) {
  for (const auto& l : log_lines())
    if (l.text.find(text) != std::string::npos) return true;
  return false;
}

struct NightFixture : ::testing::Test {
  Engine engine;
  Prefs store;  // in memory
  void SetUp() override {
    log_set_echo(false);
    log_clear();
    set_prefs(&store);
    register_all_scenes(engine);
  }
  void TearDown() override {
    tw::time().set_time_scale(1);
    set_prefs(nullptr);
  }
  void open_night(int night, std::uint64_t seed) {
    tw::random().set_seed(seed);
    store.set_int("Level", night);
    ASSERT_TRUE(engine.load_now("Gameplay"));
  }
  movement* player() {
    GameObject* p = engine.scene() ? engine.scene()->find("Player") : nullptr;
    return p ? p->get_component<movement>() : nullptr;
  }
  // Runs frames of 1/60 s until the autoplayer is done or `max_frames` have passed.
  void play(app::Autoplayer& ap, int max_frames) {
    for (int i = 0; i < max_frames && !ap.finished(); ++i) engine.frame(1.0 / 60.0);
  }
  void tap(Key k) {
    engine.input().push_key(k, true);
    engine.frame(1.0 / 60.0);
    engine.input().push_key(k, false);
  }
};

TEST_F(NightFixture, AutoplayerWinsNightOneAndTheRewardScreenGetsItsKills) {
  open_night(1, 1);
  app::Autoplayer ap(engine, 600, false);
  engine.add_service(&ap);
  play(ap, 600 * 60 + 600);
  engine.remove_service(&ap);

  const app::AutoplayResult& r = ap.result();
  ASSERT_TRUE(ap.finished());
  EXPECT_EQ(r.result, "won") << r.summary();
  EXPECT_EQ(r.night, 1);
  EXPECT_EQ(r.totems, 5);
  EXPECT_EQ(r.totems_goal, 5);
  EXPECT_EQ(r.deaths, 0) << r.summary();
  EXPECT_LT(r.game_s, 600);
  // The night's end: the next night stored, the reward screen loaded, and the kills it was
  // handed banked at once with 4 souls for the coming night.
  EXPECT_EQ(engine.scene_name(), "CountRewards");
  EXPECT_EQ(store.get_int("Level"), 2);
  EXPECT_EQ(store.get_int("Souls"), r.dogs_killed + 8);
  EXPECT_EQ(store.get_int("DogsKilled"), 0);
  EXPECT_GE(r.dogs_killed, 1) << "this seed meets a dog: the count must come from the night, not a default";
  EXPECT_TRUE(std::regex_match(r.summary(), std::regex("autoplay: night=1 totems=5/5 dogs_killed=[0-9]+ deaths=0 "
                                                       "revives=0 game_s=[0-9]+\\.[0-9] wall_s=[0-9]+\\.[0-9]{2} "
                                                       "result=won scenes=2 nights_won=1 souls=[0-9]+")))
      << r.summary();
}

TEST_F(NightFixture, SecondDeathAfterAnAcceptedReviveReachesTheDeathPicture) {
  open_night(1, 3);
  app::Autoplayer ap(engine, 600, false);
  engine.add_service(&ap);
  engine.run_frames(60);
  ASSERT_NE(player(), nullptr);

  // First death: the offer shows and the autoplayer takes it.
  tap(Key::Backspace);
  for (int i = 0; i < 8 * 60 && !player()->reviveAccepted; ++i) engine.frame(1.0 / 60.0);
  ASSERT_TRUE(player()->reviveAccepted);
  engine.run_frames(60);  // the respawn resumes play 0.2 real seconds after the click
  EXPECT_EQ(player()->playerState, movement::State::Move);
  EXPECT_FLOAT_EQ(tw::time().time_scale(), 1.0f);

  // Second death: no offer, the fade home goes through the death picture.
  log_clear();
  tap(Key::Backspace);
  play(ap, 12 * 60);
  engine.remove_service(&ap);

  EXPECT_FALSE(logged("Revive Proposition"));
  EXPECT_EQ(engine.scene_name(), "DeathTip");
  EXPECT_EQ(store.get_int("deathScene"), 1);
  EXPECT_EQ(store.get_int("Level"), 1);  // the night is still to be played
  const app::AutoplayResult& r = ap.result();
  EXPECT_EQ(r.result, "lost");
  EXPECT_EQ(r.deaths, 2);
  EXPECT_EQ(r.revives, 1);
}

TEST_F(NightFixture, RefusedReviveRunsOutAndReachesTheDeathPicture) {
  open_night(1, 2);
  engine.run_frames(30);
  ASSERT_NE(player(), nullptr);
  tap(Key::Backspace);
  // Nobody accepts: 7 real seconds of offer, then 4 before the fade.
  double start = tw::time().real_time_since_startup();
  while (engine.scene_name() == "Gameplay" && tw::time().real_time_since_startup() - start < 16)
    engine.frame(1.0 / 60.0);
  EXPECT_EQ(engine.scene_name(), "DeathTip");
  EXPECT_TRUE(logged("Revive Proposition"));
  EXPECT_TRUE(logged("Player rejected Revive"));
  EXPECT_GE(tw::time().real_time_since_startup() - start, 7.0 + 4.0);
  EXPECT_FLOAT_EQ(tw::time().time_scale(), 1.0f);
}

TEST_F(NightFixture, AutoplayerStopsAtItsLimitWithATimeout) {
  open_night(4, 5);
  app::Autoplayer ap(engine, 3, false);
  engine.add_service(&ap);
  play(ap, 10 * 60);
  engine.remove_service(&ap);
  ASSERT_TRUE(ap.finished());
  EXPECT_EQ(ap.result().result, "timeout");
  EXPECT_EQ(ap.result().night, 4);
  EXPECT_EQ(ap.result().totems_goal, 9);
  EXPECT_NEAR(ap.result().game_s, 3.0, 0.05);
  // It lets go of the stick when it stops.
  EXPECT_FALSE(engine.input().joystick_override().has_value());
}

}  // namespace
