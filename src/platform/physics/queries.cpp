// Scene queries against the colliders in the world, and debug outlines.
#include <algorithm>
#include <cmath>

#include "platform/physics/world_impl.hpp"

namespace tw::physics {

namespace {

using phys::ColliderRec;

// Answers point, circle and ray questions about a scene's colliders, and lists its static
// colliders and debug outlines. The spatial queries go through ready(), which syncs the world,
// then let Box2D search its tree and call back into Gather or ClosestRay. Each fixture's user data
// points to its ColliderRec, which leads back to the component. A collider may own several
// fixtures, so overlap results are merged per record and sorted by id.
ColliderRec* rec_of(b2Fixture* f) { return reinterpret_cast<ColliderRec*>(f->GetUserData().pointer); }

// The world, brought up to date; null when the scene never had a collider or body.
PhysicsWorld* ready(Scene& s) {
  PhysicsWorld* w = s.find_system<PhysicsWorld>();
  // Must come before any Box2D call: records queued since the last step have no up-to-date
  // fixtures until then.
  if (w) w->sync();
  return w;
}

// Every fixture whose box touches the area, one entry per collider, in creation order.
class Gather : public b2QueryCallback {
 public:
  bool include_triggers = true;
  std::vector<std::pair<ColliderRec*, b2Fixture*>> hits;
  // Called without a null check, so set it before the query. arg points at a local of the caller
  // that must live until the query returns.
  bool (*test)(b2Fixture*, const void*) = nullptr;
  const void* arg = nullptr;
  bool ReportFixture(b2Fixture* f) override {
    // Returning true means go on searching; false would end the query at this fixture.
    if (!include_triggers && f->IsSensor()) return true;
    ColliderRec* r = rec_of(f);
    if (!r || !test(f, arg)) return true;
    hits.emplace_back(r, f);
    return true;
  }
  std::vector<Collider2D*> colliders() {
    // Sorting by id also puts the fixtures of one collider side by side, so comparing neighbours
    // is enough to drop repeats: ids 7, 3, 7 become 3, 7, 7 and then 3, 7.
    std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.first->id < b.first->id; });
    std::vector<Collider2D*> out;
    for (std::size_t i = 0; i < hits.size(); ++i)
      if (i == 0 || hits[i].first != hits[i - 1].first) out.push_back(hits[i].first->col);
    return out;
  }
};

class ClosestRay : public b2RayCastCallback {
 public:
  bool include_triggers = false;
  b2Fixture* hit = nullptr;
  b2Vec2 point, normal;
  float fraction = 1;
  // Box2D reports fixtures in no order of distance. The returned fraction clips the ray, so a
  // later report is nearer and may overwrite the fields: hits at 0.6 and then 0.3 leave 0.3.
  float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float frac) override {
    if (!include_triggers && f->IsSensor()) return -1;  // pass through
    if (!rec_of(f)) return -1;
    hit = f;
    point = p;
    normal = n;
    fraction = frac;
    return frac;  // only nearer hits from now on
  }
};

}  // namespace

Collider2D* overlap_point(Scene& s, Vec2 p, bool include_triggers) {
  PhysicsWorld* w = ready(s);
  if (!w) return nullptr;
  Gather g;
  g.include_triggers = include_triggers;
  b2Vec2 bp{p.x, p.y};
  g.arg = &bp;
  g.test = [](b2Fixture* f, const void* a) { return f->TestPoint(*static_cast<const b2Vec2*>(a)); };
  b2AABB box;
  // The tree search takes a box, so the point gets a tiny margin. The box only picks candidates;
  // TestPoint decides.
  box.lowerBound = bp - b2Vec2(1e-4f, 1e-4f);
  box.upperBound = bp + b2Vec2(1e-4f, 1e-4f);
  w->impl().world->QueryAABB(&g, box);
  auto list = g.colliders();
  // Where several colliders cover the point, the one with the lowest id wins.
  return list.empty() ? nullptr : list.front();
}

