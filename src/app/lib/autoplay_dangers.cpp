// The autoplayer's dangers: what it finds in the scene, the giants' cones looked ahead, traps,
// and the step out of harm's way.
#include <algorithm>
#include <cmath>

#include "app/lib/autoplay.hpp"
#include "app/lib/autoplay_parts.hpp"
#include "platform/nav/agent.hpp"
#include "platform/nav/bezier_path.hpp"
#include "platform/nav/nav_grid.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render_components.hpp"
#include "play/movement.hpp"
#include "world/dog.hpp"
#include "world/golem.hpp"
#include "world/totem.hpp"
#include "world/traps.hpp"

namespace tw::app {

using namespace autoplay_parts;

void Autoplayer::rescan(Scene& s) {
  player_ = s.find("Player");
  giants_.clear();
  for (Golem* g : s.find_objects_of_type<Golem>(true)) giants_.push_back(g);
  traps_.clear();
  for (TrapTile* t : s.find_objects_of_type<TrapTile>(true)) traps_.push_back(t);
  // The spawner keeps its dogs under it; without one, dogs are looked for by tag.
  dog_parent_ = s.find("DogSpawner");
  if (!base_grid_)
    if (auto* src = s.find_object_of_type<NavGridSource>()) base_grid_ = src->grid();
}

std::vector<GameObject*> Autoplayer::dogs(Scene& s) const {
  if (!dog_parent_) return s.find_all_with_tag("Dog");
  std::vector<GameObject*> out;
  for (GameObject* c : dog_parent_->children())
    if (c->active_in_hierarchy() && c->tag == "Dog") out.push_back(c);
  return out;
}

void Autoplayer::scan_giants(Scan& sc) {
  for (const Ref<Golem>& ref : giants_) {
    Golem* g = ref.get();
    if (!g || !g->game_object().active_in_hierarchy()) continue;
    PolygonCollider2D* cone = g->detectionCollider.get();
    if (!cone || !cone->game_object().active_in_hierarchy()) continue;
    // The cone is a light of its own: on screen, it is seen.
    if (!noticed(g->handle(), center_of(cone->bounds()), true)) continue;
    GiantView v;
    const Vec2 gpos = g->transform().position().xy();
    v.pos = gpos;
    Transform& ct = cone->transform();
    const Vec2 apex = ct.position().xy();
    Vec2 fwd = ct.up().xy().normalized();
    if (fwd.sqr_length() < 0.5f) fwd = {0, 1};
    const Vec2 right{fwd.y, -fwd.x};
    // The cone in its own frame (apex at the origin, opening along +y), so it can be carried
    // along the giant's path.
    std::vector<Vec2> local;
    for (Vec2 q : cone->points()) {
      const Vec2 w = ct.transform_point(Vec3(q + cone->offset())).xy() - apex;
      local.push_back({Vec2::dot(w, right), Vec2::dot(w, fwd)});
    }
    const Vec2 apex_off = apex - gpos;  // the giant does not turn; only its cone does
    const BezierPath* path = g->pathCreator.get();
    const bool walking = g->SelfState == Golem::states::walking && path && !path->empty();
    auto cone_at = [&](float t) {
      Vec2 p = gpos, f = fwd;
      if (walking && t > 0) {
        const float d = g->dstTravelled + g->speed * t;
        p = path->point_at_distance(d, g->end);
        const Vec2 dir = path->direction_at_distance(d, g->end).normalized();
        if (dir.sqr_length() > 0.5f) f = dir;
      }
      const Vec2 r{f.y, -f.x};
      const Vec2 a = p + apex_off;
      std::vector<Vec2> out;
      out.reserve(local.size());
      for (Vec2 c : local) out.push_back(a + r * c.x + f * c.y);
      return out;
    };
    for (int k = 0; k < kConeSamples; ++k) v.cones[k] = cone_at(k * kConeStep);
    for (float t : kPlanAhead) v.plan_cones.push_back(cone_at(t));
    sc.giants.push_back(std::move(v));
  }
}

float Autoplayer::cone_clearance(const Scan& sc, Vec2 p, float t) const {
  int k = static_cast<int>(std::lround(t / kConeStep));
  k = std::clamp(k, 0, kConeSamples - 1);
  float best = 1e9f;
  for (const GiantView& g : sc.giants) best = std::min(best, polygon_distance(g.cones[k], p));
  return best;
}

float Autoplayer::trap_clearance(const Scan& sc, Vec2 body) const {
  float best = 1e9f;
  for (const Rect& r : sc.traps) best = std::min(best, box_distance(r, body) - sc.body_radius);
  return best;
}

bool Autoplayer::walkable(Vec2 p) const {
  if (!base_grid_) return true;
  const NavCell c = base_grid_->world_to_cell(p);
  return !base_grid_->blocked(c);
}

float Autoplayer::walk_clearance(const Scan& sc, Vec2 p, Vec2 dir, float speed) const {
  float best = 1e9f;
  Vec2 at = p;
  const Vec2 body_off = sc.body - sc.pos;
  const bool start_free = walkable(p);
  for (int k = 0; k < kConeSamples; ++k) {
    const float t = k * kConeStep;
    if (k > 0 && dir.sqr_length() > 0) {
      const Vec2 next = p + dir * (speed * t);
      // Trees stop the walk; the player stays where it was blocked.
      if (!start_free || walkable(next)) at = next;
    }
    best = std::min(best, cone_clearance(sc, at, t));
    if (k <= 3 && trap_clearance(sc, at + body_off) < kTrapKeepOff) return -1;
  }
  return best;
}

Vec2 Autoplayer::keep_safe(const Scan& sc, Vec2 pos, Vec2 want, bool& evading) {
  evading = false;
  if (sc.giants.empty() && sc.traps.empty()) return want;
  const float here = walk_clearance(sc, pos, want, sc.speed);
  if (here >= kConeMargin) return want;
  // Look for a better way: the eight directions and standing still, the safest first, then
  // the one nearest to where we wanted to go.
  Vec2 best = want;
  float best_score = here;
  float best_align = -2;
  const Vec2 want_n = want.normalized();
  for (int i = -1; i < 8; ++i) {
    Vec2 d;
    if (i >= 0) d = quantize({std::cos(i * 0.785398f), std::sin(i * 0.785398f)});
    const float c = walk_clearance(sc, pos, d.normalized(), sc.speed * 1.3f);
    const float score = std::min(c, kConeMargin);
    const float align = i < 0 ? -0.5f : Vec2::dot(d.normalized(), want_n);
    if (score > best_score + 1e-3f || (std::fabs(score - best_score) <= 1e-3f && align > best_align)) {
      best = d;
      best_score = score;
      best_align = align;
    }
  }
  // Only the cone makes us run; a trap only turns us aside.
  float cone_here = 1e9f;
  for (int k = 0; k < kConeSamples; ++k) cone_here = std::min(cone_here, cone_clearance(sc, pos, k * kConeStep));
  evading = cone_here < kConeMargin * 2;
  return best;
}

}  // namespace tw::app
