/*
 * Shows the night's state on screen by polling the player, the eye and the input each frame;
 * nothing here is notified of an event, so changes such as a bite or the start of a recharge are
 * inferred by comparing with what was seen before. The health override and the joystick ring work
 * in the late update, after the ordinary updates have written their values. Timers count game
 * time, and references that may be absent are checked before use.
 */
#include "play/night_hud.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/keys.hpp"
#include "platform/core/prefs.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"
#include "play/access_settings.hpp"
#include "play/game_settings.hpp"
#include "play/movement.hpp"
#include "play/sprint.hpp"
#include "world/look_at.hpp"

// ---- TotemCounter ----

void TotemCounter::update() {
  if (!player || !label) return;
  // No count stored (a night read as 0) shows a dash: nothing to count against.
  if (player->pages2 <= 0) {
    label->text = "-";
    return;
  }
  // With pages2 at 5 and currPages at 2 this reads "3 / 5". The floor at 0 keeps an overshoot from
  // showing a negative count.
  const int left = std::max(0, player->pages2 - player->currPages);
  label->text = std::to_string(left) + " / " + std::to_string(player->pages2);
}

void TotemCounter::fields(tw::Fields& f) {
  f.add("player", player);
  f.add("label", label);
}

// ---- EyeRecharge ----

void EyeRecharge::update() {
  if (!eye || !fill) return;
  const float total = eye->coolDownDur;
  if (eye->ready) {
    // Resetting on every ready frame makes the count begin from zero on the first frame the eye is
    // not ready, with no signal needed from the eye.
    elapsed = 0;
    fill->fill_amount = 1;
    if (label) label->text.clear();
    return;
  }
  elapsed += tw::time().delta_time();
  // A cooldown of zero or less counts as full, which avoids dividing by it.
  const float k = total > 0 ? std::clamp(elapsed / total, 0.0f, 1.0f) : 1.0f;
  fill->fill_amount = k;
  // Rounded up, so 2.8 seconds left shows 3, and 0 appears only once the whole cooldown has been
  // counted.
  if (label) label->text = std::to_string(static_cast<int>(std::ceil(std::max(0.0f, total - elapsed))));
}

void EyeRecharge::fields(tw::Fields& f) {
  f.add("eye", eye);
  f.add("fill", fill);
  f.add("label", label);
  f.add("elapsed", elapsed);
}

// ---- HealthWhileDead ----

void HealthWhileDead::late_update() {
  if (!player || !img) return;
  // Either sign of death is enough. Only the drawn fill is overridden; the lives stay untouched.
  if (player->playerIsDead || player->playerState == movement::State::Death) img->fill_amount = 0;
}

void HealthWhileDead::fields(tw::Fields& f) {
  f.add("player", player);
  f.add("img", img);
}

// ---- NightTitle ----

void NightTitle::start() {
  if (!label) return;
  const int night = tw::prefs().get_int(keys::kLevel, keys::kFirstNight);
  // Nights count from 1 and the list from 0, so the range is checked before the subtraction is
  // used as an index.
  if (night >= 1 && night <= static_cast<int>(days.size())) label->text = days[static_cast<std::size_t>(night - 1)];
  else label->text.clear();  // a night we have no name for shows nothing
}

void NightTitle::update() {
  if (!label) return;
  shown += tw::time().delta_time();
  // With showFor 4 and fadeFor 1.5, 4.75 seconds gives a fade of 0.5, so the label is at half
  // strength. Before showFor the negative quotient clamps to 0; a fadeFor of 0 cuts the label off
  // without dividing.
  const float fade = fadeFor > 0 ? std::clamp((shown - showFor) / fadeFor, 0.0f, 1.0f) : (shown > showFor ? 1.f : 0.f);
  label->color.a = 1 - fade;
  if (fade >= 1) label->game_object().set_active(false);
}

void NightTitle::fields(tw::Fields& f) {
  f.add("label", label);
  f.add("showFor", showFor);
  f.add("fadeFor", fadeFor);
  f.add("shown", shown);
}

// ---- HitFeedback ----

namespace {

// Returns the given point itself when no live dog exists, which the caller sees as a zero
// direction and then hides the mark.
tw::Vec2 nearest_dog(tw::Scene& s, tw::Vec2 at) {
  tw::Vec2 best = at;
  float best_d = std::numeric_limits<float>::max();
  for (tw::GameObject* d : s.find_all_with_tag("Dog")) {
    if (d->is_template() || d->destroying()) continue;
    const tw::Vec2 p = d->transform().position().xy();
    const float k = tw::Vec2::distance(p, at);
    if (k < best_d) {
      best_d = k;
      best = p;
    }
  }
  return best;
}

}  // namespace

