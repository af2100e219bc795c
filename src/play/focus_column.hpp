#pragma once
// A column of buttons worked without a pointer (our own): Up / Down (W / S, the pad's d-pad)
// move a visible focus over the shown, interactable buttons; Enter, Space or the pad's A press
// the focused one; Left / Right (A / D, the d-pad) change a focused setting row. A pointer that
// moves over a button focuses it. It works while its object is active: put it on the panel.
#include <vector>

#include "platform/core/object.hpp"
#include "platform/render/ui.hpp"

class FocusColumn : public tw::Component {
  TW_COMPONENT(FocusColumn)
 public:
  std::vector<tw::Ref<tw::GameObject>> items;  // in screen order, top first
  tw::Ref<tw::GameObject> focusFrame;          // moved onto the focused item
  int focused = 0;
  bool frozen = false;  // a row waits for a key: the column lets the keys through untouched

  void MoveFocus(int by);
  void PressFocused();
  void AdjustFocused(int by);

  void on_enable() override;
  void update() override;
  void late_update() override;
  void fields(tw::Fields& f) override;

 private:
  bool usable(int i) const;
  tw::Vec2 lastMouse_;
  std::uint64_t enabledFrame_ = 0;  // the press that opened the panel does not press in it
};
