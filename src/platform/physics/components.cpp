// Rigidbody2D and the colliders: what game code calls; the world does the rest.
#include <algorithm>

#include "platform/core/scene.hpp"
#include "platform/physics/world_impl.hpp"

namespace tw {

namespace {

// The record and its Box2D body are separate: a record may exist while its body is null, so
// callers test both.
phys::BodyRec* body_rec(const Rigidbody2D& rb) { return static_cast<phys::BodyRec*>(rb.body_); }
b2Body* body_of(const Rigidbody2D& rb) {
  phys::BodyRec* r = body_rec(rb);
  return r ? r->body : nullptr;
}

PhysicsWorld* world_of(const Component& c) { return c.scene().find_system<PhysicsWorld>(); }

}  // namespace

// --- Rigidbody2D -----------------------------------------------------------------------------

Rigidbody2D::Rigidbody2D(const Rigidbody2D& o)
    : Component(o),
      body_type(o.body_type),
      mass(o.mass),
      linear_damping(o.linear_damping),
      angular_damping(o.angular_damping),
      fixed_rotation(o.fixed_rotation),
      simulated(o.simulated) {}

Vec2 Rigidbody2D::position() const {
  // A transform moved by hand since the last step wins: the body follows it before the next
  // step, so a move_position built on position() must start from there, not snap back.
  phys::BodyRec* r = body_rec(*this);
  if (!r || !r->body) return transform().position().xy();
  // Not moved since the world last read or wrote it: the transform holds what the world saw.
  if (r->hand_moved) {
    Vec3 tp = transform().position();
    // The flag alone does not settle it: only a changed x or y makes the transform win. A move in
    // z still reads the body.
    if (tp.x != r->tr_pos.x || tp.y != r->tr_pos.y) return tp.xy();
  }
  return {r->body->GetPosition().x, r->body->GetPosition().y};
}

void Rigidbody2D::set_position(Vec2 p) {
  Vec3 cur = transform().position();
  transform().set_position({p.x, p.y, cur.z});
  phys::BodyRec* r = body_rec(*this);
  if (!r || !r->body) return;
  // Moves the body at once and keeps its angle. Box2D does not wake a body for this, so that is
  // done below, unless sleep() put it to rest.
  r->body->SetTransform({p.x, p.y}, r->body->GetAngle());
  if (!r->user_asleep) r->body->SetAwake(true);
  // Recorded last, and read back from the transform instead of taken from p, because position()
  // compares exactly and would take any difference for a move by hand.
  r->tr_pos = transform().position();
}

// Only stores the target; neither the body nor the transform moves here, so position() is
// unchanged after the call. A second call replaces the first target.
void Rigidbody2D::move_position(Vec2 p) {
  has_move_target_ = true;
  move_target_ = p;
  if (phys::BodyRec* r = body_rec(*this)) r->user_asleep = false;
}

void Rigidbody2D::add_force(Vec2 f, ForceMode mode) {
  phys::BodyRec* r = body_rec(*this);
  if (!r || !r->body) {
    // Without a body, calls add up here, with impulses and forces kept in separate sums because a
    // force acts over time and an impulse at once.
    if (mode == ForceMode::Impulse) pending_impulse_ += f;
    else pending_force_ += f;
    return;
  }
  r->user_asleep = false;
  if (mode == ForceMode::Impulse) r->body->ApplyLinearImpulseToCenter({f.x, f.y}, true);
  else r->body->ApplyForceToCenter({f.x, f.y}, true);
}

Vec2 Rigidbody2D::velocity() const {
  if (b2Body* b = body_of(*this)) return {b->GetLinearVelocity().x, b->GetLinearVelocity().y};
  return pending_velocity_;
}

void Rigidbody2D::set_velocity(Vec2 v) {
  phys::BodyRec* r = body_rec(*this);
  if (!r || !r->body) {
    pending_velocity_ = v;
    // Set for a zero velocity too, so a stored zero can be told from no call at all.
    velocity_dirty_ = true;
    return;
  }
  // A zero velocity leaves a sleeping body asleep, and Box2D likewise wakes a body only for a
  // non-zero one.
  if (v.sqr_length() > 0) r->user_asleep = false;
  r->body->SetLinearVelocity({v.x, v.y});
}

float Rigidbody2D::rotation() const {
  if (b2Body* b = body_of(*this)) return b->GetAngle() * kRad2Deg;
  return transform().rotation_z();
}

void Rigidbody2D::sleep() {
  phys::BodyRec* r = body_rec(*this);
  if (!r || !r->body) return;
  r->user_asleep = true;
  // Box2D also clears the velocity and the gathered forces when a body is put to sleep, so
  // wake_up() does not resume the old motion. Without a body the request is dropped, not stored.
  r->body->SetAwake(false);
}

void Rigidbody2D::wake_up() {
  phys::BodyRec* r = body_rec(*this);
  if (!r || !r->body) return;
  r->user_asleep = false;
  r->body->SetAwake(true);
}

bool Rigidbody2D::is_awake() const {
  b2Body* b = body_of(*this);
  return b && b->IsAwake();
}

void Rigidbody2D::fields(Fields& f) {
  f.add("bodyType", body_type, {"Dynamic", "Kinematic", "Static"});
  f.add("mass", mass);
  f.add("linearDamping", linear_damping);
  f.add("angularDamping", angular_damping);
  f.add("fixedRotation", fixed_rotation);
  f.add("simulated", simulated);
  f.op("WakeUp", [this] { wake_up(); });
  f.op("Sleep", [this] { sleep(); });
}

void Rigidbody2D::on_enable() { scene().system<PhysicsWorld>().add_body(*this); }

void Rigidbody2D::on_disable() {
  // The lookup may find no world, in which case there is nothing to leave. Enabling uses system()
  // instead, which returns a reference.
  if (PhysicsWorld* w = world_of(*this)) w->remove_body(*this);
}

void Rigidbody2D::on_destroy() {
  if (PhysicsWorld* w = world_of(*this)) w->remove_body(*this);
}

// --- colliders ---------------------------------------------------------------------------

Collider2D::Collider2D(const Collider2D& o)
    : Component(o),
      is_trigger_(o.is_trigger_),
      offset_(o.offset_),
      friction_(o.friction_),
      bounciness_(o.bounciness_) {}

void Collider2D::set_trigger(bool t) { change(is_trigger_, t); }
void Collider2D::set_offset(Vec2 o) { change(offset_, o); }
void Collider2D::set_friction(float f) { change(friction_, f); }
void Collider2D::set_bounciness(float b) { change(bounciness_, b); }

// Rebuilds nothing itself: the record is queued with its world. fixture_ holds a ColliderRec, not
// a Box2D fixture, and while it is null a change is just a stored value.
void Collider2D::mark_changed() {
  if (auto* r = static_cast<phys::ColliderRec*>(fixture_)) r->world->queue(*r, true);
}

void Collider2D::on_destroy_marked() {
  // Out of the world at the next sync, before the end of the frame removes it.
  if (auto* r = static_cast<phys::ColliderRec*>(fixture_)) r->world->queue(*r, false);
}

// Queues without comparing values, unlike set_points, which returns early when nothing changed.
void Collider2D::on_validate() { mark_changed(); }

// Starts at the collider's own object and climbs through the parents, so the nearest body wins.
// One being destroyed is passed over, and the search goes on to the next. Whether the body is
// simulated is not looked at.
Rigidbody2D* Collider2D::attached_rigidbody() const {
  for (const GameObject* g = &game_object(); g; g = g->parent())
    for (const auto& c : g->components())
      if (auto* rb = dynamic_cast<Rigidbody2D*>(c.get()); rb && !rb->destroying()) return rb;
  return nullptr;
}

Rect Collider2D::bounds() const {
  phys::ShapeSet shapes;
  // Shapes are built afresh from the object's current placement, so the answer does not depend on
  // the collider being in the world. If no shape can be built, the result is a rectangle of zero
  // size at the object's position.
  phys::Placement at = phys::world_placement(game_object());
  if (!phys::build_shapes(*this, at, shapes, false)) return {at.pos.x, at.pos.y, 0, 0};
  // Starts inside out so the first shape replaces both corners. A single circle at (2, 3) with
  // radius 1 gives corners (1, 2) and (3, 4), returned as corner (1, 2) and size 2 x 2.
  b2Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
  auto add = [&](b2Vec2 a, b2Vec2 b) {
    lo = b2Min(lo, a);
    hi = b2Max(hi, b);
  };
  for (const auto& s : shapes.circles)
    add(s.m_p - b2Vec2(s.m_radius, s.m_radius), s.m_p + b2Vec2(s.m_radius, s.m_radius));
  // Polygon vertices, not Box2D's AABB: that one is padded by its skin.
  for (const auto& s : shapes.polygons)
    for (int i = 0; i < s.m_count; ++i) add(s.m_vertices[i], s.m_vertices[i]);
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool Collider2D::overlap_point(Vec2 world) const {
  phys::ShapeSet shapes;
  if (!phys::build_shapes(*this, phys::world_placement(game_object()), shapes, false)) return false;
  // The shapes are already placed in world space, so the test uses an identity transform; the
  // object's own would move them twice.
  b2Transform id;
  id.SetIdentity();
  for (const auto& s : shapes.circles)
    if (s.TestPoint(id, {world.x, world.y})) return true;
  for (const auto& s : shapes.polygons)
    if (s.TestPoint(id, {world.x, world.y})) return true;
  return false;
}

// Having a record is not enough: it can exist while the collider is out of the world.
bool Collider2D::in_world() const {
  auto* r = static_cast<const phys::ColliderRec*>(fixture_);
  return r && r->in_world();
}

void Collider2D::on_enable() { scene().system<PhysicsWorld>().add_collider(*this); }

void Collider2D::on_disable() {
  if (PhysicsWorld* w = world_of(*this)) w->remove_collider(*this);
}

void Collider2D::on_destroy() {
  if (PhysicsWorld* w = world_of(*this)) w->remove_collider(*this);
}

void Collider2D::collider_fields(Fields& f) {
  f.add("isTrigger", is_trigger_);
  f.add("offset", offset_);
  f.add("friction", friction_);
  f.add("bounciness", bounciness_);
}

void BoxCollider2D::fields(Fields& f) {
  collider_fields(f);
  f.add("size", size_);
}

void CircleCollider2D::fields(Fields& f) {
  collider_fields(f);
  f.add("radius", radius_);
}

void CapsuleCollider2D::fields(Fields& f) {
  collider_fields(f);
  f.add("size", size_);
  f.add("direction", direction_, {"Vertical", "Horizontal"});
}

void PolygonCollider2D::set_points(std::vector<Vec2> p) {
  // An exact comparison, so setting the same points again does not queue the collider. The number
  // of points is not checked here.
  if (p == points_) return;
  points_ = std::move(p);
  mark_changed();
}

void PolygonCollider2D::set_point(std::size_t i, Vec2 p) {
  // An index past the end is ignored; the list never grows here.
  if (i < points_.size()) change(points_[i], p);
}

// Registers the shared collider fields only; points_ is not among them.
void PolygonCollider2D::fields(Fields& f) { collider_fields(f); }

}  // namespace tw
