#pragma once
// The revive offer on the player's object in the night: the scene goes dark, a button and a
// countdown of whole real seconds appear; accepting brings the lights back, letting it run out
// makes the death final through the player controller.
#include <vector>

#include "platform/core/object.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/ui.hpp"

class movement;
class GameplayManager;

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

// The night scene's revive button: the controller's ReviveAccepted at the click, then the
// gameplay manager's Respawn (which resumes play 0.2 real seconds later). Both are held
// weakly, so a button outliving either does nothing for the missing one.
void bind_revive_button(tw::Button& button, movement& player, GameplayManager& manager);
