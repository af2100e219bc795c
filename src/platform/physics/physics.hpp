#pragma once
// 2D physics over Box2D: top-down, no gravity, one step per fixed step (0.02 s of scaled time).
//
// Bodies and colliders are components. A body's public fields and a collider's setters may be
// used at any time; the world takes in a change (shape size, offset, trigger flag, body type,
// damping) before the next step and rebuilds what is needed. A collider tells its world when a
// setter changes it or a transform above it moves, so unchanged colliders cost nothing per
// step. Moving a transform by hand moves its body before the next step. Contacts are collected
// during the step and delivered after it to the components of both objects (and of the object
// that carries the body, when the collider sits on a child), so a handler may destroy,
// deactivate or create objects.
//
// Contact rules the game relies on:
// - Triggers report enter and exit against any other collider when at least one of the two
//   has a non-static body (dynamic or kinematic). Kinematic or hand-moved triggers see static
//   colliders and other kinematic bodies too (Box2D alone would not pair them; the world
//   tests those overlaps itself). Two static colliders never report.
// - Collision enter is reported when two solid colliders start touching; Box2D only makes
//   such contacts when one side is dynamic.
// - Overlaps are measured after the step, at the positions the step ended with. A collider
//   made (or enabled) over something already inside it reports an enter after the next step.
// - A collider that is removed, destroyed, disabled, or whose object (or body) is
//   deactivated leaves silently: neither side gets an exit for it. Enabled again while still
//   overlapping, it reports a fresh enter after the next step. Changing a collider's shape,
//   offset or scale does not end its overlaps.
// - Delivery: each report goes first to the components of one collider's object (then of the
//   object carrying its body, when the collider sits on a child), then to the other side's.
//   Every component of those objects is called, enabled or not, once its create step ran.
//   Before each call both colliders must still be enabled and not marked for destruction;
//   otherwise the rest of that report is dropped (a dog whose first collider's handler
//   removes both of its colliders is not told again by the second one in the same step).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/object.hpp"
#include "platform/core/scene.hpp"

namespace tw {

enum class BodyType { Dynamic, Kinematic, Static };
enum class ForceMode { Force, Impulse };

class Rigidbody2D : public Component {
  TW_COMPONENT(Rigidbody2D)
 public:
  BodyType body_type = BodyType::Dynamic;
  float mass = 1.0f;
  float linear_damping = 0.0f;
  float angular_damping = 0.05f;
  bool fixed_rotation = true;
  bool simulated = true;  // false: the body and its colliders leave the world until set again

  Rigidbody2D() = default;
  Rigidbody2D(const Rigidbody2D& o);

  Vec2 position() const;
  // Teleports the body (and its transform) now.
  void set_position(Vec2 p);
  // Moves to p in the next step: a dynamic body gets the velocity that takes it there in one
  // step (walls still stop it, and it slides along them); afterwards the body's own velocity
  // (from impulses, set_velocity) is put back, so a body that is no longer moved stops. A
  // kinematic body goes there exactly; a static one is placed there before the step.
  // The last target asked for before a step wins. Box2D moves a dynamic body at most 2
  // units per step (100 units a second): a farther target takes several steps.
  void move_position(Vec2 p);
  // Force: applied over the next step. Impulse: changes the velocity at once (mass-scaled).
  void add_force(Vec2 f, ForceMode mode = ForceMode::Force);
  Vec2 velocity() const;
  void set_velocity(Vec2 v);
  float rotation() const;  // degrees about z
  // A slept body stays asleep until woken, moved, pushed or touched by an awake body.
  void sleep();
  void wake_up();
  bool is_awake() const;

  void fields(Fields& f) override;
  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

  // Internal: the world's record of this body.
  void* body_ = nullptr;
  bool has_move_target_ = false;
  Vec2 move_target_;
  Vec2 pending_velocity_;  // kept while the body is out of the world
  bool velocity_dirty_ = false;
  Vec2 pending_force_, pending_impulse_;
};

enum class ColliderShape { Box, Circle, Capsule, Polygon };
enum class CapsuleDirection { Vertical, Horizontal };

class Collider2D : public Component {
 public:
  Collider2D() = default;
  Collider2D(const Collider2D& o);

  // The shape's fields are read and written through these, so the world hears of a change
  // when it is made instead of comparing every collider every step.
  bool is_trigger() const { return is_trigger_; }
  void set_trigger(bool t);
  Vec2 offset() const { return offset_; }
  void set_offset(Vec2 o);
  float friction() const { return friction_; }
  void set_friction(float f);
  float bounciness() const { return bounciness_; }
  void set_bounciness(float b);
  // Tells the world the shape's fields changed (the setters and a field write through the
  // field list call it).
  void mark_changed();

  virtual ColliderShape shape() const = 0;
  // The body this collider moves with: on its object or a parent; nullptr for a static one.
  Rigidbody2D* attached_rigidbody() const;
  // World-space bounds of the shape, from the current transform (works before any step and
  // for disabled colliders; an empty rect for a degenerate shape).
  Rect bounds() const;
  bool overlap_point(Vec2 world) const;
  // True while the collider has its shape in the world (enabled, active, body simulated).
  bool in_world() const;

  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;
  void on_destroy_marked() override;
  void on_validate() override;

  // Internal: the world's record of this collider.
  void* fixture_ = nullptr;

