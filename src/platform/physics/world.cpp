// The scene's physics world: records of bodies and colliders kept in step with their
// components, one Box2D step per fixed step, and contact reports delivered after it.
// Just over 700 lines and kept whole: the records' life cycle, the step and the reports share
// the record helpers at the top; the reports (collect, deliver) are the seam if it grows.
#include <algorithm>
#include <cmath>

#include "platform/core/log.hpp"
#include "platform/core/time.hpp"
#include "platform/physics/world_impl.hpp"

namespace tw {

using phys::BodyRec;
using phys::ColliderRec;
using phys::Event;
using phys::EventKind;
using phys::Pair;

namespace {

b2Vec2 to_b2(Vec2 v) { return {v.x, v.y}; }
Vec2 from_b2(b2Vec2 v) { return {v.x, v.y}; }

b2BodyType to_b2(BodyType t) {
  switch (t) {
    case BodyType::Kinematic: return b2_kinematicBody;
    case BodyType::Static: return b2_staticBody;
    case BodyType::Dynamic: break;
  }
  return b2_dynamicBody;
}

ColliderRec* rec_of(b2Fixture* f) { return reinterpret_cast<ColliderRec*>(f->GetUserData().pointer); }

Pair make_pair(const ColliderRec& x, const ColliderRec& y, bool trigger) {
  return x.id < y.id ? Pair{x.id, y.id, trigger} : Pair{y.id, x.id, trigger};
}

// True when the two fixtures' bounds lie apart by more than float wobble. The bounds hold each
// shape where the step left it (Box2D updates them as bodies move), so the shapes surely do not
// overlap and need no exact test.
bool bounds_apart(const b2Fixture* fa, int ia, const b2Fixture* fb, int ib) {
  const b2AABB& a = fa->GetAABB(ia);
  const b2AABB& b = fb->GetAABB(ib);
  auto gap = [](float lo, float hi) { return lo - hi > 1e-3f + 1e-6f * std::fabs(lo); };
  return gap(b.lowerBound.x, a.upperBound.x) || gap(a.lowerBound.x, b.upperBound.x) ||
         gap(b.lowerBound.y, a.upperBound.y) || gap(a.lowerBound.y, b.upperBound.y);
}

// Finds the fixtures a kinematic body's sensor pairs with where Box2D makes no contact.
class KinematicQuery : public b2QueryCallback {
 public:
  b2Fixture* self = nullptr;
  std::vector<Pair>* out = nullptr;
  bool ReportFixture(b2Fixture* other) override {
    b2Body* ob = other->GetBody();
    b2Body* sb = self->GetBody();
    if (ob == sb || ob->GetType() == b2_dynamicBody) return true;  // Box2D pairs with dynamic bodies itself
    if (!self->IsSensor() && !other->IsSensor()) return true;
    ColliderRec* a = rec_of(self);
    ColliderRec* b = rec_of(other);
    if (!a || !b) return true;
    if (b2TestOverlap(self->GetShape(), 0, other->GetShape(), 0, sb->GetTransform(), ob->GetTransform()))
      out->push_back(make_pair(*a, *b, true));
    return true;
  }
};

}  // namespace

void phys::Listener::BeginContact(b2Contact* contact) {
  // Only note it: nothing may be made or destroyed while Box2D is stepping.
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  if (fa->IsSensor() || fb->IsSensor() || !out) return;
  ColliderRec* a = rec_of(fa);
  ColliderRec* b = rec_of(fb);
  if (!a || !b) return;
  out->push_back({a->id, b->id, fa->GetBody()->GetLinearVelocity(), fb->GetBody()->GetLinearVelocity()});
}

PhysicsWorld::Impl::Impl(Scene& s) : scene(s), world(std::make_unique<b2World>(b2Vec2(0, 0))) {
  listener.out = &began;
  world->SetContactListener(&listener);
}

PhysicsWorld::Impl::~Impl() {
  // Components may already be gone (a scene frees its objects before its systems): only
  // Box2D is torn down here.
  world.reset();
}

PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<Impl>(scene)) { scene.watch_moves(*this); }
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::transform_moved(GameObject& go) { impl_->moved(go); }

// --- change notification -----------------------------------------------------------------

void PhysicsWorld::Impl::queue(ColliderRec& c, bool fields) {
  c.fields_dirty = c.fields_dirty || fields;
  if (c.queued) return;
  c.queued = true;
  dirty.push_back(&c);
}

