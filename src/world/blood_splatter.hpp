#pragma once
// Places a short-lived blood splatter: a copy of a template, parented so it moves with (and goes
// with) whoever made it. Dogs and giants add one to their own object when they draw blood.
#include "platform/core/object.hpp"

class BloodSplatter : public tw::Component {
  TW_COMPONENT(BloodSplatter)
 public:
  // A copy of splatter at position (z 0), unrotated, under parent, mirrored when flipped, at
  // scale x scale, removed destroyTime scaled seconds later. A missing template places nothing.
  void CreateSplatter(tw::GameObject* splatter, tw::Vec2 position, tw::GameObject* parent, bool flipped, float scale,
                      float destroyTime);
};
