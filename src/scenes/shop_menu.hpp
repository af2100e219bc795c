#pragma once
// The home's perk shop as the scene builds it: the canvas "ShopCanvas" with the Shop, the menu
// panel "ShopMenu" (hidden until the shop's action opens it), the row template "PerkRow", the
// balance, the close button, the perk assets from data/perks and the shop's own sounds.
//
// Layout on the 1280 x 720 logical screen: a 960 x 640 panel in the middle, the title and the
// balance at its top, three rows of 900 x 124 (icon, name, level, bonus; description and
// price below; the buy button on the right, 150 x 76), the close button (220 x 64) at the
// bottom. Every touch target is at least 64 px (about 8 mm on a 6-inch phone).
#include <vector>

#include "platform/core/scene.hpp"
#include "platform/render/ui.hpp"

class Shop;
class movement;

struct ShopMenuDef {
  // The home's other controls, hidden while the menu is open (the joystick, the text writer).
  std::vector<tw::GameObject*> canvasToDisable;
  movement* player = nullptr;  // held still while the menu is open
  bool testMode = false;       // T and G move every stored level; purchases are logged
  int sortingOrder = 30;       // above the home's other canvases
};

// Builds the shop into `s`; returns the Shop (on "ShopCanvas").
Shop& build_shop_menu(tw::Scene& s, const ShopMenuDef& def = {});

// Keys and the pad in the open menu: Escape or B closes it, 1, 2 and 3 press the buy button of
// the first, second and third row; Up / Down (the d-pad) move a visible focus over the buy
// buttons and CLOSE, Enter or A press the focused one. On "ShopCanvas" beside the Shop.
class ShopKeys : public tw::Component {
  TW_COMPONENT(ShopKeys)
 public:
  tw::Ref<Shop> shop;
  tw::Ref<tw::Button> closeButton;
  int focused = 0;  // index into the rows' buy buttons, then CLOSE

  void update() override;
  void fields(tw::Fields& f) override;
};