void PhysicsWorld::Impl::unqueue(ColliderRec& c) {
  if (!c.queued) return;
  c.queued = false;
  dirty.erase(std::find(dirty.begin(), dirty.end(), &c));
}

void PhysicsWorld::Impl::watch_chain(GameObject& go) {
  for (GameObject* g = &go; g && !g->transform().watched(); g = g->parent()) g->transform().watch();
}

void PhysicsWorld::Impl::moved(GameObject& go) {
  // A new parent may not be watched yet; every watched transform keeps its parents watched.
  if (go.parent()) watch_chain(*go.parent());
  const phys::ObjectRecs* here = nullptr;
  if (writing_back && &go == &writing_back->rb->game_object()) {
    here = writing_back->here;
  } else if (auto it = on_object.find(&go); it != on_object.end()) {
    here = &it->second;
  }
  if (here) {
    // The body being written back carries its colliders: their place on it stands.
    for (ColliderRec* c : here->colliders)
      if (!writing_back || c->body_rec != writing_back) queue(*c, false);
    for (BodyRec* b : here->bodies)
      if (b != writing_back) b->hand_moved = true;
  }
  // Only watched children have colliders or bodies at or below them.
  for (GameObject* ch : go.children())
    if (ch->transform().watched()) moved(*ch);
}

// --- registration --------------------------------------------------------------------

void PhysicsWorld::add_body(Rigidbody2D& rb) {
  if (rb.body_) return;
  Impl& w = *impl_;
  auto r = std::make_unique<BodyRec>();
  r->rb = &rb;
  r->index = w.bodies.size();
  rb.body_ = r.get();
  r->here = &w.on_object[&rb.game_object()];
  r->here->bodies.push_back(r.get());
  BodyRec& ref = *r;
  w.bodies.push_back(std::move(r));
  w.create_body(ref);
  Impl::watch_chain(rb.game_object());
  // A new body may take over colliders on its object and below.
  w.reattach_below(rb.game_object());
}

void PhysicsWorld::Impl::reattach_below(GameObject& go) {
  for (const auto& comp : go.components())
    if (auto* c = dynamic_cast<Collider2D*>(comp.get()))
      if (auto* r = static_cast<ColliderRec*>(c->fixture_)) {
        r->attach_dirty = true;
        queue(*r, false);
      }
  for (GameObject* ch : go.children()) reattach_below(*ch);
}

void PhysicsWorld::remove_body(Rigidbody2D& rb) {
  Impl& w = *impl_;
  // Colliders below look for their body again (also those waiting out of the world for this
  // one while it was disabled, when it is destroyed).
  w.reattach_below(rb.game_object());
  auto* r = static_cast<BodyRec*>(rb.body_);
  if (!r) return;
  w.forget(rb.game_object(), &phys::ObjectRecs::bodies, r);
  w.detach_all(*r);
  if (r->body) w.world->DestroyBody(r->body);
  r->body = nullptr;
  rb.body_ = nullptr;
  rb.has_move_target_ = false;
  rb.pending_force_ = rb.pending_impulse_ = rb.pending_velocity_ = {};
  rb.velocity_dirty_ = false;
  std::size_t i = r->index;
  std::swap(w.bodies[i], w.bodies.back());
  w.bodies[i]->index = i;
  w.bodies.pop_back();
}

void PhysicsWorld::add_collider(Collider2D& c) {
  if (c.fixture_) return;
  Impl& w = *impl_;
  auto r = std::make_unique<ColliderRec>();
  r->col = &c;
  r->handle = c.handle();
  r->id = w.next_id++;
  r->index = w.colliders.size();
  r->world = &w;
  c.fixture_ = r.get();
  w.by_id[r->id] = r.get();
  w.on_object[&c.game_object()].colliders.push_back(r.get());
  w.queue(*r, true);
  Impl::watch_chain(c.game_object());
  w.colliders.push_back(std::move(r));
}

