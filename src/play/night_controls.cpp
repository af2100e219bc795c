#include "play/night_controls.hpp"

#include "platform/core/time.hpp"
#include "platform/render/render_components.hpp"
#include "play/game_settings.hpp"
#include "play/movement.hpp"
#include "world/look_at.hpp"

void KeyHoldButton::update() {
  TouchButton::update();
  bool held = false;
  if (!GamePaused()) {
    if (settings().values().sprintMode == SprintMode::Toggle) {
      if (ActionDown(NightAction::Sprint)) toggledOn = !toggledOn;
      held = toggledOn;
    } else {
      toggledOn = false;
      held = ActionHeld(NightAction::Sprint);
    }
  }
  if (held) {
    pressed = true;
    if (img) img->sprite = pressedSpr;
  }
}

void KeyHoldButton::fields(tw::Fields& f) {
  TouchButton::fields(f);
  f.add("toggledOn", toggledOn);
}

void NightKeys::update() {
  if (GamePaused()) return;
  if (ActionDown(NightAction::Attack) && player) player->attackClicked();
  if (ActionDown(NightAction::Eye) && eye) eye->UseAbility(eyeIcon.get());
  // Only while the offer shows: the revive manager hides the button otherwise.
  if (ActionDown(NightAction::Accept) && reviveButton && reviveButton->game_object().active_in_hierarchy())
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
