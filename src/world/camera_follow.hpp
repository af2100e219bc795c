#pragma once
// The night camera's damped follow, objects pinned to a target, and the player's flashlight.
#include "platform/core/object.hpp"

class movement;

// Not tw::Camera: this is the follow behaviour on the object "Camera2D".
class camera : public tw::Component {
  TW_COMPONENT(camera)
 public:
  float m_DampTime = 10;
  tw::Ref<tw::GameObject> m_Target;  // the player when not set
  float m_XOffset = 0;
  float m_YOffset = 0;
  float margin = 0.1f;  // per axis: this close to the aim the camera snaps onto it

  void start() override;
  void update() override;
  void fields(tw::Fields& f) override;
};

class follow : public tw::Component {
  TW_COMPONENT(follow)
 public:
  tw::Ref<tw::GameObject> target;
  bool followsCamera = false;  // target becomes "Camera2D" at start
  float offsetZ = 0;
  float offsetX = 0;
  float offsetY = 0;

  void start() override;
  void update() override;
  void fields(tw::Fields& f) override;
};

class flashlight : public tw::Component {
  TW_COMPONENT(flashlight)
 public:
  tw::Ref<tw::GameObject> m_Target;  // the player when not set
  tw::Ref<movement> player;

  void start() override;
  void update() override;
  void fields(tw::Fields& f) override;
};
