/*
 * Keeps one focused index into a list of buttons and moves it by keyboard, pad or mouse. on_enable
 * picks the first usable item, update turns input into moves, adjustments and presses, and
 * late_update then lays the frame over whatever ended up focused. They share the test in usable,
 * so a missing, hidden or disabled button is skipped by moves and cannot be pressed.
 */
#include "play/focus_column.hpp"

#include "platform/core/input.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"
#include "play/settings_screen.hpp"

bool FocusColumn::usable(int i) const {
  // The range test comes first because focused is a public field and items can change, so the
  // index may lie outside the list.
  if (i < 0 || i >= static_cast<int>(items.size())) return false;
  tw::GameObject* g = items[static_cast<std::size_t>(i)].get();
  if (!g || !g->active_in_hierarchy()) return false;
  auto* b = g->get_component<tw::Button>();
  return b && b->interactable && b->enabled();
}

void FocusColumn::MoveFocus(int by) {
  const int n = static_cast<int>(items.size());
  for (int k = 1; k <= n; ++k) {
    // The remainder of a negative number is negative in C++, so n is added back: with four items,
    // going up from 0 gives -1, then 3, the last item. An empty list never gets here, which keeps
    // n from being a zero divisor.
    int i = ((focused + by * k) % n + n) % n;
    if (usable(i)) {
      focused = i;
      return;
    }
  }
}

void FocusColumn::PressFocused() {
  if (usable(focused)) items[static_cast<std::size_t>(focused)]->get_component<tw::Button>()->click();
}

void FocusColumn::AdjustFocused(int by) {
  if (!usable(focused)) return;
  if (auto* row = items[static_cast<std::size_t>(focused)]->get_component<SettingRow>()) row->Adjust(by);
}

// Each opening starts at the top, and a resting mouse does not take the focus.
void FocusColumn::on_enable() {
  focused = 0;
  if (!usable(0)) MoveFocus(1);
  lastMouse_ = tw::input().mouse_position();
  enabledFrame_ = tw::time().frame_count();
}

void FocusColumn::update() {
  if (items.empty() || frozen || tw::time().frame_count() == enabledFrame_) return;
  if (!usable(focused)) MoveFocus(1);
  const tw::Input& in = tw::input();
  const tw::Vec2 mouse = in.mouse_position();
  if (mouse.x != lastMouse_.x || mouse.y != lastMouse_.y) {
    lastMouse_ = mouse;
    // The pointer may hit a child of a button, so the direct parent of the hit is compared too.
    if (tw::GameObject* over = tw::ui::pick(scene(), mouse))
      for (std::size_t i = 0; i < items.size(); ++i)
        if ((items[i].get() == over || (over->parent() && items[i].get() == over->parent())) &&
            usable(static_cast<int>(i)))
          focused = static_cast<int>(i);
  }
  using tw::Key;
  using tw::PadButton;
  if (in.key_down(Key::Up) || in.key_down(Key::W) || in.pad_button_down(PadButton::DPadUp)) MoveFocus(-1);
  if (in.key_down(Key::Down) || in.key_down(Key::S) || in.pad_button_down(PadButton::DPadDown)) MoveFocus(1);
  if (in.key_down(Key::Left) || in.key_down(Key::A) || in.pad_button_down(PadButton::DPadLeft)) AdjustFocused(-1);
  if (in.key_down(Key::Right) || in.key_down(Key::D) || in.pad_button_down(PadButton::DPadRight)) AdjustFocused(1);
  if (in.key_down(Key::Enter) || in.key_down(Key::Space) || in.pad_button_down(PadButton::A)) PressFocused();
}

void FocusColumn::late_update() {
  if (!focusFrame) return;
  const bool show = usable(focused);
  if (focusFrame->active_self() != show) focusFrame->set_active(show);
  if (!show) return;
  auto* target = items[static_cast<std::size_t>(focused)]->get_component<tw::RectTransform>();
  auto* frame = focusFrame->get_component<tw::RectTransform>();
  if (target && frame) {
    frame->anchor_min = target->anchor_min;
    frame->anchor_max = target->anchor_max;
    frame->pivot = target->pivot;
    frame->anchored_position = target->anchored_position;
    // The frame is 12 wider and 10 taller than the item, so it shows around the edges.
    frame->size_delta = target->size_delta + tw::Vec2{12, 10};
  }
}

void FocusColumn::fields(tw::Fields& f) {
  f.add("items", items);
  f.add("focusFrame", focusFrame);
  f.add("focused", focused);
  f.add("frozen", frozen);
  f.op("MoveUp", [this] { MoveFocus(-1); });
  f.op("MoveDown", [this] { MoveFocus(1); });
  f.op("PressFocused", [this] { PressFocused(); });
}
