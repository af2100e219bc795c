#pragma once
// Brings dogs in one at a time, left or right of the player, on an interval of whole seconds
// around the night's base interval; holds off while the player is dead, frozen or reading.
#include "platform/core/object.hpp"

class movement;

class DogSpawner : public tw::Component {
  TW_COMPONENT(DogSpawner)
 public:
  tw::Ref<tw::GameObject> doggy;  // the dog template (carries Dog)
  float timer = 0;                // scaled seconds since the last spawn
  int cooldown = 0;               // written by the gameplay manager before start, then by each spawn
  int cooldownVariety = 0;        // largest change of the interval, up or down
  int cooldownMax = 0;            // the night's base interval, copied from cooldown at start
  int spawnDist = 0;              // horizontal distance from the player
  tw::Ref<tw::GameObject> player;
  tw::Vec2 spawnPos;
  tw::Ref<movement> playerState;  // the controller of "Player", read for its state

  void start() override;
  void update() override;
  void fields(tw::Fields& f) override;

 private:
  bool PlayerIsAvail() const;
  void SpawnDog();

  bool warned_ = false;
};
