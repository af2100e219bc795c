#pragma once
// Fireworks: a small spark that rises with a hiss and bursts, by time or by height, into an
// explosion animation with a bang; and the launcher that sends off a burst of them with
// randomised start points, sizes, speeds, flight times, tints and spacing.
//
// Safe by default: the burst frames fade in over a few frames and the sparks are thin and pale,
// so even a dozen bursts at once stay under the flash limits (see the content's art notes).
#include "platform/anim/animator.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/object.hpp"
#include "platform/render/render_components.hpp"

class fireWork : public tw::Component {
  TW_COMPONENT(fireWork)
 public:
  enum class fireworkStates { idle = 0, explosion = 1 };

  tw::Vec2 startPos;             // world position taken at start (set by the launcher)
  float explosionHeight = 0;     // world height of the burst when explosionAfterTime is 0
  float explosionAfterTime = 0;  // seconds of flight before the burst; 0: burst by height
  float speed = 0;               // rising speed, world units per second
  tw::Ref<tw::Animator> anim;    // gets "explode"
  tw::Ref<tw::AudioSource> audioS;
  tw::ClipRef idleSound;       // the flight's hiss
  tw::ClipRef explosionSound;  // the bang
  fireworkStates fireworkState = fireworkStates::idle;
  float timer = 0;  // flight time so far

  // Seconds a burst stays before its object is removed.
  static constexpr float kBurstSeconds = 1.33f;

  void start() override;
  void update() override;
  void fields(tw::Fields& f) override;

 private:
  void Fly();
  void Explode();
};

class FireworkLauncher : public tw::Component {
  TW_COMPONENT(FireworkLauncher)
 public:
  tw::Ref<tw::GameObject> firework;  // template carrying fireWork and a sprite renderer
  float spawnX = 0, spawnY = 0;      // start point relative to the launcher
  float spawnOffsetX = 0, spawnOffsetY = 0;
  float lifeTime = 1;  // base flight time; the reward screen shortens it
  float lifeOffsetTime = 0;
  float spawnOffsetSize = 0;
  bool randomizeColor = false;
  float spawnSpeed = 1;  // base rising speed; the reward screen raises it
  float spawnOffsetSpeed = 0;

  // Starts a burst of fireworkNum fireworks about spawnDelay seconds apart.
  void LaunchFireworksBurst(int fireworkNum, float spawnDelay, float delayRandomOffset);
  void fields(tw::Fields& f) override;

 private:
  tw::Sequence SpawnFireworks(int fireworkNum, float delay, float delayRandomOffset);
  void RandomizeColor(fireWork& fir);
};
