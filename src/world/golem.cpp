/*
 * Moves a giant along a path by distance travelled, aims its detection cone along each step, and
 * turns a touch of the cone into a lunge with a delayed kill. SelfState divides the work: while
 * walking, the path sets the position and the velocity is cleared; while attacking, fixed_update()
 * does nothing, so the lunge impulse can carry the body. Apart from start(), nothing here returns
 * it to walking.
 */
#include "world/golem.hpp"

#include <cmath>

#include "platform/core/log.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"
#include "platform/effects/shake.hpp"
#include "play/movement.hpp"
#include "world/blood_splatter.hpp"
#include "world/dog.hpp"

namespace {
constexpr float kStompShake = 0.6f;  // twice a dog's bite
constexpr float kBloodLife = 2.0f;
constexpr int kKillCode = 2;
}  // namespace

void Golem::start() {
  end = tw::EndOfPath::Loop;
  SelfState = states::walking;
  if (audioS) audioS->play();
}

void Golem::fixed_update() {
  if (SelfState != states::walking) return;
  const tw::Vec3 here = transform().position();
  // Taken before the move, because SetDetection() and flipSprite() read the direction of travel
  // from the difference to the new position.
  lastPosition = here.xy();
  dstTravelled += speed * tw::time().delta_time();
  if (!pathCreator || pathCreator->empty()) {
    // Standing still beats a jump to the origin.
    if (!warnedNoPath_) tw::log_warning("Golem: no path to walk on \"" + name() + "\"");
    warnedNoPath_ = true;
    return;
  }
  const tw::Vec2 p = pathCreator->point_at_distance(dstTravelled, end);
  transform().set_position({p.x, p.y, here.z});
  // The path alone places a walking giant: what a lunge left in the body must not carry it off.
  if (rb) rb->set_velocity({0, 0});
  SetDetection();
  flipSprite();
}

void Golem::SetDetection() {
  const tw::Vec2 m = transform().position().xy() - lastPosition;
  // A step of zero length has no direction, so the cone keeps its last aim.
  if (m.x == 0 && m.y == 0) return;
  const tw::Vec2 n = m.normalized();
  // Travel to the right gives 0 degrees and a final turn of -90; travel straight up gives 90 and a
  // final turn of 0.
  const float a = std::atan2(n.y, n.x) * tw::kRad2Deg;
  // The cone is drawn along its local up, hence the quarter turn back.
  auto aim = [a](tw::Transform& t) {
    t.set_euler_angles({0, 0, a});
    t.rotate({0, 0, -90});
  };
  if (detectionCollider) aim(detectionCollider->transform());
  if (detectionLight) aim(detectionLight->transform());
}

// Gives the sign of target.x minus player.x. Points 1e-5 apart or less also give "null", and
// flipSprite() then keeps the facing.
std::string Golem::GetDirectionX(tw::Vec2 target, tw::Vec2 player) {
  const float x = Dog::DirVector2(target, player).x;
  if (x > 0) return "+";
  if (x < 0) return "-";
  return "null";
}

void Golem::flipSprite() {
  const std::string dir = GetDirectionX(transform().position().xy(), lastPosition);
  if (!spriteR) return;
  if (dir == "+") spriteR->flip_x = true;
  else if (dir == "-") spriteR->flip_x = false;
}

void Golem::DetectionCollided(tw::Collider2D& player) { Attack(player.game_object()); }

void Golem::DetectionCollided(const tw::Collision2D& player) {
  if (player.game_object) Attack(*player.game_object);
}

void Golem::Attack(tw::GameObject& player) {
  // Further contacts from either DetectionCollided() overload are dropped until the state is
  // walking again, so one attack runs at a time.
  if (SelfState != states::walking) return;
  SelfState = states::attacking;
  const tw::Vec2 me = transform().position().xy();
  const tw::Vec2 them = player.transform().position().xy();
  const tw::Vec2 d = Dog::DirVector2(them, me);
  // The square on purpose: the farther the player, the harder the lunge.
  const float s = (them - me).sqr_length();
  // d has length 1 and s is the squared distance: at 3 units with jumpStrengh 2 the impulse is 18.
  if (rb) rb->add_force(d * (jumpStrengh * s), tw::ForceMode::Impulse);
  if (anim) anim->set_bool("attack", true);
  start_sequence(Attack(tw::Ref<tw::GameObject>(&player), kAttackDelay));
}

tw::Sequence Golem::Attack(tw::Ref<tw::GameObject> player, float delay) {
  co_await tw::wait(delay);
  ScreenShaker();
  // Checked after the wait because the player object may have gone meanwhile; the shake and the
  // sound come either way.
  if (player) {
    BiteBloodInst(*player);
    if (auto* m = player->get_component<movement>()) m->death(kKillCode, "begin stomped");
  }
  PlaySound(swingSound);
}

void Golem::ScreenShaker() {
  auto& shake = game_object().add_component<tw::ShakeInducer>();
  shake.delay = 0;
  shake.max_stress = kStompShake;
}

void Golem::PlaySound(tw::ClipRef sound) {
  if (!audioS) return;
  // The looping walk ends here even when there is no clip to play.
  audioS->stop();
  audioS->loop = false;
  if (sound) audioS->play_one_shot(sound);
}

void Golem::BiteBloodInst(tw::GameObject& player) {
  BloodSplatter* b = get_component<BloodSplatter>();
  if (!b) b = &game_object().add_component<BloodSplatter>();
  const tw::Vec2 p = player.transform().position().xy();
  b->CreateSplatter(splatter.get(), {p.x + splatterOffsetX, p.y + splatterOffsetY}, &game_object(), false, 1.0f,
                    kBloodLife);
}

void Golem::fields(tw::Fields& f) {
  f.add("audioS", audioS);
  f.add("splatter", splatter);
  f.add("anim", anim);
  f.add("spriteR", spriteR);
  f.add("detectionLight", detectionLight);
  f.add("detectionCollider", detectionCollider);
  f.add("rb", rb);
  f.add("splatterOffsetX", splatterOffsetX);
  f.add("splatterOffsetY", splatterOffsetY);
  f.add("jumpStrengh", jumpStrengh);
  f.add("end", end, {"Loop", "Reverse", "Stop"});
  f.add("speed", speed);
  f.add("dstTravelled", dstTravelled);
  f.add("lastPosition", lastPosition);
  f.add("SelfState", SelfState, {"walking", "attacking"});
}
