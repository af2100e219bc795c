#pragma once
// The night's pause (our own; the design has none). The pause key or pad button (Escape and
// Start unless rebound), the pause button in the corner, or the window losing focus pause the
// night: time scale 0, every sound frozen, the pause screen with Resume, Settings and Quit to
// menu. The pause key, Escape or B while paused goes back (out of the settings, then resumes).
//
// No pause while the player is dead: the revive offer counts down in real seconds on a screen
// of its own and a pause must not cut into it; nor once the night is over or while another part
// of the game holds time at 0.
#include <cstdint>

#include "platform/core/object.hpp"

class movement;
class Options;

class PauseMenu : public tw::Component {
  TW_COMPONENT(PauseMenu)
 public:
  tw::Ref<tw::GameObject> panel;          // the pause screen, hidden until paused
  tw::Ref<tw::GameObject> settingsPanel;  // the settings screen, over the pause screen
  tw::Ref<tw::GameObject> pauseButton;    // the corner button, hidden while paused
  tw::Ref<movement> player;
  tw::Ref<tw::GameObject> reviveOffer;  // the revive button: while it shows, no pause
  // The options panel takes Escape itself: while it is open, and in the frame it closes, the
  // pause key does not pause, so one press does not both close it and pause.
  tw::Ref<Options> options;
  bool paused = false;
  float timeScaleBefore = 1;  // put back on resume

  bool CanPause() const;
  void Pause();
  void Resume();
  void OpenSettings();
  void CloseSettings();
  // The screen stays frozen through the fade; the scene's end gives time and sound back.
  void QuitToMenu();

  void start() override;
  void update() override;
  void on_destroy() override;
  void fields(tw::Fields& f) override;

 private:
  void Unfreeze();
  bool leaving_ = false;
  bool optionsOpen_ = false;                      // the options were open at the end of this component's last update
  std::uint64_t quietFrame_ = ~std::uint64_t{0};  // the frame a press already used: no second act
};
