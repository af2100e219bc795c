#pragma once
// The night's objective. Its light is on only while the player is near; the weapon striking its
// hit area shatters it once: sound, shattered look, tag cleared (the eye stops pointing at it),
// light faded out, and the player's controller counts it.
#include <string>

#include "platform/anim/animator.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/object.hpp"
#include "platform/physics/physics.hpp"

class totem : public tw::Component {
  TW_COMPONENT(totem)
 public:
  tw::Ref<tw::AudioSource> audioS;  // its clip is the shatter sound
  tw::Ref<tw::Animator> anim;       // bool "shattered"
  tw::Ref<tw::GameObject> Player;   // found at start
  tw::Ref<tw::GameObject> Light;    // carries a Light2D
  float distance = 0;               // last measured distance to the player
  bool shattered = false;           // a scene may place a totem already shattered
  int renderDistance = 15;          // the light is on strictly below this distance

  // A collider touched the hit area; only the weapon shatters.
  void DetectionCollided(tw::Collider2D& col);

  void awake() override;
  void start() override;
  void update() override;
  void fields(tw::Fields& f) override;

 private:
  void Shatter();
  bool warnedNoPlayer_ = false;
};

// On the totem's hit area: passes contacts by colliders tagged ObjTag on to its totem.
class TotemCollider : public tw::Component {
  TW_COMPONENT(TotemCollider)
 public:
  std::string ObjTag;  // empty matches nothing
  tw::Ref<::totem> totem;

  void on_trigger_enter(tw::Collider2D& other) override;
  void fields(tw::Fields& f) override;
};
