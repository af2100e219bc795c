/*
 * Counts scaled time and, once the interval has run out and the player can be hunted, places one
 * dog beside the player and draws the next interval. The timer also runs while the player cannot
 * be hunted, so an overdue dog comes on the first update after that ends. The state is read from
 * the object named "Player", while the position comes from the player field.
 */
#include "world/dog_spawner.hpp"

#include "platform/core/log.hpp"
#include "platform/core/random.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"
#include "play/movement.hpp"
#include "world/dog.hpp"

void DogSpawner::start() {
  // Later intervals are drawn around this copy, not around the previous interval, so the changes
  // do not add up.
  cooldownMax = cooldown;
  tw::GameObject* p = scene().find("Player");
  playerState = p ? p->get_component<movement>() : nullptr;
  if (!playerState) tw::log_warning("DogSpawner: no \"Player\" with a controller, no dogs will come");
}

void DogSpawner::update() {
  timer += tw::time().delta_time();
  if (timer >= static_cast<float>(cooldown) && PlayerIsAvail()) SpawnDog();
}

bool DogSpawner::PlayerIsAvail() const {
  // Without a controller to ask, nobody is there to hunt.
  if (!playerState) return false;
  switch (playerState->playerState) {
    case movement::State::Death:
    case movement::State::Freezed:
    case movement::State::Poem: return false;
    default: return true;
  }
}

void DogSpawner::SpawnDog() {
  // The three draws in this order: spread, side, vertical offset.
  const int spread = tw::random().range(-cooldownVariety, cooldownVariety + 1);
  // Set before the template check, so a failed spawn also waits a full interval. With a base of 20
  // and a draw of -3 the next dog is due after 17 seconds.
  timer = 0;
  cooldown = cooldownMax + spread;
  const int side = tw::random().range(0, 2);
  const tw::Vec2 p = player ? player->transform().position().xy() : tw::Vec2{};
  // The upper bound is excluded: whole offsets from -5 to 4.
  const int dy = tw::random().range(-5, 5);
  const float x = side == 1 ? p.x + static_cast<float>(spawnDist) : p.x - static_cast<float>(spawnDist);
  const float y = p.y + static_cast<float>(dy);
  spawnPos = {x, y};

  if (!doggy || !player) {
    if (!warned_) tw::log_warning("DogSpawner: no dog template or no player, nothing spawned");
    warned_ = true;
    return;
  }
  tw::GameObject& dog = scene().instantiate(*doggy, tw::Vec3(x, y, 0), tw::Vec3{}, &game_object());
  if (auto* d = dog.get_component<Dog>()) d->SetPlayer(player.get());
}

void DogSpawner::fields(tw::Fields& f) {
  f.add("doggy", doggy);
  f.add("timer", timer);
  f.add("cooldown", cooldown);
  f.add("cooldownVariety", cooldownVariety);
  f.add("cooldownMax", cooldownMax);
  f.add("spawnDist", spawnDist);
  f.add("player", player);
  f.add("spawnPos", spawnPos);
  f.add("playerState", playerState);
}