void PhysicsWorld::remove_collider(Collider2D& c) {
  auto* r = static_cast<ColliderRec*>(c.fixture_);
  if (!r) return;
  Impl& w = *impl_;
  w.unqueue(*r);
  w.forget(c.game_object(), &phys::ObjectRecs::colliders, r);
  w.destroy_fixtures(*r);
  if (r->own_body) w.world->DestroyBody(r->own_body);
  r->own_body = nullptr;
  if (r->body_rec) r->body_rec->mass_dirty = true;
  c.fixture_ = nullptr;
  w.by_id.erase(r->id);
  std::size_t i = r->index;
  std::swap(w.colliders[i], w.colliders.back());
  w.colliders[i]->index = i;
  w.colliders.pop_back();
}

void PhysicsWorld::Impl::create_body(BodyRec& r) {
  Rigidbody2D& rb = *r.rb;
  b2BodyDef def;
  def.type = to_b2(rb.body_type);
  Vec3 p = rb.transform().position();
  float rot = rb.transform().rotation_z();
  def.position = {p.x, p.y};
  def.angle = rot * kDeg2Rad;
  def.linearDamping = rb.linear_damping;
  def.angularDamping = rb.angular_damping;
  def.fixedRotation = rb.fixed_rotation;
  def.enabled = rb.simulated;
  def.gravityScale = 0;
  def.userData.pointer = reinterpret_cast<uintptr_t>(&r);
  r.body = world->CreateBody(&def);
  r.type = rb.body_type;
  r.mass = rb.mass;
  r.linear_damping = rb.linear_damping;
  r.angular_damping = rb.angular_damping;
  r.fixed_rotation = rb.fixed_rotation;
  r.simulated = rb.simulated;
  r.tr_pos = p;
  r.tr_rot = rot;
  r.collect_pos = def.position;
  r.collect_angle = def.angle;
  r.changed_at = stats.steps + 1;
  r.mass_dirty = true;
  apply_mass(r);
  // What was asked of the body before it existed.
  if (rb.velocity_dirty_) r.body->SetLinearVelocity(to_b2(rb.pending_velocity_));
  if (rb.pending_impulse_.sqr_length() > 0) r.body->ApplyLinearImpulseToCenter(to_b2(rb.pending_impulse_), true);
  if (rb.pending_force_.sqr_length() > 0) r.body->ApplyForceToCenter(to_b2(rb.pending_force_), true);
  rb.pending_velocity_ = rb.pending_impulse_ = rb.pending_force_ = {};
  rb.velocity_dirty_ = false;
}

void PhysicsWorld::Impl::destroy_fixtures(ColliderRec& c) {
  b2Body* f = c.frame();
  if (f)
    for (b2Fixture* fx : c.fixtures) f->DestroyFixture(fx);
  c.fixtures.clear();
  c.built = false;
  c.changed_at = stats.steps + 1;
}

void PhysicsWorld::Impl::detach_all(BodyRec& r) {
  // The body's fixtures go with it; its colliders find a new home at the next sync.
  for (auto& c : colliders) {
    if (c->body_rec != &r) continue;
    c->fixtures.clear();
    c->built = false;
    c->body_rec = nullptr;
    c->attach_dirty = true;
    c->changed_at = stats.steps + 1;
    queue(*c, false);
  }
}

void PhysicsWorld::Impl::apply_mass(BodyRec& r) {
  r.mass_dirty = false;
  if (!r.body || r.body->GetType() != b2_dynamicBody) return;
  r.body->ResetMassData();
  b2MassData md;
  r.body->GetMassData(&md);
  float m = std::max(r.rb->mass, 1e-4f);
  if (md.mass > 0) {
    md.I *= m / md.mass;
  } else {
    md.center = {0, 0};
    md.I = m * 0.1f;  // a body with no solid shape still turns when it is allowed to
  }
  md.mass = m;
  r.body->SetMassData(&md);
}

// --- sync --------------------------------------------------------------------------------

void PhysicsWorld::sync() {
  Impl& w = *impl_;
  if (w.world->IsLocked()) return;
  for (std::size_t i = 0; i < w.bodies.size(); ++i) w.sync_body(*w.bodies[i]);
  // Only the colliders told of a change, in the order of the list of all colliders (the order
  // fixtures are made in decides Box2D's order of contacts).
  if (!w.dirty.empty()) {
    std::vector<ColliderRec*> todo;
    todo.swap(w.dirty);
    std::sort(todo.begin(), todo.end(), [](const ColliderRec* a, const ColliderRec* b) { return a->index < b->index; });
    for (ColliderRec* c : todo) c->queued = false;
    for (ColliderRec* c : todo) w.sync_collider(*c);
    todo.clear();
    if (w.dirty.empty()) w.dirty.swap(todo);  // keeps the buffer
  }
  for (auto& b : w.bodies)
    if (b->mass_dirty) w.apply_mass(*b);
}

