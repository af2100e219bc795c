// The day title screen as the game builds it: the weekday of each stored night, the one-second
// hand-over to the night whatever the player presses, and the ad hook beside it (initialised
// with the scene's id, listening while the screen lives, an error report moving on after 2 s
// only on this screen).
#include "home/day_status.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "home/ad_manager.hpp"
#include "home/ads_init.hpp"
#include "platform/ads/ads.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/core/scene_fade.hpp"
#include "platform/render/ui.hpp"
#include "play/gameplay_manager.hpp"
#include "scenes/day_status_scene.hpp"

namespace {

constexpr double kDt = 1.0 / 60.0;

int count_lines(const std::string& part, tw::LogLevel level) {
  int n = 0;
  for (const tw::LogLine& l : tw::log_lines())
    if (l.level == level && l.text.find(part) != std::string::npos) ++n;
  return n;
}
bool logged(const std::string& part) { return count_lines(part, tw::LogLevel::Plain) > 0; }

struct DayScreen : ::testing::Test {
  tw::Engine engine;
  tw::Prefs mem;
  tw::TestAds ads;

  void SetUp() override {
    tw::log_set_echo(false);
    tw::log_clear();
    tw::set_prefs(&mem);
    tw::set_ads(&ads);
    engine.register_scene("DayStatus", build_day_status_scene);
    engine.register_scene("Gameplay", [](tw::Scene&) {});
    // A scene with the ad hook and no day title, as the night has it.
    engine.register_scene("Elsewhere", [](tw::Scene& s) { s.create_object("Ads").add_component<AdManager>(); });
    engine.register_scene("Night", [](tw::Scene& s) {
      auto& manager = s.create_object("GameplayManager");
      manager.add_component<GameplayManager>();
      manager.add_component<AdManager>();
    });
  }
  void TearDown() override {
    tw::set_ads(nullptr);
    tw::set_prefs(nullptr);
    tw::override_operating_system(std::nullopt);
  }
  void open(std::optional<int> level) {
    if (level) mem.set_int("Level", *level);
    ASSERT_TRUE(engine.load_now("DayStatus"));
    engine.frame(kDt);  // starts run
  }
  std::string weekday() { return engine.scene()->find("Day")->get_component<tw::Text>()->text; }
  DayStatus& screen() { return *engine.scene()->find_object_of_type<DayStatus>(); }
  // Frames until a scene fade begins (max if none does).
  int frames_until_fade(int max) {
    for (int i = 1; i <= max; ++i) {
      engine.frame(kDt);
      if (tw::scene_fade().busy()) return i;
    }
    return max;
  }
};

TEST_F(DayScreen, EachStoredNightShowsItsWeekdayAndOutOfRangeShowsTheNearestWithOneWarning) {
  struct Case {
    std::optional<int> level;
    const char* weekday;
    int warnings;
  };
  const Case cases[] = {{std::nullopt, "Monday", 0},
                        {1, "Monday", 0},
                        {2, "Tuesday", 0},
                        {3, "Wednesday", 0},
                        {4, "Thursday", 0},
                        {5, "Friday", 0},
                        {0, "Monday", 1},
                        {-7, "Monday", 1},
                        {9, "Friday", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level ? std::to_string(*c.level) : "absent");
    tw::log_clear();
    mem.delete_all();
    open(c.level);
    EXPECT_EQ(weekday(), c.weekday);
    EXPECT_EQ(screen().day, c.level.value_or(1));
    EXPECT_EQ(count_lines("DayStatus", tw::LogLevel::Warning), c.warnings);
  }
}

TEST_F(DayScreen, HandsOverToTheNightAfterOneScaledSecondWhateverIsPressed) {
  open(2);
  tw::Input& in = engine.input();
  // Keys, clicks and taps all through the second: none of them moves the screen on early.
  for (int i = 0; i < 56; ++i) {
    const bool down = i % 2 == 0;
    in.push_key(tw::Key::Space, down);
    in.push_key(tw::Key::Enter, down);
    in.push_key(tw::Key::Escape, down);
    in.push_mouse_button(down);
    in.push_touch(1, {640, 360}, down ? tw::TouchPhase::Began : tw::TouchPhase::Ended);
    engine.frame(kDt);
    ASSERT_FALSE(tw::scene_fade().busy()) << "frame " << i;
  }
  // The second ends about 60 frames after the start; then the fade out takes a real second.
  EXPECT_LE(frames_until_fade(10), 6);
  EXPECT_EQ(engine.scene_name(), "DayStatus");
  engine.run_frames(62);
  EXPECT_EQ(engine.scene_name(), "Gameplay");
}

// Reached through the fade from home, the screen's second ends about when the fade in does: the
// hand-over must still happen.
TEST_F(DayScreen, HandsOverWhenReachedThroughAFade) {
  mem.set_int("Level", 2);
  ASSERT_TRUE(engine.load_now("Elsewhere"));
  tw::fade_to_scene("DayStatus");
  int frames = 0;
  while (engine.scene_name() != "DayStatus" && frames < 120) {
    engine.frame(kDt);
    ++frames;
  }
  ASSERT_EQ(engine.scene_name(), "DayStatus");
  engine.frame(kDt);
  EXPECT_EQ(weekday(), "Tuesday");
  engine.run_frames(130);
  EXPECT_EQ(engine.scene_name(), "Gameplay");
}

TEST_F(DayScreen, ScaledTimeDecidesTheSecond) {
  open(1);
  engine.time().set_time_scale(0);
  engine.run_frames(180);
  EXPECT_FALSE(tw::scene_fade().busy());
  engine.time().set_time_scale(1);
  EXPECT_LE(frames_until_fade(62), 61);
}

TEST_F(DayScreen, AdHookInitialisesWithTheSystemsIdAndListensWhileTheScreenLives) {
  struct Case {
    tw::OperatingSystem os;
    const char* id;
  };
  for (const Case c :
       {Case{tw::OperatingSystem::Other, "totemwood-android"}, Case{tw::OperatingSystem::Android, "totemwood-android"},
        Case{tw::OperatingSystem::IOS, "totemwood-ios"}}) {
    ads.inits.clear();
    ads.loads.clear();
    tw::override_operating_system(c.os);
    open(1);
    ASSERT_EQ(ads.inits.size(), 1u);
    EXPECT_EQ(ads.inits[0].game_id, c.id);
    EXPECT_TRUE(ads.inits[0].test_mode);
    EXPECT_TRUE(ads.inits[0].per_placement);
    EXPECT_EQ(engine.scene()->find_object_of_type<AdsInit>()->_gameId, c.id);
    ASSERT_EQ(ads.loads.size(), 1u);
    EXPECT_EQ(ads.loads[0], "VideoAd");
    EXPECT_EQ(ads.listener_count(), 1u);
  }
  // Leaving the screen unregisters it: a report afterwards reaches nobody.
  ASSERT_TRUE(engine.load_now("Gameplay"));
  EXPECT_EQ(ads.listener_count(), 0u);
  ads.send_error("late");
  EXPECT_FALSE(logged("Ads Error"));
}

TEST_F(DayScreen, ReadyAndStartReportsAreLogged) {
  open(1);
  ads.send_ready("VideoAd");
  ads.send_start("VideoAd");
  EXPECT_TRUE(logged("Ads are ready"));
  EXPECT_TRUE(logged("Ads Started"));
  EXPECT_FALSE(tw::scene_fade().busy());
}

TEST_F(DayScreen, AnErrorReportMovesOnAfterTwoSecondsOnlyOnTheDayTitleScreen) {
  ASSERT_TRUE(engine.load_now("Elsewhere"));
  engine.frame(kDt);
  ads.send_error("no fill");
  EXPECT_FALSE(logged("Ads Error"));
  engine.run_frames(180);
  EXPECT_FALSE(tw::scene_fade().busy());

  open(3);
  screen().stop_all_sequences();  // keep the screen's own second out of the way
  ads.send_error("no fill");
  EXPECT_TRUE(logged("Ads Error"));
  const int frames = frames_until_fade(200);
  EXPECT_GE(frames, 118);
  EXPECT_LE(frames, 121);
}

TEST_F(DayScreen, ShowAdRevivesThroughTheManagerBesideItInRealTime) {
  ASSERT_TRUE(engine.load_now("Night"));
  engine.frame(kDt);
  engine.time().set_time_scale(0);  // as the revive offer leaves the night
  engine.scene()->find_object_of_type<AdManager>()->ShowAd();
  engine.run_frames(10);
  EXPECT_EQ(engine.time().time_scale(), 0.0f);
  engine.run_frames(4);  // 0.2 real seconds in all
  EXPECT_EQ(engine.time().time_scale(), 1.0f);

  // On the day title screen there is no manager to revive: a warning, nothing else.
  open(1);
  tw::log_clear();
  screen().get_component<AdManager>()->ShowAd();
  EXPECT_EQ(count_lines("nothing to revive", tw::LogLevel::Warning), 1);
}

}  // namespace
