/*
 * Gates the night's pause through two flags: paused, which update() branches on, and leaving_,
 * which blocks further actions once quitting has begun. Pause() saves the time scale before
 * zeroing it, and Unfreeze() puts time, sound and the shared paused state back for both Resume()
 * and on_destroy(). quietFrame_ holds the frame whose press is already spent, so update() skips
 * its keys in that frame.
 */
#include "play/pause_menu.hpp"

#include "common/scene_names.hpp"
#include "home/options.hpp"
#include "platform/audio/audio_engine.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/input.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_fade.hpp"
#include "platform/core/time.hpp"
#include "play/game_settings.hpp"
#include "play/movement.hpp"
#include "play/scene_changer.hpp"

namespace {
// An unset reference is skipped, so a scene may leave out any of the panels, and set_active runs
// only on a real change.
void show(const tw::Ref<tw::GameObject>& g, bool on) {
  if (g && g->active_self() != on) g->set_active(on);
}
}  // namespace

bool PauseMenu::CanPause() const {
  if (paused || leaving_) return false;
  if (!player || player->playerIsDead || player->dead) return false;
  using S = movement::State;
  const S st = player->playerState;
  if (st == S::Death || st == S::Freezed || st == S::End) return false;
  if (reviveOffer && reviveOffer->active_in_hierarchy()) return false;
  // Something else holds time still (the revive offer's dark seconds); its own clock decides.
  if (tw::time().time_scale() <= 0) return false;
  // A fade-out already under way means the scene is being left, so a pause would freeze a night
  // that is ending.
  if (tw::Engine* e = tw::Engine::current())
    if (auto* fade = e->find_owned_service<tw::SceneFade>(); fade && fade->fading_out()) return false;
  return true;
}

void PauseMenu::Pause() {
  if (!CanPause()) return;
  paused = true;
  // CanPause() has just refused a scale of 0 or below, so the saved value is above 0 and
  // Unfreeze() cannot leave time stopped.
  timeScaleBefore = tw::time().time_scale();
  tw::time().set_time_scale(0);
  tw::audio().set_suspended(true);
  SetGamePaused(true);
  show(panel, true);
  show(settingsPanel, false);
  show(pauseButton, false);
  tw::log("Pause: the night is paused");
}

void PauseMenu::Unfreeze() {
  tw::time().set_time_scale(timeScaleBefore);
  tw::audio().set_suspended(false);
  SetGamePaused(false);
}

void PauseMenu::Resume() {
  if (!paused || leaving_) return;
  paused = false;
  // Without this mark, an Escape that resumes through another caller could reach update() in the
  // same frame and pause again.
  quietFrame_ = tw::time().frame_count();
  Unfreeze();
  // Presses made while paused (Backspace, Space) must not act in the first step after it.
  tw::input().end_fixed_step();
  show(panel, false);
  show(settingsPanel, false);
  show(pauseButton, true);
  tw::log("Pause: the night goes on");
}

void PauseMenu::OpenSettings() {
  if (!paused || leaving_ || !settingsPanel) return;
  show(panel, false);
  show(settingsPanel, true);
  quietFrame_ = tw::time().frame_count();
}

void PauseMenu::CloseSettings() {
  if (!settingsPanel || !settingsPanel->active_self()) return;
  show(settingsPanel, false);
  // The pause screen returns only if the pause still holds; otherwise both panels stay hidden.
  show(panel, paused && !leaving_);
  quietFrame_ = tw::time().frame_count();
  settings().Save();
}

void PauseMenu::QuitToMenu() {
  if (!paused || leaving_) return;
  leaving_ = true;
  show(panel, false);
  show(settingsPanel, false);
  tw::log("Pause: quit to the menu");
  SceneChanger::ChangeScene(scene_names::kMenu);
  // No menu in this build: the night goes on rather than freezing for good.
  if (tw::Engine* e = tw::Engine::current(); e && !e->has_scene(scene_names::kMenu)) {
    // leaving_ has to be cleared first, because Resume() returns early while it is set.
    leaving_ = false;
    Resume();
  }
}

void PauseMenu::start() {
  show(panel, false);
  show(settingsPanel, false);
}

void PauseMenu::update() {
  const tw::Input& in = tw::input();
  const bool optionsWereOpen = optionsOpen_;
  // Refreshed ahead of the paused check, so the previous state stays right across a pause too.
  optionsOpen_ = options && options->opened;
  if (!paused) {
    const bool key = ActionDown(NightAction::Pause) && !optionsWereOpen && !optionsOpen_;
    if (tw::time().frame_count() != quietFrame_ && (key || in.focus_lost())) Pause();
    return;
  }
  // The settings screen takes its own keys, Escape included.
  if (leaving_ || tw::time().frame_count() == quietFrame_) return;
  if (settingsPanel && settingsPanel->active_self()) return;
  const bool back =
      ActionDown(NightAction::Pause) || in.key_down(tw::Key::Escape) || in.pad_button_down(tw::PadButton::B);
  if (back) Resume();
}

// The scene ends while paused (quit to the menu, a console load): time and sound come back.
void PauseMenu::on_destroy() {
  // Unfreeze() is called directly because Resume() would refuse here after QuitToMenu() has set
  // leaving_.
  if (paused) Unfreeze();
  paused = false;
}

void PauseMenu::fields(tw::Fields& f) {
  f.add("panel", panel);
  f.add("settingsPanel", settingsPanel);
  f.add("pauseButton", pauseButton);
  f.add("player", player);
  f.add("reviveOffer", reviveOffer);
  f.add("options", options);
  f.add("paused", paused);
  f.add("timeScaleBefore", timeScaleBefore);
  f.op("Pause", [this] { Pause(); });
  f.op("Resume", [this] { Resume(); });
  f.op("OpenSettings", [this] { OpenSettings(); });
  f.op("CloseSettings", [this] { CloseSettings(); });
  f.op("QuitToMenu", [this] { QuitToMenu(); });
}
