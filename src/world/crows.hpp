#pragma once
// Ambient creatures: crows flying up past the player, and objects left ahead of a walking player.
#include "platform/core/object.hpp"
#include "platform/physics/physics.hpp"

class movement;

class Crow : public tw::Component {
  TW_COMPONENT(Crow)
 public:
  tw::Ref<tw::Rigidbody2D> rb;
  float speed = 0;  // set by CrowGen
  tw::Vec2 movementVector{0, 1};

  void fixed_update() override;
  void fields(tw::Fields& f) override;
};

class CrowGen : public tw::Component {
  TW_COMPONENT(CrowGen)
 public:
  tw::Ref<tw::GameObject> crow;  // template carrying Crow
  float timer = 0;
  int cooldown = 0;
  tw::Ref<tw::GameObject> player;
  tw::Vec2 spawnPos;
  float minSize = 0;
  float maxSize = 0;
  float minCrowSpeed = 0;
  float maxCrowSpeed = 0;

  static constexpr float kCrowLifetime = 10.0f;

  void update() override;
  void fields(tw::Fields& f) override;
};

class ObjSpawnInFrontOfPlayer : public tw::Component {
  TW_COMPONENT(ObjSpawnInFrontOfPlayer)
 public:
  tw::Ref<tw::GameObject> objToSpawn;
  tw::Vec2 offset;
  float delay = 0;
  tw::Ref<tw::GameObject> target;  // must be the object "Player"
  float minMagnitude = 0.1f;
  float dist = 15;
  float timer = 0;
  tw::Ref<movement> move;

  void start() override;
  void update() override;
  void fields(tw::Fields& f) override;

 private:
  bool ChildInArea(tw::Vec2 knife, float area) const;
};
