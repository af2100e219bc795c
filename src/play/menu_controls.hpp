#pragma once
// The menu's column of buttons: the shown ones are stacked from the top without gaps (the
// continue button comes and goes). And the menu without a mouse: Up/Down or W/S (the pad's d-pad) move a visible focus
// between the menu's buttons (hidden or switched-off ones are skipped), Enter or Space (the pad's A) presses the
// focused one; a mouse moving over a button focuses it too. The menu leaves once: after the first press that changes
// scene, every later press is refused, so a second click during the fade cannot undo the first (a "Continue" followed
// by a "New game" would wipe the stored night).
#include <functional>
#include <vector>

#include "platform/core/object.hpp"
#include "platform/render/ui.hpp"

class MenuControls : public tw::Component {
  TW_COMPONENT(MenuControls)
 public:
  std::vector<tw::Ref<tw::GameObject>> buttons;  // in screen order, top first
  tw::Ref<tw::GameObject> focusFrame;            // moved onto the focused button
  int focused = 0;                               // index into buttons
  bool left = false;                             // a press has sent the menu on its way
  float firstY = 0;                              // anchored y of the top button (canvas units)
  float step = 60;                               // from one button down to the next

  // For the buttons' click handlers: true the first time, false once the menu has left.
  bool Leave();
  void MoveFocus(int by);  // by -1 up, +1 down; nothing without buttons
  void PressFocused();

  void start() override;
  void update() override;
  void late_update() override;
  void fields(tw::Fields& f) override;

 private:
  bool usable(int i) const;
  tw::Vec2 lastMouse_;  // only a mouse that moves takes the focus, not one resting where it was
};
