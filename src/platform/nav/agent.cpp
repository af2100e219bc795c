/*
 * Moves agents along paths found on a grid of the scene's static colliders. A NavGridSource owns
 * the grid and the searcher that agents share; a PathAgent finds that source, keeps its own copy
 * of the path points, and in each fixed step refreshes its goal, searches again when due, and
 * steers towards the next point. A DestinationSetter on the same object feeds the goal from a
 * target. Colliders that change after the grid is built have no effect on paths until rebuild()
 * runs.
 */
#include "platform/nav/agent.hpp"

#include <algorithm>

#include "platform/core/log.hpp"
#include "platform/core/time.hpp"
#include "platform/nav/astar.hpp"
#include "platform/nav/nav_grid.hpp"
#include "platform/physics/physics.hpp"

namespace tw {

// --- grid source ---------------------------------------------------------------------------

NavGridSource::NavGridSource(const NavGridSource& o)
    : Component(o),
      min(o.min),
      max(o.max),
      cell_size(o.cell_size),
      agent_radius(o.agent_radius),
      max_expanded_nodes(o.max_expanded_nodes) {}

// Built at start, when every collider of the scene has had its create step, or on first use.
void NavGridSource::awake() {}
void NavGridSource::start() {
  // An earlier search may have built the grid already. A copied source has none, since the copy
  // constructor takes only the settings, so it builds its own.
  if (!grid_) rebuild();
}

// Fills a new grid first and swaps it in at the end. A pointer obtained from grid() must not be
// kept across this call.
void NavGridSource::rebuild() {
  NavGridDef def;
  def.origin = min;
  // The floor prevents division by zero and limits the cell count for tiny sizes.
  float cs = cell_size > 0.05f ? cell_size : 0.05f;
  def.cell_size = cs;
  // Rounded up so the cells cover the whole area: the default 100 units at 0.5 give 200 cells. An
  // empty or reversed area still gets one.
  def.width = std::max(1, static_cast<int>(std::ceil((max.x - min.x) / cs)));
  def.height = std::max(1, static_cast<int>(std::ceil((max.y - min.y) / cs)));
  def.agent_radius = agent_radius;
  auto grid = std::make_shared<NavGrid>(def);
  Rect area{min.x, min.y, max.x - min.x, max.y - min.y};
  for (Collider2D* c : physics::static_colliders(scene())) {
    Rect b = c->bounds();
    if (!area.overlaps(b)) continue;
    Vec3 p = c->transform().position();
    Vec3 s = c->transform().lossy_scale();
    float rot = c->transform().euler_angles().z * kDeg2Rad;
    Vec2 center = p.xy() + c->offset();  // offsets of static colliders are small; rotation ignored for them
    switch (c->shape()) {
      case ColliderShape::Circle: {
        auto* cc = static_cast<CircleCollider2D*>(c);
        // A circle stays a circle under uneven scale, so the larger axis is used; fabs handles
        // mirrored objects with negative scale.
        grid->block_circle(center, cc->radius() * std::max(std::fabs(s.x), std::fabs(s.y)));
        break;
      }
      case ColliderShape::Box: {
        auto* bc = static_cast<BoxCollider2D*>(c);
        // block_box is given half extents, hence the 0.5.
        grid->block_box(center, {bc->size().x * std::fabs(s.x) * 0.5f, bc->size().y * std::fabs(s.y) * 0.5f}, rot);
        break;
      }
      default: {
        // Capsules and polygons: their bounds are close enough for walking around.
        grid->block_box({b.x + b.w * 0.5f, b.y + b.h * 0.5f}, {b.w * 0.5f, b.h * 0.5f}, 0);
        break;
      }
    }
  }
  grid_ = std::move(grid);
  search_ = std::make_shared<AStar>();
  AStarDef d;
  d.max_expanded = max_expanded_nodes;
  d.smooth = true;
  // The limit is read only here, so a changed max_expanded_nodes takes effect at the next rebuild.
  search_->set_max_expanded(d.max_expanded);
  search_->set_smooth(true);
}

bool NavGridSource::find_path(Vec2 from, Vec2 to, std::vector<Vec2>& out) {
  if (!grid_ || !search_) rebuild();
  return search_->find_path(*grid_, from, to, out);
}

void NavGridSource::fields(Fields& f) {
  f.add("min", min);
  f.add("max", max);
  f.add("cellSize", cell_size);
  f.add("agentRadius", agent_radius);
  f.add("maxExpandedNodes", max_expanded_nodes);
  f.op("Rebuild", [this] { rebuild(); });
}

// --- agent ---------------------------------------------------------------------------------

void PathAgent::start() {
  // Spread the searches of many agents over several steps.
  since_search_ = -0.02f * static_cast<float>(handle().index % 10);
}

Vec2 PathAgent::position() const {
  if (auto* rb = get_component<Rigidbody2D>()) return rb->position();
  return transform().position().xy();
}

// Without a setter or a live target the old destination stays, so the agent carries on to the last
// known spot.
void PathAgent::pull_destination() {
  if (auto* d = get_component<DestinationSetter>()) {
    if (GameObject* t = d->target.get()) {
      destination = t->transform().position().xy();
      has_destination = true;
    }
  }
}

void PathAgent::search_path() {
  pull_destination();
  // Reset before the outcome is known, so a failed search also waits a full repath_rate before the
  // next.
  since_search_ = 0;
  path_.clear();
  next_ = 0;
  if (!has_destination) return;
  Vec2 from = position();
  // The source is looked up once and remembered; the scene is searched again only while the
  // reference is empty.
  NavGridSource* src = source_.get();
  if (!src) {
    src = scene().find_object_of_type<NavGridSource>();
    source_ = src;
  }
  if (!src || !src->find_path(from, destination, path_)) {
    // No grid (or no way through it): head straight for the goal and let walls stop us.
    path_ = {from, destination};
  }
  // Point 0 is where the path begins, so the agent heads for point 1.
  next_ = path_.size() > 1 ? 1 : 0;
}

void PathAgent::fixed_update() {
  float dt = time().delta_time();
  since_search_ += dt;
  pull_destination();
  // With searching off the agent keeps its old path, or heads straight for the destination if it
  // has none.
  if (can_search && has_destination && (path_.empty() || since_search_ >= repath_rate)) search_path();
  // Cleared before the early returns, so velocity() reads zero in any step that does not steer.
  velocity_ = {};
  if (!has_destination) return;
  Vec2 pos = position();
  while (next_ + 1 < path_.size() && Vec2::distance(pos, path_[next_]) < 0.3f) ++next_;
  // Straight-line distance, not the length of path left; both arrival and slowdown use it.
  float to_end = Vec2::distance(pos, destination);
  // Updated before the can_move check, so a held agent still reports arrival.
  reached_ = to_end <= end_reached_distance;
  if (!can_move) return;  // leave the body alone (a stunned or dying body keeps its own motion)
  auto* rb = get_component<Rigidbody2D>();
  if (reached_) {
    // The body would otherwise keep the velocity from the last step and drift past the goal.
    if (rb) rb->set_velocity({});
    return;
  }
  Vec2 target = next_ < path_.size() ? path_[next_] : destination;
  if (next_ + 1 >= path_.size()) target = destination;  // the goal moves; the last leg follows it
  Vec2 dir = (target - pos).normalized();
  float speed = max_speed;
  // At 0.3 from the goal the defaults give 3 * 0.5 = 1.5. The 0.2 floor stops an agent with a very
  // small end_reached_distance from creeping ever more slowly.
  if (slowdown_distance > 0 && to_end < slowdown_distance) speed *= std::max(0.2f, to_end / slowdown_distance);
  velocity_ = dir * speed;
  if (rb) {
    rb->set_velocity(velocity_);
  } else {
    // Without a body the step is applied directly, about 0.06 units at speed 3, and z is kept
    // because paths are flat.
    transform().set_position(Vec3(pos + velocity_ * dt) + Vec3{0, 0, transform().position().z});
  }
}

void PathAgent::fields(Fields& f) {
  f.add("maxSpeed", max_speed);
  f.add("canMove", can_move);
  f.add("canSearch", can_search);
  f.add("repathRate", repath_rate);
  f.add("endReachedDistance", end_reached_distance);
  f.add("slowdownDistance", slowdown_distance);
  f.add("destination", destination);
  f.add("reachedEndOfPath", reached_);
  f.op("SearchPath", [this] { search_path(); });
}

// --- destination setter --------------------------------------------------------------------

void DestinationSetter::fixed_update() {
  // The agent also pulls this target itself, so it does not matter which of the two components
  // steps first.
  if (auto* a = get_component<PathAgent>()) {
    if (GameObject* t = target.get()) {
      a->destination = t->transform().position().xy();
      a->has_destination = true;
    }
  }
}
// Repeated per frame to keep the destination current in frames without a fixed step.
void DestinationSetter::update() { fixed_update(); }
void DestinationSetter::fields(Fields& f) { f.add("target", target); }

}  // namespace tw
