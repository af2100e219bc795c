// Trauma shake: stress by distance, the delay, decay, and the camera's own position untouched.
#include <gtest/gtest.h>

#include "platform/core/engine.hpp"
#include "platform/effects/shake.hpp"

using namespace tw;

namespace {
struct Rig {
  Engine engine;
  Scene& scene = engine.load_empty("Shake");
  ShakeReceiver& receiver;
  Rig() : receiver(scene.create_object("cam").add_component<ShakeReceiver>()) {
    scene.load();
    engine.frame(0);
  }
  ShakeInducer& inducer(Vec2 at, float stress, float delay = 0) {
    GameObject& g = scene.create_object("ind");
    g.transform().set_position(at);
    auto& i = g.add_component<ShakeInducer>();
    i.max_stress = stress;
    i.delay = delay;
    return i;
  }
};
}  // namespace

TEST(Shake, StressFallsOffWithDistanceAndStopsAtTheRange) {
  struct Case {
    float distance;
    float expected;
  };
  const Case cases[] = {{0, 0.8f}, {22.5f, 0.6f}, {44.9f, 0.0032f}, {45, 0}, {60, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    Rig rig;
    rig.receiver.trauma_decay = 0;
    rig.inducer({c.distance, 0}, 0.8f).fire();
    EXPECT_NEAR(rig.receiver.trauma(), c.expected, 1e-3);
  }
}

TEST(Shake, InducerWaitsItsDelayThenRemovesItself) {
  Rig rig;
  rig.receiver.trauma_decay = 0;
  auto& ind = rig.inducer({0, 0}, 0.5f, 0.5f);
  Ref<ShakeInducer> ref = &ind;
  rig.engine.run_frames(20, 0.02);  // 0.4 s
  EXPECT_FLOAT_EQ(rig.receiver.trauma(), 0);
  rig.engine.run_frames(10, 0.02);
  EXPECT_FLOAT_EQ(rig.receiver.trauma(), 0.5f);
  EXPECT_FALSE(ref);
}

TEST(Shake, TraumaDecaysAndNeverMovesTheTransform) {
  Rig rig;
  rig.receiver.game_object().transform().set_position({3, 4, -5});
  rig.receiver.add_trauma(2.0f);
  EXPECT_FLOAT_EQ(rig.receiver.trauma(), 1.0f);  // capped
  bool moved = false;
  for (int i = 0; i < 30; ++i) {
    rig.engine.frame(1.0 / 60);
    moved |= rig.receiver.offset().length() > 0.01f;
  }
  EXPECT_TRUE(moved);
  EXPECT_LT(rig.receiver.trauma(), 0.4f);
  rig.engine.run_frames(120, 1.0 / 60);
  EXPECT_FLOAT_EQ(rig.receiver.trauma(), 0);
  EXPECT_NEAR(rig.receiver.offset().length(), 0, 1e-6);
  Vec3 p = rig.receiver.game_object().transform().position();
  EXPECT_FLOAT_EQ(p.x, 3);
  EXPECT_FLOAT_EQ(p.y, 4);
}
