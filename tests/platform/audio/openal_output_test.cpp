// The OpenAL output on a real device. Without one set up, OpenAL Soft's null driver is asked
// for (it mixes into nothing, in real time), so this runs on machines without sound; where
// OpenAL opens no device at all the tests are skipped.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio_engine.hpp"
#include "platform/core/log.hpp"

namespace tw {
namespace {

ClipRef tone(double seconds, int channels = 1) {
  const int rate = 22050;
  std::vector<float> s(std::size_t(seconds * rate) * std::size_t(channels));
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = (i / 25) % 2 ? 0.2f : -0.2f;
  return channels == 2 ? AudioClip::from_stereo("tone2", rate, std::move(s))
                       : AudioClip::from_mono("tone", rate, std::move(s));
}

class OpenAlAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    log_set_echo(false);
    setenv("ALSOFT_DRIVERS", "null", 0);  // keeps a developer's own setting
    eng = AudioEngine::create(true);
    if (eng->silent()) GTEST_SKIP() << "no OpenAL device";
    v = eng->create_voice();
  }
  // Frames at real pace until done() or a generous deadline; false on the deadline.
  template <class F>
  bool run_until(F done, double limit_seconds = 5.0) {
    auto start = std::chrono::steady_clock::now();
    auto last = start;
    while (!done()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      auto now = std::chrono::steady_clock::now();
      eng->update(std::chrono::duration<double>(now - last).count());
      last = now;
      if (now - start > std::chrono::duration<double>(limit_seconds)) return false;
    }
    return true;
  }
  std::unique_ptr<AudioEngine> eng;
  VoiceId v;
};

TEST_F(OpenAlAudio, PlaysAClipToItsEnd) {
  EXPECT_STREQ(eng->backend_name(), "openal");
  eng->set_clip(v, tone(0.2));
  eng->play(v);
  EXPECT_TRUE(eng->is_playing(v));
  EXPECT_TRUE(run_until([&] { return eng->time(v) > 0; })) << "the device never moved";
  EXPECT_TRUE(run_until([&] { return !eng->is_playing(v); }));
  EXPECT_EQ(eng->time(v), 0);  // rewound at the end, like the silent engine
}

TEST_F(OpenAlAudio, PauseSeekOneShotsAndDelay) {
  eng->set_clip(v, tone(1.0, 2));
  eng->set_loop(v, true);
  eng->set_spatial(v, true);
  eng->set_position(v, {3, 0});
  eng->play(v);
  eng->set_time(v, 0.5);
  EXPECT_GE(eng->time(v), 0.5);
  eng->pause(v);
  double paused_at = eng->time(v);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  eng->update(0.05);
  EXPECT_DOUBLE_EQ(eng->time(v), paused_at);
  EXPECT_FALSE(eng->is_playing(v));
  eng->unpause(v);
  EXPECT_TRUE(eng->is_playing(v));

  eng->play_one_shot(v, tone(0.1));
  eng->play_one_shot(v, tone(0.15));
  EXPECT_EQ(eng->one_shots_playing(v), 2);
  EXPECT_TRUE(run_until([&] { return eng->one_shots_playing(v) == 0; }));
  EXPECT_TRUE(eng->is_playing(v));  // the loop went on under them

  VoiceId late = eng->create_voice();
  eng->set_clip(late, tone(0.1));
  eng->play_delayed(late, 0.05);
  EXPECT_TRUE(eng->is_playing(late));
  EXPECT_TRUE(run_until([&] { return !eng->is_playing(late); }));

  eng->set_global_volume(0);
  EXPECT_EQ(eng->global_volume(), 0.0f);
}

// More sounds than sources: the extra ones run silent and still end by themselves.
TEST_F(OpenAlAudio, MoreOneShotsThanSources) {
  ClipRef c = tone(0.1);
  for (int i = 0; i < 100; ++i) eng->play_one_shot(v, c);
  EXPECT_EQ(eng->one_shots_playing(v), 100);
  bool warned = false;
  for (const LogLine& l : log_lines()) warned |= l.text.find("sources busy") != std::string::npos;
  EXPECT_TRUE(warned);
  EXPECT_TRUE(run_until([&] { return eng->one_shots_playing(v) == 0; }));
  // Sources came back to the pool: a new sound plays on the device again.
  eng->set_clip(v, tone(0.2));
  eng->play(v);
  EXPECT_TRUE(run_until([&] { return eng->time(v) > 0; }));
}

// The device going away mid-play: the state carries on silent, nothing crashes.
TEST_F(OpenAlAudio, LostDeviceGoesOnSilent) {
  eng->set_clip(v, tone(1.0));
  eng->set_loop(v, true);
  eng->play(v);
  eng->play_one_shot(v, tone(0.5));
  ASSERT_TRUE(run_until([&] { return eng->time(v) > 0.05; }));
  double before = eng->time(v);
  eng->lose_output();
  EXPECT_TRUE(eng->silent());
  EXPECT_TRUE(eng->is_playing(v));
  EXPECT_GE(eng->time(v), before);
  eng->update(0.25);
  EXPECT_NEAR(eng->time(v), std::fmod(before + 0.25, 1.0), 0.05);
  EXPECT_TRUE(eng->is_playing(v));
  eng->update(0.5);
  EXPECT_EQ(eng->one_shots_playing(v), 0);
}

}  // namespace
}  // namespace tw
