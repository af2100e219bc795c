// The giant on small scenes built in code: walking its path, the cone turning with travel, the
// lunge and the one delayed kill.
#include "world/golem.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "common/keys.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "play/movement.hpp"
#include "world/collision_detection.hpp"

namespace {

constexpr double kStep = 0.02;

// A straight open path from a to b (one cubic segment with its handles on the line).
std::shared_ptr<const tw::BezierPath> line(tw::Vec2 a, tw::Vec2 b) {
  const tw::Vec2 d = b - a;
  return std::make_shared<tw::BezierPath>(std::vector<tw::Vec2>{a, a + d * (1.0f / 3), a + d * (2.0f / 3), b}, false);
}

float wrap360(float a) {
  a = std::fmod(a, 360.0f);
  return a < 0 ? a + 360.0f : a;
}

struct Giant : ::testing::Test {
  tw::Engine engine;
  tw::Prefs mem;
  tw::Scene* s = nullptr;
  tw::GameObject* playerGo = nullptr;
  movement* m = nullptr;
  Golem* g = nullptr;
  tw::GameObject* cone = nullptr;
  tw::GameObject* lightGo = nullptr;
  tw::GameObject* splat = nullptr;

  void SetUp() override {
    tw::log_set_echo(false);
    tw::set_prefs(&mem);
  }
  void TearDown() override { tw::set_prefs(nullptr); }

  void build(std::shared_ptr<const tw::BezierPath> path, float speed, tw::Vec2 playerAt = {50, 50}) {
    s = &engine.load_empty("Gameplay");
    playerGo = &s->create_object("Player");
    playerGo->tag = "Player";
    playerGo->transform().set_position(playerAt);
    auto& body = playerGo->add_component<tw::Rigidbody2D>();
    playerGo->add_component<tw::CircleCollider2D>().set_radius(0.4f);
    playerGo->add_component<tw::AudioSource>();
    m = &playerGo->add_component<movement>();
    m->rb = &body;
    m->maxLives = 3;
    m->knockbackTime = 1;

    splat = &s->create_template("splat");
    splat->add_component<tw::SpriteRenderer>();

    tw::GameObject& go = s->create_object("Golem");
    auto& rb = go.add_component<tw::Rigidbody2D>();
    rb.body_type = tw::BodyType::Kinematic;
    auto& anim = go.add_component<tw::Animator>();
    auto c = std::make_shared<tw::AnimatorController>();
    c->params = {{"attack", tw::AnimParamType::Bool}};
    tw::AnimState walk;
    walk.name = "Walk";
    c->states = {walk};
    anim.controller = c;
    auto& sprite = go.add_component<tw::SpriteRenderer>();
    auto& audio = go.add_component<tw::AudioSource>();
    g = &go.add_component<Golem>();

    // The cone: a trigger triangle pointing along local up, with its light beside it.
    cone = &s->create_object("cone", &go);
    auto& poly = cone->add_component<tw::PolygonCollider2D>();
    poly.set_trigger(true);
    poly.set_points({{0, 0}, {-1.5f, 4}, {1.5f, 4}});
    auto& relay = cone->add_component<collisionDetection>();
    relay.ObjTag = "Player";
    relay.golem = g;
    lightGo = &s->create_object("coneLight", &go);
    auto& light = lightGo->add_component<tw::Light2D>();

    g->rb = &rb;
    g->anim = &anim;
    g->spriteR = &sprite;
    g->audioS = &audio;
    g->detectionCollider = &poly;
    g->detectionLight = &light;
    g->pathCreator = std::move(path);
    g->speed = speed;
    g->splatter = splat;
    g->jumpStrengh = 0;
    s->load();
  }

