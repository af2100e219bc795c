#pragma once
// The set-up the game tests share: an engine, an in-memory store installed as the store, a
// quiet log the test reads back, and a scene made by hand under a name of its choosing (the
// name matters: the player controller and the fades read it).
//
//   struct Sprint : game_test::GameTest {
//     void SetUp() override {
//       GameTest::SetUp();
//       tw::Scene& s = make_scene("Gameplay");
//       ... objects ...
//       start();
//     }
//   };
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/audio/audio_source.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"

namespace game_test {

inline constexpr double kFrame = 1.0 / 60;

class GameTest : public ::testing::Test {
 protected:
  tw::Engine engine;
  tw::Prefs store;  // in memory: nothing reaches the disk
  tw::Scene* scene = nullptr;

  void SetUp() override {
    tw::log_set_echo(false);
    tw::log_clear();
    tw::set_prefs(&store);
  }
  // The store and the global volume outlive the engine: put them back for the next test.
  void TearDown() override {
    tw::set_prefs(nullptr);
    tw::set_audio_volume(1);
  }

  // An empty scene, active at once; a second call replaces the first.
  tw::Scene& make_scene(const std::string& name) {
    scene = &engine.load_empty(name);
    return *scene;
  }
  // The create steps of every object made so far, then one frame: every component has started.
  void start(double dt = kFrame) {
    scene->load();
    engine.frame(dt);
  }
  // Frames of dt for about `seconds`.
  void run_seconds(double seconds, double dt = kFrame) {
    engine.run_frames(static_cast<int>(std::lround(seconds / dt)), dt);
  }

  // Log lines written since the set-up (or the last tw::log_clear) that contain `part`; only
  // warnings when `warnings_only`.
  static int logged(const std::string& part, bool warnings_only = false) {
    int n = 0;
    for (const tw::LogLine& l : tw::log_lines())
      if ((!warnings_only || l.level == tw::LogLevel::Warning) && l.text.find(part) != std::string::npos) ++n;
    return n;
  }
};

}  // namespace game_test
