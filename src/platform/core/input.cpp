/*
 * Turns device events into input state that holds still for a frame. The push functions tell the
 * observer and queue an Event; begin_frame then clears the last frame's edges and applies the
 * queue in order, so pushed input shows only after it has run. The joystick override is the
 * exception and acts at once. Presses are kept twice, as a per-frame edge and as a latch for fixed
 * steps, and the query functions choose by time().in_fixed_step(). end_fixed_step clears the
 * latches.
 */
#include "platform/core/input.hpp"

#include <algorithm>
#include <cstring>

#include "platform/core/time.hpp"

namespace tw {

namespace {
const char* const kKeyNames[] = {
    "None", "A",         "B",      "C",  "D",    "E",    "F",     "G",     "H",     "I",         "J",   "K",
    "L",    "M",         "N",      "O",  "P",    "Q",    "R",     "S",     "T",     "U",         "V",   "W",
    "X",    "Y",         "Z",      "0",  "1",    "2",    "3",     "4",     "5",     "6",         "7",   "8",
    "9",    "F1",        "F2",     "F3", "F4",   "F5",   "F6",    "F7",    "F8",    "F9",        "F10", "F11",
    "F12",  "Backspace", "Escape", "Up", "Down", "Left", "Right", "Space", "Enter", "LeftShift", "Tab"};
// Key values index the table directly. The assertion catches a wrong count, not a wrong order, so
// a new key goes in the same place in both.
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == static_cast<std::size_t>(Key::Count));

const char* const kPadNames[] = {"A",
                                 "B",
                                 "X",
                                 "Y",
                                 "Back",
                                 "Guide",
                                 "Start",
                                 "LeftStick",
                                 "RightStick",
                                 "LeftShoulder",
                                 "RightShoulder",
                                 "DPadUp",
                                 "DPadDown",
                                 "DPadLeft",
                                 "DPadRight",
                                 "LeftTrigger",
                                 "RightTrigger"};
static_assert(sizeof(kPadNames) / sizeof(kPadNames[0]) == static_cast<std::size_t>(PadButton::Count));

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}
}  // namespace

Key key_from_name(std::string_view name) {
  for (std::size_t i = 1; i < static_cast<std::size_t>(Key::Count); ++i)
    if (iequals(name, kKeyNames[i])) return static_cast<Key>(i);
  if (iequals(name, "Return")) return Key::Enter;
  if (iequals(name, "Shift")) return Key::LeftShift;
  if (iequals(name, "Esc")) return Key::Escape;
  // Alpha7 becomes Num0 + 7, so Num0 to Num9 must stay consecutive. The length test turns Alpha10
  // into None.
  if (name.size() == 6 && iequals(name.substr(0, 5), "Alpha") && name[5] >= '0' && name[5] <= '9')
    return static_cast<Key>(static_cast<int>(Key::Num0) + (name[5] - '0'));
  return Key::None;
}

const char* key_name(Key k) {
  auto i = static_cast<std::size_t>(k);
  return i < static_cast<std::size_t>(Key::Count) ? kKeyNames[i] : "None";
}

void Input::set_joystick_override(std::optional<Vec2> v) {
  // Equal when both are empty or both hold the same x and y; the order of the tests keeps an empty
  // optional from being read. The observer hears only changes.
  const bool same = v.has_value() == joystick_override_.has_value() &&
                    (!v || (v->x == joystick_override_->x && v->y == joystick_override_->y));
  joystick_override_ = v;
  if (observer_ && !same) observer_->joystick(v);
}

PadButton pad_button_from_name(std::string_view name) {
  for (std::size_t i = 0; i < static_cast<std::size_t>(PadButton::Count); ++i)
    if (iequals(name, kPadNames[i])) return static_cast<PadButton>(i);
  return PadButton::Count;
}

const char* pad_button_name(PadButton b) {
  auto i = static_cast<std::size_t>(b);
  return i < static_cast<std::size_t>(PadButton::Count) ? kPadNames[i] : "None";
}

