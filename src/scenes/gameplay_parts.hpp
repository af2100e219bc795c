#pragma once
// Pieces of the night scene shared by its files (animations, HUD). Not for other scenes.
#include "platform/anim/animator.hpp"
#include "platform/core/scene.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/ui.hpp"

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
};
Hud build_hud(tw::Scene& s);

// Screen rectangle of the sprint hold button drawn in the world: its centre in logical pixels,
// placed by the scene through the camera.
inline constexpr float kSprintButtonScreenX = 960;
inline constexpr float kSprintButtonScreenY = 625;

}  // namespace night