void PhysicsWorld::Impl::sync_body(BodyRec& r) {
  Rigidbody2D& rb = *r.rb;
  if (!r.body) create_body(r);
  b2Body* b = r.body;
  if (rb.body_type != r.type) {
    b->SetType(to_b2(rb.body_type));
    r.type = rb.body_type;
    r.mass_dirty = true;
    r.changed_at = stats.steps + 1;
  }
  if (rb.mass != r.mass) {
    r.mass = rb.mass;
    r.mass_dirty = true;
  }
  if (rb.linear_damping != r.linear_damping) b->SetLinearDamping(r.linear_damping = rb.linear_damping);
  if (rb.angular_damping != r.angular_damping) b->SetAngularDamping(r.angular_damping = rb.angular_damping);
  if (rb.fixed_rotation != r.fixed_rotation) {
    b->SetFixedRotation(r.fixed_rotation = rb.fixed_rotation);
    r.mass_dirty = true;
  }
  if (rb.simulated != r.simulated) {
    b->SetEnabled(r.simulated = rb.simulated);
    r.changed_at = stats.steps + 1;
  }
  // A transform moved by hand (or through a parent) takes the body along.
  if (!r.hand_moved) return;
  r.hand_moved = false;
  Vec3 p = rb.transform().position();
  float rot = rb.transform().rotation_z();
  if (p.x != r.tr_pos.x || p.y != r.tr_pos.y || rot != r.tr_rot) {
    b->SetTransform({p.x, p.y}, rot * kDeg2Rad);
    if (!r.user_asleep) b->SetAwake(true);
  }
  r.tr_pos = p;
  r.tr_rot = rot;
}

void PhysicsWorld::Impl::sync_collider(ColliderRec& c) {
  Collider2D& col = *c.col;
  GameObject& go = col.game_object();
  if (col.destroying()) {
    // Removed at the end of the frame; out of the world now, so a later step of this frame
    // neither pushes nor reports with it.
    if (!c.fixtures.empty()) {
      if (c.body_rec) c.body_rec->mass_dirty = true;
      destroy_fixtures(c);
    }
    return;
  }
  if (go.parent() != c.parent_seen) {
    c.parent_seen = go.parent();
    watch_chain(go);
    c.attach_dirty = true;
    c.chain_version = ~std::uint64_t{0};
    c.frame_chain = ~std::uint64_t{0};
  }
  if (c.attach_dirty) {
    c.attach_dirty = false;
    Rigidbody2D* rb = col.attached_rigidbody();
    BodyRec* br = rb ? static_cast<BodyRec*>(rb->body_) : nullptr;
    bool has_component = rb != nullptr;
    if (br != c.body_rec || has_component != c.has_body_component || (!br && !c.own_body)) {
      destroy_fixtures(c);
      if (c.body_rec) c.body_rec->mass_dirty = true;
      if ((br || has_component) && c.own_body) {
        world->DestroyBody(c.own_body);
        c.own_body = nullptr;
      }
      c.body_rec = br;
      c.has_body_component = has_component;
      c.chain_version = ~std::uint64_t{0};
      c.frame_chain = ~std::uint64_t{0};
      c.key.clear();
    }
  }
  phys::Placement at;
  bool placement_same = false;
  if (c.body_rec) {
    if (!c.body_rec->body) return;
    // The placement in the body's frame depends on the transforms between the collider and
    // the body (not on the body's own moves) and on the body's scale.
    GameObject& frame_go = c.body_rec->rb->game_object();
    std::uint64_t v = 0, depth = 1;
    for (const GameObject* g = &go; g && g != &frame_go; g = g->parent(), ++depth)
      v += (g->transform().version() + 1) * depth;
    Vec3 fs = frame_go.transform().lossy_scale();
    if (v == c.frame_chain && fs.x == c.frame_scale.x && fs.y == c.frame_scale.y && fs.z == c.frame_scale.z) {
      placement_same = true;
    } else {
      c.frame_chain = v;
      c.frame_scale = fs;
      c.body_at = phys::placement_in(go, frame_go);
    }
    at = c.body_at;
  } else if (c.has_body_component) {
    return;  // its body is disabled: the collider is out of the world with it
  } else {
    // Static: its own static body follows the transform. Skip the maths while no transform
    // on the way to the root changed.
    std::uint64_t v = 0, depth = 1;
    for (const GameObject* g = &go; g; g = g->parent(), ++depth) v += (g->transform().version() + 1) * depth;
    placement_same = v == c.chain_version && c.own_body;
    if (!placement_same) {
      c.chain_version = v;
      phys::Placement wp = phys::world_placement(go);
      if (!c.own_body) {
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = to_b2(wp.pos);
        def.angle = wp.angle;
        c.own_body = world->CreateBody(&def);
      } else if (wp.pos.x != c.static_at.pos.x || wp.pos.y != c.static_at.pos.y || wp.angle != c.static_at.angle) {
        c.own_body->SetTransform(to_b2(wp.pos), wp.angle);
        c.changed_at = stats.steps + 1;
      }
      c.static_at = wp;
    }
    at.scale = c.static_at.scale;
  }
  // Nothing moved and no field changed since the last step: the shapes stand.
  bool fields_same = !c.fields_dirty;
  c.fields_dirty = false;
  if (c.built && placement_same && fields_same) return;
  phys::shape_key(col, at, scratch_key);  // a kept buffer
  if (c.built && phys::keys_match(scratch_key, c.key)) return;
  destroy_fixtures(c);
  c.key.swap(scratch_key);
  c.built = true;
  phys::ShapeSet shapes;
  if (!phys::build_shapes(col, at, shapes, true)) return;
  b2Body* frame = c.frame();
  b2FixtureDef def;
  def.friction = col.friction();
  def.restitution = col.bounciness();
  def.isSensor = col.is_trigger();
  def.density = col.is_trigger() ? 0.0f : 1.0f;  // triggers do not weigh
  def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
  for (const b2CircleShape& s : shapes.circles) {
    def.shape = &s;
    c.fixtures.push_back(frame->CreateFixture(&def));
  }
  for (const b2PolygonShape& s : shapes.polygons) {
    def.shape = &s;
    c.fixtures.push_back(frame->CreateFixture(&def));
  }
  if (c.body_rec) c.body_rec->mass_dirty = true;
}

