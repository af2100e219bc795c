// Bodies on the real runtime: moving by target, impulses, hand moves, copies, sleeping.
#include "platform/physics/physics_fixture.hpp"

using namespace phys_test;

namespace {

// Walks its body every fixed step the way the player controller does.
class Walker : public Component {
  TW_COMPONENT(Walker)
 public:
  Vec2 dir;
  float speed = 5;
  void fixed_update() override {
    auto* rb = get_component<Rigidbody2D>();
    rb->move_position(rb->position() + dir * (speed * tw::time().delta_time()));
  }
};

TEST_F(PhysicsFixture, MovePositionStopsAtAWallSlidesAlongItAndStopsWhenNoLongerMoved) {
  GameObject& wall = obj("wall", {2, 0});
  box(wall, {1, 20});
  GameObject& player = obj("player", {0, 0});
  auto& rb = body(player);
  circle(player, 0.5f);
  auto& w = player.add_component<Walker>();
  w.dir = Vec2{1, 1}.normalized();
  step(50);  // 1 s at 5 units/s, diagonally into the wall
  Vec3 p = player.transform().position();
  EXPECT_NEAR(p.x, 1.0f, 0.03f);  // the wall's face minus the radius
  EXPECT_GT(p.y, 2.5f);           // slid up along it
  EXPECT_EQ(rb.position().x, p.x);
  // Without a target the body keeps its own velocity (none): it does not drift.
  w.set_enabled(false);
  step(10);
  EXPECT_NEAR(player.transform().position().y, p.y, 1e-4f);
  EXPECT_NEAR(rb.velocity().y, 0, 1e-4f);
}

TEST_F(PhysicsFixture, MovePositionReachesTheTargetInOneStep) {
  GameObject& d = obj("dyn", {0, 0});
  auto& dyn = body(d);
  circle(d, 0.5f);
  GameObject& k = obj("kin", {5, 0});
  auto& kin = body(k, BodyType::Kinematic);
  circle(k, 0.5f);
  dyn.move_position({0.3f, 0.1f});
  kin.move_position({5.37f, -0.21f});
  step();
  EXPECT_NEAR(dyn.position().x, 0.3f, 1e-5f);
  EXPECT_NEAR(dyn.position().y, 0.1f, 1e-5f);
  EXPECT_EQ(kin.position().x, 5.37f);  // exactly
  EXPECT_EQ(kin.position().y, -0.21f);
  EXPECT_EQ(k.transform().position().x, 5.37f);
}

TEST_F(PhysicsFixture, ImpulseAndForceArePushesScaledByMass) {
  GameObject& a = obj("a", {0, 0});
  auto& ra = body(a);
  ra.mass = 2;
  circle(a, 0.5f);
  GameObject& b = obj("b", {0, 5});
  auto& rbb = body(b);
  rbb.mass = 4;
  rbb.linear_damping = 1;
  circle(b, 0.5f);
  step();  // the new mass is in place from the first step on
  ra.add_force({2, 0}, ForceMode::Impulse);
  rbb.add_force({4, 0}, ForceMode::Impulse);
  EXPECT_NEAR(ra.velocity().x, 1.0f, 1e-5f);  // an impulse acts at once
  step(50);
  EXPECT_NEAR(a.transform().position().x, 1.0f, 1e-3f);
  EXPECT_NEAR(ra.velocity().x, 1.0f, 1e-5f);
  EXPECT_LT(rbb.velocity().x, 0.5f);  // damped
  EXPECT_GT(rbb.velocity().x, 0.2f);
  // A force acts over the steps it is applied in: 10 N on 2 kg for one step of 0.02 s.
  ra.set_velocity({0, 0});
  ra.add_force({10, 0});
  step();
  EXPECT_NEAR(ra.velocity().x, 0.1f, 1e-4f);
  step();
  EXPECT_NEAR(ra.velocity().x, 0.1f, 1e-4f);  // and is gone after it
}

TEST_F(PhysicsFixture, AHandMovedTransformMovesTheBodyBeforeTheNextStep) {
  GameObject& parent = obj("parent", {0, 0}, nullptr, false);
  GameObject& g = obj("thing", {0, 0}, &parent);
  auto& rb = body(g);
  circle(g, 0.5f);
  GameObject& zone = obj("zone", {5, 0});
  circle(zone, 1.0f, true);
  step();
  g.transform().set_position({5, 0, 0});
  step();
  EXPECT_EQ(rb.position().x, 5.0f);
  EXPECT_EQ(count("zone enter thing"), 1) << "overlaps are measured where the step left it";
  EXPECT_EQ(physics::overlap_point(*scene, {5.4f, 0}, false), g.get_component<Collider2D>());
  // A parent moved by hand moves a body below it too.
  parent.transform().set_position({-5, 0, 0});
  step();
  EXPECT_EQ(rb.position().x, 0.0f);
  EXPECT_EQ(count("zone exit thing"), 1);
}

TEST_F(PhysicsFixture, SetPositionTeleportsAtOnceAndRotationFollowsOnlyWhenFree) {
  GameObject& g = obj("g", {0, 0});
  auto& rb = body(g);
  box(g, {1, 1});
  rb.set_position({3, 4});
  EXPECT_EQ(g.transform().position().x, 3.0f);
  EXPECT_EQ(rb.position().y, 4.0f);
  EXPECT_NE(physics::overlap_point(*scene, {3, 4}), nullptr);
  // A spinning body writes its turn back only when rotation is not fixed.
  GameObject& h = obj("h", {10, 0});
  auto& spin = body(h);
  box(h, {1, 1});
  spin.fixed_rotation = false;
  step();
  h.transform().set_euler_angles({0, 0, 30});
  step();
  EXPECT_NEAR(spin.rotation(), 30.0f, 1e-3f);
  EXPECT_NEAR(h.transform().rotation_z(), 30.0f, 1e-3f);
}

TEST_F(PhysicsFixture, SleepingBodyStaysPutUntilWoken) {
  GameObject& g = obj("g", {0, 0});
  auto& rb = body(g);
  circle(g, 0.5f);
  rb.set_velocity({3, 0});
  step();
  rb.sleep();
  EXPECT_FALSE(rb.is_awake());
  float x = rb.position().x;
  step(10);
  EXPECT_EQ(rb.position().x, x);
  g.transform().set_position({x + 1, 0, 0});  // a hand move does not wake a slept body
  step();
  EXPECT_FALSE(rb.is_awake());
  rb.wake_up();
  EXPECT_TRUE(rb.is_awake());
  rb.move_position({x + 2, 0});
  step();
  EXPECT_NEAR(rb.position().x, x + 2, 1e-5f);
}

TEST_F(PhysicsFixture, CopiesOfATemplateGetBodiesOfTheirOwn) {
  GameObject& tmpl = scene->create_template("dog");
  tmpl.add_component<Rigidbody2D>();
  tmpl.add_component<CircleCollider2D>().set_radius(0.4f);
  GameObject& legs = scene->create_object("legs", &tmpl);
  legs.add_component<BoxCollider2D>().set_trigger(true);
  GameObject& a = scene->instantiate(tmpl, Vec3{0, 0, 0});
  GameObject& b = scene->instantiate(tmpl, Vec3{5, 0, 0});
  auto* ra = a.get_component<Rigidbody2D>();
  auto* rb = b.get_component<Rigidbody2D>();
  ASSERT_NE(ra->body_, rb->body_);
  EXPECT_EQ(tmpl.get_component<Rigidbody2D>()->body_, nullptr);
  ra->set_velocity({1, 0});
  step(10);
  EXPECT_GT(a.transform().position().x, 0.1f);
  EXPECT_EQ(b.transform().position().x, 5.0f);
  // The child's trigger moves with its copy's body.
  auto hits = physics::overlap_circle_all(*scene, {5, 0}, 0.1f);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[1]->game_object().parent(), &b);
  EXPECT_TRUE(a.find_child("legs")->get_component<Collider2D>()->attached_rigidbody() == ra);
}

