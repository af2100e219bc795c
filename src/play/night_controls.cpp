#include "play/night_controls.hpp"

#include "platform/core/time.hpp"
#include "platform/render/render_components.hpp"
#include "play/movement.hpp"
#include "world/look_at.hpp"

void KeyHoldButton::update() {
  TouchButton::update();
  if (key != tw::Key::None && tw::input().key(key)) {
    pressed = true;
    if (img) img->sprite = pressedSpr;
  }
}

// The key is set by the scene and not listed: the console has no field kind for keys.
void KeyHoldButton::fields(tw::Fields& f) { TouchButton::fields(f); }

void NightKeys::update() {
  const tw::Input& in = tw::input();
  if (in.key_down(tw::Key::Space) && player) player->attackClicked();
  if (in.key_down(tw::Key::E) && eye) eye->UseAbility(eyeIcon.get());
  // Only while the offer shows: the revive manager hides the button otherwise.
  if (in.key_down(tw::Key::Enter) && reviveButton && reviveButton->game_object().active_in_hierarchy())
    reviveButton->click();
}

void NightKeys::fields(tw::Fields& f) {
  f.add("player", player);
  f.add("eye", eye);
  f.add("eyeIcon", eyeIcon);
  f.add("reviveButton", reviveButton);
}

void HideAfter::update() {
  timer += tw::time().delta_time();
  if (timer < seconds) return;
  if (auto* r = get_component<tw::SpriteRenderer>(); r && r->enabled()) r->set_enabled(false);
}

void HideAfter::fields(tw::Fields& f) {
  f.add("seconds", seconds);
  f.add("timer", timer);
}
