#pragma once
// Our own component (the design's shop is touch only): the open shop menu's desktop keys.
#include "platform/core/object.hpp"
#include "platform/render/ui.hpp"

class Shop;

// Desktop keys of the open menu: Escape closes it, 1, 2 and 3 press the buy button of the
// first, second and third row. On "ShopCanvas" beside the Shop.
class ShopKeys : public tw::Component {
  TW_COMPONENT(ShopKeys)
 public:
  tw::Ref<Shop> shop;
  tw::Ref<tw::Button> closeButton;

  void update() override;
  void fields(tw::Fields& f) override;
};
