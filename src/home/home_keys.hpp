#pragma once
// Desktop and pad comfort at home, beyond touch: Enter presses the action button while it is
// shown, and a click, Enter or Escape closes a poem as a touch does. (Enter and Escape also read
// a dialogue on; the writer does that itself, beside its taps.)
#include "home/event_reciever.hpp"
#include "platform/core/object.hpp"
#include "play/movement.hpp"

class HomeKeys : public tw::Component {
  TW_COMPONENT(HomeKeys)
 public:
  tw::Ref<EventReciever> writer;
  tw::Ref<movement> player;

  void update() override;
  // The button is pressed after the frame's updates, so the Enter that answers a call is not
  // also read as the call's first tap.
  void late_update() override;
  void fields(tw::Fields& f) override;
};