// --- the step ----------------------------------------------------------------------------

void PhysicsWorld::fixed_step(Scene&) {
  Impl& w = *impl_;
  sync();
  w.step();
}

void PhysicsWorld::Impl::step() {
  const float dt = Time::kFixedDelta;
  for (auto& rp : bodies) {
    BodyRec& r = *rp;
    Rigidbody2D& rb = *r.rb;
    b2Body* b = r.body;
    r.restore_velocity = r.snap_to_target = false;
    if (!b) continue;
    if (rb.has_move_target_) {
      rb.has_move_target_ = false;
      b2Vec2 target = to_b2(rb.move_target_);
      if (b->GetType() == b2_staticBody) {
        b->SetTransform(target, b->GetAngle());
      } else {
        r.saved_velocity = b->GetLinearVelocity();
        r.restore_velocity = true;
        // Box2D damps before it moves (v / (1 + dt * damping)); pre-scale so the body still
        // arrives in this one step.
        float undamp = b->GetType() == b2_dynamicBody ? 1.0f + dt * b->GetLinearDamping() : 1.0f;
        b->SetLinearVelocity((undamp / dt) * (target - b->GetPosition()));
        if (b->GetType() == b2_kinematicBody) {
          r.snap_to_target = true;
          r.target = target;
        }
      }
    }
    r.pre_pos = b->GetPosition();
    r.pre_angle = b->GetAngle();
  }
  began.clear();
  world->Step(dt, 8, 3);
  ++stats.steps;
  for (auto& rp : bodies) {
    BodyRec& r = *rp;
    b2Body* b = r.body;
    if (!b) continue;
    if (r.snap_to_target) b->SetTransform(r.target, b->GetAngle());
    if (r.restore_velocity) b->SetLinearVelocity(r.saved_velocity);
    r.restore_velocity = r.snap_to_target = false;
    b2Vec2 p = b->GetPosition();
    float a = b->GetAngle();
    if (p.x != r.collect_pos.x || p.y != r.collect_pos.y || a != r.collect_angle) {
      r.collect_pos = p;
      r.collect_angle = a;
      r.changed_at = stats.steps;
    }
    bool moved = p.x != r.pre_pos.x || p.y != r.pre_pos.y;
    bool turned = !r.rb->fixed_rotation && a != r.pre_angle;
    if (!moved && !turned) continue;
    Transform& t = r.rb->transform();
    writing_back = &r;  // the world's own write is no hand move of this body
    if (moved) t.set_position({p.x, p.y, r.tr_pos.z});
    if (turned) {
      Vec3 e = t.euler_angles();
      t.set_euler_angles({e.x, e.y, a * kRad2Deg});
    }
    // Read back what the transform holds, so the next sync sees no hand move (a move leaves
    // the rotation as the sync read it).
    r.tr_pos = t.position();
    if (turned) r.tr_rot = t.rotation_z();
    writing_back = nullptr;
  }
  // Kept buffers: a step makes no allocation once they have grown.
  std::vector<Pair>& cur = cur_buf;
  std::vector<Event>& collision_info = info_buf;
  cur.clear();
  collision_info.clear();
  collect(cur, collision_info);
  // Differences against the last step make the reports.
  std::vector<Event>& events = events_buf;
  events.clear();
  std::size_t i = 0, j = 0;
  auto enter = [&](const Pair& p) {
    if (p.trigger) {
      events.push_back({EventKind::TriggerEnter, p.a, p.b, {}, {}, {}});
      return;
    }
    for (const Event& e : collision_info)
      if (e.a == p.a && e.b == p.b) {
        events.push_back(e);
        return;
      }
  };
  auto leave = [&](const Pair& p) {
    if (!p.trigger) return;
    ColliderRec* a = rec(p.a);
    ColliderRec* b = rec(p.b);
    // A collider that left the world (removed, disabled, its body gone) leaves silently.
    if (!a || !b || !a->in_world() || !b->in_world()) return;
    events.push_back({EventKind::TriggerExit, p.a, p.b, {}, {}, {}});
  };
  while (i < overlaps.size() || j < cur.size()) {
    if (j == cur.size() || (i < overlaps.size() && overlaps[i] < cur[j])) {
      leave(overlaps[i++]);
    } else if (i == overlaps.size() || cur[j] < overlaps[i]) {
      enter(cur[j++]);
    } else {
      ++i;
      ++j;
    }
  }
  overlaps.swap(cur);
  deliver(events);
}

