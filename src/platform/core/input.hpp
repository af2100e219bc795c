#pragma once
// Keys, the primary mouse button, touches and the on-screen joystick. Real events (SDL) and
// injected ones (tests, console, autoplayer) go through the same queue and are applied at the
// start of a frame.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"

namespace tw {

enum class Key {
  None,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Num0,
  Num1,
  Num2,
  Num3,
  Num4,
  Num5,
  Num6,
  Num7,
  Num8,
  Num9,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Backspace,
  Escape,
  Up,
  Down,
  Left,
  Right,
  Space,
  Enter,
  LeftShift,
  Tab,
  Count
};

// "W", "F8", "Backspace", "LeftShift", "0"... ; Key::None when unknown.
Key key_from_name(std::string_view name);
const char* key_name(Key k);

// A game controller's buttons, by their place on an Xbox-style pad (SDL's game controller
// names); the triggers count as buttons once pressed past half way.
enum class PadButton {
  A,
  B,
  X,
  Y,
  Back,
  Guide,
  Start,
  LeftStick,
  RightStick,
  LeftShoulder,
  RightShoulder,
  DPadUp,
  DPadDown,
  DPadLeft,
  DPadRight,
  LeftTrigger,
  RightTrigger,
  Count
};
// "A", "Start", "DPadUp", "LeftTrigger"... ; PadButton::Count when unknown.
PadButton pad_button_from_name(std::string_view name);
const char* pad_button_name(PadButton b);

// What the player touched last: the game hides its touch controls while a pad or the keys are
// in use and shows them again on the next touch.
enum class InputDevice { None, Touch, Mouse, Keyboard, Pad };

// Canceled: the touch was taken away rather than lifted (the window lost focus). It ends the
// touch like Ended, but controls let go of it without acting on it.
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// Ended or Canceled: the touch's last frame in touches().
inline bool touch_ended(TouchPhase p) { return p == TouchPhase::Ended || p == TouchPhase::Canceled; }

struct Touch {
  int id = 0;
  Vec2 position;  // logical screen pixels, y down
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  // Sees every event as it is pushed and each change of the joystick override, in order (an
  // input recorder). Called from the push functions; it must not push events itself.
  struct Observer {
    virtual ~Observer() = default;
    virtual void key(Key k, bool down) = 0;
    virtual void mouse_button(bool down) = 0;
    virtual void mouse_move(Vec2 pos) = 0;
    virtual void touch(int id, Vec2 pos, TouchPhase phase) = 0;
    virtual void joystick(std::optional<Vec2> value) = 0;
    virtual void release_all() = 0;
    virtual void pad_button(PadButton b, bool down) = 0;
    virtual void pad_stick(Vec2 v) = 0;
    virtual void pad_connected(bool connected) = 0;
    virtual void focus_lost() = 0;
  };
  // nullptr for none. The observer must outlive its registration.
  void set_observer(Observer* o) { observer_ = o; }

  bool key(Key k) const { return held_[idx(k)]; }
  // Went down this frame; inside a fixed step: went down since the previous fixed step,
  // seen by exactly one fixed step.
  bool key_down(Key k) const;
  bool key_up(Key k) const { return up_[idx(k)]; }

  bool mouse_button() const { return mouse_held_; }
  bool mouse_button_down() const;
  bool mouse_button_up() const { return mouse_up_; }
  // The button went up this frame because release_all let go of it, not the player.
  bool mouse_button_canceled() const { return mouse_canceled_; }
  Vec2 mouse_position() const { return mouse_pos_; }  // logical screen pixels, y down

  const std::vector<Touch>& touches() const { return touches_; }
  int touch_count() const { return static_cast<int>(touches_.size()); }

  // What steers in place of the on-screen joystick: an injected value (console, autoplayer),
  // else a game controller's left stick pushed out of its dead zone; nullopt when neither.
  std::optional<Vec2> joystick_override() const;

  // A game controller: buttons as keys are (held, went down with the same fixed-step latch),
  // the left stick (-1..1 per axis, y up, no dead zone applied).
  bool pad_button(PadButton b) const { return b < PadButton::Count && pad_held_[pidx(b)]; }
  bool pad_button_down(PadButton b) const;
  Vec2 pad_stick() const { return pad_stick_; }
  bool pad_connected() const { return pad_count_ > 0; }
  static constexpr float kPadDeadZone = 0.25f;

  // The window lost focus (or the game went to the background) this frame.
  bool focus_lost() const { return focus_lost_; }
  InputDevice last_device() const { return last_device_; }

  // Event entry points, applied at the start of the next frame.
  void push_key(Key k, bool down);
  void push_mouse_button(bool down);
  void push_mouse_move(Vec2 pos);
  void push_touch(int id, Vec2 pos, TouchPhase phase);  // Began, Moved, Ended or Canceled
  void set_joystick_override(std::optional<Vec2> v);
  void push_pad_button(PadButton b, bool down);
  void push_pad_stick(Vec2 v);
  // A controller came (+1) or went (-1); when the last one goes its buttons and stick let go.
  void push_pad_connected(bool connected);
  void push_focus_lost();
  // Releases everything held (the window lost focus); touches end as Canceled.
  void release_all();

  // Called by the engine.
  void begin_frame();
  void end_fixed_step();

 private:
  static std::size_t idx(Key k) { return static_cast<std::size_t>(k); }
  static std::size_t pidx(PadButton b) { return static_cast<std::size_t>(b); }
  struct Event {
    enum Kind { KeyEv, MouseButton, MouseMove, TouchEv, PadButtonEv, PadStick, PadConnect, FocusLost } kind;
    PadButton pad = PadButton::Count;
    Key key = Key::None;
    bool down = false;
    bool canceled = false;
    Vec2 pos;
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
  };
  static constexpr std::size_t kKeys = static_cast<std::size_t>(Key::Count);
  std::array<bool, kKeys> held_{};
  std::array<bool, kKeys> down_{};
  std::array<bool, kKeys> up_{};
  std::array<bool, kKeys> latch_{};
  bool mouse_held_ = false, mouse_down_ = false, mouse_up_ = false, mouse_latch_ = false;
  bool mouse_canceled_ = false;
  Vec2 mouse_pos_;
  std::vector<Touch> touches_;
  std::vector<Event> queue_;
  std::optional<Vec2> joystick_override_;
  Observer* observer_ = nullptr;
  bool releasing_ = false;  // release_all's own pushes are one event to the observer
  static constexpr std::size_t kPad = static_cast<std::size_t>(PadButton::Count);
  std::array<bool, kPad> pad_held_{};
  std::array<bool, kPad> pad_down_{};
  std::array<bool, kPad> pad_latch_{};
  Vec2 pad_stick_;
  int pad_count_ = 0;
  bool focus_lost_ = false;
  InputDevice last_device_ = InputDevice::None;
};

Input& input();

}  // namespace tw
