#pragma once
// A giant walking a Bézier path at the night's speed. Its detection cone (a light and a trigger
// polygon) turns with the direction of travel; a player in the cone is lunged at and killed
// 0.3 s later. It stays attacking until the gameplay manager sends it walking again.
#include <memory>
#include <string>

#include "platform/anim/animator.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/nav/bezier_path.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render_components.hpp"

class Golem : public tw::Component {
  TW_COMPONENT(Golem)
 public:
  enum class states { walking, attacking };

  tw::ClipRef swingSound;
  tw::Ref<tw::AudioSource> audioS;  // its clip is the looping walk
  tw::Ref<tw::GameObject> splatter;
  tw::Ref<tw::Animator> anim;  // bool "attack", state "Walk"
  std::shared_ptr<const tw::BezierPath> pathCreator;
  tw::Ref<tw::SpriteRenderer> spriteR;
  tw::Ref<tw::Light2D> detectionLight;
  tw::Ref<tw::PolygonCollider2D> detectionCollider;  // its object carries collisionDetection
  tw::Ref<tw::Rigidbody2D> rb;
  float splatterOffsetX = 0;
  float splatterOffsetY = 0;
  float jumpStrengh = 0;  // factor of the lunge impulse
  tw::EndOfPath end = tw::EndOfPath::Loop;
  float speed = 0;         // path units per second, written by the gameplay manager
  float dstTravelled = 0;  // rewritten by the gameplay manager on revive
  tw::Vec2 lastPosition;
  states SelfState = states::walking;

  void DetectionCollided(tw::Collider2D& player);
  void DetectionCollided(const tw::Collision2D& player);

  // The lunge lands this many scaled seconds after the cone is touched.
  static constexpr float kAttackDelay = 0.3f;

  void start() override;
  void fixed_update() override;
  void fields(tw::Fields& f) override;

 private:
  void Attack(tw::GameObject& player);
  tw::Sequence Attack(tw::Ref<tw::GameObject> player, float delay);
  static std::string GetDirectionX(tw::Vec2 target, tw::Vec2 player);
  void flipSprite();
  void SetDetection();
  void ScreenShaker();
  void PlaySound(tw::ClipRef sound);
  void BiteBloodInst(tw::GameObject& player);

  bool warnedNoPath_ = false;
};