void HitFeedback::update() {
  if (!player) return;
  const bool knocked = player->playerState == movement::State::KnockBack;
  // A bite is a drop in lives or a fresh entry into KnockBack, so one that shows no drop can still
  // register. lastLives starts at -1 so that the first reading is not taken for a drop.
  const bool bitten = (lastLives >= 0 && player->lives < lastLives) || (knocked && !wasKnocked_);
  lastLives = player->lives;
  wasKnocked_ = knocked;
  if (bitten) {
    // The look is saved only when no feedback is running. A second bite during a blink would
    // otherwise store the pale colour as the normal one and leave the sprite stuck with it.
    if (timer < 0 && sprite) {
      savedColor_ = sprite->color;
      savedLit_ = sprite->lit;
    }
    timer = 0;
    from = nearest_dog(scene(), player->transform().position().xy());
  }
  if (timer < 0) return;
  timer += tw::time().delta_time();

  // Blink: the first half of each period drawn unlit (bright in the dark), pale, never red;
  // between blinks and after them the sprite looks as it did before the bite.
  const bool on =
      timer < blinkPeriod * static_cast<float>(blinks) && std::fmod(timer, blinkPeriod) < blinkPeriod * 0.5f;
  // With a period of 0.4 and 2 blinks, pulse is 0.8 seconds: the sprite is pale from 0 to 0.2 and
  // from 0.4 to 0.6, while the gentle swell peaks once, at 0.4.
  const float pulse = blinkPeriod * static_cast<float>(blinks);
  if (access().reduceFlashing && sprite) {
    // One slow swell towards the pale colour and back, lit as before: no blink.
    const float w = timer < pulse ? std::sin(3.14159265f * timer / pulse) * 0.6f : 0.0f;
    const tw::Color pale{0.92f, 0.94f, 1.0f, savedColor_.a};
    sprite->lit = savedLit_;
    sprite->color = {savedColor_.r + (pale.r - savedColor_.r) * w, savedColor_.g + (pale.g - savedColor_.g) * w,
                     savedColor_.b + (pale.b - savedColor_.b) * w, savedColor_.a};
  } else if (sprite) {
    sprite->lit = on ? false : savedLit_;
    sprite->color = on ? tw::Color{0.92f, 0.94f, 1.0f, savedColor_.a} : savedColor_;
  }

  if (mark && markImage) {
    const float k = std::clamp(timer / std::max(markTime, 1e-3f), 0.0f, 1.0f);
    markImage->color.a = 1 - k;
    if (access().reduceFlashing) markImage->color.a *= std::clamp(timer / 0.25f, 0.0f, 1.0f);  // fades in too
    // The dog's position is fixed at the bite but the player's is read every frame, so the mark
    // turns as the player moves.
    tw::Vec2 dir = from - player->transform().position().xy();
    const float len = dir.length();
    mark->game_object().set_active(k < 1 && len > 1e-3f);
    if (len > 1e-3f) {
      dir = dir / len;
      // Onto the rectangle inside the screen's edge, in the canvas's centred units.
      const tw::Vec2 half{640 - edgeInset, 360 - edgeInset};
      // The nearer edge decides the distance. With an inset of 60, half is 580 by 300; a direction
      // of (0.6, 0.8) gives 966.7 and 375, so t is 375 and the mark sits at (225, 300). The tiny
      // floor avoids dividing by zero when the direction runs along one axis.
      const float t = std::min(half.x / std::max(std::fabs(dir.x), 1e-4f), half.y / std::max(std::fabs(dir.y), 1e-4f));
      mark->anchored_position = dir * t;
    }
  }
  // Runs until the longer effect is over. By this pass the sprite code above has already put the
  // saved look back, so stopping here leaves nothing pale.
  if (timer > std::max(markTime, blinkPeriod * static_cast<float>(blinks))) timer = -1;
}

void HitFeedback::fields(tw::Fields& f) {
  f.add("player", player);
  f.add("sprite", sprite);
  f.add("mark", mark);
  f.add("markImage", markImage);
  f.add("blinkPeriod", blinkPeriod);
  f.add("blinks", blinks);
  f.add("markTime", markTime);
  f.add("edgeInset", edgeInset);
  f.add("timer", timer);
  f.add("lastLives", lastLives);
}

