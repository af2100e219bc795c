#pragma once
// A trap: a pressure tile with a cannon beside it. The first time the player steps on the tile
// the cannon fires one homing bullet; the bullet kills on contact and then flies straight on
// until it is removed. A tile fires once per night.
#include <string>

#include "platform/anim/animator.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/object.hpp"
#include "platform/physics/physics.hpp"

class Canon;

// On the tile. Its first child carries the Canon.
class TrapTile : public tw::Component {
  TW_COMPONENT(TrapTile)
 public:
  tw::Ref<tw::AudioSource> audioS;  // the tile's own, taken at start
  tw::ClipRef clickSound;
  tw::Ref<tw::Animator> anim;            // the tile's own; bool "pressed"
  tw::Ref<Canon> cannon;                 // on child 0, taken at start
  tw::Ref<tw::GameObject> cannonObject;  // that child's object
  tw::Ref<TrapTile> selfScript;
  bool clicked = false;  // pressed once; stays true for the rest of the scene

  void start() override;
  void on_trigger_enter(tw::Collider2D& other) override;
  void fields(tw::Fields& f) override;

 private:
  void playClick();
  void playAnim();
  // Puts the cannon on a random side of the tile, 3 units away, facing it.
  void CanonPositionAndRotaion();
};

// On the tile's first child.
class Canon : public tw::Component {
  TW_COMPONENT(Canon)
 public:
  tw::Ref<tw::AudioSource> audioS;     // the cannon's own, taken at start
  tw::Ref<tw::Animator> anim;          // the cannon's own; bool "pressed"
  tw::Ref<tw::GameObject> bulletTemp;  // the last bullet fired
  tw::ClipRef shoot;
  float animDuration = 0.6f;       // seconds from firing to the shot sound
  tw::Ref<tw::GameObject> bullet;  // template carrying Bullet

  // Fires once: the bullet now, the shot sound animDuration later.
  void Trigger();

  void start() override;
  void fields(tw::Fields& f) override;

 private:
  tw::Sequence playExplosion(float animDuration);
};

// On the bullet template. Chases its target by moving its transform (no body), kills it on the
// first contact, then keeps its last direction until it is removed.
class Bullet : public tw::Component {
  TW_COMPONENT(Bullet)
 public:
  enum class States { looking, found };

  float bulletSelfDestructTime = 8;  // seconds from start to removal
  tw::Ref<tw::GameObject> target;    // the player when not set
  std::string targetTag;             // tag of what it kills; empty matches nothing
  float speed = 25;                  // units per second
  tw::Vec3 movementVector;           // unit direction of flight
  States currState = States::looking;

  void start() override;
  void fixed_update() override;
  void on_trigger_enter(tw::Collider2D& other) override;
  void fields(tw::Fields& f) override;

 private:
  void MoveToTarget();
  void MoveToLastDirection();
  void TargetHit();
};
