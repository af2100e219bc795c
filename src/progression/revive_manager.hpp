#pragma once
// The revive offer on the player's object in the night: the scene goes dark, a button and a
// countdown of whole real seconds appear; accepting brings the lights back, letting it run out
// makes the death final. What happens to the player at either end is bound by the scene
// (onAccepted, onExpired), so the offer calls nothing on the controller itself.
#include <functional>
#include <vector>

#include "platform/core/object.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/ui.hpp"

class movement;

class ReviveManager : public tw::Component {
  TW_COMPONENT(ReviveManager)
 public:
  int reviveWaitTime = 7;  // whole real seconds; the controller freezes the game for as long
  tw::Ref<tw::Text> countdownText;
  tw::Ref<tw::Button> reviveButton;
  tw::Ref<tw::Text> reviveButtonText;
  tw::Ref<movement> player;
  // The lights found when the offer started, with their intensities at that moment (same
  // index). Kept after the offer ends; replaced by the next offer.
  std::vector<float> intensities;
  std::vector<tw::Ref<tw::Light2D>> lights;

  // Listeners the scene binds (see scenes/revive_bindings.hpp): onAccepted runs as the last
  // step of ReviveAccepted (the player's animation comes back), onExpired when the countdown
  // runs out, before the lights return (the player's Revive, which makes the death final).
  std::function<void()> onAccepted;
  std::function<void()> onExpired;

  // Shows the offer and starts the countdown.
  void StartReviveOption();
  // Ends the offer as accepted: countdown stopped, lights restored, offer hidden.
  void ReviveAccepted();

  void start() override;
  void fields(tw::Fields& f) override;

 private:
  void HideAll();
  void ShowAll();
  void SetCountdownText(int time);
  void SetCountdownTextToNothing();
  void fadeAllLights(const std::vector<tw::Ref<tw::Light2D>>& lights);
  void unfadeAllLights(const std::vector<float>& inten, const std::vector<tw::Ref<tw::Light2D>>& lights);
  tw::Sequence ReviveCountdown(int time);

  tw::SequenceId countdown_ = 0;
};
