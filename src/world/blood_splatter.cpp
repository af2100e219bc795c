/*
 * Clones the template under the given parent and changes only the clone, so one template serves
 * repeated calls.
 */
#include "world/blood_splatter.hpp"

#include "platform/core/log.hpp"
#include "platform/core/scene.hpp"
#include "platform/render/render_components.hpp"

void BloodSplatter::CreateSplatter(tw::GameObject* splatter, tw::Vec2 position, tw::GameObject* parent, bool flipped,
                                   float scale, float destroyTime) {
  if (!splatter) {
    tw::log_warning("BloodSplatter: no splatter template, no blood placed");
    return;
  }
  tw::GameObject& copy = scene().instantiate(*splatter, tw::Vec3(position.x, position.y, 0), tw::Vec3{}, parent);
  // A template without a sprite renderer is still copied, scaled and timed; only the mirroring is
  // skipped.
  if (auto* sr = copy.get_component<tw::SpriteRenderer>()) sr->flip_x = flipped;
  // z stays 1: a zero depth scale would leave the copy's transform without an inverse.
  copy.transform().set_local_scale({scale, scale, 1});
  scene().destroy(copy, destroyTime);
}
