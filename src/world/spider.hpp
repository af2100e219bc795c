#pragma once
// A sleeping spider. The player walking into its wake-up circle wakes it (the circle goes);
// it then crawls at the player, and the next touch by the player plays its sound, shows its
// picture and removes both a second later. It never hurts the player.
#include "platform/anim/animator.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/object.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render_components.hpp"

// The object carries a CircleCollider2D trigger as its wake-up area (the first circle on the
// object) and at least one other trigger of another shape as its body.
class spider : public tw::Component {
  TW_COMPONENT(spider)
 public:
  enum class State { Sleeping, Moving };

  tw::Vec2 movementVector;  // unit direction towards the player
  tw::Ref<tw::Rigidbody2D> rb;
  float speed = 0;                      // units per second
  tw::Ref<tw::GameObject> target;       // the player, found at start
  tw::Ref<tw::SpriteRenderer> spriteR;  // mirrored when crawling right
  tw::Ref<tw::AudioSource> audioS;
  tw::Ref<tw::GameObject> spiderPNG;  // the picture shown at the end
  tw::Ref<tw::Animator> anim;         // bool "awake"
  State enemyState = State::Sleeping;

  void start() override;
  void update() override;
  void on_trigger_enter(tw::Collider2D& other) override;
  void fields(tw::Fields& f) override;

 private:
  void Move();
  void Collision();
  void AutoDestruct();
};
