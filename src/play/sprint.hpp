#pragma once
// The night screen's hold button, the sprint bar and the health bar.
#include "platform/core/object.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/sprite.hpp"
#include "platform/render/ui.hpp"

class movement;

// A hold button drawn as a sprite in the world: pressed while a finger or the held mouse is
// inside its square.
class TouchButton : public tw::Component {
  TW_COMPONENT(TouchButton)
 public:
  tw::Ref<tw::SpriteRenderer> img;
  tw::SpriteRef idleSpr;
  tw::SpriteRef pressedSpr;
  tw::Ref<tw::Camera> camMain;
  float size = 30;  // half the side of the hit square, screen pixels; recomputed at creation
  bool pressed = false;

  void awake() override;
  void update() override;
  void fields(tw::Fields& f) override;
};

class Sprint : public tw::Component {
  TW_COMPONENT(Sprint)
 public:
  float sprintBaseVal = 10;
  float sprintSpeedMLP = 1.5f;
  float sprintLeft = 10;  // not clamped: may end a frame slightly below 0 or above full
  float sprintDrainPerSecond = 3;
  float sprintDrainGainPer = 0.5f;
  tw::Ref<TouchButton> sprButton;
  tw::Ref<tw::Image> fillBar;
  tw::Ref<movement> move;
  float timer = 0;  // seconds since the last sprinting frame
  float time = 0.5f;

  void awake() override;
  void update() override;
  void fields(tw::Fields& f) override;
};

class HealthBar : public tw::Component {
  TW_COMPONENT(HealthBar)
 public:
  tw::Ref<tw::Image> img;
  tw::Ref<movement> player;

  void update() override;
  void fields(tw::Fields& f) override;
};
