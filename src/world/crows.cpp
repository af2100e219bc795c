/*
 * Spawns timed copies of templates near the player and moves the crows among them. CrowGen starts
 * a crow below the player and hands it a random speed, which the crow then applies in its physics
 * step until its lifetime ends. ObjSpawnInFrontOfPlayer instead waits for the player to walk and
 * parents its copies to itself, so it can space out the next ones.
 */
#include "world/crows.hpp"

#include "platform/core/log.hpp"
#include "platform/core/random.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"
#include "play/movement.hpp"

void Crow::fixed_update() {
  if (!rb) return;
  rb->move_position(rb->position() + movementVector * speed * tw::time().delta_time());
}

void Crow::fields(tw::Fields& f) {
  f.add("rb", rb);
  f.add("speed", speed);
  f.add("movementVector", movementVector);
}

void CrowGen::update() {
  timer += tw::time().delta_time();
  if (timer < static_cast<float>(cooldown)) return;
  // Cleared before the reference check, so a missing crow or player costs a full cooldown, not one
  // frame.
  timer = 0;
  if (!crow || !player) return;
  tw::Vec3 p = player->transform().position();
  float x = p.x + static_cast<float>(tw::random().range(-5, 5));
  float y = p.y - 10.0f;
  spawnPos = {x, y};
  tw::GameObject& copy = scene().instantiate(*crow, tw::Vec3{x, y, 0}, tw::Vec3{}, &game_object());
  float s1 = tw::random().range(minSize, maxSize);
  float s2 = tw::random().range(minSize, maxSize);
  // Depth scale 1, not 0: a flat 2D sprite looks the same and the transform stays invertible.
  copy.transform().set_local_scale({s1, s2, 1});
  float crowSpeed = tw::random().range(minCrowSpeed, maxCrowSpeed);
  if (auto* c = copy.get_component<Crow>()) c->speed = crowSpeed;
  scene().destroy(copy, kCrowLifetime);
}

void CrowGen::fields(tw::Fields& f) {
  f.add("crow", crow);
  f.add("timer", timer);
  f.add("cooldown", cooldown);
  f.add("player", player);
  f.add("spawnPos", spawnPos);
  f.add("minSize", minSize);
  f.add("maxSize", maxSize);
  f.add("minCrowSpeed", minCrowSpeed);
  f.add("maxCrowSpeed", maxCrowSpeed);
}

void ObjSpawnInFrontOfPlayer::start() {
  if (target && target->name == "Player") move = target->get_component<movement>();
}

void ObjSpawnInFrontOfPlayer::update() {
  // Normalized, so dist alone sets how far ahead a copy lands: walking right with dist 15 and no
  // offset gives 15 units to the right.
  tw::Vec2 v = move ? move->movementVector.normalized() : tw::Vec2{};
  timer += tw::time().delta_time();
  if (!(timer > delay) || !target || target->name != "Player" || !(v.length() > minMagnitude)) return;
  if (!objToSpawn) return;
  tw::Vec2 p = target->transform().position().xy() + offset + v * dist;
  // Too close to an earlier copy: try again next frame, the timer keeps running.
  if (ChildInArea(p, 15.0f)) return;
  timer = 0;
  scene().instantiate(*objToSpawn, tw::Vec3{p.x, p.y, 0}, tw::Vec3{}, &game_object());
  tw::log("Object Spawned");
}

// Each copy is made a child of this object, so walking the children finds the earlier copies.
bool ObjSpawnInFrontOfPlayer::ChildInArea(tw::Vec2 knife, float area) const {
  for (tw::GameObject* child : game_object().children())
    if (tw::Vec2::distance(child->transform().position().xy(), knife) < area) return true;
  return false;
}

void ObjSpawnInFrontOfPlayer::fields(tw::Fields& f) {
  f.add("objToSpawn", objToSpawn);
  f.add("offset", offset);
  f.add("delay", delay);
  f.add("target", target);
  f.add("minMagnitude", minMagnitude);
  f.add("dist", dist);
  f.add("timer", timer);
  f.add("move", move);
}
