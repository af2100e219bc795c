#pragma once
// A giant of the night, built from its path and its tuning.
//
// Objects made:
//   <name>       `Golem`, Rigidbody2D, SpriteRenderer, Animator, the walking loop (spatial),
//                DistanceVolume
//     Cone       trigger polygon + `collisionDetection` + the cone Light2D
//     GiantGlow  a dim light on the body
#include "content/map_data.hpp"
#include "platform/core/scene.hpp"
#include "world/golem.hpp"

struct GiantDef {
  const char* name = "Giant";
  tw::content::GiantPath path;  // a closed curve; the giant starts at its first point
  float speed = 0;              // units per second until the gameplay manager writes the night's
  float jump = 0;               // the lunge: impulse = this x distance^2
  float volume = 0;             // of the steps, at the giant's feet
  float hearRange = 0;          // the steps are silent at or beyond this distance from `listener`
  float coneLength = 0;         // units
  float coneHalfAngle = 0;      // degrees
  float coneIntensity = 0;
  tw::Color coneColor{1, 1, 1, 1};
  // The cone's glow drawn over the light map (0..1): the cone reads at any brightness setting,
  // where the light alone drowns in an ambient turned up to the light map's top.
  float coneGlow = 0;
  tw::GameObject* splatter = nullptr;  // the blood template of a stomp
  tw::GameObject* listener = nullptr;  // whose distance the steps' volume follows (the player)
};

Golem& build_giant_actor(tw::Scene& s, const GiantDef& def);
