#pragma once
// A hunting dog: follows the player with a path agent, now and then runs a detour past it,
// removes itself when it stops making progress, bites (knockback, blood, shake, its own stun)
// and dies to the weapon. The spawner makes dogs; the gameplay manager removes them on revive.
#include <string>
#include <vector>

#include "platform/anim/animator.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/nav/agent.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render_components.hpp"

class movement;

class Dog : public tw::Component, public tw::AnimationEventTarget {
  TW_COMPONENT(Dog)
 public:
  enum class enemyState { running, playerDeath, death, playerHit };

  // Zero or empty where the dog's template supplies the value.
  float speed = 0;         // the agent's top speed
  float acceleration = 0;  // size of the death impulse
  tw::Ref<tw::GameObject> splatter;
  float splatterOffsetX = 0;
  float splatterOffsetY = 0;
  tw::ClipRef biteSound;
  tw::Vec2 movementVector;
  std::string weaponCol;  // tag of the weapon's hit area; empty matches nothing
  std::string playerCol;  // tag of the player; empty matches nothing
  tw::Ref<movement> movementSC;
  tw::Ref<tw::BoxCollider2D> bc;
  tw::Ref<tw::CapsuleCollider2D> cc;
  tw::Ref<tw::SpriteRenderer> sp;
  tw::Ref<tw::Animator> anim;       // bools "isBye" and "attack"
  tw::Ref<tw::AudioSource> audioS;  // its clip is the looping run
  tw::Ref<tw::Rigidbody2D> rb;
  tw::Ref<tw::GameObject> player;
  float kbPower = 0;
  tw::Ref<tw::DestinationSetter> dest;
  tw::Ref<tw::PathAgent> path;
  float stunnTime = 1.6f;
  float stunnTimer = 0;
  float audioVol = 0;
  tw::Vec3 lastPos;
  float stuckTimer = 0;
  static constexpr float stuckTimerCheckTime = 1.5f;
  float minStuckDistance = 0.1f;
  enemyState enemyS = enemyState::running;
  float randChance = 250;
  float randTimer = 0;
  float randAOffset = 0.1f;

  // The spawner calls it right after making the dog, before the dog starts.
  void SetPlayer(tw::GameObject* target);
  void Death();
  // Removes the dog's object at once (deferred to the end of the frame when the dog itself is
  // in the middle of its own step).
  void Dissapear();
  void PlayerDeath();
  // Unit vector from selfVec towards targetVec; (0, 0) when they are 1e-5 apart or less.
  static tw::Vec2 DirVector2(tw::Vec2 targetVec, tw::Vec2 selfVec);

  // Seconds a killed dog stays (its sound fade) before it is removed, unless the death
  // animation calls "Dissapear" earlier.
  static constexpr float kCorpseTime = 2.0f;

  void start() override;
  void fixed_update() override;
  void on_trigger_enter(tw::Collider2D& other) override;
  void on_collision_enter(const tw::Collision2D& c) override;
  void on_destroy() override;
  // "Dissapear", "Bite" and "PlayLastSound" (both with the bite clip).
  void on_animation_event(const std::string& function) override;
  void fields(tw::Fields& f) override;

 private:
  tw::Sequence NewTarg();
  bool IsStuck();
  void rotVectorSet();
  void BiteBloodInst();
  void PlaySound(tw::ClipRef Sound);
  tw::Sequence PlaySound(tw::ClipRef Sound, float delay);
  void Bite(tw::ClipRef biteSound);
  void PlayLastSound(tw::ClipRef Sound);
  tw::Sequence RemoveCorpse();
  void Remove();
  bool RollDetour();

  // Waypoints of running detours; removed when their detour ends or the dog goes.
  std::vector<tw::Ref<tw::GameObject>> waypoints_;
  int busy_ = 0;  // inside the dog's own step or contact handler
};
