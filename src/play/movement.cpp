#include "play/movement.hpp"

#include <cmath>
#include <string>

#include "common/keys.hpp"
#include "common/scene_names.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/core/random.hpp"
#include "platform/core/scene_fade.hpp"
#include "platform/core/time.hpp"
#include "play/game_settings.hpp"
#include "play/load_game.hpp"
#include "progression/fade_class.hpp"
#include "progression/revive_manager.hpp"
#include "progression/systems.hpp"
#include "world/look_at.hpp"

namespace {

constexpr float kDiagonal = 1.4142135f;
// The final death shows the picture of the kill before going home.
constexpr const char* kDeathPictureScene = scene_names::kDeathTip;
constexpr const char* kHomeScene = scene_names::kBedRoom;

void change_scene(const std::string& scene) { tw::fade_to_scene(scene, tw::Color::black(), 1.0f); }

bool scene_registered(const std::string& name) {
  tw::Engine* e = tw::Engine::current();
  return e && e->has_scene(name);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation

void movement::start() {
  BloodSplat = &scene().create_template("BloodSplat");

  lives = 3;
  knockbackTimer = knockbackTime;
  if (axe) axe->set_enabled(false);

  currentLevel = tw::prefs().get_int(keys::kLevel);
  tw::log("lvl :" + std::to_string(currentLevel));

  audioS = get_component<tw::AudioSource>();

  playerState = State::Move;
  lives = 3;
  if (anim) anim->set_enabled(true);

  const std::string& sceneName = tw::active_scene_name();
  if (sceneName == scene_names::kBedRoom || sceneName == scene_names::kTheVoid) {
    playerState = State::Menu;
    // No progress light at home or at the end.
    if (ded) scene().destroy(*ded);
    if (deathLight) scene().destroy(*deathLight);
  } else if (deathLight) {
    ded = deathLight->get_component<tw::Light2D>();
    if (ded) {
      ded->point_light_inner_angle = 0;
      ded->point_light_outer_angle = 0;
    }
  }

  if (sceneName == scene_names::kTheVoid && heartBeat) heartBeatAudio = heartBeat->get_component<tw::AudioSource>();

  if (spawnParent && !spawnParent->children().empty()) {
    const auto& points = spawnParent->children();
    tw::GameObject* point = points[static_cast<std::size_t>(tw::random().range(0, static_cast<int>(points.size())))];
    const tw::Vec3 p = point->transform().position();
    transform().set_position(p);
    if (rb) rb->set_position(p.xy());
    if (cam) cam->transform().set_position(transform().position() + tw::Vec3(0, 0, -5));
    tw::prefs().set_int(point->name, tw::prefs().get_int(point->name) + 1);
    tw::prefs().save();
  }
}

// ---------------------------------------------------------------------------------------------
// The fixed step

void movement::fixed_update() {
  Bleed();  // may turn the state to Death; the death is then handled in this very step

  if (DevShortcuts::Down(tw::Key::U)) EndGame();

  if (!doOneTime) {
    doOneTime = true;
    if (playerState == State::Menu && audioS) audioS->clip = rainFootsteps;
  }

  // A pending death also holds the state: a bite between a kill and this step must not push the
  // player out of Death before the death is handled.
  if (playerIsDead || dead) playerState = State::Death;

  if (DevShortcuts::Down(tw::Key::Backspace)) death(1, "TestDeath");

  const float dt = tw::time().delta_time();
  switch (playerState) {
    case State::Move:
    case State::Menu:
      move();
      if (rb) rb->move_position(rb->position() + movementVector * speed * dt);
      else transform().translate(tw::Vec3(movementVector * speed * dt));
      break;
    case State::Death: DeathStep(); break;
    case State::Attack:
    case State::Freezed: break;
    case State::Poem: {
      float h = 0, v = 0;
      if (dynamicJ) {
        h = dynamicJ->horizontal();
        v = dynamicJ->vertical();
      } else if (auto o = tw::input().joystick_override()) {
        h = o->x;
        v = o->y;
      }
      // Buttons act when the finger lifts, before the fixed steps of that frame, and the lifted
      // touch is still listed then: the touches of the frame the poem opened in do not close it.
      const bool touched = tw::input().touch_count() > 0 && tw::time().frame_count() != poemOpenedFrame_;
      if (h > 0 || v > 0 || touched) {
        if (poem2) poem2->set_active(false);
        if (poem1) poem1->set_active(false);
        playerState = State::Move;
      }
      break;
    }
    case State::End: EndWalk(); break;
    case State::KnockBack:
      if (knockbackTimer <= 0) EndKnockback();
      else knockbackTimer -= dt;
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// Walking

void movement::move() {
  joystickMovement();
  // P ends the night while the developer shortcuts are on; the walking keys are the player's.
  const auto& keys = settings().values().keys;
  auto bound = [&](NightAction a) { return keys[static_cast<std::size_t>(a)]; };
  keyboardMovement(DevShortcuts::On() ? tw::Key::P : tw::Key::None, bound(NightAction::WalkUp),
                   bound(NightAction::WalkRight), bound(NightAction::WalkLeft), bound(NightAction::WalkDown));
  if (std::fabs(movementVector.y) >= 0.9f && std::fabs(movementVector.x) >= 0.9f) {
    movementVector.x /= kDiagonal;
    movementVector.y /= kDiagonal;
  }
  setAnimMovement();
  SetDirection(movementVector);
  if (spriteR) {
    if (movementVector.x < 0) spriteR->flip_x = true;
    else if (movementVector.x > 0) spriteR->flip_x = false;
  }
  if (audioS) {
    if (movementVector.sqr_length() > 0) audioS->unpause();
    else audioS->pause();
  }
}

void movement::joystickMovement() {
  tw::Vec2 j;
  if (dynamicJ) {
    j = {dynamicJ->horizontal(), dynamicJ->vertical()};
  } else if (auto o = tw::input().joystick_override()) {
    j = *o;  // no on-screen stick in this scene: an injected value still steers
  }
  // Round half to even (the default rounding mode): a push of exactly 0.5 stays 0.
  movementVector.x = std::nearbyint(j.x);
  movementVector.y = std::nearbyint(j.y);
}

void movement::keyboardMovement(tw::Key end, tw::Key up, tw::Key right, tw::Key left, tw::Key down) {
  const tw::Input& in = tw::input();
  if (in.key(end)) EndGame();
  if (in.key(up)) movementVector.y += 1;
  if (in.key(left)) movementVector.x -= 1;
  if (in.key(right)) movementVector.x += 1;
  if (in.key(down)) movementVector.y -= 1;
}

void movement::setAnimMovement() {
  if (!anim) return;
  anim->set_float("Speed", movementVector.sqr_length());
  anim->set_float("Vertical", movementVector.y);
  anim->set_float("Horizontal", movementVector.x);
}

void movement::SetDirection(tw::Vec2 /*v*/) {
  const int dir = GetDirectionToInt();
  if (dir != static_cast<int>(Direction::empty) && anim) anim->set_integer("direction", dir);
}

int movement::GetDirectionToInt(Direction dir) {
  if (dir != Direction::empty) return static_cast<int>(dir);
  Direction found = Direction::empty;
  if (movementVector.y > 0.9f) found = Direction::North;
  else if (movementVector.x < -0.9f || movementVector.x > 0.9f) found = Direction::WestOrEast;
  else if (movementVector.y < -0.9f) found = Direction::South;
  // A diagonal (about 0.707 per axis) finds nothing and keeps the last facing.
  if (found != Direction::empty) playerDirection = found;
  return static_cast<int>(found);
}

void movement::readPoem(int poem) {
  if (poem == 2 && poem2) poem2->set_active(true);
  if (poem == 1 && poem1) poem1->set_active(true);
  if (ded) ded->set_enabled(false);
  if (deathLight) deathLight->set_active(false);
  playerState = State::Poem;
  poemOpenedFrame_ = tw::time().frame_count();
}

void movement::Sprint(float mlp) {
  sprinting = true;
  speed = baseSpeed * mlp;
}

void movement::EndSprint() {
  if (!sprinting) return;
  sprinting = false;
  speed = baseSpeed;
}

// ---------------------------------------------------------------------------------------------
// Combat

void movement::attackClicked() {
  if (isAttacking || playerIsDead) return;
  if (playerState == State::Death || playerState == State::Freezed || playerState == State::Menu ||
      playerState == State::Poem)
    return;
  float s = attackSpeed;
  if (!(s > 0)) {
    // An unset speed would make every wait endless and lock the weapon for the night.
    tw::log_warning("movement: attackSpeed " + std::to_string(attackSpeed) + " is not above 0, attacking at 1");
    s = 1;
  }
  SetDirection(movementVector);
  SetDirectionAxe();
  if (anim) anim->speed = s;
  start_sequence(audioPlayOneShot(swingSound, 0.6f, 0.3f));
  start_sequence(attackClicked(0.6f / s, 0.4f / s));
  start_sequence(cooldown(1.0f / s));
}

void movement::SetDirectionAxe() {
  if (!axe) return;
  switch (playerDirection) {
    // In the circle's own space north lies below and a flipped sprite faces +x.
    case Direction::North: axe->set_offset({0, -1}); break;
    case Direction::South: axe->set_offset({0, 1}); break;
    case Direction::WestOrEast: axe->set_offset({(spriteR && spriteR->flip_x) ? 1.6f : -1.6f, 0}); break;
    case Direction::empty: break;
  }
}

tw::Sequence movement::cooldown(float dur) {
  isAttacking = true;
  co_await tw::wait(dur);
  isAttacking = false;
}

tw::Sequence movement::attackClicked(float startPoint, float dur) {
  if (AttackAnim) {
    tw::GameObject& swing = scene().instantiate(*AttackAnim, transform().position(), tw::Vec3(0, 0, 0), &game_object());
    scene().destroy(swing, 3.0f);
  }
  if (anim) {
    anim->set_bool("attack", true);
    anim->set_normalized_time(0);
  }
  playerState = State::Attack;
  co_await tw::wait(startPoint);
  if (axe) axe->set_enabled(true);
  co_await tw::wait(dur);
  if (axe) axe->set_enabled(false);
  if (anim) anim->set_bool("attack", false);
  playerState = State::Move;
  if (anim) anim->speed = 1;
}

tw::Sequence movement::audioPlayOneShot(tw::ClipRef sound, float startPoint, float dur) {
  tw::ClipRef footsteps;
  if (audioS) {
    audioS->stop();
    footsteps = audioS->clip;
  }
  co_await tw::wait(startPoint);
  if (audioS && sound) audioS->play_one_shot(sound);
  tw::ShakeInducer& shake = game_object().add_component<tw::ShakeInducer>();
  shake.delay = 0;
  shake.max_stress = 0.3f;
  shakeInd = &shake;
  co_await tw::wait(dur);
  // The inducer removes itself once fired; this catches one that never got to fire.
  if (shakeInd) scene().destroy(*shakeInd);
  if (audioS) {
    audioS->clip = footsteps;
    audioS->loop = true;
    audioS->play();
  }
}

void movement::EndInterruptedAttack() {
  // With every sequence stopped no attack runs on: leave what a finished one leaves.
  if (axe) axe->set_enabled(false);
  if (anim) {
    anim->set_bool("attack", false);
    anim->speed = 1;
  }
  isAttacking = false;
  if (shakeInd) scene().destroy(*shakeInd);
}

void movement::SetAttackSpeed(float attackSpd) {
  if (attackSpd > 0) attackSpeed = attackSpd;
}

void movement::SetEyeDuration(float dur) {
  if (!(dur > 0)) return;
  eyeDuration = dur;
  if (LookAt* eye = scene().find_object_of_type<LookAt>()) eye->eyeDuration = dur;
}

void movement::SetLives(int l) {
  if (l >= 0) lives = l;
}

int movement::GetLives() const { return lives; }

void movement::GetHit(int /*damage*/, tw::Vec2 forceDir, float power) {
  // Dogs go on biting for the second before the freeze: a dead player loses no more lives, or
  // running out of them would die again and offer a second revive.
  if (playerIsDead || dead) return;
  // A bite always costs one life, and none while the player is still thrown back.
  const tw::Vec2 d = forceDir.normalized();
  if (playerState != State::KnockBack) lives -= 1;
  if (rb) rb->add_force(-d * power, tw::ForceMode::Impulse);
  playerState = State::KnockBack;
}

void movement::StartKnockback() { playerState = State::KnockBack; }

void movement::EndKnockback() {
  playerState = State::Move;
  knockbackTimer = knockbackTime;
  if (anim) {
    anim->set_enabled(true);
    anim->set_bool("attack", false);
    anim->set_bool("dead", false);
  }
  if (rb) rb->set_velocity({0, 0});
}

void movement::Bleed() {
  bloodTimer += tw::time().delta_time();
  if (lives <= 0) {
    playerState = State::Death;
    dead = true;
    lives = 3;
    if (anim) anim->set_bool("dead", true);
    // Dogs kill without a code of their own: 0 makes the death picture show the dogs instead of
    // whatever killed the player last time.
    tw::prefs().set_int(keys::kDeathScene, 0);
    tw::prefs().save();
    return;
  }
  if (lives < maxLives) {
    const float t = tw::clamp01(static_cast<float>(lives) / static_cast<float>(maxLives));
    const float interval = minBleedingOffset + (maxBleedingOffset - minBleedingOffset) * t;
    if (bloodTimer > interval) {
      LeaveBloodSplat();
      bloodTimer = 0;
    }
  }
}

void movement::LeaveBloodSplat() {
  if (!BloodSplat) return;
  tw::GameObject& splat = scene().instantiate(*BloodSplat, transform().position(), tw::Vec3(0, 0, 0), nullptr);
  tw::SpriteRenderer& r = splat.add_component<tw::SpriteRenderer>();
  if (spriteS && !spriteS->sprites.empty() && !spriteS->sprites[0].myArray.empty()) {
    const auto& blood = spriteS->sprites[0].myArray;
    r.sprite = blood[static_cast<std::size_t>(tw::random().range(0, static_cast<int>(blood.size())))];
  }
  r.sorting_layer = "background";
}

// ---------------------------------------------------------------------------------------------
// Death and revive

void movement::death(int killSC, std::string /*killMessage*/) {
  // One death at a time: a second kill before the scene moves on (a bullet in the second before
  // the freeze) would start a second offer, which records the half-dimmed lights as the ones to
  // restore. The first kill's code is the one kept.
  if (playerIsDead || dead) return;
  dead = true;
  playerState = State::Death;
  if (rb) rb->sleep();
  PlayDeathSound();
  tw::prefs().set_int(keys::kDeathScene, killSC);
  tw::prefs().save();
}

void movement::PlayDeathSound() {
  if (!audioS) return;
  audioS->stop();
  if (deathSound) audioS->play_one_shot(deathSound);
  audioS->loop = false;
  audioS->volume = 1;
}

void movement::DeathStep() {
  if (!dead) return;
  if (anim) anim->set_bool("dead", true);
  dead = false;
  playerIsDead = true;
  InitRevive();
}

ReviveManager* movement::FindReviveManager() const { return get_component<ReviveManager>(); }

void movement::InitRevive() {
  if (reviveAccepted) {
    PlayerDeath();
    start_sequence(DestroyFootstepsLater(0.3f));
    return;
  }
  ReviveManager* offer = FindReviveManager();
  if (!offer) {
    // Outside the night (the test key at home) nobody offers a revive: the death is final.
    tw::log("No revive offer in scene " + tw::active_scene_name() + ": the death is final");
    PlayerDeath();
    return;
  }
  start_sequence(pauseAudioAndTime(static_cast<float>(audioPauseStartTime),
                                   static_cast<float>(offer->reviveWaitTime - audioPauseStartTime)));
  offer->StartReviveOption();
  tw::log("Revive Proposition");
}

tw::Sequence movement::pauseAudioAndTime(float delay, float time) {
  co_await tw::wait_real(delay);
  tw::time().set_time_scale(0);
  tw::set_audio_volume(0);
  co_await tw::wait_real(time);
  tw::time().set_time_scale(1);
  tw::set_audio_volume(1);
}

tw::Sequence movement::DestroyFootstepsLater(float delay) {
  co_await tw::wait(delay);
  if (audioS) scene().destroy(*audioS);
}

void movement::ReviveAccepted() {
  tw::time().set_time_scale(1);
  tw::log("Player Revived");
  reviveAccepted = true;
  if (ReviveManager* offer = FindReviveManager()) offer->ReviveAccepted();
  stop_all_sequences();
  EndInterruptedAttack();
  tw::time().set_time_scale(0);
  if (audioS) {
    audioS->set_enabled(true);
    audioS->loop = true;
    audioS->play();
  }
}

void movement::Revive() {
  if (!reviveAccepted) {
    PlayerDeath();
    tw::log("Player rejected Revive");
  }
  if (anim) anim->set_enabled(true);
  if (reviveAccepted) tw::log("Player accepted Revive");
}

void movement::PlayerDeath() {
  lives = maxLives;
  // The death picture screen moves on home by itself; without it, straight home.
  start_sequence(SceneFade(deathAnimationTime, scene_registered(kDeathPictureScene) ? kDeathPictureScene : kHomeScene));
  tw::time().set_time_scale(1);
  tw::set_audio_volume(1);
}

tw::Sequence movement::SceneFade(float time, std::string scene) {
  co_await tw::wait_real(time);
  change_scene(scene);
}

// ---------------------------------------------------------------------------------------------
// Totems and the end of a night

void movement::totemDestroyed() { GetPage(); }

void movement::GetPage() {
  if (arrow) arrow->FoundTotem();
  currPages += 1;
  // Whole degrees, dividing first: 7 totems end at 357, not 360. No totems set: no light.
  if (ded && pages2 > 0) {
    const float angle = static_cast<float>((360 / pages2) * currPages);
    ded->point_light_inner_angle = angle;
    ded->point_light_outer_angle = angle;
  }
  if (currPages == pages2) EndGame();
}

void movement::EndGame() {
  lives = maxLives;
  // A damaged store can hold any night; the two endings only know nights 1-4.
  const int night = keys::clamp_night(currentLevel, "movement");
  if (night >= 3) {
    start_sequence(SceneFade(2, scene_names::kTheVoid));
    tw::prefs().set_int(keys::kDogsKilled, 0);
    tw::prefs().save();
    const int stored = keys::clamp_night(tw::prefs().get_int(keys::kLevel), "movement reward");
    Systems::Money::AddMoney(Systems::LevelCompleted::calculateSoulReward(dogsKilled, stored));
  } else {
    tw::prefs().set_int(keys::kDogsKilled, dogsKilled);
    tw::prefs().save();
    start_sequence(SceneFade(2, scene_names::kCountRewards));
    currentLevel = night + 1;
    LoadGame::Save(currentLevel);
  }
  playerState = State::Freezed;
}

void movement::SetStateEnd(tw::Vec2 knifeP, tw::GameObject* knife) {
  if (audioS) audioS->stop();
  knifeGO = knife;
  knifePos = knifeP + tw::Vec2(1, 1);
  playerState = State::End;
  if (heartBeatAudio) {
    heartBeatAudio->clip = hearbeat;
    heartBeatAudio->loop = true;
    start_sequence(fadeClass::FadeAudioSource::StartFade(heartBeatAudio, 8, 1, false));
  }
}

void movement::EndWalk() {
  const tw::Vec2 pos = rb ? rb->position() : transform().position().xy();
  if (tw::Vec2::distance(pos, knifePos) > 0.1f) {
    movementVector = (knifePos - pos).normalized();
    const tw::Vec2 next = pos + movementVector * speed * 0.5f * tw::time().delta_time();
    if (rb) rb->move_position(next);
    else transform().set_position(tw::Vec3(next.x, next.y, transform().position().z));
    setAnimMovement();
    return;
  }
  if (!stabStarted_) {
    stabStarted_ = true;
    if (anim) anim->set_bool("knife", true);
    start_sequence(StabKnife());
  }
}

tw::Sequence movement::StabKnife() {
  co_await tw::wait(1);
  if (knifeGO) knifeGO->set_active(false);
  co_await tw::wait(5);
  if (heartBeatAudio) heartBeatAudio->stop();
  if (audioS) {
    audioS->volume = 1;
    if (stabSound) audioS->play_one_shot(stabSound);
  }
  if (showAfterDeath) showAfterDeath->set_active(true);
  co_await tw::wait(27);
  if (audioS) {
    audioS->loop = false;
    audioS->clip = happyBirthDay;
    audioS->play();
  }
}

// ---------------------------------------------------------------------------------------------
// Going to bed

void movement::GoToSleep() {
  if (tw::GameObject* bed = scene().find("bed")) {
    if (auto* r = bed->get_component<tw::SpriteRenderer>()) r->sprite = sleepSprite;
    if (auto* a = bed->get_component<tw::AudioSource>()) a->play();
  } else {
    tw::log_warning("movement: no object \"bed\" in scene " + tw::active_scene_name());
  }
  playerState = State::Freezed;
  if (spriteR) scene().destroy(*spriteR);
  if (tw::GameObject* third = game_object().child(2)) scene().destroy(*third);
  start_sequence(GTS(3));
}

tw::Sequence movement::GTS(float time) {
  co_await tw::wait(time);
  change_scene(scene_names::kDayStatus);
}

// ---------------------------------------------------------------------------------------------

void movement::fields(tw::Fields& f) {
  f.add("spawnParent", spawnParent);
  f.add("audioS", audioS);
  f.add("arrow", arrow);
  f.add("axe", axe);
  f.add("heartBeat", heartBeat);
  f.add("heartBeatAudio", heartBeatAudio);
  f.add("dynamicJ", dynamicJ);
  f.add("rb", rb);
  f.add("anim", anim);
  f.add("spriteR", spriteR);
  f.add("poem1", poem1);
  f.add("poem2", poem2);
  f.add("showAfterDeath", showAfterDeath);
  f.add("cam", cam);
  f.add("dogsKilled", dogsKilled);
  f.add("baseSpeed", baseSpeed);
  f.add("speed", speed);
  f.add("lives", lives);
  f.add("maxLives", maxLives);
  f.add("movementVector", movementVector);
  f.add("minBleedingOffset", minBleedingOffset);
  f.add("maxBleedingOffset", maxBleedingOffset);
  f.add("knockbackTimer", knockbackTimer);
  f.add("knockbackTime", knockbackTime);
  f.add("audioPauseStartTime", audioPauseStartTime);
  f.add("reviveAccepted", reviveAccepted);
  f.add("dead", dead);
  f.add("playerIsDead", playerIsDead);
  f.add("pages2", pages2);
  f.add("currPages", currPages);
  f.add("deathLight", deathLight);
  f.add("ded", ded);
  f.add("deathAnimationTime", deathAnimationTime);
  f.add("doOneTime", doOneTime);
  f.add("currentLevel", currentLevel);
  f.add("shakeInd", shakeInd);
  f.add("isAttacking", isAttacking);
  f.add("knifeGO", knifeGO);
  f.add("AttackAnim", AttackAnim);
  f.add("knifePos", knifePos);
  f.add("BloodSplat", BloodSplat);
  f.add("playerState", playerState, {"Move", "Death", "Attack", "Freezed", "Menu", "Poem", "End", "KnockBack"});
  f.add("playerDirection", playerDirection, {"North", "WestOrEast", "South", "empty"});
  f.add("attackSpeed", attackSpeed);
  f.add("eyeDuration", eyeDuration);
  f.add("bloodTimer", bloodTimer);
  f.add("sprinting", sprinting);

  f.op("attackClicked", [this] { attackClicked(); });
  f.op("EndSprint", [this] { EndSprint(); });
  f.op("StartKnockback", [this] { StartKnockback(); });
  f.op("ReviveAccepted", [this] { ReviveAccepted(); });
  f.op("Revive", [this] { Revive(); });
  f.op("PlayerDeath", [this] { PlayerDeath(); });
  f.op("totemDestroyed", [this] { totemDestroyed(); });
  f.op("GoToSleep", [this] { GoToSleep(); });
  f.op("EndGame", [this] { EndGame(); });  // the test keys' shortcut, for scripts
  // The two poems, as the text writer's actions call them.
  f.op("readPoem1", [this] { readPoem(1); });
  f.op("readPoem2", [this] { readPoem(2); });
  f.op("readPoem", {tw::param_int("poem")}, [this](const tw::OpArgs& a) { readPoem(a.get_int(0)); });
  f.op("death", {tw::param_int("killSC"), tw::param_string("killMessage", "")},
       [this](const tw::OpArgs& a) { death(a.get_int(0), a.get_string(1)); });
  f.op("Sprint", {tw::param_float("mlp")}, [this](const tw::OpArgs& a) { Sprint(a.get_float(0)); });
  f.op("SetLives", {tw::param_int("l")}, [this](const tw::OpArgs& a) { SetLives(a.get_int(0)); });
}
