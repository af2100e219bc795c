// Collider geometry: from component fields and a placement to Box2D shapes.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/log.hpp"
#include "platform/physics/world_impl.hpp"

namespace tw::phys {

namespace {

// Turns a collider's fields and a Placement into Box2D circles and polygons, and decides whether
// existing shapes still fit. The world's sync gets a placement from world_placement or
// placement_in, flattens all inputs with shape_key, and calls build_shapes only when keys_match
// finds a difference from the last build. Shapes are expressed in the frame of the body that holds
// them, with scale baked in, because a Box2D body has only position and rotation. Nothing here
// touches the Box2D world.
constexpr float kMinExtent = 1e-3f;  // below this a shape is degenerate (Box2D asserts on zero area)
constexpr float kWeld = 0.005f;      // polygon points closer than this are one point (Box2D welds at half)

// Rotates, then moves; scale must already be in the point. With a 90 degree angle and pos (2, 0),
// the point (1, 0) lands on (2, 1). It keeps a reference, so the Placement must outlive it.
struct Placer {
  const Placement& at;
  float c, s;
  explicit Placer(const Placement& p) : at(p), c(std::cos(p.angle)), s(std::sin(p.angle)) {}
  // A point given in the collider object's scaled local space, into the frame.
  b2Vec2 operator()(Vec2 v) const { return {at.pos.x + c * v.x - s * v.y, at.pos.y + s * v.x + c * v.y}; }
};

// Twice the signed area of the triangle o, a, b: positive for a left turn, zero when the points
// are in line.
float cross(b2Vec2 o, b2Vec2 a, b2Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Convex hull, counter-clockwise, collinear and near-duplicate points dropped.
std::vector<b2Vec2> hull(std::vector<b2Vec2> pts, std::size_t& distinct) {
  std::vector<b2Vec2> uniq;
  for (const b2Vec2& p : pts) {
    bool dup = false;
    for (const b2Vec2& q : uniq)
      if (b2DistanceSquared(p, q) < kWeld * kWeld) {
        dup = true;
        break;
      }
    if (!dup) uniq.push_back(p);
  }
  // Counted before in-line and inner points go, so the caller can tell whether the hull dropped
  // any.
  distinct = uniq.size();
  if (uniq.size() < 3) return {};
  // The two passes below need the points ordered by x, then y.
  std::sort(uniq.begin(), uniq.end(), [](b2Vec2 a, b2Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  std::vector<b2Vec2> h(2 * uniq.size());
  std::size_t k = 0;
  // Lower edge, left to right: a point that does not make a left turn with its neighbours is
  // popped.
  for (const b2Vec2& p : uniq) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], p) <= 1e-7f) --k;
    h[k++] = p;
  }
  // Upper edge, right to left, starting at the second to last point because the last one already
  // ends the lower edge. t keeps the pops from eating into that edge.
  for (std::size_t i = uniq.size() - 1, t = k + 1; i-- > 0;) {
    const b2Vec2& p = uniq[i];
    while (k >= t && cross(h[k - 2], h[k - 1], p) <= 1e-7f) --k;
    h[k++] = p;
  }
  // The second pass ends on the starting point again, so the repeat is cut. Points all in line
  // leave just two, which build_shapes refuses.
  h.resize(k > 0 ? k - 1 : 0);
  return h;
}

// Shoelace sum, positive for counter-clockwise order: a unit square gives 1.
float area(const std::vector<b2Vec2>& h) {
  float a = 0;
  for (std::size_t i = 0; i < h.size(); ++i) {
    const b2Vec2& p = h[i];
    const b2Vec2& q = h[(i + 1) % h.size()];
    a += p.x * q.y - q.x * p.y;
  }
  return 0.5f * a;
}

void warn_shape(bool warn, const Collider2D& c, const char* what) {
  if (!warn) return;
  log_warning(std::string(c.type_name()) + " on '" + c.game_object().name + "' " + what);
}

}  // namespace

