#pragma once
// The player's controller: state, input and walking, the weapon and wounds, death and revive,
// the end of a night, the final walk and going to bed. One component on the object "Player".
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/animator.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/input.hpp"
#include "platform/core/object.hpp"
#include "platform/effects/shake.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/ui.hpp"

class LookAt;
class ReviveManager;

// A sprite sheet asset: lists of sprites. The player's first list holds the blood splats.
struct SpriteList {
  std::vector<tw::SpriteRef> myArray;
};
struct SpriteSheet {
  std::vector<SpriteList> sprites;
};

class movement : public tw::Component {
  TW_COMPONENT(movement)
 public:
  enum class State { Move, Death, Attack, Freezed, Menu, Poem, End, KnockBack };
  enum class Direction { North, WestOrEast, South, empty };

  // Fields in their authored order. Zero or empty where the scene supplies the value.
  tw::Ref<tw::GameObject> spawnParent;  // absent in scenes without spawn points
  tw::Ref<tw::AudioSource> audioS;      // taken from the player's own object at start
  tw::ClipRef deathSound;
  tw::ClipRef swingSound;
  tw::ClipRef hearbeat;
  tw::ClipRef rainFootsteps;
  tw::ClipRef happyBirthDay;
  tw::ClipRef stabSound;
  tw::Ref<LookAt> arrow;              // the eye, told of every shattered totem
  tw::Ref<tw::CircleCollider2D> axe;  // the weapon's trigger circle, on only in the hit window
  tw::Ref<tw::GameObject> heartBeat;
  tw::Ref<tw::AudioSource> heartBeatAudio;  // taken from heartBeat in "TheVoid"
  tw::Ref<tw::Joystick> dynamicJ;
  tw::Ref<tw::Rigidbody2D> rb;
  tw::Ref<tw::Animator> anim;
  tw::Ref<tw::SpriteRenderer> spriteR;
  tw::Ref<tw::GameObject> poem1;
  tw::Ref<tw::GameObject> poem2;
  tw::SpriteRef sleepSprite;
  tw::Ref<tw::GameObject> showAfterDeath;
  tw::Ref<tw::Camera> cam;
  int dogsKilled = 0;  // each dog that dies adds 1
  float baseSpeed = 0;
  float speed = 0;  // units per second
  int lives = 3;
  int maxLives = 0;
  tw::Vec2 movementVector;  // this step's direction; the flashlight reads it too
  float minBleedingOffset = 0;
  float maxBleedingOffset = 0;
  float knockbackTimer = 0;
  float knockbackTime = 0;
  int audioPauseStartTime = 1;  // seconds from death to the freeze of the offer
  bool reviveAccepted = false;  // one accepted revive per night, never cleared in a scene
  bool dead = false;            // a death waits for the next fixed step
  bool playerIsDead = false;    // holds the state at Death
  int pages2 = 0;               // totems to shatter tonight, written by the gameplay manager
  int currPages = 0;
  tw::Ref<tw::GameObject> deathLight;
  tw::Ref<tw::Light2D> ded;  // the progress light on deathLight
  float deathAnimationTime = 4;
  bool doOneTime = false;
  int currentLevel = 0;
  tw::Ref<tw::ShakeInducer> shakeInd;
  bool isAttacking = false;         // the attack cooldown is running
  tw::Ref<tw::GameObject> knifeGO;  // written only here
  tw::Ref<tw::GameObject> AttackAnim;
  tw::Vec2 knifePos;
  std::shared_ptr<const SpriteSheet> spriteS;
  tw::Ref<tw::GameObject> BloodSplat;  // the empty template of blood splats, made at start
  State playerState = State::Move;
  Direction playerDirection = Direction::North;
  float attackSpeed = 0;  // replaced by the weapon bonus; 1 is normal speed
  float eyeDuration = 0;  // replaced by the eye bonus
  float bloodTimer = 0;
  bool sprinting = false;

  // Walking and poems.
  void readPoem(int poem);
  void Sprint(float mlp);
  void EndSprint();

  // Combat and damage.
  void attackClicked();
  void SetAttackSpeed(float attackSpd);
  void SetEyeDuration(float dur);
  void SetLives(int l);
  int GetLives() const;
  // damage is the bite's (always one life); forceDir points from the player to the attacker.
  void GetHit(int damage, tw::Vec2 forceDir, float power);
  void StartKnockback();

  // Death, revive and the end of a night. killSC is the kill code stored under "deathScene".
  void death(int killSC, std::string killMessage);
  void ReviveAccepted();
  void Revive();
  void PlayerDeath();
  void totemDestroyed();
  void SetStateEnd(tw::Vec2 knifeP, tw::GameObject* knife);
  void GoToSleep();

  void start() override;
  void fixed_update() override;
  void fields(tw::Fields& f) override;

 private:
  void move();
  void joystickMovement();
  void keyboardMovement(tw::Key end, tw::Key up, tw::Key right, tw::Key left, tw::Key down);
  void setAnimMovement();
  void SetDirection(tw::Vec2 v);
  // With no direction given (empty) the facing comes from movementVector.
  int GetDirectionToInt(Direction dir = Direction::empty);

  void SetDirectionAxe();
  tw::Sequence cooldown(float dur);
  tw::Sequence audioPlayOneShot(tw::ClipRef sound, float startPoint, float dur);
  tw::Sequence attackClicked(float startPoint, float dur);
  void EndKnockback();
  void Bleed();
  void LeaveBloodSplat();
  // An attack cut off by stopping every sequence ends as its last steps would have.
  void EndInterruptedAttack();

  void PlayDeathSound();
  void DeathStep();
  void InitRevive();
  static tw::Sequence pauseAudioAndTime(float delay, float time);
  tw::Sequence SceneFade(float time, std::string scene);
  void GetPage();
  void EndGame();
  void EndWalk();
  tw::Sequence StabKnife();
  tw::Sequence GTS(float time);

  ReviveManager* FindReviveManager() const;

  tw::Sequence DestroyFootstepsLater(float delay);

  bool stabStarted_ = false;                    // the final stab runs once, whatever the animation holds
  std::uint64_t poemOpenedFrame_ = UINT64_MAX;  // touches of this frame do not close the poem
};
