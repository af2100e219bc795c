#pragma once
// Inside of the physics world: the records kept for bodies and colliders, and the shape
// builder. Only the physics sources include this.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <box2d/box2d.h>

#include "platform/physics/physics.hpp"

namespace tw::phys {

// A rigid placement in a body's frame (or the world), with the scale the shape is drawn at.
struct Placement {
  Vec2 pos;
  float angle = 0;  // radians
  Vec2 scale{1, 1};
};

// The Box2D shapes one collider is made of (a capsule is two circles and a box; a polygon
// of more than 8 hull points is several pieces).
struct ShapeSet {
  std::vector<b2CircleShape> circles;
  std::vector<b2PolygonShape> polygons;
  bool empty() const { return circles.empty() && polygons.empty(); }
};

// Builds the collider's shapes at the placement. Returns false (and logs once per call site's
// choice) for a degenerate shape; `warn` controls the log line.
bool build_shapes(const Collider2D& c, const Placement& at, ShapeSet& out, bool warn);
// Everything the built shapes depend on, for change detection.
void shape_key(const Collider2D& c, const Placement& at, std::vector<float>& key);
bool keys_match(const std::vector<float>& a, const std::vector<float>& b);

// The collider object's world placement (position, rotation about z, lossy scale).
Placement world_placement(const GameObject& go);
// The placement of `go` in the frame of its ancestor `frame` (rotation and translation of the
// frame removed, scales kept), composed from local values so it does not drift as the
// frame's object moves.
Placement placement_in(const GameObject& go, const GameObject& frame);

struct ColliderRec;
struct BodyRec;
// The records on one object, for the move hook (no casts over every component it moves).
struct ObjectRecs {
  std::vector<ColliderRec*> colliders;
  std::vector<BodyRec*> bodies;
};

struct BodyRec {
  Rigidbody2D* rb = nullptr;
  ObjectRecs* here = nullptr;  // the records of its object (kept while the body is)
  b2Body* body = nullptr;
  std::size_t index = 0;
  // What was last synced, to notice changes.
  BodyType type = BodyType::Dynamic;
  float mass = 1, linear_damping = 0, angular_damping = 0;
  bool fixed_rotation = true, simulated = true;
  bool mass_dirty = true;
  bool user_asleep = false;  // sleep() was asked: a hand move does not wake it
  // The transform's world values as last read or written by the world.
  Vec3 tr_pos;
  float tr_rot = 0;  // degrees
  // move_position for this step.
  bool restore_velocity = false;
  b2Vec2 saved_velocity;
  bool snap_to_target = false;
  b2Vec2 target;
  // Pose before the step, to write back only bodies that moved.
  b2Vec2 pre_pos;
  float pre_angle = 0;
  // Its transform (or one above) was moved by hand since the last sync: read it then.
  bool hand_moved = true;
  // The pose at the last contact collection, and the step that last changed the body's pose
  // or its place in the world: a trigger pair whose sides are all older needs no new test.
  b2Vec2 collect_pos;
  float collect_angle = 0;
  std::uint64_t changed_at = 0;
};

struct ColliderRec {
  PhysicsWorld::Impl* world = nullptr;
  Collider2D* col = nullptr;
  Handle handle;
  std::uint32_t id = 0;
  std::size_t index = 0;
  BodyRec* body_rec = nullptr;      // the body it moves with; null for a static collider
  bool has_body_component = false;  // a body exists but is out of the world: no shape
  b2Body* own_body = nullptr;       // the static body of a static collider
  std::vector<b2Fixture*> fixtures;
  std::vector<float> key;
  bool attach_dirty = true;
  bool built = false;
  GameObject* parent_seen = nullptr;
  std::uint64_t chain_version = ~std::uint64_t{0};
  Placement static_at;
  // Waiting in the world's list of colliders to sync: a field was set, a transform above it
  // moved, or its body came or went. fields_dirty: a setter (not only a move) queued it.
  bool queued = false;
  bool fields_dirty = true;
  // The step whose contacts first see its current fixtures and static placement.
  std::uint64_t changed_at = 0;
  // For a collider on a body, the transforms between the collider and the body (their
  // versions) and the body's scale its placement was made with.
  std::uint64_t frame_chain = ~std::uint64_t{0};
  Vec3 frame_scale;
  Placement body_at;
  b2Body* frame() const { return body_rec ? body_rec->body : own_body; }
  bool in_world() const {
    b2Body* f = frame();
    return !fixtures.empty() && f && f->IsEnabled();
  }
};

// One overlapping pair of colliders, lower id first.
struct Pair {
  std::uint32_t a = 0, b = 0;
  bool trigger = false;
  bool operator<(const Pair& o) const {
    if (a != o.a) return a < o.a;
    if (b != o.b) return b < o.b;
    return trigger < o.trigger;
  }
  bool operator==(const Pair& o) const { return a == o.a && b == o.b && trigger == o.trigger; }
};

enum class EventKind { TriggerEnter, TriggerExit, CollisionEnter };

struct Event {
  EventKind kind;
  std::uint32_t a, b;
  Vec2 point, normal_ab, rel_vel_ab;  // collisions: normal from a to b, velocity of b minus a
};

// What the contact listener saw as a touch began (velocities before the solver ran).
struct Began {
  std::uint32_t a, b;
  b2Vec2 vel_a, vel_b;
};

class Listener : public b2ContactListener {
 public:
  std::vector<Began>* out = nullptr;
  void BeginContact(b2Contact* contact) override;
};

}  // namespace tw::phys

