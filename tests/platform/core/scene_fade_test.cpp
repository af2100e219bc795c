// The scene transition: a change asked for at any point of a fade reaches a scene.
#include "platform/core/scene_fade.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"

namespace {

struct SceneFadeTest : ::testing::Test {
  tw::Engine engine;
  int loads = 0;
  void SetUp() override {
    tw::log_set_echo(false);
    tw::log_clear();
    for (const char* n : {"A", "B", "C"}) engine.register_scene(n, [this](tw::Scene&) { ++loads; });
    engine.load_now("A");
    loads = 0;
  }
  void seconds(double s) { engine.run_frames(static_cast<int>(s * 50 + 0.5), 0.02); }
  int warnings_naming(const std::string& a, const std::string& b) const {
    int n = 0;
    for (const auto& l : tw::log_lines())
      if (l.level == tw::LogLevel::Warning && l.text.find(a) != std::string::npos &&
          l.text.find(b) != std::string::npos)
        ++n;
    return n;
  }
};

TEST_F(SceneFadeTest, OutLoadsAtFullCoverThenFadesIn) {
  tw::fade_to_scene("B");
  seconds(0.5);
  EXPECT_NEAR(tw::scene_fade().alpha(), 0.5f, 0.03f);
  EXPECT_EQ(engine.scene_name(), "A");
  seconds(0.52);
  EXPECT_EQ(engine.scene_name(), "B");
  EXPECT_EQ(loads, 1);
  seconds(1.1);
  EXPECT_FALSE(tw::scene_fade().busy());
  EXPECT_FLOAT_EQ(tw::scene_fade().alpha(), 0.0f);
}

// Asked during the fade in: the fade turns back from where it stands, so the cover never jumps.
TEST_F(SceneFadeTest, AskedDuringTheFadeInTurnsBackTowardsTheNewScene) {
  tw::fade_to_scene("B");
  seconds(1.5);  // B loaded at 1 s, half faded in
  ASSERT_EQ(engine.scene_name(), "B");
  const float cover = tw::scene_fade().alpha();
  EXPECT_NEAR(cover, 0.5f, 0.03f);
  tw::fade_to_scene("C");
  EXPECT_TRUE(tw::scene_fade().fading_out());
  seconds(0.02);
  EXPECT_GT(tw::scene_fade().alpha(), cover);
  seconds(0.5);
  EXPECT_EQ(engine.scene_name(), "C");  // half a second from half cover
  EXPECT_EQ(loads, 2);
  seconds(1.1);
  EXPECT_FALSE(tw::scene_fade().busy());
  EXPECT_EQ(warnings_naming("B", "C"), 0);
}

// Asked during the fade out: the first target stands, one warning names both, repeats are quiet.
TEST_F(SceneFadeTest, AskedDuringTheFadeOutKeepsTheFirstTargetWithOneWarning) {
  tw::fade_to_scene("B");
  seconds(0.4);
  for (int i = 0; i < 5; ++i) {
    tw::fade_to_scene("C");
    tw::fade_to_scene("B");
    seconds(0.1);
  }
  seconds(0.12);
  EXPECT_EQ(engine.scene_name(), "B");
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(warnings_naming("'C'", "'B'"), 1);
  seconds(1.2);
  EXPECT_EQ(engine.scene_name(), "B");
  EXPECT_EQ(loads, 1);
}

// Mashing: requests every few frames. Each one made while the screen is not fading out is the
// scene the screen ends on unless a later one replaces it; none waits for good.
TEST_F(SceneFadeTest, RequestsEveryFewFramesAlwaysEndOnTheLastOneTaken) {
  const char* order[] = {"B", "C", "A", "B", "C", "B"};
  for (int step : {3, 7, 13, 29, 41, 53, 61}) {
    SCOPED_TRACE(step);
    std::string expected;
    for (const char* name : order) {
      if (!tw::scene_fade().fading_out()) expected = name;
      tw::fade_to_scene(name);
      engine.run_frames(step, 0.02);
    }
    seconds(3);
    EXPECT_FALSE(tw::scene_fade().busy());
    EXPECT_EQ(engine.scene_name(), expected);
  }
}

TEST_F(SceneFadeTest, UnregisteredSceneIsRefusedAndChangesNothing) {
  tw::fade_to_scene("Nowhere");
  EXPECT_FALSE(tw::scene_fade().busy());
  tw::fade_to_scene("B");
  seconds(1.5);
  tw::fade_to_scene("Nowhere");  // during the fade in: not turned back
  EXPECT_FALSE(tw::scene_fade().fading_out());
  seconds(1);
  EXPECT_EQ(engine.scene_name(), "B");
}

TEST_F(SceneFadeTest, ALoadByOtherMeansEndsTheFadeOut) {
  tw::fade_to_scene("B");
  seconds(0.5);
  engine.load_now("C");
  EXPECT_FALSE(tw::scene_fade().fading_out());
  seconds(2);
  EXPECT_EQ(engine.scene_name(), "C");
  EXPECT_FALSE(tw::scene_fade().busy());
}

}  // namespace
