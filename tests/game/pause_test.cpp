// The night's pause on the real night scene, headless: what pauses it (the key, the corner
// button, focus loss), what it freezes, what it refuses (a death, the revive offer), a dog's
// bite across a pause, quitting to the menu, and the developer shortcuts' setting.
#include <gtest/gtest.h>

#include <string>

#include "content/map_data.hpp"
#include "platform/audio/audio_engine.hpp"
#include "platform/audio/audio_service.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/core/random.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/ui.hpp"
#include "play/game_settings.hpp"
#include "play/movement.hpp"
#include "play/night_controls.hpp"
#include "play/pause_menu.hpp"
#include "play/settings_screen.hpp"
#include "scenes/gameplay_scene.hpp"

namespace {

struct Pause : ::testing::Test {
  tw::Engine engine;
  tw::AudioService audio;
  tw::Prefs mem;
  SettingsStore options;  // in memory

  void SetUp() override {
    tw::log_set_echo(false);
    tw::log_clear();
    tw::set_prefs(&mem);
    set_settings(&options);
    engine.add_service(&audio);
    tw::set_audio_volume(1);
    const std::string map = tw::content::default_forest_map_path();
    engine.register_scene("Gameplay", [map](tw::Scene& s) { build_gameplay_scene(s, map); });
    engine.register_scene("Menu", [](tw::Scene&) {});
    engine.register_scene("BedRoom", [](tw::Scene&) {});
    engine.register_scene("CountRewards", [](tw::Scene&) {});
    tw::random().set_seed(3);
    mem.set_int("Level", 1);
    ASSERT_TRUE(engine.load_now("Gameplay"));
    engine.run_frames(2);
  }
  void TearDown() override {
    engine.remove_service(&audio);
    set_settings(nullptr);
    tw::set_prefs(nullptr);
    tw::set_audio_volume(1);
    tw::audio().set_suspended(false);
    tw::set_screen_px_per_mm(tw::kDefaultScreenPxPerMm);
    tw::set_screen_safe_insets({});
  }