namespace tw {

struct PhysicsWorld::Impl {
  explicit Impl(Scene& s);
  ~Impl();

  Scene& scene;
  std::unique_ptr<b2World> world;
  phys::Listener listener;
  std::vector<phys::Began> began;
  std::vector<std::unique_ptr<phys::BodyRec>> bodies;
  std::vector<std::unique_ptr<phys::ColliderRec>> colliders;
  std::unordered_map<std::uint32_t, phys::ColliderRec*> by_id;
  std::uint32_t next_id = 1;
  std::vector<phys::Pair> overlaps;  // sorted, as of the last step
  physics::Stats stats;
  std::vector<float> scratch_key;
  std::vector<phys::Pair> cur_buf;
  std::vector<phys::Event> info_buf, events_buf;
  std::vector<Handle> comps_buf;
  // Colliders to sync before the next step (ColliderRec::queued), and the body whose pose the
  // world is writing to its transform (not a hand move).
  std::vector<phys::ColliderRec*> dirty;
  phys::BodyRec* writing_back = nullptr;
  std::unordered_map<const GameObject*, phys::ObjectRecs> on_object;  // nodes stay put
  template <class R>
  void forget(const GameObject& go, std::vector<R*> phys::ObjectRecs::*list, R* r) {
    auto it = on_object.find(&go);
    if (it == on_object.end()) return;
    auto& v = it->second.*list;
    v.erase(std::remove(v.begin(), v.end(), r), v.end());
    if (it->second.colliders.empty() && it->second.bodies.empty()) on_object.erase(it);
  }

  void queue(phys::ColliderRec& c, bool fields);
  void unqueue(phys::ColliderRec& c);
  // A watched transform moved: queue the colliders at and below it, note the bodies.
  void moved(GameObject& go);
  // Watches the transforms from go up to the first one already watched.
  static void watch_chain(GameObject& go);
  // Colliders at and below go look for their body again at the next sync.
  void reattach_below(GameObject& go);

  void create_body(phys::BodyRec& r);
  void destroy_fixtures(phys::ColliderRec& c);
  void detach_all(phys::BodyRec& r);
  void sync_body(phys::BodyRec& r);
  void sync_collider(phys::ColliderRec& c);
  void apply_mass(phys::BodyRec& r);
  void step();
  void collect(std::vector<phys::Pair>& cur, std::vector<phys::Event>& collisions_info);
  void deliver(const std::vector<phys::Event>& events);
  bool alive(std::uint32_t id) const;
  phys::ColliderRec* rec(std::uint32_t id) const {
    auto it = by_id.find(id);
    return it == by_id.end() ? nullptr : it->second;
  }
};

}  // namespace tw