 protected:
  void collider_fields(Fields& f);
  // Writes v into field and marks the collider changed when the value is new.
  template <class T>
  void change(T& field, const T& v) {
    if (field == v) return;
    field = v;
    mark_changed();
  }

 private:
  bool is_trigger_ = false;
  Vec2 offset_;
  float friction_ = 0.0f;
  float bounciness_ = 0.0f;
};

class BoxCollider2D : public Collider2D {
  TW_COMPONENT(BoxCollider2D)
 public:
  Vec2 size() const { return size_; }
  void set_size(Vec2 s) { change(size_, s); }
  ColliderShape shape() const override { return ColliderShape::Box; }
  void fields(Fields& f) override;

 private:
  Vec2 size_{1, 1};
};

class CircleCollider2D : public Collider2D {
  TW_COMPONENT(CircleCollider2D)
 public:
  float radius() const { return radius_; }
  void set_radius(float r) { change(radius_, r); }
  ColliderShape shape() const override { return ColliderShape::Circle; }
  void fields(Fields& f) override;

 private:
  float radius_ = 0.5f;
};

class CapsuleCollider2D : public Collider2D {
  TW_COMPONENT(CapsuleCollider2D)
 public:
  // Vertical: the width is the diameter of the round ends, the height is the full length
  // (a height below the width gives a circle). Horizontal swaps the roles.
  Vec2 size() const { return size_; }
  void set_size(Vec2 s) { change(size_, s); }
  CapsuleDirection direction() const { return direction_; }
  void set_direction(CapsuleDirection d) { change(direction_, d); }
  ColliderShape shape() const override { return ColliderShape::Capsule; }
  void fields(Fields& f) override;

 private:
  Vec2 size_{0.5f, 1.0f};
  CapsuleDirection direction_ = CapsuleDirection::Vertical;
};

class PolygonCollider2D : public Collider2D {
  TW_COMPONENT(PolygonCollider2D)
 public:
  // Local points, meant convex and at most 8. Any order works: the convex hull is used (a
  // concave outline is filled in, with a warning), and a hull of more than 8 points is split
  // into convex pieces. Fewer than 3 distinct points give no shape (a warning).
  const std::vector<Vec2>& points() const { return points_; }
  void set_points(std::vector<Vec2> p);
  void set_point(std::size_t i, Vec2 p);  // an index out of range is ignored
  ColliderShape shape() const override { return ColliderShape::Polygon; }
  void fields(Fields& f) override;

 private:
  std::vector<Vec2> points_;
};

// What a collision handler is told, seen from the receiving side.
struct Collision2D {
  Collider2D* collider = nullptr;        // the other collider
  Collider2D* other_collider = nullptr;  // ours
  Rigidbody2D* rigidbody = nullptr;      // the other body, if any
  GameObject* game_object = nullptr;     // the other collider's object
  Vec2 point;                            // a contact point, world space
  Vec2 normal;                           // unit, pointing from the other collider towards ours
  Vec2 relative_velocity;                // the other body's velocity minus ours, as they met
};

// The scene's physics world (one per scene, made on first use by a body or collider).
// Its fixed step runs after every component's fixed update: it takes in hand-moved
// transforms and changed fields, applies move targets, forces and impulses, steps Box2D by
// the fixed delta, writes bodies back to their transforms, then delivers the step's contacts.
class PhysicsWorld : public SceneSystem {
 public:
  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void fixed_step(Scene&) override;
  void transform_moved(GameObject& go) override;
  // Brings Box2D up to date with the components without stepping (queries call it).
  void sync();

  // Called by the components.
  void add_body(Rigidbody2D& rb);
  void remove_body(Rigidbody2D& rb);
  void add_collider(Collider2D& c);
  void remove_collider(Collider2D& c);

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

struct RaycastHit2D {
  Collider2D* collider = nullptr;
  Vec2 point;
  Vec2 normal;
  float distance = 0;
  explicit operator bool() const { return collider != nullptr; }
};

namespace physics {
// Queries against the scene's colliders in the world (enabled, on active objects, body
// simulated). Each one first brings the world up to date, so colliders made this frame and
// transforms moved by hand are seen before any step. Results are in creation order.
Collider2D* overlap_point(Scene& s, Vec2 p, bool include_triggers = true);
std::vector<Collider2D*> overlap_circle_all(Scene& s, Vec2 center, float radius, bool include_triggers = true);
// The nearest hit along the ray; a collider that contains the origin is not hit (Box2D
// rays have no normal there). A zero direction or distance finds nothing.
RaycastHit2D raycast(Scene& s, Vec2 origin, Vec2 direction, float distance, bool include_triggers = false);
// Every enabled, non-trigger collider without a non-static body (for the navigation grid).
std::vector<Collider2D*> static_colliders(Scene& s);
// Debug drawing: outlines of every collider, in world space, for the renderer's overlay.
struct DebugShape {
  std::vector<Vec2> outline;  // closed
  bool trigger = false;
  bool is_static = false;
};
std::vector<DebugShape> debug_shapes(Scene& s);
// Steps taken, and reports delivered so far (one per side that was told).
struct Stats {
  std::uint64_t steps = 0;
  std::uint64_t contacts_delivered = 0;
};
Stats stats(Scene& s);
}  // namespace physics

}  // namespace tw
