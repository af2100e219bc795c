#include "progression/revive_manager.hpp"

#include <string>

#include "platform/anim/animator.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene.hpp"
#include "play/movement.hpp"  // the type of the `player` field only: nothing here calls it
#include "progression/fade_class.hpp"

namespace {
constexpr float kLightFadeSeconds = 1.0f;

void set_object_active(tw::Component* c, bool active) {
  if (c) c->game_object().set_active(active);
}
}  // namespace

void ReviveManager::fields(tw::Fields& f) {
  f.add("reviveWaitTime", reviveWaitTime);
  f.add("countdownText", countdownText);
  f.add("reviveButton", reviveButton);
  f.add("reviveButtonText", reviveButtonText);
  f.add("player", player);
  f.add("lights", lights);
  f.op("StartReviveOption", [this] { StartReviveOption(); });
  f.op("ReviveAccepted", [this] { ReviveAccepted(); });
}

void ReviveManager::start() { HideAll(); }

void ReviveManager::StartReviveOption() {
  // A second start while one offer runs would leave two countdowns racing; the newer one wins.
  if (countdown_) stop_sequence(countdown_);
  ShowAll();
  countdown_ = start_sequence(ReviveCountdown(reviveWaitTime));
}

void ReviveManager::ReviveAccepted() {
  // Outside an offer there is nothing to stop and the recorded intensities may be stale:
  // only the controls are hidden.
  const bool offering = countdown_ != 0;
  if (offering) {
    stop_sequence(countdown_);
    countdown_ = 0;
    unfadeAllLights(intensities, lights);
  }
  SetCountdownTextToNothing();
  HideAll();
  if (onAccepted) onAccepted();
}

tw::Sequence ReviveManager::ReviveCountdown(int time) {
  lights.clear();
  intensities.clear();
  for (tw::Light2D* light : tw::Light2D::all(scene())) {
    intensities.push_back(light->intensity);
    lights.emplace_back(light);
  }
  fadeAllLights(lights);
  for (int x = 0; x < time; ++x) {
    SetCountdownText(time - x);
    co_await tw::wait_real(1.0f);
  }
  countdown_ = 0;
  if (onExpired) onExpired();
  else tw::log_warning("ReviveManager: the offer ran out and nothing is bound to its end; the player stays dead");
  unfadeAllLights(intensities, lights);
  SetCountdownTextToNothing();
  HideAll();
}

void ReviveManager::HideAll() {
  set_object_active(reviveButton.get(), false);
  set_object_active(countdownText.get(), false);
  set_object_active(reviveButtonText.get(), false);
}

void ReviveManager::ShowAll() {
  set_object_active(reviveButton.get(), true);
  set_object_active(countdownText.get(), true);
  set_object_active(reviveButtonText.get(), true);
}

void ReviveManager::SetCountdownText(int time) {
  if (countdownText) countdownText->text = std::to_string(time);
}

void ReviveManager::SetCountdownTextToNothing() {
  if (countdownText) countdownText->text.clear();
}

void ReviveManager::fadeAllLights(const std::vector<tw::Ref<tw::Light2D>>& list) {
  for (const auto& light : list) start_sequence(fadeClass::FadeLight::StartFade(light, kLightFadeSeconds, 0.0f, true));
}

void ReviveManager::unfadeAllLights(const std::vector<float>& inten, const std::vector<tw::Ref<tw::Light2D>>& list) {
  // A light destroyed meanwhile reads as empty and its fade ends at once.
  for (std::size_t i = 0; i < list.size() && i < inten.size(); ++i)
    start_sequence(fadeClass::FadeLight::StartFade(list[i], kLightFadeSeconds, inten[i], true));
}
