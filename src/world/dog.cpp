#include "world/dog.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/core/input.hpp"
#include "platform/core/log.hpp"
#include "platform/core/random.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"
#include "platform/effects/shake.hpp"
#include "play/game_settings.hpp"
#include "play/movement.hpp"
#include "progression/fade_class.hpp"
#include "world/blood_splatter.hpp"

namespace {
constexpr float kDetourOffset = 20.0f;  // the waypoint sits this far up and right of the target
constexpr float kDetourTime = 2.0f;
constexpr float kBiteShake = 0.3f;
constexpr float kBloodLife = 2.0f;
// After a stun the next stuck check must not find the dog stuck: measure from far away.
constexpr tw::Vec3 kFarAway{1000, 1000001, 100000};

// Marks a scope in which the dog's own code runs, so Dissapear defers the removal.
struct Busy {
  int& n;
  explicit Busy(int& c) : n(c) { ++n; }
  ~Busy() { --n; }
};
}  // namespace

void Dog::SetPlayer(tw::GameObject* target) { player = target; }

tw::Vec2 Dog::DirVector2(tw::Vec2 targetVec, tw::Vec2 selfVec) {
  const tw::Vec2 d = targetVec - selfVec;
  const float len = d.length();
  return len > 1e-5f ? d / len : tw::Vec2{};
}

void Dog::start() {
  // Every dog reseeds the shared generator with the whole seconds since start-up; later draws
  // anywhere in the game follow from it, and dogs of the same second give the same seed.
  const auto whole = static_cast<std::int64_t>(tw::time().real_time_since_startup());
  tw::random().set_seed(static_cast<std::uint64_t>(whole));

  if (audioS) audioS->volume = audioVol;
  movementSC = player ? player->get_component<movement>() : nullptr;
  if (!player) tw::log_warning("Dog: started without a player to hunt");
  path = get_component<tw::PathAgent>();
  dest = get_component<tw::DestinationSetter>();
  if (dest) dest->target = player;
  if (path) path->max_speed = speed;
  lastPos = transform().position();
}

bool Dog::RollDetour() {
  // The draw goes through a float on purpose: above 2^24 the low bits are lost and the value
  // lands on multiples of 2, 4 or 8, so a roll succeeds about once in 136, not once in 250.
  const int n = tw::random().range(1, 100000000);
  const float f = static_cast<float>(n);
  return std::fmod(f, randChance) == 0.0f;
}

void Dog::fixed_update() {
  Busy busy(busy_);
  const float dt = tw::time().delta_time();

  randTimer += dt;
  if (randTimer > randAOffset) {
    randTimer = 0;
    if (RollDetour()) start_sequence(NewTarg());
  }

  rotVectorSet();

  if (path) {
    const tw::Vec2 v = path->velocity();
    movementVector = v;
    if (sp) {
      if (v.x < 0) sp->flip_x = false;
      else if (v.x > 0) sp->flip_x = true;
    }
  }

  switch (enemyS) {
    case enemyState::playerHit:
      stunnTimer -= dt;
      if (stunnTimer <= 0) {
        start_sequence(NewTarg());
        if (path) path->search_path();
        enemyS = enemyState::running;
        stunnTimer = stunnTime;
        if (path) path->can_move = true;
        if (anim) anim->set_enabled(true);
        lastPos = kFarAway;
        if (audioS) {
          audioS->play();
          audioS->loop = true;
        }
      }
      break;
    case enemyState::running:
      if (DevShortcuts::Held(tw::Key::Y)) Death();
      if (IsStuck()) Remove();
      break;
    case enemyState::playerDeath:
    case enemyState::death: break;
  }
}

bool Dog::IsStuck() {
  stuckTimer += tw::time().fixed_delta_time();
  if (!(stuckTimer > stuckTimerCheckTime)) return false;
  stuckTimer = 0;
  const tw::Vec3 here = transform().position();
  const float dist = tw::Vec2::distance(here.xy(), lastPos.xy());
  lastPos = here;
  return dist < minStuckDistance;
}

void Dog::rotVectorSet() {
  if (!player) return;
  movementVector = DirVector2(player->transform().position().xy(), transform().position().xy());
}

tw::Sequence Dog::NewTarg() {
  if (!dest) co_return;
  const tw::Ref<tw::GameObject> remembered = dest->target;
  const tw::Vec3 at = remembered ? remembered->transform().position() : transform().position();
  tw::GameObject& waypoint = scene().create_object("DogWaypoint");
  waypoint.transform().set_position({at.x + kDetourOffset, at.y + kDetourOffset, 0});
  const tw::Ref<tw::GameObject> mine = &waypoint;
  waypoints_.push_back(mine);
  dest->target = mine;

  co_await tw::wait(kDetourTime);

  // An older detour's waypoint may be gone by now, or going at the end of this frame (it
  // ended first); head for the player then.
  const bool rememberedGone = !remembered || remembered->destroying();
  if (dest) dest->target = rememberedGone ? player : remembered;
  if (mine) scene().destroy(*mine);
  for (std::size_t i = 0; i < waypoints_.size(); ++i)
    if (waypoints_[i] == mine.get() || !waypoints_[i]) {
      waypoints_.erase(waypoints_.begin() + static_cast<std::ptrdiff_t>(i));
      --i;
    }
}

void Dog::on_trigger_enter(tw::Collider2D& other) {
  Busy busy(busy_);
  const std::string& tag = other.game_object().tag;
  if (!weaponCol.empty() && tag == weaponCol) Death();
  if (!playerCol.empty() && tag == playerCol) PlayerDeath();
}

