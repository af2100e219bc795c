#pragma once
// Trauma camera shake. A receiver sits on the camera; inducers add stress to every receiver in
// range after their delay. The picture is offset and turned by smooth noise scaled by trauma
// squared; the camera's own (follow) position is never moved.
#include "platform/core/object.hpp"

namespace tw {

// The player's shake strength, 0..1 over every receiver: 0 never moves a camera. Trauma is
// gathered as before; only the picture's offset and roll are scaled.
void set_shake_strength(float s);
float shake_strength();

class ShakeReceiver : public Component {
  TW_COMPONENT(ShakeReceiver)
 public:
  float trauma_decay = 1.3f;      // trauma lost per second
  float max_offset = 0.6f;        // world units at full trauma
  float max_roll = 4.0f;          // degrees at full trauma
  float frequency = 18.0f;        // noise speed
  void add_trauma(float amount);  // trauma stays within 0..1
  float trauma() const { return trauma_; }
  Vec2 offset() const { return offset_; }
  float roll() const { return roll_; }
  void late_update() override;
  void fields(Fields& f) override;

 private:
  float trauma_ = 0;
  float seed_time_ = 0;
  Vec2 offset_;
  float roll_ = 0;
};

class ShakeInducer : public Component {
  TW_COMPONENT(ShakeInducer)
 public:
  float delay = 0.0f;         // scaled seconds before the stress is added
  float max_stress = 0.5f;    // trauma added to a receiver standing on the inducer
  float range = 45.0f;        // no stress at or beyond this distance
  bool destroy_after = true;  // remove this component once it has fired
  // Starting is automatic (its start step); fire() adds the stress now.
  void fire();
  void start() override;
  void fields(Fields& f) override;

 private:
  Sequence run();
};

}  // namespace tw