  tw::GameObject& find(const char* name) {
    tw::GameObject* g = engine.scene()->find(name, true);
    EXPECT_NE(g, nullptr) << name;
    return *g;
  }
  PauseMenu& pause() { return *find("Pause").get_component<PauseMenu>(); }
  movement& player() { return *find("Player").get_component<movement>(); }
  void tap(tw::Key k) {
    engine.input().push_key(k, true);
    engine.frame(1.0 / 60);
    engine.input().push_key(k, false);
    engine.frame(1.0 / 60);
  }
  bool paused_now() { return pause().paused && engine.time().time_scale() == 0 && tw::audio().suspended(); }
};

TEST_F(Pause, EscapeTheButtonAndFocusLossPauseAndResumeGivesEverythingBack) {
  EXPECT_FALSE(find("PausePanel").active_self());
  tap(tw::Key::Escape);
  EXPECT_TRUE(paused_now());
  EXPECT_TRUE(find("PausePanel").active_self());
  EXPECT_FALSE(find("PauseButton").active_self());
  // Frozen: no scaled time passes, the player does not walk.
  const double t = engine.time().time();
  const tw::Vec3 at = find("Player").transform().position();
  engine.input().push_key(tw::Key::W, true);
  engine.run_frames(60);
  engine.input().push_key(tw::Key::W, false);
  EXPECT_EQ(engine.time().time(), t);
  EXPECT_EQ(find("Player").transform().position().y, at.y);
  tap(tw::Key::Escape);
  EXPECT_FALSE(pause().paused);
  EXPECT_EQ(engine.time().time_scale(), 1);
  EXPECT_FALSE(tw::audio().suspended());
  EXPECT_TRUE(find("PauseButton").active_self());

  find("PauseButton").get_component<tw::Button>()->click();
  EXPECT_TRUE(paused_now());
  find("Resume").get_component<tw::Button>()->click();
  EXPECT_FALSE(pause().paused);

  engine.input().push_focus_lost();
  engine.frame(1.0 / 60);
  EXPECT_TRUE(paused_now());
  // The keys alone: Down twice to "Quit to menu", Up once to "Settings", Enter opens it.
  engine.frame(1.0 / 60);
  tap(tw::Key::Down);
  tap(tw::Key::Down);
  tap(tw::Key::Up);
  tap(tw::Key::Enter);
  EXPECT_TRUE(find("SettingsPanel").active_self());
  EXPECT_FALSE(find("PausePanel").active_self());
  tap(tw::Key::Escape);  // out of the settings, still paused
  EXPECT_FALSE(find("SettingsPanel").active_self());
  EXPECT_TRUE(paused_now());
  tap(tw::Key::Escape);
  EXPECT_FALSE(pause().paused);
}

TEST_F(Pause, KeysPressedWhilePausedDoNotActAfterTheResume) {
  tap(tw::Key::Escape);
  tap(tw::Key::Backspace);  // the test death, latched for the next fixed step
  tap(tw::Key::Space);
  tap(tw::Key::Escape);
  engine.run_frames(10);
  EXPECT_FALSE(player().playerIsDead);
  EXPECT_EQ(player().playerState, movement::State::Move);
}

TEST_F(Pause, NoPauseOnceThePlayerIsDeadNorDuringTheReviveOffer) {
  tap(tw::Key::Backspace);
  ASSERT_TRUE(player().playerIsDead);
  tap(tw::Key::Escape);
  EXPECT_FALSE(pause().paused);
  // Into the offer: its dark seconds hold time at 0 on their own clock.
  engine.run_frames(90);
  ASSERT_TRUE(find("ReviveButton").active_in_hierarchy());
  engine.input().push_focus_lost();
  engine.frame(1.0 / 60);
  find("PauseButton").get_component<tw::Button>()->click();
  EXPECT_FALSE(pause().paused);
  EXPECT_FALSE(tw::audio().suspended());
}

TEST_F(Pause, APauseDuringADogsBiteTakesOneLifeOnly) {
  // Night 4 sends dogs soonest; the first is put beside the still player and bites.
  mem.set_int("Level", 4);
  ASSERT_TRUE(engine.load_now("Gameplay"));
  for (const char* g : {"Giant1", "Giant2"}) find(g).set_active(false);
  const int full = player().lives;
  int frames = 0;
  while (engine.scene()->find_all_with_tag("Dog").empty() && frames < 60 * 20) {
    engine.frame(1.0 / 60);
    ++frames;
  }
  ASSERT_FALSE(engine.scene()->find_all_with_tag("Dog").empty()) << "no dog in 20 s";
  tw::GameObject* dog = engine.scene()->find_all_with_tag("Dog").front();
  const tw::Vec2 near = find("Player").transform().position().xy() + tw::Vec2{1.5f, 0};
  if (auto* rb = dog->get_component<tw::Rigidbody2D>()) rb->set_position(near);
  frames = 0;
  while (player().lives == full && frames < 60 * 10) {
    engine.frame(1.0 / 60);
    ++frames;
  }
  ASSERT_EQ(player().lives, full - 1) << "no bite in 10 s";
  pause().Pause();
  ASSERT_TRUE(pause().paused);
  engine.run_frames(60 * 5);  // five real seconds paused
  EXPECT_EQ(player().lives, full - 1);
  pause().Resume();
  // The knockback after the bite goes on; the bite is not dealt again.
  engine.run_frames(20);
  EXPECT_EQ(player().lives, full - 1);
}

TEST_F(Pause, QuitToMenuLeavesTheStoreAsSavedAndGivesTimeBack) {
  mem.set_int("Souls", 9);
  tap(tw::Key::Escape);
  find("QuitToMenu").get_component<tw::Button>()->click();
  EXPECT_EQ(engine.time().time_scale(), 0);  // frozen through the fade
  engine.run_frames(150);
  EXPECT_EQ(engine.scene_name(), "Menu");
  EXPECT_EQ(engine.time().time_scale(), 1);
  EXPECT_FALSE(tw::audio().suspended());
  EXPECT_FALSE(GamePaused());
  EXPECT_EQ(mem.get_int("Souls"), 9);
  EXPECT_EQ(mem.get_int("Level"), 1);
}

TEST_F(Pause, DeveloperShortcutsOffLeaveTheTestKeysInert) {
  options.values().developerShortcuts = false;
  engine.input().push_key(tw::Key::P, true);
  engine.run_frames(5);
  engine.input().push_key(tw::Key::P, false);
  tap(tw::Key::U);
  tap(tw::Key::Backspace);
  EXPECT_EQ(player().playerState, movement::State::Move);
  EXPECT_FALSE(player().playerIsDead);
  // On again (the default), P ends the night at once.
  options.values().developerShortcuts = true;
  engine.input().push_key(tw::Key::P, true);
  engine.run_frames(3);
  engine.input().push_key(tw::Key::P, false);
  EXPECT_EQ(player().playerState, movement::State::Freezed);
}

TEST_F(Pause, ARemappedAttackKeyAttacksAndTheOldOneNoLonger) {
  ASSERT_TRUE(options.BindKey(NightAction::Attack, tw::Key::K));
  tap(tw::Key::Space);
  EXPECT_EQ(player().playerState, movement::State::Move);
  engine.input().push_key(tw::Key::K, true);
  engine.frame(1.0 / 60);
  engine.input().push_key(tw::Key::K, false);
  EXPECT_EQ(player().playerState, movement::State::Attack);
  // The next night names the player's key under the button and in the first night's hints.
  ASSERT_TRUE(engine.load_now("Gameplay"));
  EXPECT_EQ(find("KeyAttack").get_component<tw::Text>()->text, "K");
  EXPECT_EQ(find("Hint1").get_component<tw::Text>()->text.rfind("K or the axe", 0), 0u);
}

}  // namespace

