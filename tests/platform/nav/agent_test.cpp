// Agents on a scene's grid: around a wall to a moving target, can-move, many at once.
#include "platform/nav/agent.hpp"

#include <gtest/gtest.h>

#include "platform/core/engine.hpp"
#include "platform/physics/physics.hpp"

using namespace tw;

namespace {
// Runs path-following agents through engine frames: a grid source and colliders describe the map,
// a destination setter gives each agent the shared target, and the agent moves its rigid body
// there. Tests add agents, load the scene, then step frames and look at position, velocity and
// path. The map reaches y = 20 and the wall only 10, so both ends are open.
struct Rig {
  Engine engine;
  Scene& s = engine.load_empty("Nav");
  GameObject& target = s.create_object("target");
  Rig() {
    auto& src = s.create_object("grid").add_component<NavGridSource>();
    src.min = {-20, -20};
    src.max = {20, 20};
    // A wall across x = 0 from y = -10 to 10.
    GameObject& wall = s.create_object("wall");
    wall.add_component<BoxCollider2D>().set_size({1, 20});
    target.transform().set_position({8, 0, 0});
  }
  PathAgent& agent(Vec2 at) {
    GameObject& g = s.create_object("agent");
    g.transform().set_position(at);
    auto& rb = g.add_component<Rigidbody2D>();
    rb.linear_damping = 0;
    g.add_component<CircleCollider2D>().set_radius(0.3f);
    auto& a = g.add_component<PathAgent>();
    a.max_speed = 5;
    g.add_component<DestinationSetter>().target = &target;
    return a;
  }
};
}  // namespace

TEST(PathAgent, WalksAroundAWallToAMovingTarget) {
  Rig rig;
  PathAgent& a = rig.agent({-8, 0});
  rig.s.load();
  // The cap is 12 s. The way round a wall end at (0, 10) is about 25.6 units, or 5.1 s at speed 5,
  // which leaves slack for the target's move.
  for (int i = 0; i < 60 * 12 && !a.reached_end_of_path(); ++i) {
    // Two seconds in, at most 10 units have been walked, so the agent is still on its way and must
    // replan.
    if (i == 120) rig.target.transform().set_position({8, 4, 0});  // the target moves on
    rig.engine.frame(1.0 / 60);
  }
  Vec2 p = a.game_object().transform().position().xy();
  EXPECT_TRUE(a.reached_end_of_path());
  EXPECT_LT(Vec2::distance(p, {8, 4}), 0.5f);
  ASSERT_TRUE(a.has_path());
}

TEST(PathAgent, ClearedCanMoveLeavesTheBodyAloneAndSearchNowWorks) {
  Rig rig;
  PathAgent& a = rig.agent({-8, 0});
  rig.s.load();
  rig.engine.run_frames(30, 1.0 / 60);
  a.can_move = false;
  auto* rb = a.get_component<Rigidbody2D>();
  // With damping at 0 the walking speed would last, so it is cleared by hand; any drift after this
  // is the agent's doing.
  rb->set_velocity({});
  Vec2 before = rb->position();
  rig.engine.run_frames(30, 1.0 / 60);
  EXPECT_LT(Vec2::distance(before, rb->position()), 0.01f);
  EXPECT_FLOAT_EQ(a.velocity().length(), 0);
  a.can_move = true;
  a.search_path();
  EXPECT_TRUE(a.has_path());
  rig.engine.run_frames(10, 1.0 / 60);
  EXPECT_GT(a.velocity().length(), 1);
}

TEST(PathAgent, ManyAgentsAllArrive) {
  Rig rig;
  std::vector<PathAgent*> agents;
  for (int i = 0; i < 30; ++i)
    agents.push_back(&rig.agent({-15.0f + static_cast<float>(i % 6), -8.0f + static_cast<float>(i / 6) * 3}));
  rig.s.load();
  rig.engine.run_frames(60 * 15, 1.0 / 60);
  int near = 0;
  for (PathAgent* a : agents) near += Vec2::distance(a->game_object().transform().position().xy(), {8, 0}) < 3.0f;
  EXPECT_GE(near, 25);  // they crowd the goal and push each other
}
