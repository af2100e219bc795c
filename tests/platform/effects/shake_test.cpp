// Trauma shake: stress by distance, the delay, decay, and the camera's own position untouched.
#include "platform/effects/shake.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/core/engine.hpp"
#include "platform/render/render_components.hpp"

using namespace tw;

namespace {
// Checks camera shake end to end: a stress source adds trauma to a receiver, trauma fades as
// frames run, and the receiver turns it into a picture offset and roll. Each test works on a fresh
// rig, raises trauma, steps the engine by fixed frames and reads the receiver back. The strength
// is set through a free function, so it outlives a rig.
struct Rig {
  Engine engine;
  // Members initialise in declaration order: the scene needs the engine, and the constructor binds
  // the receiver from the scene, so keep the three in this order.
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
  // The values fit 0.8 * (1 - (d / 45)^2): at 22.5 that is 0.8 * 0.75 = 0.6, where a linear
  // falloff would give 0.4. At 44.9 it is about 0.0036, inside the 1e-3 tolerance.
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
  // Ten more frames reach 0.6 s, past the 0.5 s delay; ind is gone by then, so only ref may be
  // read.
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

TEST(Shake, TheStrengthSettingScalesThePictureAndZeroNeverMovesTheCamera) {
  // The same trauma with the same noise: the largest offset and roll scale with the strength.
  struct Case {
    float strength;
    float share;  // of the full shake's largest offset
  };
  const Case cases[] = {{1, 1}, {0.5f, 0.5f}, {0, 0}};
  // Measured by the strength 1 case, which must stay first: the later cases compare against it.
  float full = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strength);
    set_shake_strength(c.strength);
    Rig rig;
    auto& cam = rig.receiver.game_object().add_component<Camera>();
    rig.receiver.add_trauma(1);
    float most = 0, roll = 0;
    for (int i = 0; i < 40; ++i) {
      rig.engine.frame(1.0 / 60);
      most = std::max(most, cam.shake_offset.length());
      roll = std::max(roll, std::fabs(cam.shake_roll));
    }
    if (c.strength == 1) full = most;
    ASSERT_GT(full, 0.05f);
    EXPECT_NEAR(most, full * c.share, full * 0.02f);
    if (c.strength == 0) {
      EXPECT_EQ(most, 0);
      EXPECT_EQ(roll, 0);
      EXPECT_GT(rig.receiver.trauma(), 0) << "trauma is still gathered; only the picture stays";
    }
  }
  // Put back for tests that run after this one in the same process.
  set_shake_strength(1);
}
