#include "world/camera_follow.hpp"

#include <cmath>

#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"
#include "play/movement.hpp"

namespace {
constexpr float kVerticalFactor = 1.77f;  // the screen is wider than tall: catch up faster vertically

// Share of the remaining gap covered this frame; a damping of 0 or less lands at once.
float catch_up(float dt, float damp) { return damp > 0 ? tw::clamp01(dt / damp) : 1.0f; }
}  // namespace

void camera::start() {
  if (!m_Target) m_Target = scene().find_with_tag("Player");
}

void camera::update() {
  if (!m_Target) return;
  tw::Vec3 target = m_Target->transform().position();
  tw::Vec3 pos = transform().position();
  float ax = target.x + m_XOffset;
  float ay = target.y + m_YOffset;
  float dt = tw::time().delta_time();
  float nx = std::fabs(pos.x - ax) > margin ? pos.x + (ax - pos.x) * catch_up(dt, m_DampTime) : ax;
  float ny = std::fabs(pos.y - ay) > margin
                 ? pos.y + (ay - pos.y) * tw::clamp01(catch_up(dt, m_DampTime) * kVerticalFactor)
                 : ay;
  transform().set_position({nx, ny, pos.z});
}

void camera::fields(tw::Fields& f) {
  f.add("m_DampTime", m_DampTime);
  f.add("m_Target", m_Target);
  f.add("m_XOffset", m_XOffset);
  f.add("m_YOffset", m_YOffset);
  f.add("margin", margin);
}

void follow::start() {
  if (followsCamera) target = scene().find("Camera2D");
}

void follow::update() {
  if (!target) return;
  tw::Vec3 t = target->transform().position();
  transform().set_position({t.x + offsetX, t.y + offsetY, t.z + offsetZ});
}

void follow::fields(tw::Fields& f) {
  f.add("target", target);
  f.add("followsCamera", followsCamera);
  f.add("offsetZ", offsetZ);
  f.add("offsetX", offsetX);
  f.add("offsetY", offsetY);
}

void flashlight::start() {
  if (!m_Target) m_Target = scene().find_with_tag("Player");
  if (m_Target) player = m_Target->get_component<movement>();
}

void flashlight::update() {
  if (!m_Target || !player) return;
  tw::Vec2 v = player->movementVector;
  // Standing still keeps the last direction.
  if (v.x == 0 && v.y == 0) return;
  // The light's drawn up axis points along v: the heading less a quarter turn.
  float heading = std::atan2(v.y, v.x) * tw::kRad2Deg;
  transform().set_euler_angles({0, 0, heading - 90.0f});
}

void flashlight::fields(tw::Fields& f) {
  f.add("m_Target", m_Target);
  f.add("player", player);
}