namespace {

TEST_F(Pause, TouchControlsStepAsideForThePadAndTheKeysAndComeBackWithATouch) {
  auto* attack = find("AttackButton").get_component<tw::Image>();
  auto* sprint = find("SprintButton").get_component<tw::SpriteRenderer>();
  ASSERT_TRUE(attack && sprint);
  EXPECT_TRUE(attack->enabled());
  engine.input().push_pad_button(tw::PadButton::Y, true);
  engine.frame(1.0 / 60);
  engine.input().push_pad_button(tw::PadButton::Y, false);
  engine.frame(1.0 / 60);
  EXPECT_FALSE(attack->enabled());
  EXPECT_FALSE(sprint->enabled());
  engine.input().push_touch(0, {1000, 100}, tw::TouchPhase::Began);
  engine.frame(1.0 / 60);
  engine.input().push_touch(0, {1000, 100}, tw::TouchPhase::Ended);
  engine.frame(1.0 / 60);
  EXPECT_TRUE(attack->enabled());
  EXPECT_TRUE(sprint->enabled());
  tap(tw::Key::W);
  EXPECT_FALSE(attack->enabled());
}

}  // namespace

namespace {

// A small dense screen (20 logical px per mm) with a notch on the right: every touch control is
// 9 mm across at least and clear of the notch; back on a large screen they have their own size.
TEST_F(Pause, TouchControlsAreNineMillimetresAtLeastAndInsideTheSafeArea) {
  auto* pauseRect = find("PauseButton").get_component<tw::RectTransform>();
  auto* attackRect = find("AttackButton").get_component<tw::RectTransform>();
  const tw::Vec2 pauseSize = pauseRect->size_delta, attackSize = attackRect->size_delta;
  const tw::Vec2 attackAt = attackRect->anchored_position;
  tw::set_screen_px_per_mm(20);
  tw::set_screen_safe_insets({0, 60, 0, 0});
  engine.frame(1.0 / 60);
  EXPECT_GE(pauseRect->size_delta.x, 180 - 0.01f);
  EXPECT_GE(attackRect->size_delta.y, 180 - 0.01f);
  tw::Rect r;
  ASSERT_TRUE(tw::ui::screen_rect_of(find("PauseButton"), r));
  EXPECT_LE(r.x + r.w, 1280 - 60 + 0.01f);
  ASSERT_TRUE(tw::ui::screen_rect_of(find("AttackButton"), r));
  EXPECT_LE(r.x + r.w, 1280 - 60 + 0.01f);
  EXPECT_GE(r.y, 0);
  tw::set_screen_px_per_mm(tw::kDefaultScreenPxPerMm);
  tw::set_screen_safe_insets({});
  engine.frame(1.0 / 60);
  EXPECT_EQ(pauseRect->size_delta, pauseSize);
  EXPECT_EQ(attackRect->size_delta, attackSize);
  EXPECT_EQ(attackRect->anchored_position, attackAt);
}

}  // namespace

namespace {

// Sprint on Toggle: one press of the sprint key holds the button, the next lets go; on Hold it
// is pressed only while held.
TEST_F(Pause, SprintHeldOrToggled) {
  auto* button = find("SprintButton").get_component<KeyHoldButton>();
  ASSERT_NE(button, nullptr);
  tap(tw::Key::LeftShift);
  EXPECT_FALSE(button->pressed);
  options.values().sprintMode = SprintMode::Toggle;
  tap(tw::Key::LeftShift);
  engine.run_frames(5);
  EXPECT_TRUE(button->pressed);
  EXPECT_TRUE(player().sprinting);
  tap(tw::Key::LeftShift);
  EXPECT_FALSE(button->pressed);
  EXPECT_FALSE(player().sprinting);
}

}  // namespace
