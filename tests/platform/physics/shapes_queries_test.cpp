// Collider shapes under scale and offset, bad shapes, and the scene queries.
#include <cctype>
#include <functional>

#include "platform/physics/physics_fixture.hpp"

using namespace phys_test;

namespace {

struct BoundsCase {
  const char* name;
  // Runs after the object has been placed and scaled, so the collider is built under the final
  // transform.
  std::function<Collider2D&(GameObject&)> make;
  Vec3 scale;
  Rect want;  // object at (10, 20)
};

const BoundsCase kBounds[] = {
    {"BoxScaledWithOffset",
     [](GameObject& g) -> Collider2D& {
       // The scale acts on size and offset alike. The box becomes 4 by 3 and its centre moves by 1
       // * 2 to (12, 20), which puts the low corner at (10, 18.5).
       auto& b = g.add_component<BoxCollider2D>();
       b.set_size({2, 1});
       b.set_offset({1, 0});
       return b;
     },
     {2, 3, 1},
     {10, 18.5f, 4, 3}},
    {"CircleTakesTheLargerScale",
     [](GameObject& g) -> Collider2D& {
       // A circle stays round under uneven scale: it takes the larger magnitude and drops the
       // sign. The radius is 0.5 * 3 = 1.5, so the low corner is (8.5, 18.5) and both sides are 3.
       auto& c = g.add_component<CircleCollider2D>();
       c.set_radius(0.5f);
       return c;
     },
     {1, -3, 1},
     {8.5f, 18.5f, 3, 3}},
    {"VerticalCapsule",
     [](GameObject& g) -> Collider2D& {
       auto& c = g.add_component<CapsuleCollider2D>();
       c.set_size({1, 3});
       return c;
     },
     {1, 1, 1},
     {9.5f, 18.5f, 1, 3}},
    {"HorizontalCapsuleShorterThanWideIsACircle",
     [](GameObject& g) -> Collider2D& {
       auto& c = g.add_component<CapsuleCollider2D>();
       // Lying down, the capsule is 2 thick but only 1 long. The length cannot be less than the
       // thickness, so what remains is a circle of radius 1 around (10, 20).
       c.set_size({1, 2});
       c.set_direction(CapsuleDirection::Horizontal);
       return c;
     },
     {1, 1, 1},
     {9, 19, 2, 2}},
    {"PolygonOfTenPoints",
     [](GameObject& g) -> Collider2D& {
       auto& p = g.add_component<PolygonCollider2D>();
       std::vector<Vec2> pts;
       // Points at 0 and 180 degrees give the full width of 2. No point falls on 90 degrees; the
       // highest are at 72 and 108, where the sine is 0.9511, so the height is 1.9021 and the low
       // edge 20 - 0.9511.
       for (int i = 0; i < 10; ++i) {
         float a = 2 * kPi * static_cast<float>(i) / 10;
         pts.push_back({std::cos(a), std::sin(a)});
       }
       p.set_points(pts);
       return p;
     },
     {1, 1, 1},
     {9, 19.0489f, 2, 1.9021f}},
};

// GoogleTest finds this by argument type and prints the case's name instead of its raw bytes.
void PrintTo(const BoundsCase& c, std::ostream* os) { *os << c.name; }

class Bounds : public PhysicsFixture, public ::testing::WithParamInterface<BoundsCase> {};

TEST_P(Bounds, MatchTheShapeInTheWorld) {
  const BoundsCase& c = GetParam();
  GameObject& g = obj("g", {10, 20});
  g.transform().set_local_scale(c.scale);
  Collider2D& col = c.make(g);
  Rect r = col.bounds();
  EXPECT_NEAR(r.x, c.want.x, 1e-3f);
  EXPECT_NEAR(r.y, c.want.y, 1e-3f);
  EXPECT_NEAR(r.w, c.want.w, 1e-3f);
  EXPECT_NEAR(r.h, c.want.h, 1e-3f);
  // The world's shape agrees: inside just within the bounds' centre, outside just beyond.
  Vec2 mid{r.x + r.w / 2, r.y + r.h / 2};
  // No step has run yet, so this also requires the query to see a collider that was just added and
  // scaled.
  EXPECT_EQ(physics::overlap_point(*scene, mid), &col);
  EXPECT_TRUE(col.overlap_point(mid));
  // The outside points lie on the centre lines, where round shapes reach their bounds. A point
  // near a corner would miss a circle even if its radius were too large.
  EXPECT_EQ(physics::overlap_point(*scene, {r.x + r.w + 0.05f, mid.y}), nullptr);
  EXPECT_EQ(physics::overlap_point(*scene, {mid.x, r.y - 0.05f}), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Shapes, Bounds, ::testing::ValuesIn(kBounds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsFixture, BadPolygonsWarnAndNeverCrash) {
  GameObject& g = obj("g", {0, 0});
  auto& line = g.add_component<PolygonCollider2D>();
  // The three points differ but lie on one line and enclose no area. They get the same warning as
  // too few points, and the collider stays out of the world.
  line.set_points({{0, 0}, {1, 1}, {2, 2}});
  GameObject& h = obj("h", {5, 0});
  auto& concave = h.add_component<PolygonCollider2D>();
  // The fourth point dents the top edge down to (1, 0.5). The outline is still used, but as its
  // convex hull, which is the full 2 by 2 square.
  concave.set_points({{0, 0}, {2, 0}, {2, 2}, {1, 0.5f}, {0, 2}});
  GameObject& k = obj("k", {9, 0});
  auto& tiny = k.add_component<BoxCollider2D>();
  tiny.set_size({0, 1});
  step(2);
  auto warned = [](const char* part) {
    for (const auto& l : log_lines())
      if (l.level == LogLevel::Warning && l.text.find(part) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(warned("PolygonCollider2D on 'g' has fewer than 3 distinct points"));
  EXPECT_TRUE(warned("PolygonCollider2D on 'h' is not convex"));
  EXPECT_TRUE(warned("BoxCollider2D on 'k' has no area"));
  EXPECT_FALSE(line.in_world());
  EXPECT_FALSE(tiny.in_world());
  EXPECT_EQ(physics::overlap_point(*scene, {6, 0.5f}), &concave);  // the notch is filled in
  // The warnings are already in the log by now, so any growth over the next five steps would be a
  // repeated one.
  std::size_t lines = log_lines().size();
  step(5);
  EXPECT_EQ(log_lines().size(), lines) << "one warning per change, not per step";
  // Fixed later, the shape appears.
  tiny.set_size({1, 1});
  step();
  EXPECT_TRUE(tiny.in_world());
}

TEST_F(PhysicsFixture, RaycastFindsTheNearestSolidColliderUnlessTriggersAreAsked) {
  GameObject& zone = obj("zone", {2, 0});
  circle(zone, 0.5f, true);
  GameObject& near_tree = obj("near", {5, 0});
  circle(near_tree, 0.5f);
  GameObject& far_tree = obj("far", {8, 0});
  circle(far_tree, 0.5f);
  // The direction has length 2 on purpose. The hit must still be reported at 4.5, the near
  // circle's edge at 5 - 0.5, so distance is in world units and not in multiples of the direction.
  RaycastHit2D hit = physics::raycast(*scene, {0, 0}, {2, 0}, 20);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.collider, near_tree.get_component<Collider2D>());
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
  EXPECT_NEAR(hit.point.x, 4.5f, 1e-4f);
  EXPECT_NEAR(hit.normal.x, -1, 1e-4f);
  // With triggers asked for, the zone in front wins. Raycasts leave triggers out by default, while
  // the overlap queries in these tests include them unless passed false.
  EXPECT_EQ(physics::raycast(*scene, {0, 0}, {1, 0}, 20, true).collider, zone.get_component<Collider2D>());
  EXPECT_FALSE(physics::raycast(*scene, {0, 0}, {1, 0}, 4));   // too short
  EXPECT_FALSE(physics::raycast(*scene, {0, 0}, {0, 0}, 10));  // no direction
  EXPECT_FALSE(physics::raycast(*scene, {0, 0}, {-1, 0}, 10));
}

TEST_F(PhysicsFixture, StaticCollidersAreTheSolidOnesWithoutAMovingBody) {
  GameObject& tree = obj("tree", {0, 0});
  auto& trunk = circle(tree, 0.5f);
  circle(obj("zone", {3, 0}), 1, true);
  GameObject& dog = obj("dog", {6, 0});
  body(dog);
  circle(dog, 0.4f);
  GameObject& rock = obj("rock", {9, 0});
  body(rock, BodyType::Static);
  auto& stone = box(rock, {1, 1});
  // Before any step: the navigation grid is built in a start.
  auto list = physics::static_colliders(*scene);
  // The zone is left out as a trigger and the dog for its dynamic body. The tree counts without
  // any body, the rock with a static one, and the list keeps the order of creation.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], &trunk);
  EXPECT_EQ(list[1], &stone);
  auto shapes = physics::debug_shapes(*scene);
  EXPECT_EQ(shapes.size(), 4u);
  int triggers = 0, statics = 0;
  for (const auto& s : shapes) {
    // The flags add up as 0 or 1. The zone counts in both sums, since a trigger without a body is
    // static too; only the dog is not.
    triggers += s.trigger;
    statics += s.is_static;
    EXPECT_GE(s.outline.size(), 4u);
  }
  EXPECT_EQ(triggers, 1);
  EXPECT_EQ(statics, 3);
  auto near = physics::overlap_circle_all(*scene, {4.5f, 0}, 1.2f);
  ASSERT_EQ(near.size(), 2u);  // the zone's edge at 4 and the dog's at 5.6
  EXPECT_EQ(physics::overlap_circle_all(*scene, {4.5f, 0}, 1.2f, false).size(), 1u);
}

TEST_F(PhysicsFixture, FieldsNameTheValuesTheConsolePrints) {
  GameObject& g = obj("g", {0, 0});
  auto& rb = body(g);
  auto& c = circle(g, 0.5f);
  // Keeps each field's name with its value as text at the moment of the visit, so a body must be
  // changed before fields() is called for the change to show.
  struct Collect : FieldVisitor {
    std::vector<std::pair<std::string, std::string>> seen;
    void visit(const char* n, const FieldRef& f) override { seen.emplace_back(n, field_to_text(f)); }
    std::string get(const std::string& n) const {
      for (const auto& [k, v] : seen)
        if (k == n) return v;
      // A marker instead of an empty string, so that a field that is absent can be told from one
      // whose text is empty.
      return "<missing>";
    }
  };
  Collect body_fields, col_fields;
  Fields fb(body_fields), fc(col_fields);
  rb.body_type = BodyType::Kinematic;
  rb.fields(fb);
  c.fields(fc);
  EXPECT_EQ(body_fields.get("bodyType"), "Kinematic");
  EXPECT_NE(body_fields.get("mass"), "<missing>");
  EXPECT_NE(body_fields.get("linearDamping"), "<missing>");
  EXPECT_NE(col_fields.get("radius"), "<missing>");
  EXPECT_NE(col_fields.get("isTrigger"), "<missing>");
  EXPECT_NE(col_fields.get("offset"), "<missing>");
}

}  // namespace

// The world keeps a collider's shapes until something they depend on changes; each of these
// changes, made after the world has settled, must be in the world by the next step.
struct ChangeCase {
  const char* name;
  // Makes the collider (on `g`, below `root`), returns it.
  std::function<Collider2D&(PhysicsFixture&, GameObject& root, GameObject& g)> make;
  // Gets the collider as its base type. The casts in the table hold because the same case's `make`
  // built that very type.
  std::function<void(GameObject& root, GameObject& g, Collider2D&)> change;
  // World points tested after the change. Except where only the trigger flag changes, now_inside
  // lies outside the original shape, so a stale shape would fail there.
  Vec2 now_inside, now_outside;
  bool solid_after = true;  // still found when triggers are left out
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

const ChangeCase kChanges[] = {
    {"static moved",
     [](PhysicsFixture& f, GameObject&, GameObject& g) -> Collider2D& { return f.circle(g, 0.5f); },
     [](GameObject&, GameObject& g, Collider2D&) {
       g.transform().set_position({4, 0, 0});
     },
     {4, 0},
     {0, 0}},
    {"static's parent moved",
     [](PhysicsFixture& f, GameObject&, GameObject& g) -> Collider2D& { return f.circle(g, 0.5f); },
     [](GameObject& root, GameObject&, Collider2D&) {
       // The collider's own object is not touched; only its world position changes, through the
       // parent.
       root.transform().set_position({0, 3, 0});
     },
     {0, 3},
     {0, 0}},
    {"static radius written",
     [](PhysicsFixture& f, GameObject&, GameObject& g) -> Collider2D& { return f.circle(g, 0.5f); },
     [](GameObject&, GameObject&, Collider2D& c) { static_cast<CircleCollider2D&>(c).set_radius(2); },
     {1.5f, 0},
     {2.5f, 0}},
    {"static offset written",
     [](PhysicsFixture& f, GameObject&, GameObject& g) -> Collider2D& {
       return f.box(g, {1, 1});
     },
     [](GameObject&, GameObject&, Collider2D& c) {
       c.set_offset({0, -3});
     },
     {0, -3},
     {0, 0}},
    {"polygon point edited in place",
     [](PhysicsFixture&, GameObject&, GameObject& g) -> Collider2D& {
       auto& p = g.add_component<PolygonCollider2D>();
       p.set_points({{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}});
       return p;
     },
     [](GameObject&, GameObject&, Collider2D& c) {
       // Pulls the corner at (0.5, 0.5) out to (3, 3). The outline stays convex, and (1.5, 1.5),
       // on the diagonal to the new corner, comes inside.
       static_cast<PolygonCollider2D&>(c).set_point(2, {3, 3});
     },
     {1.5f, 1.5f},
     {-1, -1}},
    {"trigger switched on",
     [](PhysicsFixture& f, GameObject&, GameObject& g) -> Collider2D& { return f.circle(g, 0.5f); },
     [](GameObject&, GameObject&, Collider2D& c) { c.set_trigger(true); },
     {0, 0},
     {2, 0},
     false},
    {"child of a body moved",
     [](PhysicsFixture& f, GameObject& root, GameObject& g) -> Collider2D& {
       f.body(root, BodyType::Kinematic);
       return f.circle(g, 0.5f);
     },
     [](GameObject&, GameObject& g, Collider2D&) {
       // The body is on `root` and stays put, so what must be renewed is the shape's place within
       // its body, not the body's pose.
       g.transform().set_local_position({-3, 0, 0});
     },
     {-3, 0},
     {0, 0}},
    {"body scaled",
     [](PhysicsFixture& f, GameObject& root, GameObject& g) -> Collider2D& {
       f.body(root, BodyType::Kinematic);
       return f.circle(g, 0.5f);
     },
     [](GameObject& root, GameObject&, Collider2D&) {
       // The child's radius grows to 0.5 * 4 = 2 through its parent, which puts 1.8 inside and 2.2
       // outside.
       root.transform().set_local_scale({4, 4, 1});
     },
     {1.8f, 0},
     {2.2f, 0}},
    {"child box of a body resized",
     [](PhysicsFixture& f, GameObject& root, GameObject& g) -> Collider2D& {
       f.body(root, BodyType::Kinematic);
       return f.box(g, {1, 1});
     },
     [](GameObject&, GameObject&, Collider2D& c) {
       // The box now reaches 3 to each side but still only 0.5 up, so a point 0.8 above the centre
       // stays outside.
       static_cast<BoxCollider2D&>(c).set_size({6, 1});
     },
     {2.8f, 0},
     {0, 0.8f}},
};

class Changes : public PhysicsFixture, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(Changes, ReachTheWorldByTheNextStep) {
  const ChangeCase& c = GetParam();
  GameObject& root = obj("root", {0, 0}, nullptr, false);
  GameObject& g = obj("g", {0, 0}, &root, false);
  Collider2D& col = c.make(*this, root, g);
  step(5);
  // Each case starts with its collider over the origin. Stopping here if it is not found keeps a
  // failed setup from passing for a missed change.
  ASSERT_EQ(physics::overlap_point(*scene, {0, 0}), &col);
  c.change(root, g, col);
  step();
  EXPECT_EQ(physics::overlap_point(*scene, c.now_inside), &col);
  EXPECT_EQ(physics::overlap_point(*scene, c.now_outside), nullptr);
  // Leaving triggers out tells a solid collider from a trigger: the case that switches the flag on
  // expects nothing here, the others the same collider.
  EXPECT_EQ(physics::overlap_point(*scene, c.now_inside, false), c.solid_after ? &col : nullptr);
  // And it stays so once nothing changes any more.
  step(3);
  EXPECT_EQ(physics::overlap_point(*scene, c.now_inside), &col);
  EXPECT_EQ(physics::overlap_point(*scene, c.now_outside), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Colliders, Changes, ::testing::ValuesIn(kChanges), [](const auto& info) {
  // GoogleTest takes only letters, digits and underscores in these names, so "static's parent
  // moved" becomes "static_s_parent_moved". Names must still differ after the replacement. The
  // unsigned char cast is needed because isalnum is undefined for negative values.
  std::string n = info.param.name;
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

namespace {

// The world hears of moves through the transforms above a collider; a new parent must be
// heard from as well, also one that never had a collider below it.
TEST_F(PhysicsFixture, AReparentedColliderFollowsItsNewParents) {
  GameObject& g = obj("g", {0, 0}, nullptr, false);
  auto& c = circle(g, 0.5f);
  GameObject& holder = obj("holder", {5, 0}, nullptr, false);
  GameObject& mid = obj("mid", {5, 0}, &holder, false);
  step(2);
  g.set_parent(&mid, false);  // keeps its local values: now at (5, 0)
  step();
  EXPECT_EQ(physics::overlap_point(*scene, {5, 0}), &c);
  EXPECT_EQ(physics::overlap_point(*scene, {0, 0}), nullptr);
  // Moves the grandparent, so the collider has to hear from the whole new chain and not just from
  // its direct parent.
  holder.transform().set_position({5, 5, 0});
  step();
  EXPECT_EQ(physics::overlap_point(*scene, {5, 5}), &c);
  EXPECT_EQ(physics::overlap_point(*scene, {5, 0}), nullptr);
  // The radius becomes 1.5, so the circle reaches x = 6.5. At its old size it ended at 5.5, short
  // of the point tested.
  mid.transform().set_local_scale({3, 3, 1});
  step();
  EXPECT_EQ(physics::overlap_point(*scene, {6.2f, 5}), &c);
}

// The world writing a body's pose to its transform moves what hangs below it.
TEST_F(PhysicsFixture, ABodyOnAMovingBodyIsCarriedAlong) {
  GameObject& cart = obj("cart", {0, 0}, nullptr, false);
  auto& cart_rb = body(cart);
  circle(cart, 0.5f);
  // The rider has a body of its own, so its seat is not part of the cart's body and can follow
  // only through the transforms.
  GameObject& rider = obj("rider", {0, 3}, &cart, false);
  body(rider, BodyType::Kinematic);
  auto& seat = circle(rider, 0.5f, true);
  step();
  cart_rb.set_velocity({5, 0});
  step(10);  // 1 unit
  ASSERT_NEAR(cart.transform().position().x, 1.0f, 1e-3f);
  step();  // the rider's body takes its transform's new place before this step
  // The cart has gone about 0.1 further in this step than the place the rider took up. The seat's
  // radius of 0.5 covers that lag, while (0, 3) is well out of its reach.
  EXPECT_EQ(physics::overlap_point(*scene, {cart.transform().position().x, 3}), &seat);
  EXPECT_EQ(physics::overlap_point(*scene, {0, 3}), nullptr);
}

}  // namespace
