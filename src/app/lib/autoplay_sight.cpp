// What the human-like autoplayer can know: what is on screen and lit (or shows itself: a dog's
// eyes glow unlit, a giant's cone is a light), once it has been in sight for a reaction time,
// placed with a small error of judgement. The perfect one knows everything.
#include <algorithm>
#include <cmath>

#include "app/lib/autoplay.hpp"
#include "app/lib/autoplay_parts.hpp"
#include "platform/render/render_components.hpp"

namespace tw::app {

namespace {
constexpr double kReaction = 0.25;  // seconds from coming into sight to being acted on
constexpr float kAimError = 0.25f;  // units: how far off a guessed position may be
constexpr float kLitIntensity = 0.05f;
// A global light this bright shows everything on screen. The night's own ambient (0.5) leaves
// the forest at a mean luma of about 15 in 255: dark shapes on dark ground, not seen.
constexpr float kAmbientSees = 0.8f;
}  // namespace

float Autoplayer::unit_random() {
  rng_ = rng_ * 1664525u + 1013904223u;
  return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

void Autoplayer::look(Scene& s) {
  have_view_ = false;
  lamps_.clear();
  ambient_ = 0;
  if (skill_ != AutoplaySkill::Human) return;
  if (Camera* cam = Camera::main()) {
    view_ = cam->view_rect();
    have_view_ = true;
  }
  for (Light2D* l : Light2D::all(s)) {
    if (!l->enabled() || l->intensity < kLitIntensity) continue;
    if (l->light_type == LightType::Global) {
      ambient_ = std::max(ambient_, l->intensity);
      continue;
    }
    const Transform& t = l->transform();
    Vec2 up = t.up().xy();
    if (up.sqr_length() < 1e-6f) up = {0, 1};
    lamps_.push_back({t.position().xy(), up.normalized(), l->point_light_outer_radius * t.lossy_scale().x,
                      l->point_light_outer_angle * 0.5f});
  }
}

bool Autoplayer::on_screen_lit(Vec2 p) const {
  if (skill_ != AutoplaySkill::Human) return true;
  if (!on_screen(p)) return false;
  if (ambient_ >= kAmbientSees) return true;
  for (const Lamp& l : lamps_) {
    const Vec2 d = p - l.pos;
    const float dist = d.length();
    if (dist > l.radius) continue;
    if (l.half_angle >= 180 || dist < 1e-4f) return true;
    const float cosine = Vec2::dot(d / dist, l.up);
    if (std::acos(std::clamp(cosine, -1.0f, 1.0f)) * 57.29578f <= l.half_angle) return true;
  }
  return false;
}

bool Autoplayer::shows_itself(const GameObject& g) const {
  for (const GameObject* c : g.children()) {
    if (!c->active_in_hierarchy()) continue;
    const auto* r = c->get_component<SpriteRenderer>();
    if (r && r->enabled() && !r->lit && r->sprite) return true;
  }
  return false;
}

bool Autoplayer::on_screen(Vec2 p) const {
  return !have_view_ || (p.x >= view_.x && p.y >= view_.y && p.x <= view_.x + view_.w && p.y <= view_.y + view_.h);
}

bool Autoplayer::noticed(Handle h, Vec2 p, bool self_lit) {
  if (skill_ != AutoplaySkill::Human) return true;
  const double now = engine_.time().time();
  auto it = std::find_if(sighted_.begin(), sighted_.end(), [&](const auto& e) { return e.first == h; });
  if (!(self_lit ? on_screen(p) : on_screen_lit(p))) {
    // Out of sight is out of mind: coming back takes the reaction time again.
    if (it != sighted_.end()) sighted_.erase(it);
    auto e = std::find_if(errors_.begin(), errors_.end(), [&](const auto& x) { return x.first == h; });
    if (e != errors_.end()) errors_.erase(e);
    return false;
  }
  if (it == sighted_.end()) {
    sighted_.push_back({h, now});
    return false;
  }
  return now - it->second >= kReaction;
}

Vec2 Autoplayer::aim_error(Handle h) {
  if (skill_ != AutoplaySkill::Human) return {};
  auto it = std::find_if(errors_.begin(), errors_.end(), [&](const auto& e) { return e.first == h; });
  if (it != errors_.end()) return it->second;
  // A point in the disc of radius kAimError, drawn once per sighting.
  const float a = unit_random() * 6.2831853f;
  const float r = kAimError * std::sqrt(unit_random());
  const Vec2 e{r * std::cos(a), r * std::sin(a)};
  errors_.push_back({h, e});
  return e;
}

}  // namespace tw::app
