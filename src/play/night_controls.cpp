/*
 * Feeds keyboard and pad actions into the same buttons and player calls that touch uses, and keeps
 * the on-screen controls fitted to the display. The components work alone, each polling its input
 * or the screen's figures once a frame. Key actions are ignored while the night is paused. The
 * sizing needs its start pass before its late update, since each new layout is computed from the
 * sizes recorded then.
 */
#include "play/night_controls.hpp"

#include <algorithm>

#include "platform/core/time.hpp"
#include "platform/render/render_components.hpp"
#include "play/game_settings.hpp"
#include "play/movement.hpp"
#include "world/look_at.hpp"

void KeyHoldButton::update() {
  // The key only adds a hold: with it up, or in a pause, pressed stays as the base update left it.
  // A toggled hold survives a pause, because toggledOn is not touched there.
  TouchButton::update();
  bool held = false;
  if (!GamePaused()) {
    if (settings().values().sprintMode == SprintMode::Toggle) {
      if (ActionDown(NightAction::Sprint)) toggledOn = !toggledOn;
      held = toggledOn;
    } else {
      // Clearing the latch here means a later switch back to Toggle starts with the sprint let go.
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

void TouchControlsShown::update() {
  const tw::InputDevice d = tw::input().last_device();
  if (d == tw::InputDevice::Pad || d == tw::InputDevice::Keyboard) Show(false);
  else if (d == tw::InputDevice::Touch || d == tw::InputDevice::Mouse) Show(true);
}

void TouchControlsShown::Show(bool on) {
  // The walk through all children runs only on a change, not every frame.
  if (on == shown) return;
  shown = on;
  std::vector<tw::GameObject*> todo;
  for (const auto& c : controls)
    if (c) todo.push_back(c.get());
  while (!todo.empty()) {
    tw::GameObject* g = todo.back();
    todo.pop_back();
    for (auto* img : g->get_components<tw::Image>()) img->set_enabled(on);
    for (auto* spr : g->get_components<tw::SpriteRenderer>()) spr->set_enabled(on);
    for (std::size_t i = 0; g->child(i); ++i) todo.push_back(g->child(i));
  }
}

void TouchControlsShown::fields(tw::Fields& f) {
  f.add("controls", controls);
  f.add("shown", shown);
}

void TouchSizer::start() {
  authored_.clear();
  for (const auto& c : controls) {
    auto* r = c ? c->get_component<tw::RectTransform>() : nullptr;
    // A missing control still gets an empty entry, so both lists keep the same indices.
    authored_.push_back(r ? Authored{r->size_delta, r->anchored_position} : Authored{});
  }
}

void TouchSizer::late_update() {
  const float ppm = tw::screen_px_per_mm();
  const tw::SafeInsets safe = tw::screen_safe_insets();
  // The stored density starts at -1, so the first pass is applied.
  if (ppm == appliedPxPerMm_ && safe == appliedInsets_) return;
  appliedPxPerMm_ = ppm;
  appliedInsets_ = safe;
  const float least = minMm * ppm;
  for (std::size_t i = 0; i < controls.size() && i < authored_.size(); ++i) {
    auto* r = controls[i] ? controls[i]->get_component<tw::RectTransform>() : nullptr;
    if (!r) continue;
    const Authored& a = authored_[i];
    const float side = std::min(a.size.x, a.size.y);
    // With minMm 9 at 10 px per mm, least is 90: a 60 by 80 control gets k 1.5 and becomes 90 by
    // 120. Working from the authored numbers keeps repeated passes from compounding.
    const float k = side > 0 && side < least ? least / side : 1.0f;
    r->size_delta = a.size * k;
    tw::Vec2 p = a.position * k;
    // An axis moves only when both its anchors sit on the same edge; centred or stretched axes
    // keep their place.
    if (r->anchor_min.x == 0 && r->anchor_max.x == 0) p.x += safe.left;
    if (r->anchor_min.x == 1 && r->anchor_max.x == 1) p.x -= safe.right;
    if (r->anchor_min.y == 0 && r->anchor_max.y == 0) p.y += safe.bottom;
    if (r->anchor_min.y == 1 && r->anchor_max.y == 1) p.y -= safe.top;
    r->anchored_position = p;
  }
}

void TouchSizer::fields(tw::Fields& f) {
  f.add("controls", controls);
  f.add("minMm", minMm);
}

void HideAfter::update() {
  timer += tw::time().delta_time();
  if (timer < seconds) return;
  // The timer is not reset, so a sprite enabled again later is hidden on the next update.
  if (auto* r = get_component<tw::SpriteRenderer>(); r && r->enabled()) r->set_enabled(false);
}

void HideAfter::fields(tw::Fields& f) {
  f.add("seconds", seconds);
  f.add("timer", timer);
}