std::vector<Collider2D*> overlap_circle_all(Scene& s, Vec2 center, float radius, bool include_triggers) {
  PhysicsWorld* w = ready(s);
  // Written as a negation so that a NaN radius is refused too.
  if (!w || !(radius > 0)) return {};
  b2CircleShape circle;
  circle.m_p = {center.x, center.y};
  circle.m_radius = radius;
  Gather g;
  g.include_triggers = include_triggers;
  g.arg = &circle;
  g.test = [](b2Fixture* f, const void* a) {
    // The circle's centre is already in world space, so its own transform is the identity.
    b2Transform id;
    id.SetIdentity();
    return b2TestOverlap(static_cast<const b2Shape*>(a), 0, f->GetShape(), 0, id, f->GetBody()->GetTransform());
  };
  b2AABB box;
  box.lowerBound = circle.m_p - b2Vec2(radius, radius);
  box.upperBound = circle.m_p + b2Vec2(radius, radius);
  w->impl().world->QueryAABB(&g, box);
  return g.colliders();
}

RaycastHit2D raycast(Scene& s, Vec2 origin, Vec2 direction, float distance, bool include_triggers) {
  RaycastHit2D out;
  PhysicsWorld* w = ready(s);
  Vec2 d = direction.normalized();
  // An infinite distance would give an end point that is not finite; the negated test also stops
  // NaN.
  if (!w || d.sqr_length() == 0 || !(distance > 0) || !std::isfinite(distance)) return out;
  ClosestRay cb;
  cb.include_triggers = include_triggers;
  b2Vec2 p1{origin.x, origin.y};
  b2Vec2 p2{origin.x + d.x * distance, origin.y + d.y * distance};
  w->impl().world->RayCast(&cb, p1, p2);
  if (!cb.hit) return out;
  out.collider = rec_of(cb.hit)->col;
  out.point = {cb.point.x, cb.point.y};
  out.normal = {cb.normal.x, cb.normal.y};
  // The fraction is a share of the segment from p1 to p2, whose length is distance: 0.25 of a 10
  // unit ray is 2.5.
  out.distance = cb.fraction * distance;
  return out;
}

std::vector<Collider2D*> static_colliders(Scene& s) {
  PhysicsWorld* w = ready(s);
  if (!w) return {};
  std::vector<ColliderRec*> recs;
  for (const auto& r : w->impl().colliders) {
    if (r->col->is_trigger() || !r->in_world()) continue;
    // No body record means the collider sits on its own static body. One under a Rigidbody2D of
    // static type is kept as well.
    if (r->body_rec && r->body_rec->body->GetType() != b2_staticBody) continue;
    recs.push_back(r.get());
  }
  // Removal swaps the last record into the gap, so the list itself does not keep creation order.
  std::sort(recs.begin(), recs.end(), [](const ColliderRec* a, const ColliderRec* b) { return a->id < b->id; });
  std::vector<Collider2D*> out;
  out.reserve(recs.size());
  for (ColliderRec* r : recs) out.push_back(r->col);
  return out;
}

std::vector<DebugShape> debug_shapes(Scene& s) {
  PhysicsWorld* w = ready(s);
  if (!w) return {};
  std::vector<DebugShape> out;
  for (const auto& r : w->impl().colliders) {
    if (!r->in_world()) continue;
    b2Body* body = r->frame();
    const b2Transform& xf = body->GetTransform();
    // One outline per fixture: a capsule with straight sides gives two circles and a box.
    for (b2Fixture* f : r->fixtures) {
      DebugShape d;
      d.trigger = f->IsSensor();
      d.is_static = body->GetType() == b2_staticBody;
      if (f->GetType() == b2Shape::e_circle) {
        auto* c = static_cast<const b2CircleShape*>(f->GetShape());
        constexpr int kSides = 20;
        for (int i = 0; i < kSides; ++i) {
          float a = 2 * kPi * static_cast<float>(i) / kSides;
          b2Vec2 p = b2Mul(xf, c->m_p + c->m_radius * b2Vec2(std::cos(a), std::sin(a)));
          d.outline.push_back({p.x, p.y});
        }
      } else if (f->GetType() == b2Shape::e_polygon) {
        auto* p = static_cast<const b2PolygonShape*>(f->GetShape());
        for (int i = 0; i < p->m_count; ++i) {
          b2Vec2 v = b2Mul(xf, p->m_vertices[i]);
          d.outline.push_back({v.x, v.y});
        }
      }
      out.push_back(std::move(d));
    }
  }
  return out;
}

Stats stats(Scene& s) {
  // Only reads counters, so it skips the sync.
  PhysicsWorld* w = s.find_system<PhysicsWorld>();
  return w ? w->impl().stats : Stats{};
}

}  // namespace tw::physics