void Dog::on_collision_enter(const tw::Collision2D& c) {
  Busy busy(busy_);
  // The other body's object: a collider on a child of the player still counts as the player.
  tw::GameObject* other = c.rigidbody ? &c.rigidbody->game_object() : c.game_object;
  if (other && !playerCol.empty() && other->tag == playerCol) PlayerDeath();
}

void Dog::Death() {
  if (path) path->can_move = false;
  enemyS = enemyState::death;
  if (anim) anim->set_bool("isBye", true);
  // Marked colliders leave the world at once, so the rest of this step's contacts skip them.
  // Not disabled as well: an impulse given in the frame a collider of the body is disabled
  // is lost, and the body must slide.
  if (bc) scene().destroy(*bc);
  if (cc) scene().destroy(*cc);
  bc.reset();
  cc.reset();
  start_sequence(fadeClass::FadeAudioSource::StartFade(audioS, 2.0f, 0.0f, false));
  rotVectorSet();
  if (rb) rb->add_force(movementVector * acceleration, tw::ForceMode::Impulse);
  PlaySound(biteSound);
  movement* m = player ? player->get_component<movement>() : movementSC.get();
  if (m) m->dogsKilled += 1;
  start_sequence(RemoveCorpse());
}

tw::Sequence Dog::RemoveCorpse() {
  // Corpses would pile up over a long night: the dog goes once its sound has faded.
  co_await tw::wait(kCorpseTime);
  Remove();
}

void Dog::PlayerDeath() {
  if (path) path->can_move = false;
  PlaySound(biteSound);
  BiteBloodInst();
  if (movementSC && player) {
    const tw::Vec2 force = transform().position().xy() - player->transform().position().xy();
    movementSC->GetHit(1, force, kbPower);
  }
  if (movementSC && movementSC->lives <= 0) {
    if (anim) {
      anim->set_enabled(true);
      anim->set_bool("attack", true);
    }
    enemyS = enemyState::playerDeath;
  } else {
    enemyS = enemyState::playerHit;
    stunnTimer = stunnTime;
    if (anim) anim->set_enabled(false);
  }
  rotVectorSet();
  auto& shake = game_object().add_component<tw::ShakeInducer>();
  shake.delay = 0;
  shake.max_stress = kBiteShake;
}

void Dog::BiteBloodInst() {
  if (!player) return;
  // One splatter component serves every bite; it keeps nothing between calls.
  BloodSplatter* b = get_component<BloodSplatter>();
  if (!b) b = &game_object().add_component<BloodSplatter>();
  const tw::Vec2 p = player->transform().position().xy();
  b->CreateSplatter(splatter.get(), {p.x + splatterOffsetX, p.y + splatterOffsetY}, &game_object(), false, 1.0f,
                    kBloodLife);
}

void Dog::Dissapear() {
  if (busy_ > 0) scene().destroy(game_object());
  else scene().destroy_now(game_object());
}

void Dog::Remove() { scene().destroy(game_object()); }

void Dog::on_destroy() {
  for (auto& w : waypoints_)
    if (w) scene().destroy(*w);
  waypoints_.clear();
}

void Dog::PlaySound(tw::ClipRef Sound) {
  if (!audioS) return;
  audioS->stop();
  if (Sound) audioS->play_one_shot(Sound);
  audioS->loop = false;
}

tw::Sequence Dog::PlaySound(tw::ClipRef Sound, float delay) {
  if (!audioS) co_return;
  audioS->stop();
  co_await tw::wait(delay);
  if (!audioS) co_return;
  if (Sound) audioS->play_one_shot(Sound);
  audioS->loop = false;
}

void Dog::Bite(tw::ClipRef sound) { PlaySound(std::move(sound)); }

void Dog::PlayLastSound(tw::ClipRef Sound) {
  if (audioS && Sound) audioS->play_one_shot(Sound);
}

void Dog::on_animation_event(const std::string& function) {
  if (function == "Dissapear") Dissapear();
  else if (function == "Bite") Bite(biteSound);
  else if (function == "PlayLastSound") PlayLastSound(biteSound);
}

void Dog::fields(tw::Fields& f) {
  f.add("speed", speed);
  f.add("acceleration", acceleration);
  f.add("splatter", splatter);
  f.add("splatterOffsetX", splatterOffsetX);
  f.add("splatterOffsetY", splatterOffsetY);
  f.add("movementVector", movementVector);
  f.add("weaponCol", weaponCol);
  f.add("playerCol", playerCol);
  f.add("movementSC", movementSC);
  f.add("bc", bc);
  f.add("cc", cc);
  f.add("sp", sp);
  f.add("anim", anim);
  f.add("audioS", audioS);
  f.add("rb", rb);
  f.add("player", player);
  f.add("kbPower", kbPower);
  f.add("dest", dest);
  f.add("path", path);
  f.add("stunnTime", stunnTime);
  f.add("stunnTimer", stunnTimer);
  f.add("audioVol", audioVol);
  f.add("lastPos", lastPos);
  f.add("stuckTimer", stuckTimer);
  f.add("minStuckDistance", minStuckDistance);
  f.add("enemyS", enemyS, {"running", "playerDeath", "death", "playerHit"});
  f.add("randChance", randChance);
  f.add("randTimer", randTimer);
  f.add("randAOffset", randAOffset);
  f.op("Death", [this] { Death(); });
  f.op("Dissapear", [this] { Dissapear(); });
  f.op("PlayerDeath", [this] { PlayerDeath(); });
}
