#pragma once
// The player, built the same way for every scene that has one ("Gameplay", "BedRoom", "TheVoid").
//
// Objects made (in this order):
//   Player        tag "Player": Rigidbody2D, body circle, Animator, SpriteRenderer, the
//                 footsteps AudioSource, `movement`, and ReviveManager when `revive` is set
//     Weapon      tag "Weapon": the weapon's trigger circle (when `weapon` is set)
//     Flashlight  `flashlight` and the torch cone (when `flashlight` is set)
//     deathLight  the progress light (when `lights` is set)
//     PlayerGlow  a small pool so the player stays readable (when `lights` is set)
// Template: AttackAnim, the swing effect (when `weapon` is set).
//
// At home and in the end scene the player is in the Menu state and needs no weapon, torch,
// progress light or revive: set those four off and leave the HUD pointers null.
#include <string>

#include "platform/core/scene.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/ui.hpp"
#include "play/movement.hpp"

class ReviveManager;

struct PlayerLightDef {
  float range = 0;  // outer radius, units
  float intensity = 0;
  tw::Color color{1, 1, 1, 1};
};

struct PlayerDef {
  // The state the scene expects the player in. The controller picks it again at start from the
  // scene's name (Menu in "BedRoom" and "TheVoid", else Move); a def that disagrees is warned of.
  movement::State state = movement::State::Move;
  tw::Vec2 position;   // before start; the night then moves the player to a spawn point
  float speed = 3.0f;  // units per second: baseSpeed and speed
  float damping = 2.0f;
  float radius = 0.3f;  // the body circle
  int maxLives = 3;
  float knockbackTime = 0.4f;
  float minBleedingOffset = 1.5f;
  float maxBleedingOffset = 5.0f;
  float attackSpeed = 1;
  int pages = 5;  // totems to shatter when nothing else says (the night-1 count)
  std::string footsteps = "footstep_forest";
  float footstepVolume = 0.6f;
  tw::AnimatorControllerRef controller;  // null: the player's usual walking, attack and death animations

  bool weapon = true;  // the Weapon circle and the swing template
  float weaponRadius = 0.75f;
  bool flashlight = true;  // the torch cone
  PlayerLightDef torch{10.0f, 1.6f, {1.0f, 0.93f, 0.78f, 1}};
  float torchOuterAngle = 62;  // degrees
  float torchInnerAngle = 34;
  bool lights = true;  // the progress light and the glow
  PlayerLightDef progressLight{4.0f, 0.55f, {0.95f, 0.75f, 0.55f, 1}};
  PlayerLightDef glow{1.8f, 0.4f, {0.8f, 0.85f, 1.0f, 1}};
  bool revive = true;  // the revive offer; needs the three revive HUD pointers below

  // Scene objects the player works with; null where the scene has none.
  tw::GameObject* camera = nullptr;  // the main camera's object; its `camera` follow targets the player
  tw::GameObject* spawnParent = nullptr;
  tw::Joystick* joystick = nullptr;
  tw::Text* reviveCountdown = nullptr;
  tw::Button* reviveButton = nullptr;
  tw::Text* reviveButtonText = nullptr;
  tw::GameObject* poem1 = nullptr;
  tw::GameObject* poem2 = nullptr;
  tw::GameObject* heartBeat = nullptr;
  tw::GameObject* showAfterDeath = nullptr;
  tw::SpriteRef sleepSprite;
};

struct PlayerActor {
  tw::GameObject* object = nullptr;  // "Player"
  movement* controller = nullptr;
  ReviveManager* revive = nullptr;  // null without `revive`
};

// Builds the "Player" object and its children in s as described above. The camera (when given)
// is placed over the player's position.
PlayerActor build_player_actor(tw::Scene& s, const PlayerDef& def);
