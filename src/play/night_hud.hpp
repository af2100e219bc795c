#pragma once
// Our own HUD pieces of the night, each a small reader of the game's state: what is left to
// find, how long the eye still needs, what the health bar says while the player is dead, the
// night's weekday at its start, and a short mark of each bite.
#include <string>
#include <vector>

#include "platform/core/input.hpp"
#include "platform/core/object.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/ui.hpp"

class movement;
class LookAt;
class TouchButton;

// "3 / 5": totems still standing of the night's count.
class TotemCounter : public tw::Component {
  TW_COMPONENT(TotemCounter)
 public:
  tw::Ref<movement> player;
  tw::Ref<tw::Text> label;
  void update() override;
  void fields(tw::Fields& f) override;
};

// The eye button's radial fill: empty at use, full again when the eye is ready; and the whole
// seconds left on its label while it recharges.
class EyeRecharge : public tw::Component {
  TW_COMPONENT(EyeRecharge)
 public:
  tw::Ref<LookAt> eye;
  tw::Ref<tw::Image> fill;  // a radial image
  tw::Ref<tw::Text> label;  // optional
  float elapsed = 0;        // game seconds since the eye was used; counts only while not ready
  void update() override;
  void fields(tw::Fields& f) override;
};

// The health bar reads the lives, which are set back to full the moment the last one is lost;
// while the player is dead it shows empty instead. Runs after the bar's own update.
class HealthWhileDead : public tw::Component {
  TW_COMPONENT(HealthWhileDead)
 public:
  tw::Ref<movement> player;
  tw::Ref<tw::Image> img;
  void late_update() override;
  void fields(tw::Fields& f) override;
};

// The night's weekday in a corner for a few seconds at the start, then faded out.
class NightTitle : public tw::Component {
  TW_COMPONENT(NightTitle)
 public:
  tw::Ref<tw::Text> label;
  std::vector<std::string> days;  // one per night, the first night first
  float showFor = 4;              // game seconds at full strength
  float fadeFor = 1.5f;           // then this long to nothing
  float shown = 0;
  void start() override;
  void update() override;
  void fields(tw::Fields& f) override;
};

// Feedback of a bite: the player's sprite blinks pale twice (under three blinks a second, no
// red), and a mark at the screen's edge points to where the dog came from.
class HitFeedback : public tw::Component {
  TW_COMPONENT(HitFeedback)
 public:
  tw::Ref<movement> player;
  tw::Ref<tw::SpriteRenderer> sprite;  // the player's
  tw::Ref<tw::RectTransform> mark;     // the edge mark, hidden between bites
  tw::Ref<tw::Image> markImage;
  float blinkPeriod = 0.4f;  // seconds per blink: 2.5 a second
  int blinks = 2;
  float markTime = 1.2f;  // seconds the mark shows
  float edgeInset = 60;   // px from the screen's edge
  float timer = -1;       // seconds since the last bite; below 0 nothing shows
  int lastLives = -1;
  tw::Vec2 from;  // the biting dog's position
  void update() override;
  void fields(tw::Fields& f) override;

 private:
  bool wasKnocked_ = false;
  tw::Color savedColor_ = tw::Color::white();  // the sprite before the blink
  bool savedLit_ = true;
};

// Key names on the buttons ("Space", "E", "Shift") while a keyboard is in use: shown from the
// first key press, hidden again from the first touch.
class KeyboardHints : public tw::Component {
  TW_COMPONENT(KeyboardHints)
 public:
  std::vector<tw::Ref<tw::GameObject>> labels;
  bool keyboard = false;  // the last input was a key
  void start() override;
  void update() override;
  void fields(tw::Fields& f) override;
};

// The first night's hint line per control ("Move", "Attack", ...): each fades out after the
// control's first use. The scene names the keys of each line; a touch on its button counts too.
class FirstUseHints : public tw::Component {
  TW_COMPONENT(FirstUseHints)
 public:
  struct Hint {
    tw::Ref<tw::Text> label;
    std::vector<tw::Key> keys;
    tw::Ref<tw::Button> button;  // optional
    tw::Ref<TouchButton> hold;   // optional: a hold button drawn in the world
    bool joystick = false;       // the on-screen stick counts as a use
    float fade = 1;              // 1 shown, 0 gone
    bool used = false;
  };
  std::vector<Hint> hints;
  tw::Ref<tw::Joystick> stick;
  float fadeFor = 1.0f;  // game seconds
  int onlyNight = 1;     // shown only on this night
  void start() override;
  void update() override;
  void fields(tw::Fields& f) override;
};

// One joystick at a time: the ring waits in its corner and jumps to the finger that steers,
// its knob showing the push; released, it goes back to its corner.
class JoystickRing : public tw::Component {
  TW_COMPONENT(JoystickRing)
 public:
  tw::Ref<tw::Joystick> stick;
  tw::Ref<tw::RectTransform> ring;  // anchored at its parent's lower left
  tw::Ref<tw::RectTransform> knob;  // child of the ring, anchored at its centre
  tw::Vec2 home;                    // the ring's place at rest, taken at start
  void start() override;
  void late_update() override;
  void fields(tw::Fields& f) override;
};
