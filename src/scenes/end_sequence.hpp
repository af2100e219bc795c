#pragma once
// The end sequence of "TheVoid": the closing pictures and the scrolling titles that follow the
// final stab. The player's controller activates it (its `showAfterDeath`); the sequence starts
// when its object first becomes active and ends by fading to "Menu".
//
// One function builds it, inactive, so its content can grow here without touching the scene.
// Until the real sequence is built, a stand-in logs one line and fades to "Menu".
#include "platform/core/scene.hpp"

// Builds the sequence's root object "EndSequence" (inactive) and everything under it.
tw::GameObject& build_end_sequence(tw::Scene& s);

// The stand-in's whole behaviour: when activated, logs and fades to "Menu" a few real seconds later.
class EndSequenceStandIn : public tw::Component {
  TW_COMPONENT(EndSequenceStandIn)
 public:
  float delay = 3.0f;  // real seconds before the menu
  void awake() override;
  void fields(tw::Fields& f) override;

 private:
  tw::Sequence ToMenu();
};