// On false both lists are empty. The sync stores the key before calling this, so a degenerate
// collider warns once and is not tried again until its key changes.
bool build_shapes(const Collider2D& c, const Placement& at, ShapeSet& out, bool warn) {
  out.circles.clear();
  out.polygons.clear();
  Placer place(at);
  const Vec2 s = at.scale;
  // Sizes use the absolute scale, since a mirrored object must not get negative extents. The
  // offset keeps the sign: offset 1 at scale -2 sits at -2.
  const float asx = std::fabs(s.x), asy = std::fabs(s.y);
  const Vec2 center{c.offset().x * s.x, c.offset().y * s.y};
  switch (c.shape()) {
    case ColliderShape::Box: {
      const auto& box = static_cast<const BoxCollider2D&>(c);
      float hx = box.size().x * asx * 0.5f, hy = box.size().y * asy * 0.5f;
      // The negated comparison also catches NaN sizes.
      if (!(hx >= kMinExtent && hy >= kMinExtent)) {
        warn_shape(warn, c, "has no area: no shape");
        return false;
      }
      b2PolygonShape p;
      p.SetAsBox(hx, hy, place(center), at.angle);
      out.polygons.push_back(p);
      return true;
    }
    case ColliderShape::Circle: {
      const auto& circle = static_cast<const CircleCollider2D&>(c);
      // A circle cannot become an ellipse, so the larger scale wins: radius 0.5 at scale (2, 1)
      // gives 1.
      float r = circle.radius() * std::max(asx, asy);
      if (!(r >= kMinExtent)) {
        warn_shape(warn, c, "has no radius: no shape");
        return false;
      }
      b2CircleShape cs;
      cs.m_p = place(center);
      cs.m_radius = r;
      out.circles.push_back(cs);
      return true;
    }
    case ColliderShape::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider2D&>(c);
      float w = cap.size().x * asx, h = cap.size().y * asy;
      bool vertical = cap.direction() == CapsuleDirection::Vertical;
      float r = (vertical ? w : h) * 0.5f;
      // Distance from the centre to each round end's centre. A vertical 0.5 by 1 capsule has r
      // 0.25 and half 0.25, so it is 1 long in full.
      float half = (vertical ? h : w) * 0.5f - r;
      if (!(r >= kMinExtent)) {
        warn_shape(warn, c, "has no width: no shape");
        return false;
      }
      Vec2 axis = vertical ? Vec2{0, 1} : Vec2{1, 0};
      // No straight part is left, and a box of zero length would be degenerate, so one circle
      // stands for the whole.
      if (half <= 1e-4f) {
        b2CircleShape cs;
        cs.m_p = place(center);
        cs.m_radius = r;
        out.circles.push_back(cs);
        return true;
      }
      for (float sign : {1.0f, -1.0f}) {
        b2CircleShape cs;
        cs.m_p = place(center + axis * (half * sign));
        cs.m_radius = r;
        out.circles.push_back(cs);
      }
      // The box spans only between the two circle centres; the circles supply the rest of the
      // length.
      b2PolygonShape p;
      p.SetAsBox(vertical ? r : half, vertical ? half : r, place(center), at.angle);
      out.polygons.push_back(p);
      return true;
    }
    case ColliderShape::Polygon: {
      const auto& poly = static_cast<const PolygonCollider2D&>(c);
      std::vector<b2Vec2> pts;
      pts.reserve(poly.points().size());
      // Mirroring by a negative scale reverses the winding, which does no harm because the hull
      // sets its own order.
      for (Vec2 p : poly.points()) pts.push_back(place({(p.x + c.offset().x) * s.x, (p.y + c.offset().y) * s.y}));
      std::size_t distinct = 0;
      std::vector<b2Vec2> h = hull(pts, distinct);
      if (h.size() < 3 || area(h) < 1e-5f) {
        warn_shape(warn, c, "has fewer than 3 distinct points or no area: no shape");
        return false;
      }
      if (h.size() < distinct) warn_shape(warn, c, "is not convex: its convex hull is used");
      // Box2D takes at most 8 vertices: a fan of convex pieces sharing the first vertex.
      for (std::size_t i = 1; i + 1 < h.size(); i += b2_maxPolygonVertices - 2) {
        b2Vec2 piece[b2_maxPolygonVertices];
        int n = 0;
        piece[n++] = h[0];
        for (std::size_t j = i; j < h.size() && n < b2_maxPolygonVertices; ++j) piece[n++] = h[j];
        b2PolygonShape ps;
        ps.Set(piece, n);
        out.polygons.push_back(ps);
      }
      return true;
    }
  }
  return false;
}

