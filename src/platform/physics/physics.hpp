#pragma once
// 2D physics over Box2D: top-down, no gravity, one step per fixed step (0.02 s of scaled time).
//
// Bodies and colliders are components. Their public fields may be changed at any time; the
// world notices a change (shape size, offset, trigger flag, body type, damping) before the next
// step and rebuilds what is needed. Moving a transform by hand moves its body before the next
// step. Contacts are collected during the step and delivered after it to the components of both
// objects (and of the object that carries the body, when the collider sits on a child), so a
// handler may destroy, deactivate or create objects.
#include <vector>

#include "platform/core/object.hpp"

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
  bool simulated = true;

  Vec2 position() const;
  // Teleports the body (and its transform) now.
  void set_position(Vec2 p);
  // Moves to p in the next step: a dynamic body gets the velocity that takes it there in one
  // step (walls still stop it); a kinematic body just goes there.
  void move_position(Vec2 p);
  void add_force(Vec2 f, ForceMode mode = ForceMode::Force);
  Vec2 velocity() const;
  void set_velocity(Vec2 v);
  float rotation() const;  // degrees about z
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
  Vec2 pending_velocity_;
  bool velocity_dirty_ = false;
  Vec2 pending_force_, pending_impulse_;
};

enum class ColliderShape { Box, Circle, Capsule, Polygon };
enum class CapsuleDirection { Vertical, Horizontal };

class Collider2D : public Component {
 public:
  bool is_trigger = false;
  Vec2 offset;
  float friction = 0.0f;
  float bounciness = 0.0f;

  virtual ColliderShape shape() const = 0;
  // The body this collider moves with: on its object or a parent; nullptr for a static one.
  Rigidbody2D* attached_rigidbody() const;
  // World-space bounds of the shape.
  Rect bounds() const;
  bool overlap_point(Vec2 world) const;

  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

  // Internal: the world's record of this collider.
  void* fixture_ = nullptr;
};

class BoxCollider2D : public Collider2D {
  TW_COMPONENT(BoxCollider2D)
 public:
  Vec2 size{1, 1};
  ColliderShape shape() const override { return ColliderShape::Box; }
  void fields(Fields& f) override;
};

class CircleCollider2D : public Collider2D {
  TW_COMPONENT(CircleCollider2D)
 public:
  float radius = 0.5f;
  ColliderShape shape() const override { return ColliderShape::Circle; }
  void fields(Fields& f) override;
};

class CapsuleCollider2D : public Collider2D {
  TW_COMPONENT(CapsuleCollider2D)
 public:
  Vec2 size{0.5f, 1.0f};
  CapsuleDirection direction = CapsuleDirection::Vertical;
  ColliderShape shape() const override { return ColliderShape::Capsule; }
  void fields(Fields& f) override;
};

class PolygonCollider2D : public Collider2D {
  TW_COMPONENT(PolygonCollider2D)
 public:
  std::vector<Vec2> points;  // local, convex, counter-clockwise; at most 8
  ColliderShape shape() const override { return ColliderShape::Polygon; }
  void fields(Fields& f) override;
};

// What a collision handler is told, seen from the receiving side.
struct Collision2D {
  Collider2D* collider = nullptr;        // the other collider
  Collider2D* other_collider = nullptr;  // ours
  Rigidbody2D* rigidbody = nullptr;      // the other body, if any
  GameObject* game_object = nullptr;     // the other collider's object
  Vec2 point;
  Vec2 normal;
  Vec2 relative_velocity;
};

struct RaycastHit2D {
  Collider2D* collider = nullptr;
  Vec2 point;
  Vec2 normal;
  float distance = 0;
  explicit operator bool() const { return collider != nullptr; }
};

namespace physics {
// Queries against the active scene's colliders (enabled ones on active objects).
Collider2D* overlap_point(Scene& s, Vec2 p, bool include_triggers = true);
std::vector<Collider2D*> overlap_circle_all(Scene& s, Vec2 center, float radius, bool include_triggers = true);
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
// Steps taken and contacts delivered so far (benchmarks, tests).
struct Stats {
  std::uint64_t steps = 0;
  std::uint64_t contacts_delivered = 0;
};
Stats stats(Scene& s);
}  // namespace physics

}  // namespace tw
