#pragma once
// Desktop keys for the night's on-screen controls, and the player's short-lived swing effect.
// Our own components (the design has touch controls only).
#include "platform/core/input.hpp"
#include "platform/core/object.hpp"
#include "platform/render/ui.hpp"
#include "play/sprint.hpp"

class movement;
class LookAt;

// The sprint hold button, also held by a key on desktop (Left Shift in the night). Pressed while
// the key is held, exactly as if a finger were on it.
class KeyHoldButton : public TouchButton {
  TW_COMPONENT(KeyHoldButton)
 public:
  tw::Key key = tw::Key::LeftShift;
  void update() override;
  void fields(tw::Fields& f) override;
};

// Desktop keys for the night's on-screen controls: Space attacks, E uses the eye, Enter accepts
// a revive. Each calls what the matching button calls. (W, A, S, D are read by the player
// controller itself; Left Shift by the sprint button.)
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

// Hides a short-lived effect's sprite after a while (the swing arc, whose copy lives 3 s).
class HideAfter : public tw::Component {
  TW_COMPONENT(HideAfter)
 public:
  float seconds = 0.3f;
  float timer = 0;
  void update() override;
  void fields(tw::Fields& f) override;
};