TEST_F(PhysicsFixture, RemovingTheBodyLeavesItsCollidersStatic) {
  GameObject& g = obj("g", {0, 0});
  auto& rb = body(g);
  auto& c = circle(g, 0.5f);
  step();
  EXPECT_TRUE(physics::static_colliders(*scene).empty());
  scene->destroy(rb);
  step();
  ASSERT_EQ(physics::static_colliders(*scene).size(), 1u);
  EXPECT_EQ(physics::static_colliders(*scene)[0], &c);
  EXPECT_TRUE(c.in_world());
  // Not simulated: out of the world with its colliders.
  auto& rb2 = body(g);
  rb2.simulated = false;
  step();
  EXPECT_FALSE(c.in_world());
  EXPECT_EQ(physics::overlap_point(*scene, {0, 0}), nullptr);
  rb2.simulated = true;
  step();
  EXPECT_TRUE(c.in_world());
}

TEST_F(PhysicsFixture, SceneChangesWithLiveBodiesAndContactsAreClean) {
  engine.register_scene("Next", [](Scene& s) {
    GameObject& g = s.create_object("g");
    g.add_component<Rigidbody2D>();
    g.add_component<CircleCollider2D>();
    GameObject& z = s.create_object("z");
    z.add_component<CircleCollider2D>().set_trigger(true);
  });
  GameObject& g = obj("g", {0, 0});
  body(g);
  circle(g, 0.5f);
  GameObject& z = obj("z", {0, 0});
  circle(z, 1, true);
  step(2);
  engine.load_scene("Next");
  step(3);
  ASSERT_NE(engine.scene()->find_system<PhysicsWorld>(), nullptr);
  EXPECT_EQ(physics::stats(*engine.scene()).steps, 2u);
  EXPECT_EQ(physics::overlap_circle_all(*engine.scene(), {0, 0}, 0.1f).size(), 2u);
}

}  // namespace