void PhysicsWorld::Impl::collect(std::vector<Pair>& cur, std::vector<Event>& info) {
  auto still = [this](const ColliderRec& r) {
    return r.changed_at < stats.steps && (!r.body_rec || r.body_rec->changed_at < stats.steps);
  };
  for (b2Contact* c = world->GetContactList(); c; c = c->GetNext()) {
    b2Fixture* fa = c->GetFixtureA();
    b2Fixture* fb = c->GetFixtureB();
    // Most contacts are bounds that merely come near: drop them before reading our records.
    bool trigger = fa->IsSensor() || fb->IsSensor();
    if (trigger ? bounds_apart(fa, c->GetChildIndexA(), fb, c->GetChildIndexB()) : !c->IsTouching()) continue;
    ColliderRec* a = rec_of(fa);
    ColliderRec* b = rec_of(fb);
    if (!a || !b || a == b) continue;
    if (trigger) {
      // Neither side moved, changed shape or came into the world since the last step: the
      // overlap is what that step measured.
      if (still(*a) && still(*b)) {
        Pair p = make_pair(*a, *b, true);
        if (std::binary_search(overlaps.begin(), overlaps.end(), p)) cur.push_back(p);
        continue;
      }
      // Measured at the positions the step ended with; Box2D's own flag lags a step.
      if (!b2TestOverlap(fa->GetShape(), c->GetChildIndexA(), fb->GetShape(), c->GetChildIndexB(),
                         fa->GetBody()->GetTransform(), fb->GetBody()->GetTransform()))
        continue;
      cur.push_back(make_pair(*a, *b, true));
      continue;
    }
    Pair p = make_pair(*a, *b, false);
    cur.push_back(p);
    // Only a pair that begins touching is reported, with these details.
    if (std::binary_search(overlaps.begin(), overlaps.end(), p)) continue;
    bool seen = false;
    for (const Event& e : info)
      if (e.a == p.a && e.b == p.b) seen = true;
    if (seen) continue;
    // Contact details now, while the contact exists; handlers may destroy it.
    b2WorldManifold wm;
    c->GetWorldManifold(&wm);
    bool a_first = a->id == p.a;
    b2Vec2 n = a_first ? wm.normal : -wm.normal;
    b2Vec2 point = c->GetManifold()->pointCount > 0
                       ? wm.points[0]
                       : 0.5f * (fa->GetBody()->GetPosition() + fb->GetBody()->GetPosition());
    b2Vec2 va = fa->GetBody()->GetLinearVelocity(), vb = fb->GetBody()->GetLinearVelocity();
    for (const phys::Began& g : began)
      if ((g.a == a->id && g.b == b->id) || (g.a == b->id && g.b == a->id)) {
        va = g.a == a->id ? g.vel_a : g.vel_b;
        vb = g.a == a->id ? g.vel_b : g.vel_a;
        break;
      }
    b2Vec2 rel = a_first ? vb - va : va - vb;
    info.push_back({EventKind::CollisionEnter, p.a, p.b, from_b2(point), from_b2(n), from_b2(rel)});
  }
  // Kinematic bodies: sensors against static and kinematic colliders.
  KinematicQuery q;
  q.out = &cur;
  for (auto& rp : bodies) {
    b2Body* b = rp->body;
    if (!b || b->GetType() != b2_kinematicBody || !b->IsEnabled()) continue;
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
      q.self = f;
      world->QueryAABB(&q, f->GetAABB(0));
    }
  }
  std::sort(cur.begin(), cur.end());
  cur.erase(std::unique(cur.begin(), cur.end()), cur.end());
}