std::optional<Vec2> Input::joystick_override() const {
  // An override wins even when it is zero; the stick counts only beyond the dead zone, compared as
  // squares to avoid a root.
  if (joystick_override_) return joystick_override_;
  if (pad_stick_.sqr_length() > kPadDeadZone * kPadDeadZone) return pad_stick_;
  return std::nullopt;
}

bool Input::pad_button_down(PadButton b) const {
  if (b >= PadButton::Count) return false;
  return time().in_fixed_step() ? pad_latch_[pidx(b)] : pad_down_[pidx(b)];
}

void Input::push_pad_button(PadButton b, bool down) {
  if (observer_ && !releasing_) observer_->pad_button(b, down);
  Event e{};
  e.kind = Event::PadButtonEv;
  e.pad = b;
  e.down = down;
  queue_.push_back(e);
}

void Input::push_pad_stick(Vec2 v) {
  if (observer_ && !releasing_) observer_->pad_stick(v);
  Event e{};
  e.kind = Event::PadStick;
  e.pos = v;
  queue_.push_back(e);
}

void Input::push_pad_connected(bool connected) {
  if (observer_) observer_->pad_connected(connected);
  Event e{};
  e.kind = Event::PadConnect;
  e.down = connected;
  queue_.push_back(e);
}

void Input::push_focus_lost() {
  if (observer_) observer_->focus_lost();
  Event e{};
  e.kind = Event::FocusLost;
  queue_.push_back(e);
}

void Input::push_key(Key k, bool down) {
  if (observer_ && !releasing_) observer_->key(k, down);
  Event e{};
  e.kind = Event::KeyEv;
  e.key = k;
  e.down = down;
  queue_.push_back(e);
}
void Input::push_mouse_button(bool down) {
  if (observer_ && !releasing_) observer_->mouse_button(down);
  Event e{};
  e.kind = Event::MouseButton;
  e.down = down;
  queue_.push_back(e);
}
void Input::push_mouse_move(Vec2 pos) {
  if (observer_ && !releasing_) observer_->mouse_move(pos);
  Event e{};
  e.kind = Event::MouseMove;
  e.pos = pos;
  queue_.push_back(e);
}
void Input::push_touch(int id, Vec2 pos, TouchPhase phase) {
  if (observer_ && !releasing_) observer_->touch(id, pos, phase);
  Event e{};
  e.kind = Event::TouchEv;
  e.id = id;
  e.pos = pos;
  e.phase = phase;
  queue_.push_back(e);
}

void Input::release_all() {
  if (observer_) observer_->release_all();
  // The observer has heard of the release as a whole, so the pushes below stay silent for it. They
  // only queue; the held state changes in the next begin_frame.
  releasing_ = true;
  for (std::size_t i = 0; i < kKeys; ++i)
    if (held_[i]) push_key(static_cast<Key>(i), false);
  if (mouse_held_) {
    push_mouse_button(false);
    // Marks the event just queued, so that begin_frame can tell this release from an ordinary one
    // through mouse_canceled_.
    queue_.back().canceled = true;
  }
  // Touches that already ended are skipped, since the next begin_frame erases them.
  for (const Touch& t : touches_)
    if (!touch_ended(t.phase)) push_touch(t.id, t.position, TouchPhase::Canceled);
  for (std::size_t i = 0; i < kPad; ++i)
    if (pad_held_[i]) push_pad_button(static_cast<PadButton>(i), false);
  if (pad_stick_.sqr_length() > 0) push_pad_stick({});
  releasing_ = false;
}

bool Input::key_down(Key k) const {
  auto i = idx(k);
  if (i >= kKeys) return false;
  // If a press arrives in a frame that runs no fixed step, down_ is cleared by the next
  // begin_frame but latch_ waits; the next fixed step reads true, until end_fixed_step clears it.
  return time().in_fixed_step() ? latch_[i] : down_[i];
}

bool Input::mouse_button_down() const { return time().in_fixed_step() ? mouse_latch_ : mouse_down_; }

