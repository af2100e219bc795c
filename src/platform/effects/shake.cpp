/*
 * Turns bursts of stress into a decaying camera shake. An inducer waits out its delay, then adds
 * trauma to the receivers in range; each receiver's late update converts its trauma into an offset
 * and roll for the Camera on its own object. One strength setting scales all receivers.
 */
#include "platform/effects/shake.hpp"

#include <cmath>

#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"
#include "platform/render/render_components.hpp"

namespace tw {

namespace {
// Smooth deterministic noise in -1..1: a sum of sines with fixed, unrelated frequencies.
float smooth_noise(float t, float phase) {
  // The weights add up to 1, which bounds the result.
  return (std::sin(t * 1.0f + phase) * 0.5f + std::sin(t * 2.31f + phase * 1.7f) * 0.3f +
          std::sin(t * 4.67f + phase * 2.9f) * 0.2f);
}
}  // namespace

namespace {
float g_strength = 1;
}  // namespace

// NaN or infinity falls back to full strength instead of spreading into the offsets.
void set_shake_strength(float s) { g_strength = std::isfinite(s) ? clamp01(s) : 1.0f; }
float shake_strength() { return g_strength; }

void ShakeReceiver::add_trauma(float amount) { trauma_ = clamp01(trauma_ + amount); }

void ShakeReceiver::late_update() {
  float dt = time().delta_time();
  seed_time_ += dt * frequency;
  // Squaring softens small hits: trauma 0.5 gives a quarter of the full shake.
  float shake = trauma_ * trauma_ * g_strength;
  offset_ = {max_offset * shake * smooth_noise(seed_time_, 0.0f), max_offset * shake * smooth_noise(seed_time_, 11.3f)};
  roll_ = max_roll * shake * smooth_noise(seed_time_, 27.1f);
  trauma_ = std::max(0.0f, trauma_ - trauma_decay * dt);
  // Written at zero trauma too, so the camera settles back exactly.
  if (auto* cam = get_component<Camera>()) {
    cam->shake_offset = Vec3{offset_.x, offset_.y, 0};
    cam->shake_roll = roll_;
  }
}

void ShakeReceiver::fields(Fields& f) {
  f.add("traumaDecay", trauma_decay);
  f.add("maxOffset", max_offset);
  f.add("maxRoll", max_roll);
  f.add("frequency", frequency);
  f.add("trauma", trauma_);
}

void ShakeInducer::start() { start_sequence(run()); }

Sequence ShakeInducer::run() {
  if (delay > 0) co_await wait(delay);
  fire();
  // Comes last because run() must not touch the component afterwards.
  if (destroy_after) scene().destroy(*this);
}

void ShakeInducer::fire() {
  Vec2 here = transform().position().xy();
  for (ShakeReceiver* r : scene().find_objects_of_type<ShakeReceiver>()) {
    float d = Vec2::distance(here, r->transform().position().xy());
    // Also keeps a zero range out of the division below.
    if (range <= 0 || d >= range) continue;
    // Full stress on the spot, fading with the square of the distance to nothing at the range.
    float k = d / range;
    // With range 45 and stress 0.5, a receiver at 22.5 gets 0.5 * 0.75 = 0.375.
    r->add_trauma(max_stress * (1.0f - k * k));
  }
}

void ShakeInducer::fields(Fields& f) {
  f.add("delay", delay);
  f.add("maxStress", max_stress);
  f.add("range", range);
  f.add("destroyAfter", destroy_after);
  f.op("Fire", [this] { fire(); });
}

}  // namespace tw
