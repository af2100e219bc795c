#pragma once
// Pieces of the night scene shared by its files (animations, HUD, templates). The player's
// controller is also used by the shared player builder (player_actor.cpp).
#include "platform/anim/animator.hpp"
#include "platform/core/scene.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/ui.hpp"

class movement;
class LookAt;
class TouchButton;

namespace night {

// Animation controllers of the night's characters and props.
tw::AnimatorControllerRef player_controller();
tw::AnimatorControllerRef dog_controller();
tw::AnimatorControllerRef giant_controller();
tw::AnimatorControllerRef spider_controller();
tw::AnimatorControllerRef totem_controller();
tw::AnimatorControllerRef trap_controller();
tw::AnimatorControllerRef cannon_controller();
tw::AnimatorControllerRef eye_controller();
tw::AnimatorControllerRef crow_controller();
tw::AnimatorControllerRef glitch_controller();
tw::AnimatorControllerRef swing_controller();

// The on-screen controls, made under the canvas "HUD".
struct Hud {
  tw::Joystick* joystick = nullptr;
  tw::Button* attack = nullptr;
  tw::Button* eye = nullptr;
  tw::GameObject* eyeIcon = nullptr;
  tw::Button* revive = nullptr;
  tw::Text* reviveText = nullptr;
  tw::Text* countdown = nullptr;
  tw::Image* healthFill = nullptr;
  tw::Image* sprintFill = nullptr;
  // Reading the night: totems left, the weekday, the eye's recharge, key names, first-use
  // hints, the bite mark.
  tw::Text* totemCount = nullptr;
  tw::Text* weekday = nullptr;
  tw::Image* eyeFill = nullptr;
  tw::Text* eyeTime = nullptr;
  tw::Text* keyAttack = nullptr;
  tw::Text* keyEye = nullptr;
  tw::Text* keySprint = nullptr;
  tw::Text* hintMove = nullptr;
  tw::Text* hintAttack = nullptr;
  tw::Text* hintEye = nullptr;
  tw::Text* hintSprint = nullptr;
  tw::RectTransform* biteMark = nullptr;
  tw::RectTransform* stickRing = nullptr;
  tw::RectTransform* stickKnob = nullptr;
};
Hud build_hud(tw::Scene& s);
// The HUD's readers of the night, once the player, the eye and the sprint button exist.
void wire_hud(tw::Scene& s, const Hud& h, movement& player, LookAt& eye, TouchButton& sprint);

// Templates. Each is made with create_template and returned; the tuning comes from the scene.
struct TotemDef {
  float lightRange = 0;  // the warm glow around an intact totem
  float lightIntensity = 0;
  tw::Color lightColor{1, 1, 1, 1};
};
struct SpiderDef {
  float speed = 0;
  float wakeRadius = 0;  // the first circle: the player inside wakes it
  float viewHeight = 0;  // world units of the view's height; the scare picture covers it
};
struct DogDef {
  float speed = 0;       // the path agent's top speed too
  float deathSlide = 0;  // impulse of a killed dog sliding on
  float knockback = 0;   // impulse on the player per bite
  float volume = 0;
  float damping = 0;
};
// Blood splatter left by bites and stomps.
tw::GameObject& splatter_template(tw::Scene& s);
// "Totem" with its light and the weapon's hit area.
tw::GameObject& totem_template(tw::Scene& s, const TotemDef& def);
// "Spider" with its hidden scare picture.
tw::GameObject& spider_template(tw::Scene& s, const SpiderDef& def);
// "Bullet", the homing shot of a trap's cannon.
tw::GameObject& bullet_template(tw::Scene& s);
// "Trap": the pressure tile, child 0 its cannon, which fires copies of bullet.
tw::GameObject& trap_template(tw::Scene& s, tw::GameObject& bullet);
// "Dog", the hunter the spawner copies.
tw::GameObject& dog_template(tw::Scene& s, const DogDef& def, tw::GameObject& splatter);
// "Crow" of the passing flocks.
tw::GameObject& crow_template(tw::Scene& s);

// Screen rectangle of the sprint hold button drawn in the world: its centre in logical pixels,
// placed by the scene through the camera.
inline constexpr float kSprintButtonScreenX = 960;
inline constexpr float kSprintButtonScreenY = 625;

}  // namespace night