// ---- KeyboardHints ----

namespace {

bool any_key_down() {
  static constexpr tw::Key kKeys[] = {tw::Key::W,     tw::Key::A,    tw::Key::S,         tw::Key::D,
                                      tw::Key::Space, tw::Key::E,    tw::Key::LeftShift, tw::Key::Enter,
                                      tw::Key::Up,    tw::Key::Down, tw::Key::Left,      tw::Key::Right};
  for (tw::Key k : kKeys)
    if (tw::input().key_down(k)) return true;
  for (tw::Key k : settings().values().keys)  // the player's own bindings
    if (tw::input().key_down(k)) return true;
  return false;
}

bool touch_began() {
  for (const tw::Touch& t : tw::input().touches())
    if (t.phase == tw::TouchPhase::Began) return true;
  return false;
}

}  // namespace

void KeyboardHints::start() {
  for (auto& l : labels)
    if (l) l->set_active(keyboard);
}

void KeyboardHints::update() {
  bool was = keyboard;
  if (any_key_down()) keyboard = true;
  // Checked after the keys, so a touch wins when both begin in the same frame.
  if (touch_began()) keyboard = false;
  if (was == keyboard) return;
  for (auto& l : labels)
    if (l) l->set_active(keyboard);
}

void KeyboardHints::fields(tw::Fields& f) {
  f.add("labels", labels);
  f.add("keyboard", keyboard);
}

// ---- FirstUseHints ----

void FirstUseHints::start() {
  const int night = tw::prefs().get_int(keys::kLevel, keys::kFirstNight);
  if (night == onlyNight) return;
  for (Hint& h : hints)
    if (h.label) h.label->game_object().set_active(false);
  // With the list emptied, update has nothing to do on the other nights.
  hints.clear();
}

void FirstUseHints::update() {
  const float dt = tw::time().delta_time();
  for (Hint& h : hints) {
    if (!h.label) continue;
    // Once set, used is not tested again, so the fade carries on after the control is released.
    if (!h.used) {
      for (tw::Key k : h.keys)
        if (tw::input().key(k)) h.used = true;
      if (h.button && h.button->pressed()) h.used = true;
      if (h.hold && h.hold->pressed) h.used = true;
      if (h.joystick && stick && (stick->active() || stick->direction().length() > 0.1f)) h.used = true;
    }
    if (!h.used || h.fade <= 0) continue;
    // fade falls by dt / fadeFor: at fadeFor 1 and frames of 0.02 seconds it takes about 50
    // frames. A fadeFor of 0 removes the line at once.
    h.fade = fadeFor > 0 ? std::max(0.0f, h.fade - dt / fadeFor) : 0.0f;
    h.label->color.a = h.fade;
    if (h.fade <= 0) h.label->game_object().set_active(false);
  }
}

void FirstUseHints::fields(tw::Fields& f) {
  f.add("stick", stick);
  f.add("fadeFor", fadeFor);
  f.add("onlyNight", onlyNight);
}

// ---- JoystickRing ----

void JoystickRing::start() {
  if (ring) home = ring->anchored_position;
}

void JoystickRing::late_update() {
  if (!stick || !ring) return;
  const bool held = stick->active();
  if (knob) knob->game_object().set_active(held);
  if (!held) {
    ring->anchored_position = home;
    return;
  }
  // The stick's centre is in logical screen pixels (y down); the ring sits in canvas units
  // (y up) from its parent's lower left corner.
  tw::Rect parent;
  const tw::GameObject* p = ring->game_object().parent();
  // Without a parent rectangle there is nothing to convert against, so the ring stays where it
  // was.
  if (!p || !tw::ui::screen_rect_of(*p, parent)) return;
  const float scale = tw::ui::scale_of(ring->game_object());
  const tw::Vec2 c = stick->center_px();
  // For a parent at (0, 0) with height 720 and scale 2, a centre at (200, 600) gives (100, 60):
  // the height is measured up from the parent's bottom edge, then divided into canvas units.
  ring->anchored_position = {(c.x - parent.x) / scale, (parent.y + parent.h - c.y) / scale};
  if (knob) knob->anchored_position = stick->direction() * (stick->radius_px / scale);
}

void JoystickRing::fields(tw::Fields& f) {
  f.add("stick", stick);
  f.add("ring", ring);
  f.add("knob", knob);
  f.add("home", home);
}