// --- delivery ----------------------------------------------------------------------------

bool PhysicsWorld::Impl::alive(std::uint32_t id) const {
  ColliderRec* r = rec(id);
  if (!r) return false;
  Collider2D* c = static_cast<Collider2D*>(registry::get(r->handle));
  return c == r->col && c->is_active_and_enabled() && !c->destroying();
}

void PhysicsWorld::Impl::deliver(const std::vector<Event>& events) {
  std::vector<Handle>& comps = comps_buf;
  for (const Event& e : events) {
    for (int side = 0; side < 2; ++side) {
      if (!alive(e.a) || !alive(e.b)) break;
      const std::uint32_t self_id = side == 0 ? e.a : e.b;
      const std::uint32_t other_id = side == 0 ? e.b : e.a;
      ColliderRec* self = rec(self_id);
      Handle targets[2] = {self->col->game_object().handle(), Handle{}};
      if (self->body_rec) {
        GameObject& bo = self->body_rec->rb->game_object();
        if (&bo != &self->col->game_object()) targets[1] = bo.handle();
      }
      bool stop = false;
      for (int t = 0; t < 2 && !stop; ++t) {
        auto* go = static_cast<GameObject*>(registry::get(targets[t]));
        if (!go) continue;
        // Handlers may add or remove components: walk a copy of the list, by handle.
        comps.clear();
        for (const auto& c : go->components()) comps.push_back(c->handle());
        for (Handle h : comps) {
          if (!alive(e.a) || !alive(e.b)) {
            stop = true;
            break;
          }
          auto* comp = static_cast<Component*>(registry::get(h));
          if (!comp || comp->destroying() || !comp->awoken()) continue;
          // Looked up again for every call: an earlier handler may have changed anything.
          ColliderRec* me = rec(self_id);
          ColliderRec* them = rec(other_id);
          switch (e.kind) {
            case EventKind::TriggerEnter: comp->on_trigger_enter(*them->col); break;
            case EventKind::TriggerExit: comp->on_trigger_exit(*them->col); break;
            case EventKind::CollisionEnter: {
              Collision2D info;
              info.collider = them->col;
              info.other_collider = me->col;
              info.rigidbody = them->body_rec ? them->body_rec->rb : nullptr;
              info.game_object = &them->col->game_object();
              info.point = e.point;
              info.normal = side == 0 ? -e.normal_ab : e.normal_ab;
              info.relative_velocity = side == 0 ? e.rel_vel_ab : -e.rel_vel_ab;
              comp->on_collision_enter(info);
              break;
            }
          }
        }
      }
      ++stats.contacts_delivered;
    }
  }
}

}  // namespace tw