void Input::end_fixed_step() {
  latch_.fill(false);
  pad_latch_.fill(false);
  mouse_latch_ = false;
}

void Input::begin_frame() {
  // Edges last one frame. The latches are left alone, because a fixed step may not have read them
  // yet.
  down_.fill(false);
  up_.fill(false);
  mouse_down_ = mouse_up_ = mouse_canceled_ = false;
  pad_down_.fill(false);
  focus_lost_ = false;
  touches_.erase(std::remove_if(touches_.begin(), touches_.end(), [](const Touch& t) { return touch_ended(t.phase); }),
                 touches_.end());
  for (Touch& t : touches_) t.phase = TouchPhase::Stationary;

  std::vector<Event> later;  // a touch that began and ended within one frame ends next frame
  for (const Event& e : queue_) {
    switch (e.kind) {
      case Event::KeyEv: {
        auto i = idx(e.key);
        if (e.key == Key::None || i >= kKeys) break;
        // Comparing with held_ drops key repeats. A press and release in one batch set both down_
        // and up_ and leave held_ false, so a quick tap is still seen.
        if (e.down && !held_[i]) {
          down_[i] = true;
          latch_[i] = true;
          last_device_ = InputDevice::Keyboard;
        } else if (!e.down && held_[i]) {
          up_[i] = true;
        }
        held_[i] = e.down;
        break;
      }
      case Event::MouseButton:
        if (e.down && !mouse_held_) {
          mouse_down_ = true;
          mouse_latch_ = true;
          last_device_ = InputDevice::Mouse;
        } else if (!e.down && mouse_held_) {
          mouse_up_ = true;
          mouse_canceled_ = e.canceled;
        }
        mouse_held_ = e.down;
        break;
      case Event::MouseMove: mouse_pos_ = e.pos; break;
      case Event::TouchEv: {
        auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.id == e.id; });
        if (e.phase == TouchPhase::Began) {
          last_device_ = InputDevice::Touch;
          if (it == touches_.end()) touches_.push_back({e.id, e.pos, TouchPhase::Began});
          else it->position = e.pos;
        } else if (it != touches_.end()) {
          if (touch_ended(e.phase) && it->phase == TouchPhase::Began) {
            // Ending it now would hide Began. A tap pushed whole before frame 10 reads Began in
            // frame 10 and Ended in frame 11.
            later.push_back(e);
            break;
          }
          if (touch_ended(it->phase)) break;  // already ended this frame (lifted, then focus lost)
          it->position = e.pos;
          // A touch that moves in its first frame takes the new position but stays Began.
          if (touch_ended(e.phase)) it->phase = e.phase;
          else if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
        }
        break;
      }
      case Event::PadButtonEv: {
        auto i = pidx(e.pad);
        if (i >= kPad) break;
        if (e.down && !pad_held_[i]) {
          pad_down_[i] = true;
          pad_latch_[i] = true;
          last_device_ = InputDevice::Pad;
        }
        pad_held_[i] = e.down;
        break;
      }
      case Event::PadStick:
        // Each axis is clamped alone, so a diagonal can be about 1.41 long.
        pad_stick_ = {clampf(e.pos.x, -1, 1), clampf(e.pos.y, -1, 1)};
        // Drift inside the dead zone does not take over last_device_.
        if (pad_stick_.sqr_length() > kPadDeadZone * kPadDeadZone) last_device_ = InputDevice::Pad;
        break;
      case Event::PadConnect:
        pad_count_ = e.down ? pad_count_ + 1 : (pad_count_ > 0 ? pad_count_ - 1 : 0);
        // Pads share one set of buttons and one stick, so these are cleared only when the last pad
        // goes. Otherwise a button held while unplugging could stay held.
        if (pad_count_ == 0) {
          pad_held_.fill(false);
          pad_stick_ = {};
        }
        break;
      case Event::FocusLost: focus_lost_ = true; break;
    }
  }
  // Postponed endings lead the queue, ahead of events pushed after this call.
  queue_ = std::move(later);
}

}  // namespace tw
