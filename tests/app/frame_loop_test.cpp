// The window's frame function (the desktop loops over it, the browser calls it) and the frame
// times it keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <random>
#include <sstream>
#include <vector>

#include "app/lib/app.hpp"
#include "app/lib/frame_times.hpp"
#include "platform/core/engine.hpp"

using namespace tw;

TEST(FrameTimes, NearestRankPercentiles) {
  app::FrameTimes t;
  EXPECT_EQ(t.percentile(0.5), 0);  // nothing kept yet
  std::vector<double> ms(100);
  std::iota(ms.begin(), ms.end(), 1.0);  // 1..100, fed out of order
  std::shuffle(ms.begin(), ms.end(), std::mt19937(7));
  for (double v : ms) t.add(v);
  struct Case {
    double fraction, expected;
  } cases[] = {{0.0, 1}, {0.01, 1}, {0.07, 7}, {0.5, 50}, {0.99, 99}, {1.0, 100}, {-1, 1}, {2, 100}};
  for (const Case& c : cases) EXPECT_EQ(t.percentile(c.fraction), c.expected) << c.fraction;
}

TEST(FrameTimes, KeepsOnlyTheLastFrames) {
  app::FrameTimes t;
  for (int i = 0; i < 50; ++i) t.add(1000);  // a slow start, pushed out by what follows
  for (std::size_t i = 0; i < app::FrameTimes::kKept; ++i) t.add(static_cast<double>(i % 10));
  EXPECT_EQ(t.count(), app::FrameTimes::kKept);
  EXPECT_EQ(t.percentile(1.0), 9);
  EXPECT_EQ(t.percentile(0.1), 0);
}

namespace {

struct CountFrames : Component {
  TW_COMPONENT(CountFrames)
 public:
  static inline int updates = 0;
  static inline int quit_at = 0;
  void update() override {
    if (++updates == quit_at) Engine::current()->request_quit();
  }
};

// Runs the game in a window on SDL's dummy video driver; returns the updates that ran.
int window_run(std::optional<long> frames, int quit_at) {
  CountFrames::updates = 0;
  CountFrames::quit_at = quit_at;
  Engine e;
  e.register_scene("Menu", [](Scene& s) { s.create_object("counter").add_component<CountFrames>(); });
  AppOptions o;
  o.frames = frames;
  o.prefs_path = ::testing::TempDir() + "frame_loop_test_prefs.json";
  std::ostringstream out, err;
  EXPECT_EQ(run_app(e, o, out, err), 0) << err.str();
  // A run that fell back to headless would say so, and would not have been a window at all.
  EXPECT_EQ(err.str().find("headless"), std::string::npos) << err.str();
  std::remove(o.prefs_path.c_str());
  return CountFrames::updates;
}

}  // namespace

TEST(FrameLoop, TheWindowRunEndsAtItsFrameCountOrWhenTheGameQuits) {
  // The dummy driver needs no display, but the program looks for one before it opens a window.
  bool faked = !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
  if (faked) setenv("DISPLAY", ":tw-dummy", 1);
  EXPECT_EQ(window_run(7, 0), 7);
  EXPECT_EQ(window_run(100, 4), 4);  // the menu's quit, long before the frame count
  EXPECT_EQ(window_run(3, 5), 3);    // the frame count first
  if (faked) unsetenv("DISPLAY");
}
