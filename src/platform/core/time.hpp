#pragma once
// The game clock. Driven by the engine: real time in the window, stepped time headless and in
// tests. Nothing reads the wall clock directly.
#include <cstdint>

namespace tw {

class Time {
 public:
  static constexpr float kFixedDelta = 0.02f;
  static constexpr float kMaxDelta = 1.0f / 3.0f;  // a long frame is clamped to this (scaled)

  // Scaled frame delta (kFixedDelta inside a fixed step).
  float delta_time() const { return in_fixed_step_ ? kFixedDelta * 1.0f : delta_; }
  float unscaled_delta_time() const { return unscaled_delta_; }
  float fixed_delta_time() const { return kFixedDelta; }
  float time_scale() const { return time_scale_; }
  void set_time_scale(float s) { time_scale_ = s < 0 ? 0 : s; }
  // Scaled seconds since start and since the scene was loaded.
  double time() const { return time_; }
  double time_since_level_load() const { return time_ - level_load_time_; }
  double real_time_since_startup() const { return real_; }
  double unscaled_time() const { return real_; }
  std::uint64_t frame_count() const { return frame_; }
  bool in_fixed_step() const { return in_fixed_step_; }
  int target_frame_rate() const { return target_frame_rate_; }
  void set_target_frame_rate(int fps) { target_frame_rate_ = fps; }

 private:
  friend class Engine;
  float delta_ = 0;
  float unscaled_delta_ = 0;
  float time_scale_ = 1;
  double time_ = 0;
  double level_load_time_ = 0;
  double real_ = 0;
  double fixed_accumulator_ = 0;
  std::uint64_t frame_ = 0;
  bool in_fixed_step_ = false;
  int target_frame_rate_ = 300;
};

Time& time();

}  // namespace tw
