#include "progression/shop_keys.hpp"

#include <string>

#include "platform/core/input.hpp"
#include "progression/perk.hpp"
#include "progression/shop.hpp"

void ShopKeys::update() {
  Shop* s = shop.get();
  if (!s || !s->menuShown()) return;
  const tw::Input& in = tw::input();
  if (in.key_down(tw::Key::Escape) && closeButton) {
    closeButton->click();
    return;
  }
  const tw::Key keys[kPerkCount] = {tw::Key::Num1, tw::Key::Num2, tw::Key::Num3};
  for (int i = 0; i < kPerkCount; ++i) {
    auto it = s->rendererPerks.find(static_cast<Perks>(i));
    tw::GameObject* row = it == s->rendererPerks.end() ? nullptr : it->second.get();
    // A maximal row's button is on its way out: the key does nothing there.
    tw::GameObject* b = row ? row->find_child("BuyButton") : nullptr;
    if (!b || b->destroying()) continue;
    // Each row's button says its key (rows are built from one template).
    if (tw::GameObject* caption = b->find_child("Label"))
      if (auto* t = caption->get_component<tw::Text>()) t->text = "BUY (" + std::to_string(i + 1) + ")";
    if (in.key_down(keys[i]))
      if (auto* button = b->get_component<tw::Button>()) button->click();
  }
}

void ShopKeys::fields(tw::Fields& f) {
  f.add("shop", shop);
  f.add("closeButton", closeButton);
}
