#include "play/sprint.hpp"

#include "platform/core/input.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"
#include "play/movement.hpp"

void TouchButton::awake() {
  // Twice the idle picture's width in texture pixels.
  if (idleSpr) size = idleSpr->size_units().x * idleSpr->pixels_per_unit * 2.0f;
}

void TouchButton::update() {
  pressed = false;
  if (img && camMain) {
    tw::Rect b = img->bounds();
    tw::Vec2 c = camMain->world_to_screen({b.x + b.w * 0.5f, b.y + b.h * 0.5f, 0});
    // Strictly inside: a point on the edge of the square does not press.
    auto inside = [&](tw::Vec2 p) {
      return p.x > c.x - size && p.x < c.x + size && p.y > c.y - size && p.y < c.y + size;
    };
    for (const tw::Touch& t : tw::input().touches())
      if (inside(t.position)) pressed = true;
    if (tw::input().mouse_button() && inside(tw::input().mouse_position())) pressed = true;
  }
  if (img) img->sprite = pressed ? pressedSpr : idleSpr;
}

void TouchButton::fields(tw::Fields& f) {
  f.add("img", img);
  f.add("camMain", camMain);
  f.add("size", size);
  f.add("pressed", pressed);
}

void Sprint::awake() {
  move = scene().find_object_of_type<movement>();
  sprintLeft = sprintBaseVal;
}

void Sprint::update() {
  float dt = tw::time().delta_time();
  timer += dt;
  // The bar shows the value before this frame's change.
  if (fillBar) fillBar->fill_amount = sprintBaseVal > 0 ? tw::clamp01(sprintLeft / sprintBaseVal) : 0.0f;
  bool held = sprButton && sprButton->pressed;
  if (held && sprintLeft > 0) {
    timer = 0;
    if (move) move->Sprint(sprintSpeedMLP);
    sprintLeft -= sprintDrainPerSecond * dt;
    return;
  }
  if (!held && sprintLeft < sprintBaseVal && timer > time) sprintLeft += sprintDrainGainPer * sprintDrainPerSecond * dt;
  if (move) move->EndSprint();
}

void Sprint::fields(tw::Fields& f) {
  f.add("sprintBaseVal", sprintBaseVal);
  f.add("sprintSpeedMLP", sprintSpeedMLP);
  f.add("sprintLeft", sprintLeft);
  f.add("sprintDrainPerSecond", sprintDrainPerSecond);
  f.add("sprintDrainGainPer", sprintDrainGainPer);
  f.add("sprButton", sprButton);
  f.add("fillBar", fillBar);
  f.add("move", move);
  f.add("timer", timer);
  f.add("time", time);
}

void HealthBar::update() {
  if (!img || !player) return;
  // No lives to show yet (the player has not set its maximum): an empty bar, not a division by 0.
  img->fill_amount =
      player->maxLives > 0 ? static_cast<float>(player->lives) / static_cast<float>(player->maxLives) : 0.0f;
}

void HealthBar::fields(tw::Fields& f) {
  f.add("img", img);
  f.add("player", player);
}
