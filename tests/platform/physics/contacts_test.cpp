// Trigger and collision reports on the real runtime: which pairs report, when, to whom, and
// what happens when handlers or the game remove things while they overlap.
#include "platform/physics/physics_fixture.hpp"

using namespace phys_test;

namespace {

enum class Kind { None, Dynamic, Kinematic, Static };

struct PairCase {
  const char* name;
  Kind mover_body;
  bool mover_trigger;
  Kind zone_body;
  bool zone_trigger;
  bool reports;
};

// The mover walks into the zone and out again, moved by hand (a bullet, a giant on its path)
// or by its body.
const PairCase kPairCases[] = {
    {"DynamicIntoStaticTrigger", Kind::Dynamic, false, Kind::None, true, true},
    {"KinematicIntoStaticTrigger", Kind::Kinematic, false, Kind::None, true, true},
    {"HandMovedTriggerOntoDynamicBody", Kind::None, true, Kind::Dynamic, false, true},
    {"KinematicTriggerOverStaticCollider", Kind::Kinematic, true, Kind::None, false, true},
    {"KinematicTriggerOverKinematicBody", Kind::Kinematic, true, Kind::Kinematic, false, true},
    {"KinematicBodyIntoKinematicTrigger", Kind::Kinematic, false, Kind::Kinematic, true, true},
    {"DynamicTriggerOverDynamicTrigger", Kind::Dynamic, true, Kind::Dynamic, true, true},
    {"StaticColliderIntoStaticTrigger", Kind::None, false, Kind::None, true, false},
    {"StaticBodyTriggerOverStaticCollider", Kind::Static, true, Kind::None, false, false},
};

void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class PairReports : public PhysicsFixture, public ::testing::WithParamInterface<PairCase> {};

TEST_P(PairReports, EnterAndExitOnBothSides) {
  const PairCase& c = GetParam();
  auto make = [&](const char* name, Vec2 at, Kind k, bool trigger, float r) -> GameObject& {
    GameObject& g = obj(name, at);
    if (k != Kind::None)
      body(g, k == Kind::Dynamic ? BodyType::Dynamic : k == Kind::Kinematic ? BodyType::Kinematic : BodyType::Static);
    circle(g, r, trigger);
    return g;
  };
  GameObject& zone = make("zone", {0, 0}, c.zone_body, c.zone_trigger, 1.0f);
  GameObject& mover = make("mover", {-4, 0}, c.mover_body, c.mover_trigger, 0.5f);
  std::vector<std::string> seen_at;
  auto walk = [&](float to) {
    for (int i = 0; i < 8; ++i) {
      Vec3 p = mover.transform().position();
      auto* rb = mover.get_component<Rigidbody2D>();
      Vec2 next{p.x + (to - p.x) / static_cast<float>(8 - i), 0};
      if (rb && rb->body_type == BodyType::Kinematic) rb->move_position(next);
      else mover.transform().set_position({next.x, next.y, 0});
      step();
    }
    step(2);
  };
  walk(0);
  EXPECT_EQ(mover.transform().position().x, 0.0f);
  int want = c.reports ? 1 : 0;
  EXPECT_EQ(count("zone enter mover"), want) << joined();
  EXPECT_EQ(count("mover enter zone"), want) << joined();
  EXPECT_EQ(count("zone exit mover"), 0) << joined();
  walk(-4);
  EXPECT_EQ(count("zone exit mover"), want) << joined();
  EXPECT_EQ(count("mover exit zone"), want) << joined();
  EXPECT_EQ(count("zone enter mover"), want) << joined();
  (void)zone;
}

INSTANTIATE_TEST_SUITE_P(Cases, PairReports, ::testing::ValuesIn(kPairCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsFixture, TriggerBuiltOverABodyAlreadyInsideEntersAfterTheNextStep) {
  GameObject& player = obj("player", {0.2f, 0});
  body(player);
  circle(player, 0.3f);
  step(3);
  GameObject& zone = obj("zone", {0, 0});
  circle(zone, 1.0f, true);
  EXPECT_EQ(count("zone enter player"), 0);
  step();
  EXPECT_EQ(count("zone enter player"), 1) << joined();
  EXPECT_EQ(count("player enter zone"), 1) << joined();
  step(5);
  EXPECT_EQ(count("zone enter player"), 1) << "no repeat while it stays inside: " << joined();
}

TEST_F(PhysicsFixture, ChildColliderReportsToItsObjectAndToTheBodysObjectOnce) {
  // The player's "EventRec" collider sits on a child of the body.
  GameObject& player = obj("player", {-3, 0});
  body(player);
  circle(player, 0.3f);
  GameObject& rec = obj("rec", {-3, 0.5f}, &player);
  circle(rec, 0.2f, true);
  GameObject& zone = obj("zone", {0, 0});
  circle(zone, 1.0f, true);
  step();
  player.transform().set_position({0, -0.3f, 0});  // rec child now at (0, 0.2), inside; body circle too
  step();
  EXPECT_NEAR(rec.transform().position().y, 0.2f, 1e-6f);
  // The zone hears of both colliders; the player's object of both of its own colliders.
  EXPECT_EQ(count("zone enter rec"), 1) << joined();
  EXPECT_EQ(count("zone enter player"), 1) << joined();
  EXPECT_EQ(count("rec enter zone"), 1) << joined();
  EXPECT_EQ(count("player enter zone"), 2) << joined();
  // A child collider on the body object itself is not told twice for one report.
  contact_log().clear();
  player.transform().set_position({-3, 0, 0});
  step();
  EXPECT_EQ(count("player exit zone"), 2) << joined();
  EXPECT_EQ(count("rec exit zone"), 1) << joined();
}

TEST_F(PhysicsFixture, RemovingACollidingColliderIsSilentAndReenablingEntersAgain) {
  GameObject& player = obj("player", {0, 0});
  body(player);
  auto& pc = circle(player, 0.3f);
  GameObject& zone = obj("zone", {0, 0});
  auto& zc = circle(zone, 1.0f, true);
  step();
  ASSERT_EQ(count("zone enter player"), 1);

  // Disabled while overlapping: no exit either way; enabled again: a fresh enter.
  zc.set_enabled(false);
  step(2);
  EXPECT_EQ(count("zone exit player") + count("player exit zone"), 0) << joined();
  zc.set_enabled(true);
  step();
  EXPECT_EQ(count("zone enter player"), 2) << joined();

  // The body's object deactivated: silent; back on, where its transform now is.
  player.set_active(false);
  player.transform().set_position({0.5f, 0, 0});
  step(2);
  EXPECT_EQ(count("zone exit player") + count("player exit zone"), 0) << joined();
  player.set_active(true);
  step();
  EXPECT_EQ(player.get_component<Rigidbody2D>()->position().x, 0.5f);
  EXPECT_EQ(count("zone enter player"), 3) << joined();

  // The zone destroyed at once, as the home scene rebuilds a zone: the new one enters, the
  // old one leaves no exit behind.
  scene->destroy_now(zone);
  GameObject& zone2 = obj("zone2", {0, 0});
  circle(zone2, 1.0f, true);
  step();
  EXPECT_EQ(count("player exit zone"), 0) << joined();
  EXPECT_EQ(count("zone2 enter player"), 1) << joined();

  // The body's collider removed as a component (a dog's colliders at its death).
  scene->destroy(pc);
  step(2);
  EXPECT_EQ(count("zone2 exit player") + count("player exit zone2"), 0) << joined();
}

TEST_F(PhysicsFixture, HandlersMayDestroyEitherSide) {
  // A bullet that destroys itself on a hit, and a zone that destroys the visitor at once.
  GameObject& target = obj("target", {0, 0});
  body(target);
  circle(target, 0.5f);
  GameObject& bullet = obj("bullet", {-3, 0});
  circle(bullet, 0.2f, true);
  bullet.get_component<Recorder>()->on_enter = [this](Recorder& self, Collider2D&) {
    scene->destroy(self.game_object());
  };
  step();
  bullet.transform().set_position({0, 0, 0});
  step(3);
  EXPECT_EQ(count("bullet enter target"), 1) << joined();
  EXPECT_EQ(scene->find("bullet", true), nullptr);

  GameObject& trap = obj("trap", {3, 0});
  circle(trap, 0.5f, true);
  trap.get_component<Recorder>()->on_enter = [this](Recorder&, Collider2D& other) {
    scene->destroy_now(other.game_object());
  };
  GameObject& victim = obj("victim", {3, 0});
  body(victim);
  circle(victim, 0.3f);
  box(victim, {0.5f, 0.5f});  // two colliders, both inside: two reports in one step
  step(3);
  EXPECT_EQ(scene->find("victim", true), nullptr);
  EXPECT_EQ(count("trap enter victim"), 1) << "the second report names a collider that is gone: " << joined();
  EXPECT_EQ(count("victim enter trap"), 0) << joined();
}

TEST_F(PhysicsFixture, AHandlerRemovingItsOwnCollidersIsNotCalledAgainInTheSameStep) {
  // A dog with two colliders touching the weapon at once dies once.
  GameObject& weapon = obj("weapon", {0, 0}, nullptr, false);
  body(weapon, BodyType::Kinematic);
  circle(weapon, 1.0f, true);
  GameObject& dog = obj("dog", {5, 0});
  body(dog);
  auto& a = circle(dog, 0.3f, true);
  auto& b = box(dog, {0.4f, 0.4f}, true);
  int deaths = 0;
  dog.get_component<Recorder>()->on_enter = [&](Recorder&, Collider2D&) {
    ++deaths;
    scene->destroy(a);
    scene->destroy(b);
  };
  step();
  dog.transform().set_position({0, 0, 0});
  step(3);
  EXPECT_EQ(deaths, 1) << joined();
  EXPECT_EQ(dog.get_component<Collider2D>(), nullptr);
}

TEST_F(PhysicsFixture, HandlerCreatingColliderDuringDeliveryIsSafe) {
  GameObject& zone = obj("zone", {0, 0});
  circle(zone, 1.0f, true);
  GameObject& player = obj("player", {0, 0});
  body(player);
  circle(player, 0.3f);
  zone.get_component<Recorder>()->on_enter = [this](Recorder&, Collider2D&) {
    GameObject& extra = obj("extra", {0, 0});
    circle(extra, 2.0f, true);
  };
  step(3);
  EXPECT_EQ(count("zone enter player"), 1);
  EXPECT_EQ(count("extra enter player"), 1) << joined();
}

TEST_F(PhysicsFixture, CollisionEnterGoesToBothWithNormalsFacingEachReceiver) {
  GameObject& wall = obj("wall", {2, 0});
  box(wall, {1, 4});
  GameObject& ball = obj("ball", {0, 0});
  auto& rb = body(ball);
  circle(ball, 0.5f);
  rb.set_velocity({5, 0});
  step(20);
  EXPECT_EQ(count("ball hit wall"), 1) << joined();
  EXPECT_EQ(count("wall hit ball"), 1) << joined();
  const Collision2D& seen_by_ball = ball.get_component<Recorder>()->last_hit;
  const Collision2D& seen_by_wall = wall.get_component<Recorder>()->last_hit;
  EXPECT_NEAR(seen_by_ball.normal.x, -1, 1e-3);  // the wall pushes the ball back
  EXPECT_NEAR(seen_by_wall.normal.x, 1, 1e-3);
  EXPECT_NEAR(seen_by_ball.relative_velocity.x, -5, 1e-3);  // the wall seen from the ball
  EXPECT_EQ(seen_by_ball.rigidbody, nullptr);
  EXPECT_EQ(seen_by_wall.rigidbody, &rb);
  EXPECT_NEAR(seen_by_ball.point.x, 1.5f, 0.02f);
  EXPECT_GT(physics::stats(*scene).contacts_delivered, 0u);
}

TEST_F(PhysicsFixture, ShapeChangesKeepOverlapsAndRaisingTheRadiusEnters) {
  GameObject& zone = obj("zone", {0, 0});
  auto& zc = circle(zone, 0.5f, true);
  GameObject& player = obj("player", {1.5f, 0});
  body(player);
  circle(player, 0.3f);
  step(2);
  EXPECT_EQ(count("zone enter player"), 0);
  zc.set_radius(2.0f);
  step();
  EXPECT_EQ(count("zone enter player"), 1) << joined();
  // A giant's cone turns every step: a rebuilt shape that still overlaps stays quiet.
  zc.set_offset({0.1f, 0});
  step();
  zc.set_offset({0.2f, 0});
  zone.transform().set_local_scale({1.1f, 1.1f, 1});
  step();
  EXPECT_EQ(count("zone enter player"), 1) << joined();
  EXPECT_EQ(count("zone exit player"), 0) << joined();
  zc.set_radius(0.5f);
  step();
  EXPECT_EQ(count("zone exit player"), 1) << joined();
}

}  // namespace

namespace {

TEST_F(PhysicsFixture, AColliderMarkedForRemovalIsOutOfTheWorldForTheRestOfTheFrame) {
  // A frame of two steps: a dog killed in the first neither pushes nor reports in the second,
  // whether it is moved onto the ball or the ball onto it (then nothing moves the dog's collider).
  for (bool move_dog : {true, false}) {
    SCOPED_TRACE(move_dog ? "the dog moved" : "the ball moved");
    SetUp();
    GameObject& weapon = obj("weapon", {0, 0});
    circle(weapon, 0.5f, true);
    GameObject& ball = obj("ball", {3, 0});
    auto& ball_rb = body(ball);
    circle(ball, 0.5f);
    GameObject& dog = obj("dog", {-3, 0});
    body(dog);
    auto& hide = circle(dog, 0.5f);
    dog.get_component<Recorder>()->on_enter = [&, move_dog](Recorder&, Collider2D&) {
      scene->destroy(hide);
      if (move_dog) dog.transform().set_position({3.2f, 0, 0});  // right onto the ball
      else ball.transform().set_position({0.2f, 0, 0});          // right onto the dog
    };
    step();
    dog.transform().set_position({0, 0, 0});
    engine.frame(0.04);
    ASSERT_EQ(count("dog enter weapon"), 1) << joined();
    EXPECT_EQ(count("ball hit dog") + count("dog hit ball"), 0) << joined();
    EXPECT_EQ(ball_rb.position().x, move_dog ? 3.0f : 0.2f);
  }
}

}  // namespace

namespace {

// A trigger pair where neither side moves keeps what the last step measured; anything that
// changes a side (its body's place in the world, a hand move, a new shape) measures again.
TEST_F(PhysicsFixture, AStillPairKeepsItsOverlapUntilASideChanges) {
  GameObject& zone = obj("zone", {0, 0});
  auto& zc = circle(zone, 1.0f, true);
  GameObject& crate = obj("crate", {0.5f, 0});
  auto& rb = body(crate);
  circle(crate, 0.3f);
  step(10);
  EXPECT_EQ(count("zone enter crate"), 1) << joined();
  EXPECT_EQ(count("zone exit crate"), 0) << joined();
  rb.simulated = false;  // leaves silently
  step();
  rb.simulated = true;  // back while inside: a fresh enter
  step();
  EXPECT_EQ(count("zone enter crate"), 2) << joined();
  EXPECT_EQ(count("zone exit crate"), 0) << joined();
  crate.transform().set_position({3, 0, 0});
  step();
  EXPECT_EQ(count("zone exit crate"), 1) << joined();
  rb.set_position({0.5f, 0});
  step(3);
  EXPECT_EQ(count("zone enter crate"), 3) << joined();
  zone.transform().set_local_scale({0.1f, 0.1f, 1});
  step();
  EXPECT_EQ(count("zone exit crate"), 2) << joined();
  zc.set_radius(10);  // the scale still holds: 1 unit
  step();
  EXPECT_EQ(count("zone enter crate"), 4) << joined();
  EXPECT_EQ(count("zone exit crate"), 2) << joined();
}

}  // namespace
