#pragma once
// Desktop keys for the night's on-screen controls, and the player's short-lived swing effect.
// Our own components (the design has touch controls only).
#include <vector>

#include "platform/core/input.hpp"
#include "platform/core/object.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/ui.hpp"
#include "play/sprint.hpp"

class movement;
class LookAt;

// The sprint hold button, also held by the sprint key or pad button (Left Shift and the right
// trigger unless rebound). Pressed while the key is held, exactly as if a finger were on it; with
// the sprint setting on Toggle one press holds it and the next lets go (a finger still holds).
class KeyHoldButton : public TouchButton {
  TW_COMPONENT(KeyHoldButton)
 public:
  bool toggledOn = false;  // Toggle mode: the key's last press turned it on
  void update() override;
  void fields(tw::Fields& f) override;
};

// Keys and pad buttons for the night's on-screen controls, through the bindings: attack (Space,
// X), eye (E, Y), accept a revive (Enter, A). Each calls what the matching button calls; nothing
// while the night is paused. (The walking keys are read by the player controller itself, the
// sprint by the sprint button.)
class NightKeys : public tw::Component {
  TW_COMPONENT(NightKeys)
 public:
  tw::Ref<movement> player;
  tw::Ref<LookAt> eye;
  tw::Ref<tw::GameObject> eyeIcon;  // hidden by the eye while it recharges
  tw::Ref<tw::Button> reviveButton;
  void update() override;
  void fields(tw::Fields& f) override;
};

// The touch controls step aside while a controller or the keys are in use and come back with
// the next touch or click: their pictures (images and sprites, children included) are switched
// off, the controls themselves stay where they are.
class TouchControlsShown : public tw::Component {
  TW_COMPONENT(TouchControlsShown)
 public:
  std::vector<tw::Ref<tw::GameObject>> controls;
  bool shown = true;
  void update() override;
  void fields(tw::Fields& f) override;

 private:
  void Show(bool on);
};

// Touch controls at least `minMm` millimetres across on the display, inside its safe area: a
// control smaller than that on this screen grows (its distance from its corner with it), and
// every control anchored to an edge moves in by that edge's safe inset. Follows the display's
// figures as they change (a window moved to another screen).
class TouchSizer : public tw::Component {
  TW_COMPONENT(TouchSizer)
 public:
  std::vector<tw::Ref<tw::GameObject>> controls;  // each with a RectTransform
  float minMm = 9;
  void start() override;
  void late_update() override;
  void fields(tw::Fields& f) override;

 private:
  struct Authored {
    tw::Vec2 size, position;
  };
  std::vector<Authored> authored_;
  float appliedPxPerMm_ = -1;
  tw::SafeInsets appliedInsets_;
};

// Hides a short-lived effect's sprite after a while (the swing arc, whose copy lives 3 s).
class HideAfter : public tw::Component {
  TW_COMPONENT(HideAfter)
 public:
  float seconds = 0.3f;
  float timer = 0;
  void update() override;
  void fields(tw::Fields& f) override;
};