// Holds every input of build_shapes and of the fixture settings. A new shape field must be added
// here as well, or the sync would see equal keys and keep the old fixtures.
void shape_key(const Collider2D& c, const Placement& at, std::vector<float>& key) {
  key.clear();
  key.push_back(static_cast<float>(c.shape()));
  key.push_back(at.pos.x);
  key.push_back(at.pos.y);
  key.push_back(at.angle);
  key.push_back(at.scale.x);
  key.push_back(at.scale.y);
  key.push_back(c.offset().x);
  key.push_back(c.offset().y);
  key.push_back(c.is_trigger() ? 1.0f : 0.0f);
  key.push_back(c.friction());
  key.push_back(c.bounciness());
  switch (c.shape()) {
    case ColliderShape::Box: {
      const auto& b = static_cast<const BoxCollider2D&>(c);
      key.push_back(b.size().x);
      key.push_back(b.size().y);
      break;
    }
    case ColliderShape::Circle: key.push_back(static_cast<const CircleCollider2D&>(c).radius()); break;
    case ColliderShape::Capsule: {
      const auto& k = static_cast<const CapsuleCollider2D&>(c);
      key.push_back(k.size().x);
      key.push_back(k.size().y);
      key.push_back(static_cast<float>(k.direction()));
      break;
    }
    case ColliderShape::Polygon: {
      const auto& p = static_cast<const PolygonCollider2D&>(c);
      key.push_back(static_cast<float>(p.points().size()));
      for (Vec2 v : p.points()) {
        key.push_back(v.x);
        key.push_back(v.y);
      }
      break;
    }
  }
}

// The tolerance grows with the value: 1e-5 around 0, about 1e-3 around 100. The sync compares with
// the key of the last build, so slow drift adds up until it triggers a rebuild. NaN never matches.
bool keys_match(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.size() != b.size()) return false;
  // Placements come from float maths on transforms: tiny wobble is not a change.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!(std::fabs(a[i] - b[i]) <= 1e-5f * (1.0f + std::fabs(a[i])))) return false;
  return true;
}

Placement world_placement(const GameObject& go) {
  const Transform& t = go.transform();
  Vec3 p = t.position();
  Vec3 sc = t.lossy_scale();
  return {{p.x, p.y}, t.rotation_z() * kDeg2Rad, {sc.x, sc.y}};
}

// Chains local transforms from the collider's object up to the frame, leaving out the frame's own
// position and rotation because the body carries those. When both are the same object the loop
// does nothing and only the scale remains.
Placement placement_in(const GameObject& go, const GameObject& frame) {
  // 2x3 affine: x' = a x + b y + tx, y' = c x + d y + ty.
  struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Affine then(const Affine& o) const {  // o applied after this
      return {o.a * a + o.b * c, o.a * b + o.b * d,          o.c * a + o.d * c,
              o.c * b + o.d * d, o.a * tx + o.b * ty + o.tx, o.c * tx + o.d * ty + o.ty};
    }
  };
  auto local = [](const Transform& t) {
    Vec3 p = t.local_position(), s = t.local_scale();
    float ang = t.local_euler_angles().z * kDeg2Rad;
    float co = std::cos(ang), si = std::sin(ang);
    return Affine{co * s.x, -si * s.y, si * s.x, co * s.y, p.x, p.y};
  };
  Affine m;
  for (const GameObject* g = &go; g && g != &frame; g = g->parent()) m = m.then(local(g->transform()));
  Vec3 fs = frame.transform().lossy_scale();
  // The body has no scale, so the frame's full world scale is applied last, along the frame's own
  // axes.
  m = m.then(Affine{fs.x, 0, 0, fs.y, 0, 0});
  Placement out;
  out.pos = {m.tx, m.ty};
  // (a, c) is where the x axis ends up, so it gives the angle; the column lengths give the scales.
  // A Placement has no room for skew, as from a turned child under uneven scale.
  out.angle = std::atan2(m.c, m.a);
  float sx = std::sqrt(m.a * m.a + m.c * m.c);
  float sy = std::sqrt(m.b * m.b + m.d * m.d);
  // A negative determinant means mirroring, which is put on y. Scale (-1, 1) comes out as a half
  // turn with scale (1, -1), the same mapping.
  if (m.a * m.d - m.b * m.c < 0) sy = -sy;
  out.scale = {sx, sy};
  return out;
}

}  // namespace tw::phys
