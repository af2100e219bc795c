/*
 * Passes a collider entering this trigger to the golem only when its object's tag equals ObjTag.
 */
#include "world/collision_detection.hpp"

#include "world/golem.hpp"

void collisionDetection::on_trigger_enter(tw::Collider2D& other) {
  if (ObjTag.empty() || !golem) return;
  if (other.game_object().tag == ObjTag) golem->DetectionCollided(other);
}

void collisionDetection::fields(tw::Fields& f) {
  f.add("ObjTag", ObjTag);
  f.add("golem", golem);
}