// A controller that walks by move_position(position() + step) must start from where the
// transform was put by hand (a spawn point), not snap back to the body's old place.
TEST_F(PhysicsFixture, PositionReadsAHandMovedTransformBeforeTheNextStep) {
  GameObject& g = obj("walker", {0, 0});
  Rigidbody2D& rb = body(g);
  circle(g, 0.3f);
  step();
  g.transform().set_position({10, 5, 0});
  EXPECT_FLOAT_EQ(rb.position().x, 10);
  rb.move_position(rb.position() + Vec2{0.1f, 0});
  step();
  EXPECT_NEAR(g.transform().position().x, 10.1f, 1e-3);
  EXPECT_NEAR(g.transform().position().y, 5.0f, 1e-3);
}

// Damping slows pushes and drift, not a body told where to be next step.
TEST_F(PhysicsFixture, MovePositionArrivesDespiteLinearDamping) {
  GameObject& g = obj("damped", {0, 0});
  Rigidbody2D& rb = body(g);
  rb.linear_damping = 4;
  circle(g, 0.3f);
  step();
  for (int i = 0; i < 50; ++i) {
    rb.move_position(rb.position() + Vec2{0.06f, 0});  // 3 units per second
    step();
  }
  EXPECT_NEAR(g.transform().position().x, 3.0f, 0.02f);
}

// A dying dog takes its death push and loses a collider in the same frame.
TEST_F(PhysicsFixture, AnImpulseSurvivesDisablingAColliderInTheSameFrame) {
  GameObject& g = obj("dog", {0, 0});
  Rigidbody2D& rb = body(g);
  auto& a = circle(g, 0.3f);
  auto& b = box(g, {0.5f, 0.5f});
  step();
  rb.add_force({5, 0}, ForceMode::Impulse);
  a.set_enabled(false);
  step(10);
  EXPECT_GT(g.transform().position().x, 0.5f);
  // And with every collider gone.
  rb.add_force({0, 5}, ForceMode::Impulse);
  b.set_enabled(false);
  step(10);
  EXPECT_GT(g.transform().position().y, 0.5f);
}

namespace {

TEST_F(PhysicsFixture, DestroyingADisabledBodyLeavesItsCollidersStatic) {
  GameObject& g = obj("g", {0, 0});
  auto& rb = body(g);
  auto& c = circle(g, 0.5f);
  step();
  rb.set_enabled(false);
  step();
  EXPECT_FALSE(c.in_world());
  scene->destroy(rb);
  step(2);
  EXPECT_TRUE(c.in_world());
  EXPECT_EQ(physics::overlap_point(*scene, {0, 0}), &c);
}

}  // namespace
