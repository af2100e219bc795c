/*
 * Runs a trap from the step on the tile to the kill. TrapTile takes its cannon from child 0 at
 * start and moves it to a random side; the player's first contact calls Canon::Trigger, which
 * creates the bullet at once and leaves sound and caption to a waiting sequence. Bullet steers in
 * fixed_update while looking, and a hit calls the player's death and switches it to found. Its
 * removal is scheduled at start, whether it hits or not.
 */
#include "world/traps.hpp"

#include <cmath>

#include "platform/core/random.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"
#include "play/captions.hpp"
#include "play/movement.hpp"

namespace {
// Unit vector from `from` to `to`; zero when they are (nearly) on top of each other.
tw::Vec3 direction3(tw::Vec3 from, tw::Vec3 to) {
  tw::Vec3 d = to - from;
  float len = d.length();
  return len > 1e-5f ? d / len : tw::Vec3{};
}
}  // namespace

// ---- TrapTile ----

void TrapTile::start() {
  audioS = get_component<tw::AudioSource>();
  if (audioS) {
    audioS->stop();
    audioS->loop = false;
  }
  anim = get_component<tw::Animator>();
  tw::GameObject* first = game_object().child(0);
  cannonObject = first;
  cannon = first ? first->get_component<Canon>() : nullptr;
  selfScript = this;
  CanonPositionAndRotaion();
}

void TrapTile::CanonPositionAndRotaion() {
  // Drawn before the null check, so a tile without a cannon uses up one random number too and
  // later draws of a seeded run do not shift.
  const int draw = tw::random().range(1, 5);
  tw::GameObject* c = cannonObject.get();
  if (!c) return;
  const tw::Vec3 p = transform().position();
  tw::Vec3 at{p.x, p.y, 0};
  float rot = 0;
  // Above the tile needs 0 degrees, so the unturned cannon points down; 270 degrees turns that to
  // the left, which faces the tile from the right side.
  switch (draw) {
    case 1:
      at.y += 3;
      rot = 0;
      break;
    case 2:
      at.y -= 3;
      rot = 180;
      break;
    case 3:
      at.x += 3;
      rot = 270;
      break;
    default:
      at.x -= 3;
      rot = 90;
      break;
  }
  c->transform().set_position(at);
  c->transform().set_euler_angles({0, 0, rot});
}

void TrapTile::on_trigger_enter(tw::Collider2D& other) {
  // The physics delivers to disabled components too; `clicked` is what keeps it to one shot.
  if (!other.game_object().compare_tag("Player") || clicked) return;
  playClick();
  playAnim();
  if (cannon) cannon->Trigger();
  clicked = true;
  if (selfScript) selfScript->set_enabled(false);
}

void TrapTile::playClick() {
  if (audioS && clickSound) audioS->play_one_shot(clickSound);
}

void TrapTile::playAnim() {
  if (anim) anim->set_bool("pressed", true);
}

void TrapTile::fields(tw::Fields& f) {
  f.add("audioS", audioS);
  f.add("anim", anim);
  f.add("cannon", cannon);
  f.add("cannonObject", cannonObject);
  f.add("selfScript", selfScript);
  f.add("clicked", clicked);
}

// ---- Canon ----

void Canon::start() {
  audioS = get_component<tw::AudioSource>();
  if (audioS) {
    audioS->stop();
    audioS->loop = false;
  }
  anim = get_component<tw::Animator>();
}

void Canon::Trigger() {
  start_sequence(playExplosion(animDuration));
  if (bullet) bulletTemp = &scene().instantiate(*bullet, transform().position(), tw::Vec3{}, &game_object());
  if (anim) anim->set_bool("pressed", true);
}

tw::Sequence Canon::playExplosion(float duration) {
  co_await tw::wait(duration);
  if (audioS && shoot) audioS->play_one_shot(shoot);
  // After the wait, so the caption comes with the shot sound rather than with the bullet; it is
  // sent even when no clip is set.
  CaptionCue("cannon shot", transform().position().xy(), false);
}

void Canon::fields(tw::Fields& f) {
  f.add("audioS", audioS);
  f.add("anim", anim);
  f.add("bulletTemp", bulletTemp);
  f.add("animDuration", animDuration);
  f.add("bullet", bullet);
  f.op("Trigger", [this] { Trigger(); });
}

// ---- Bullet ----

void Bullet::start() {
  if (!target) target = scene().find("Player");
  scene().destroy(game_object(), bulletSelfDestructTime);
}

void Bullet::fixed_update() {
  switch (currState) {
    case States::looking: MoveToTarget(); break;
    case States::found: MoveToLastDirection(); break;
  }
}

void Bullet::MoveToTarget() {
  // With no target it keeps its last direction rather than stopping dead.
  if (target) movementVector = direction3(transform().position(), target->transform().position());
  MoveToLastDirection();
}

void Bullet::MoveToLastDirection() { transform().translate(movementVector * (speed * tw::time().fixed_delta_time())); }

void Bullet::on_trigger_enter(tw::Collider2D& other) {
  if (targetTag.empty() || !other.game_object().compare_tag(targetTag)) return;
  // The bullet flies on after its hit and may touch the target again; this keeps death from being
  // called twice.
  if (currState != States::looking) return;
  TargetHit();
  currState = States::found;
}

// The kill goes to the object named "Player", whatever object carried targetTag or is being
// chased.
void Bullet::TargetHit() {
  tw::GameObject* player = scene().find("Player");
  movement* m = player ? player->get_component<movement>() : nullptr;
  if (m) m->death(3, "trap");
}

void Bullet::fields(tw::Fields& f) {
  f.add("bulletSelfDestructTime", bulletSelfDestructTime);
  f.add("target", target);
  f.add("targetTag", targetTag);
  f.add("speed", speed);
  f.add("movementVector", movementVector);
  f.add("currState", currState, {"looking", "found"});
}
