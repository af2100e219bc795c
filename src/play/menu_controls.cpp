/*
 * Drives a column of buttons by keys, pad and mouse, with the index focused as the shared state.
 * Each update first repairs the focus, then applies the mouse, then the keys, and presses last.
 * late_update stacks the shown buttons and puts the frame on the focused one.
 */
#include "play/menu_controls.hpp"

#include "platform/core/input.hpp"
#include "platform/core/scene.hpp"

bool MenuControls::Leave() {
  if (left) return false;
  left = true;
  return true;
}

bool MenuControls::usable(int i) const {
  if (i < 0 || i >= static_cast<int>(buttons.size())) return false;
  tw::GameObject* g = buttons[static_cast<std::size_t>(i)].get();
  if (!g || !g->active_in_hierarchy()) return false;
  auto* b = g->get_component<tw::Button>();
  return b && b->interactable && b->enabled();
}

void MenuControls::MoveFocus(int by) {
  const int n = static_cast<int>(buttons.size());
  for (int k = 1; k <= n; ++k) {
    // Adding n before the second remainder keeps the index from going negative: with 3 buttons,
    // focus 0 and by -1, -1 becomes 2. At k = n the search is back at its start, so with nothing
    // usable the focus stays put.
    int i = ((focused + by * k) % n + n) % n;
    if (usable(i)) {
      focused = i;
      return;
    }
  }
}

void MenuControls::PressFocused() {
  // Checked again here because the PressFocused operation can arrive without an update before it.
  if (!usable(focused)) return;
  buttons[static_cast<std::size_t>(focused)]->get_component<tw::Button>()->click();
}

void MenuControls::start() { lastMouse_ = tw::input().mouse_position(); }

void MenuControls::update() {
  if (buttons.empty()) return;
  // The focused button may have been hidden (no game to continue): take the first usable one.
  if (!usable(focused)) {
    focused = 0;
    if (!usable(0)) MoveFocus(1);
  }
  const tw::Input& in = tw::input();
  const tw::Vec2 mouse = in.mouse_position();
  if (mouse.x != lastMouse_.x || mouse.y != lastMouse_.y) {
    lastMouse_ = mouse;
    if (tw::GameObject* over = tw::ui::pick(scene(), mouse))
      for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].get() == over && usable(static_cast<int>(i))) focused = static_cast<int>(i);
  }
  using tw::PadButton;
  if (in.key_down(tw::Key::Up) || in.key_down(tw::Key::W) || in.pad_button_down(PadButton::DPadUp)) MoveFocus(-1);
  if (in.key_down(tw::Key::Down) || in.key_down(tw::Key::S) || in.pad_button_down(PadButton::DPadDown)) MoveFocus(1);
  // Read after the moves, so Down and Enter in one frame press the newly focused button.
  if (in.key_down(tw::Key::Enter) || in.key_down(tw::Key::Space) || in.pad_button_down(PadButton::A)) PressFocused();
}

// After the updates: the column and the frame follow what changed in this very frame.
void MenuControls::late_update() {
  float y = firstY;
  for (const auto& ref : buttons) {
    tw::GameObject* g = ref.get();
    // A hidden button takes no step: with firstY 0, step 60 and the middle of three hidden, the
    // others sit at 0 and -60.
    if (!g || !g->active_self()) continue;
    if (auto* r = g->get_component<tw::RectTransform>()) r->anchored_position.y = y;
    y -= step;
  }
  if (!focusFrame) return;
  const bool show = usable(focused);
  if (focusFrame->active_self() != show) focusFrame->set_active(show);
  if (!show) return;
  auto* target = buttons[static_cast<std::size_t>(focused)]->get_component<tw::RectTransform>();
  auto* frame = focusFrame->get_component<tw::RectTransform>();
  if (target && frame) {
    // An anchored position is relative to its anchors, so the frame needs the button's anchors too
    // to land on it.
    frame->anchor_min = target->anchor_min;
    frame->anchor_max = target->anchor_max;
    frame->anchored_position = target->anchored_position;
  }
}

void MenuControls::fields(tw::Fields& f) {
  f.add("buttons", buttons);
  f.add("focusFrame", focusFrame);
  f.add("focused", focused);
  f.add("left", left);
  f.add("firstY", firstY);
  f.add("step", step);
  f.op("MoveUp", [this] { MoveFocus(-1); });
  f.op("MoveDown", [this] { MoveFocus(1); });
  f.op("PressFocused", [this] { PressFocused(); });
}