  void step(int n = 1) { engine.run_frames(n, kStep); }
  tw::Vec2 pos() const { return g->transform().position().xy(); }
  int live(const std::string& name) const {
    int n = 0;
    s->visit_objects([&](tw::GameObject& o) { n += (o.name == name && !o.destroying()) ? 1 : 0; });
    return n;
  }
};

TEST_F(Giant, ConeAndMirroringFollowTheDirectionOfTravel) {
  struct Case {
    const char* what;
    tw::Vec2 to;
    float cone;   // degrees about z, the cone's local up along the travel
    int flipped;  // 1 mirrored, 0 not, -1 left as it was (set to true before)
  };
  const Case cases[] = {
      {"right", {10, 0}, 270, 1},  {"left", {-10, 0}, 90, 0},      {"up", {0, 10}, 0, -1},
      {"down", {0, -10}, 180, -1}, {"up-right", {10, 10}, 315, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    build(line({0, 0}, c.to), 2);
    g->spriteR->flip_x = true;
    step(5);
    EXPECT_NEAR(wrap360(cone->transform().euler_angles().z), c.cone, 0.01f);
    EXPECT_NEAR(wrap360(lightGo->transform().euler_angles().z), c.cone, 0.01f);
    // The cone's up now points along the travel.
    const tw::Vec3 up = cone->transform().up();
    const tw::Vec2 dir = c.to.normalized();
    EXPECT_NEAR(up.x, dir.x, 1e-4f);
    EXPECT_NEAR(up.y, dir.y, 1e-4f);
    EXPECT_EQ(g->spriteR->flip_x, c.flipped == -1 ? true : c.flipped == 1);
    EXPECT_NEAR(g->dstTravelled, 0.2f, 1e-5f);
  }
}

TEST_F(Giant, StandingStillKeepsConeAndMirroring) {
  build(line({0, 0}, {-10, 0}), 2);
  step(3);
  const float before = cone->transform().euler_angles().z;
  ASSERT_FALSE(g->spriteR->flip_x);
  g->speed = 0;
  g->spriteR->flip_x = true;  // walking left would clear it
  step(5);
  EXPECT_FLOAT_EQ(cone->transform().euler_angles().z, before);
  EXPECT_TRUE(g->spriteR->flip_x);
}

TEST_F(Giant, LoopContinuesFromTheStartBeyondThePathsEnd) {
  build(line({0, 0}, {10, 0}), 1);
  step();
  g->dstTravelled = 10.48f;  // + 0.02 in the next step: 0.5 into the second lap
  step();
  EXPECT_NEAR(pos().x, 0.5f, 1e-3f);
  EXPECT_NEAR(pos().y, 0.0f, 1e-3f);
}

TEST_F(Giant, ConeContactKillsOnceAfterPointThreeSecondsDespiteASecondContact) {
  build(line({0, 0}, {0, 10}), 0.5f);  // walking up: the cone points up
  step(2);
  ASSERT_EQ(g->SelfState, Golem::states::walking);
  playerGo->transform().set_position({0.2f, 3, 0});  // into the cone
  step();
  ASSERT_EQ(g->SelfState, Golem::states::attacking);
  EXPECT_TRUE(g->anim->get_bool("attack"));
  const tw::Vec2 stoppedAt = pos();

  // Out and back in before the kill lands: ignored.
  playerGo->transform().set_position({30, 30, 0});
  step(3);
  playerGo->transform().set_position({0.2f, 3, 0});
  step(4);  // 0.16 s after the contact
  EXPECT_EQ(m->playerState, movement::State::Move) << "no kill before 0.3 s";
  EXPECT_EQ(live("splat(Clone)"), 0);

  step(9);  // 0.34 s
  EXPECT_EQ(m->playerState, movement::State::Death);
  EXPECT_EQ(mem.get_int(keys::kDeathScene), 2);
  EXPECT_EQ(live("splat(Clone)"), 1);
  EXPECT_FALSE(g->audioS->loop);
  EXPECT_EQ(pos(), stoppedAt) << "attacking: no walking";

  step(30);
  EXPECT_EQ(live("splat(Clone)"), 1) << "one kill, one splatter";
}

TEST_F(Giant, SentWalkingAgainResumesFromTheWrittenDistance) {
  build(line({0, 0}, {10, 0}), 1);
  step();
  g->SelfState = Golem::states::attacking;
  g->transform().set_position({4, 4, 0});  // where a lunge might have left it
  step(5);
  EXPECT_EQ(pos(), tw::Vec2(4, 4));
  g->dstTravelled = 7;
  g->SelfState = Golem::states::walking;
  step();
  EXPECT_NEAR(pos().x, 7.02f, 1e-3f);
  EXPECT_NEAR(pos().y, 0.0f, 1e-3f);
}

}  // namespace
