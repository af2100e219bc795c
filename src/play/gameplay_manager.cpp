#include "play/gameplay_manager.hpp"

#include <string>

#include "common/keys.hpp"
#include "home/ambience.hpp"
#include "platform/anim/animator.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/input.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render_components.hpp"
#include "play/game_settings.hpp"
#include "play/movement.hpp"
#include "play/sprint.hpp"
#include "world/dog.hpp"
#include "world/dog_spawner.hpp"
#include "world/golem.hpp"
#include "world/render.hpp"

namespace {
constexpr float kRespawnDelay = 0.2f;     // real seconds: the revive runs at time scale 0
constexpr float kGiantMinDist = 30.0f;    // a giant nearer than this to the player is sent on
constexpr float kGiantSkipAhead = 60.0f;  // path units a near giant is moved along its path
}  // namespace

GameplayManager::Levels::Levels()
    : dogCooldown{90, 45, 30, 10},
      giantsSpeed{2.75f, 3.25f, 3.5f, 3.75f},
      Totems{5, 6, 7, 9},
      Spiders{6, 7, 9, 11},
      Canons{0, 3, 6, 7},
      giantsNum{1, 1, 2, 2},
      GlitchDelayMin{{30, 50}, {25, 45}, {25, 40}, {20, 35}} {}

void GameplayManager::awake() { Load(); }

void GameplayManager::Load() {
  tw::Prefs& store = tw::prefs();
  if (store.has_key(keys::kLevel)) {
    currentLevel = store.get_int(keys::kLevel);
    SetDifficulty(currentLevel);
    LoadPerks();
  } else {
    tw::log_warning("There is no save data!");
  }

  // Post-processing: on unless the options switched it off. The night camera's volume is
  // preferred; a volume may start disabled, so disabled ones are looked at too.
  tw::PostProcessVolume* volume = nullptr;
  for (tw::PostProcessVolume* v : scene().find_objects_of_type<tw::PostProcessVolume>(true)) {
    if (!v->get_component<tw::Camera>()) continue;
    if (!volume || v->game_object().name == "Camera2D") volume = v;
  }
  if (!volume) {
    tw::log_warning("GameplayManager: no camera with a post-processing volume");
    return;
  }
  volume->set_enabled(store.get_int(keys::kPFx, 0) != 1);
}

void GameplayManager::SetDifficulty(int level) {
  if (TestDayBool) level = TestDay;
  // A damaged or hand-edited store (or a test night out of range) takes the nearest row.
  level = keys::clamp_night(level, "GameplayManager");
  const auto i = static_cast<std::size_t>(level - 1);
  const Levels& d = Difficulty;

  if (golem1) golem1->speed = d.giantsSpeed[i];
  if (golem2) golem2->speed = d.giantsSpeed[i];
  if (render) {
    render->totems = d.Totems[i];
    render->spiders = d.Spiders[i];
    render->canons = d.Canons[i];
  }
  if (player) player->pages2 = d.Totems[i];
  if (glitch) {
    glitch->minRandomCooldown = static_cast<float>(d.GlitchDelayMin[i].first);
    glitch->maxRandomCooldown = static_cast<float>(d.GlitchDelayMin[i].second);
  }
  if (dogSpawner) dogSpawner->cooldown = d.dogCooldown[i];
  if (d.giantsNum[i] == 1 && golem2) golem2->game_object().set_active(false);
}

void GameplayManager::LoadPerks() {
  tw::Prefs& store = tw::prefs();
  if (player) {
    player->SetAttackSpeed(store.get_float(keys::kAxeBonus));
    player->SetEyeDuration(store.get_float(keys::kEyeBonus));
  }
  if (Sprint* bar = scene().find_object_of_type<Sprint>()) {
    float mlp = store.get_float(keys::kSprintBonus, keys::kSprintBonusDefault);
    // A multiplier of 0 or less would stop the player whenever it sprints.
    if (!(mlp > 0)) {
      tw::log_warning("GameplayManager: stored Sprintbonus " + std::to_string(mlp) + " is not above 0, using 1.5");
      mlp = keys::kSprintBonusDefault;
    }
    bar->sprintSpeedMLP = mlp;
  }
}

void GameplayManager::update() {
  // Test shortcut: respawn at any time.
  if (DevShortcuts::Down(tw::Key::F8)) start_sequence(LolQuickFix());
}

void GameplayManager::Respawn() { start_sequence(LolQuickFix()); }

tw::Sequence GameplayManager::LolQuickFix() {
  co_await tw::wait_real(kRespawnDelay);
  Respawn2();
}

void GameplayManager::Respawn2() {
  tw::Vec2 playerPos = player ? player->transform().position().xy() : tw::Vec2{};
  RespawnGolem(golem1.get(), 0, playerPos, kGiantMinDist);
  RespawnGolem(golem2.get(), 0, playerPos, kGiantMinDist);
  for (tw::GameObject* go : scene().find_all_with_tag("Dog"))
    if (Dog* dog = go->get_component<Dog>()) dog->Dissapear();
  ResumeGame();
}

void GameplayManager::RespawnGolem(Golem* golem, float deafultDst, tw::Vec2 playerPos, float minDist) {
  if (!golem) return;
  float d = tw::Vec2::distance(golem->transform().position().xy(), playerPos);
  golem->dstTravelled = d < minDist ? golem->dstTravelled + kGiantSkipAhead : deafultDst;
  if (golem->anim) {
    golem->anim->set_bool("attack", false);
    golem->anim->play("Walk");
  }
  golem->SelfState = Golem::states::walking;
  // The second giant of a one-giant night is inactive: its source would refuse with a warning.
  if (golem->audioS && golem->audioS->is_active_and_enabled()) golem->audioS->play();
}

void GameplayManager::ResumeGame() {
  if (player) {
    player->playerState = movement::State::Move;
    player->playerIsDead = false;
    if (player->anim) {
      player->anim->play("idle");
      player->anim->set_bool("dead", false);
    }
    if (player->rb) player->rb->wake_up();
  }
  tw::set_audio_volume(1);
  tw::time().set_time_scale(1);
}

void GameplayManager::fields(tw::Fields& f) {
  f.add("currentLevel", currentLevel);
  f.add("TestDayBool", TestDayBool);
  f.add("TestDay", TestDay);
  f.add("dogSpawner", dogSpawner);
  f.add("glitch", glitch);
  f.add("golem1", golem1);
  f.add("golem2", golem2);
  f.add("render", render);
  f.add("player", player);
  f.op("Respawn", [this] { Respawn(); });
  f.op("Respawn2", [this] { Respawn2(); });
  f.op("ResumeGame", [this] { ResumeGame(); });
}
