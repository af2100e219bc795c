#pragma once
// Our own component (the design's shop is touch only): the open shop menu's desktop keys.
#include "platform/core/object.hpp"
#include "platform/render/ui.hpp"

class Shop;

// Keys and the pad in the open menu: Escape or B closes it, 1, 2 and 3 press the buy button of
// the first, second and third row; Up / Down (the d-pad) move a visible focus (a warm tint)
// over the buy buttons and CLOSE, Enter or A press the focused one. On "ShopCanvas" beside the
// Shop.
class ShopKeys : public tw::Component {
  TW_COMPONENT(ShopKeys)
 public:
  tw::Ref<Shop> shop;
  tw::Ref<tw::Button> closeButton;
  int focused = 0;  // index into the rows' buy buttons still there, then CLOSE

  void update() override;
  void fields(tw::Fields& f) override;
};
