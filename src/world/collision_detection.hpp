#pragma once
// The relay on a giant's detection cone: a collider with the right tag entering the cone's
// trigger is passed on to the giant.
#include <string>

#include "platform/physics/physics.hpp"

class Golem;

class collisionDetection : public tw::Component {
  TW_COMPONENT(collisionDetection)
 public:
  std::string ObjTag;  // empty matches nothing
  tw::Ref<Golem> golem;

  void on_trigger_enter(tw::Collider2D& other) override;
  void fields(tw::Fields& f) override;
};
