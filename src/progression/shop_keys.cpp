/*
 * Turns key and pad presses into clicks on the open shop menu's own buttons, so a purchase runs
 * through the same listener as a touch. Rows are looked up afresh in the Shop's rendererPerks each
 * frame; only the focus index is kept between frames. Closing comes first, then focus and confirm,
 * then the number keys; a close or confirm ends the frame's handling.
 */
#include "progression/shop_keys.hpp"

#include <string>
#include <vector>

#include "platform/core/input.hpp"
#include "progression/perk.hpp"
#include "progression/shop.hpp"

namespace {
const tw::Color kFocusTint{1.0f, 0.85f, 0.5f, 1};  // the focused button, for keys and the pad
}  // namespace

void ShopKeys::update() {
  Shop* s = shop.get();
  if (!s || !s->menuShown()) return;
  const tw::Input& in = tw::input();
  if ((in.key_down(tw::Key::Escape) || in.pad_button_down(tw::PadButton::B)) && closeButton) {
    closeButton->click();
    return;
  }
  std::vector<tw::Button*> order;
  for (int i = 0; i < kPerkCount; ++i) {
    auto it = s->rendererPerks.find(static_cast<Perks>(i));
    tw::GameObject* row = it == s->rendererPerks.end() ? nullptr : it->second.get();
    tw::GameObject* b = row ? row->find_child("BuyButton") : nullptr;
    // A sold-out row's button lingers until the end of the frame, so it is skipped here and the
    // later entries move up one index.
    if (b && !b->destroying() && b->active_in_hierarchy())
      if (auto* button = b->get_component<tw::Button>()) order.push_back(button);
  }
  if (closeButton) order.push_back(closeButton.get());
  if (!order.empty()) {
    const int n = static_cast<int>(order.size());
    using tw::PadButton;
    if (in.key_down(tw::Key::Up) || in.pad_button_down(PadButton::DPadUp)) focused -= 1;
    if (in.key_down(tw::Key::Down) || in.pad_button_down(PadButton::DPadDown)) focused += 1;
    // Wraps both ways and pulls the index back in when the list shrinks: with n = 4, -1 becomes 3
    // (CLOSE) and 4 becomes 0.
    focused = ((focused % n) + n) % n;
    for (int i = 0; i < n; ++i)
      order[static_cast<std::size_t>(i)]->normal_color = i == focused ? kFocusTint : tw::Color::white();
    if (in.key_down(tw::Key::Enter) || in.pad_button_down(PadButton::A)) {
      order[static_cast<std::size_t>(focused)]->click();
      return;
    }
  }
  // Keys follow the perk's value, not the focus order: with the first row sold out, 2 still buys
  // the second perk.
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
  f.add("focused", focused);
}
