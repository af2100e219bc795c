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
