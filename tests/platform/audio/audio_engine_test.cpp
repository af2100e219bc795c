// The engine's voice state on the silent backend: the same state the OpenAL output mirrors.
#include "platform/audio/audio_engine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/log.hpp"

namespace tw {
namespace {

constexpr int kRate = 1000;

ClipRef clip_of(double seconds, const char* name = "tone") {
  return AudioClip::from_mono(name, kRate, std::vector<float>(std::size_t(seconds * kRate), 0.25f));
}

bool logged(const std::string& part) {
  for (const LogLine& l : log_lines())
    if (l.text.find(part) != std::string::npos) return true;
  return false;
}

class SilentAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    log_set_echo(false);
    log_clear();
    v = eng->create_voice();
  }
  // Frames of 1/64 s, exact in binary, so positions compare tightly.
  void run(double seconds) {
    for (int i = 0, n = int(std::lround(seconds * 64)); i < n; ++i) eng->update(1.0 / 64);
  }
  std::unique_ptr<AudioEngine> eng = AudioEngine::create(false);
  VoiceId v;
};

TEST_F(SilentAudio, ClipFactory) {
  ClipRef c = AudioClip::from_mono("beep", 8000, std::vector<float>(4000, 0.0f));
  EXPECT_EQ(c->name(), "beep");
  EXPECT_EQ(c->channels(), 1);
  EXPECT_DOUBLE_EQ(c->length(), 0.5);
  ClipRef bad = AudioClip::from_mono("bad", 0, std::vector<float>(44100, 0.0f));
  EXPECT_EQ(bad->sample_rate(), 44100);
  EXPECT_TRUE(logged("sample rate 0"));
  ClipRef st = AudioClip::from_stereo("st", 1000, std::vector<float>(2001, 0.0f));
  EXPECT_EQ(st->frames(), 1000u);
  EXPECT_DOUBLE_EQ(st->length(), 1.0);
  EXPECT_TRUE(eng->silent());
  EXPECT_STREQ(eng->backend_name(), "silent");
}

// A deferred clip is made on first need: with its length announced, a silent engine plays it
// to its end without ever making it; without, asking its length makes it.
TEST_F(SilentAudio, DeferredClipsAreMadeOnlyWhenTheirSamplesAreRead) {
  int made = 0;
  auto make = [&made](std::size_t n) {
    return [&made, n](int& rate, std::vector<float>& s) {
      ++made;
      rate = kRate;
      s.assign(n, 0.25f);
    };
  };
  ClipRef known = AudioClip::deferred_mono("known", kRate, 500, make(500));
  eng->set_clip(v, known);
  eng->play(v);
  run(0.25);
  EXPECT_TRUE(eng->is_playing(v));
  run(0.5);
  EXPECT_FALSE(eng->is_playing(v));
  EXPECT_DOUBLE_EQ(known->length(), 0.5);
  EXPECT_EQ(made, 0);
  EXPECT_EQ(known->samples().size(), 500u);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(known->samples().size(), 500u);
  EXPECT_EQ(made, 1);

  ClipRef unknown = AudioClip::deferred_mono("unknown", make(250));
  EXPECT_EQ(made, 1);
  EXPECT_EQ(unknown->name(), "unknown");
  EXPECT_EQ(made, 1);
  EXPECT_DOUBLE_EQ(unknown->length(), 0.25);
  EXPECT_EQ(made, 2);

  // Announced wrong: the clip keeps what was made and says so.
  ClipRef wrong = AudioClip::deferred_mono("wrong", kRate, 100, make(300));
  EXPECT_EQ(wrong->frames(), 100u);
  EXPECT_EQ(wrong->samples().size(), 300u);
  EXPECT_EQ(wrong->frames(), 300u);
  EXPECT_TRUE(logged("clip \"wrong\" was made with 300 frames"));
}

// Play a 1 s clip for a while and read where it is.
struct TimingCase {
  const char* what;
  bool loop;
  float pitch;
  double run_for;
  bool playing;
  double time;
};

TEST_F(SilentAudio, PositionEndAndWrapTable) {
  const TimingCase cases[] = {
      {"plays", false, 1, 0.5, true, 0.5},
      {"just before the end", false, 1, 63.0 / 64, true, 63.0 / 64},
      {"non-loop ends and rewinds", false, 1, 1.25, false, 0},
      {"loop wraps", true, 1, 1.25, true, 0.25},
      {"loop wraps twice", true, 1, 2.5, true, 0.5},
      {"pitch 2 halfway", false, 2, 0.25, true, 0.5},
      {"pitch 2 ends in half the time", false, 2, 0.5, false, 0},
      {"pitch 0.5 is slower", false, 0.5f, 1.5, true, 0.75},
      {"pitch 2 loop", true, 2, 0.75, true, 0.5},
  };
  for (const TimingCase& c : cases) {
    SCOPED_TRACE(c.what);
    VoiceId id = eng->create_voice();
    eng->set_clip(id, clip_of(1.0));
    eng->set_loop(id, c.loop);
    eng->set_pitch(id, c.pitch);
    eng->play(id);
    EXPECT_TRUE(eng->is_playing(id));
    run(c.run_for);
    EXPECT_EQ(eng->is_playing(id), c.playing);
    EXPECT_NEAR(eng->time(id), c.time, 1e-9);
    eng->destroy_voice(id);
  }
}

TEST_F(SilentAudio, OneShotsOverALoopEndOnTheirOwn) {
  eng->set_clip(v, clip_of(1.0, "hum"));
  eng->set_loop(v, true);
  eng->play(v);
  run(0.25);
  eng->play_one_shot(v, clip_of(0.5, "bite"));
  run(0.25);
  eng->play_one_shot(v, clip_of(0.5, "bite"), 0.5f);
  EXPECT_EQ(eng->one_shots_playing(v), 2);
  EXPECT_NEAR(eng->time(v), 0.5, 1e-9);  // the main clip was not restarted
  run(0.375);
  EXPECT_EQ(eng->one_shots_playing(v), 1);  // the first ended, the second goes on
  run(0.25);
  EXPECT_EQ(eng->one_shots_playing(v), 0);
  EXPECT_TRUE(eng->is_playing(v));
  EXPECT_NEAR(eng->time(v), 0.125, 1e-9);  // wrapped at 1 s

  // A one-shot on a stopped voice plays by itself; stop ends it with the main clip.
  eng->stop(v);
  eng->play_one_shot(v, clip_of(0.5, "bite"));
  EXPECT_FALSE(eng->is_playing(v));
  EXPECT_EQ(eng->one_shots_playing(v), 1);
  eng->play(v);
  eng->stop(v);
  EXPECT_EQ(eng->one_shots_playing(v), 0);

  // Pitch speeds one-shots up too.
  eng->set_pitch(v, 2);
  eng->play_one_shot(v, clip_of(0.5, "bite"));
  run(0.25);
  EXPECT_EQ(eng->one_shots_playing(v), 0);

  eng->play_one_shot(v, nullptr);
  EXPECT_TRUE(logged("one-shot without a clip"));
  EXPECT_EQ(eng->one_shots_playing(v), 0);
}

TEST_F(SilentAudio, PauseKeepsPositionStopRewinds) {
  eng->set_clip(v, clip_of(1.0));
  // Neither does anything on a voice that never played (footsteps standing still).
  eng->pause(v);
  EXPECT_FALSE(eng->is_paused(v));
  eng->unpause(v);
  EXPECT_FALSE(eng->is_playing(v));

  eng->play(v);
  run(0.25);
  eng->play_one_shot(v, clip_of(0.5, "swing"));
  eng->pause(v);
  EXPECT_FALSE(eng->is_playing(v));
  EXPECT_TRUE(eng->is_paused(v));
  run(1.0);
  EXPECT_NEAR(eng->time(v), 0.25, 1e-9);
  EXPECT_EQ(eng->one_shots_playing(v), 1);  // frozen with the voice
  eng->unpause(v);
  EXPECT_TRUE(eng->is_playing(v));
  run(0.25);
  EXPECT_NEAR(eng->time(v), 0.5, 1e-9);
  run(0.25);
  EXPECT_EQ(eng->one_shots_playing(v), 0);

  eng->stop(v);
  EXPECT_FALSE(eng->is_playing(v));
  EXPECT_EQ(eng->time(v), 0);
  eng->unpause(v);  // stop is not a pause
  EXPECT_FALSE(eng->is_playing(v));
  eng->play(v);
  run(0.125);
  EXPECT_NEAR(eng->time(v), 0.125, 1e-9);

  // play() restarts, whether playing or paused.
  eng->play(v);
  EXPECT_EQ(eng->time(v), 0);
  run(0.25);
  eng->pause(v);
  eng->play(v);
  EXPECT_FALSE(eng->is_paused(v));
  EXPECT_EQ(eng->time(v), 0);
}

TEST_F(SilentAudio, PlayDelayedWaitsRealSeconds) {
  eng->set_clip(v, clip_of(1.0));
  eng->play_delayed(v, 0.5);
  EXPECT_TRUE(eng->is_playing(v));
  run(0.25);
  EXPECT_TRUE(eng->is_playing(v));
  EXPECT_EQ(eng->time(v), 0);
  // Paused, the delay does not run.
  eng->pause(v);
  EXPECT_FALSE(eng->is_playing(v));
  run(1.0);
  eng->unpause(v);
  run(0.25);
  EXPECT_EQ(eng->time(v), 0);  // the delay ran out on this frame
  run(0.25);
  EXPECT_NEAR(eng->time(v), 0.25, 1e-9);

  // The part of a frame after the delay ran out counts.
  eng->play_delayed(v, 0.1);
  eng->update(0.25);
  EXPECT_NEAR(eng->time(v), 0.15, 1e-9);

  // A stop cancels the wait; zero or less plays at once.
  eng->play_delayed(v, 0.5);
  eng->stop(v);
  run(1.0);
  EXPECT_FALSE(eng->is_playing(v));
  eng->play_delayed(v, -1);
  run(0.25);
  EXPECT_NEAR(eng->time(v), 0.25, 1e-9);
}

TEST_F(SilentAudio, TimeWrite) {
  eng->set_clip(v, clip_of(1.0));
  // Written while stopped: the next play starts there (the typing sound's random start).
  eng->set_time(v, 0.5);
  EXPECT_DOUBLE_EQ(eng->time(v), 0.5);
  EXPECT_FALSE(eng->is_playing(v));
  eng->play(v);
  run(0.25);
  EXPECT_NEAR(eng->time(v), 0.75, 1e-9);
  // Only once: the next play() starts from 0 again.
  eng->play(v);
  EXPECT_EQ(eng->time(v), 0);
  // Written while playing: a seek.
  eng->set_time(v, 0.875);
  run(0.0625);
  EXPECT_NEAR(eng->time(v), 0.9375, 1e-9);
  EXPECT_TRUE(eng->is_playing(v));
  run(0.125);
  EXPECT_FALSE(eng->is_playing(v));
  // Written while paused: unpause resumes there.
  eng->play(v);
  run(0.125);
  eng->pause(v);
  eng->set_time(v, 0.5);
  eng->unpause(v);
  run(0.125);
  EXPECT_NEAR(eng->time(v), 0.625, 1e-9);
  // Stop forgets a written start.
  eng->stop(v);
  eng->set_time(v, 0.5);
  eng->stop(v);
  eng->play(v);
  EXPECT_EQ(eng->time(v), 0);

  // Out of range: clamped, with a warning.
  eng->stop(v);
  eng->set_time(v, 7.0);
  EXPECT_DOUBLE_EQ(eng->time(v), 1.0);
  EXPECT_TRUE(logged("time 7 is outside clip \"tone\""));
  eng->set_time(v, -2.0);
  EXPECT_EQ(eng->time(v), 0);
  eng->set_time(v, std::nan(""));
  EXPECT_EQ(eng->time(v), 0);

  // A write at the very end of a non-loop ends it on the next frame instead of sticking.
  eng->play(v);
  eng->set_time(v, 1.0);
  eng->update(1.0 / 64);
  EXPECT_FALSE(eng->is_playing(v));
}

TEST_F(SilentAudio, VolumePitchAndGlobalVolume) {
  eng->set_volume(v, 1.5f);
  EXPECT_EQ(eng->volume(v), 1.0f);
  eng->set_volume(v, -1);
  EXPECT_EQ(eng->volume(v), 0.0f);
  eng->set_volume(v, 0.3f);
  eng->set_volume(v, std::nanf(""));
  EXPECT_EQ(eng->volume(v), 0.3f);
  EXPECT_TRUE(logged("volume is not a number"));

  eng->set_pitch(v, 0);
  EXPECT_EQ(eng->pitch(v), AudioEngine::kMinPitch);
  eng->set_pitch(v, 1e6f);
  EXPECT_EQ(eng->pitch(v), AudioEngine::kMaxPitch);
  eng->set_pitch(v, INFINITY);
  EXPECT_EQ(eng->pitch(v), AudioEngine::kMaxPitch);
  EXPECT_TRUE(logged("pitch is not a number"));

  // The revive offer: global volume 0 for the countdown, sound keeps running underneath.
  EXPECT_EQ(eng->global_volume(), 1.0f);
  eng->set_pitch(v, 1);
  eng->set_clip(v, clip_of(1.0));
  eng->set_loop(v, true);
  eng->play(v);
  eng->set_global_volume(0);
  EXPECT_EQ(eng->global_volume(), 0.0f);
  run(0.5);
  EXPECT_TRUE(eng->is_playing(v));
  EXPECT_NEAR(eng->time(v), 0.5, 1e-9);
  eng->set_global_volume(1);
  EXPECT_EQ(eng->global_volume(), 1.0f);
  eng->set_global_volume(3);
  EXPECT_EQ(eng->global_volume(), 1.0f);
  eng->set_global_volume(std::nanf(""));
  EXPECT_EQ(eng->global_volume(), 1.0f);
}

TEST_F(SilentAudio, ClipEnabledAndLifetime) {
  ClipRef hum = clip_of(1.0, "hum");
  eng->set_clip(v, hum);
  eng->play(v);
  eng->play_one_shot(v, clip_of(0.5, "bite"));
  run(0.25);
  eng->set_clip(v, hum);  // the same clip again: nothing changes
  EXPECT_TRUE(eng->is_playing(v));
  eng->set_clip(v, clip_of(2.0, "rain"));  // a new one stops and rewinds the main clip only
  EXPECT_FALSE(eng->is_playing(v));
  EXPECT_EQ(eng->time(v), 0);
  EXPECT_EQ(eng->one_shots_playing(v), 1);

  // No clip or an empty one: play does nothing.
  VoiceId empty = eng->create_voice();
  eng->play(empty);
  EXPECT_FALSE(eng->is_playing(empty));
  eng->set_clip(empty, AudioClip::from_mono("nothing", kRate, {}));
  eng->play(empty);
  eng->update(0.1);
  EXPECT_FALSE(eng->is_playing(empty));

  // Disabled: stopped, refuses to play, plays again once enabled.
  eng->play(v);
  eng->set_enabled(v, false);
  EXPECT_FALSE(eng->is_playing(v));
  EXPECT_EQ(eng->one_shots_playing(v), 0);
  eng->play(v);
  eng->play_delayed(v, 0.5);
  eng->play_one_shot(v, hum);
  EXPECT_FALSE(eng->is_playing(v));
  EXPECT_EQ(eng->one_shots_playing(v), 0);
  EXPECT_TRUE(logged("play on a disabled voice"));
  eng->set_enabled(v, true);
  eng->play(v);
  EXPECT_TRUE(eng->is_playing(v));

  // A destroyed voice's id stays dead when its slot is reused.
  std::size_t before = eng->voice_count();
  eng->destroy_voice(v);
  EXPECT_EQ(eng->voice_count(), before - 1);
  EXPECT_FALSE(eng->valid(v));
  VoiceId reused = eng->create_voice();
  EXPECT_EQ(reused.index, v.index);
  EXPECT_FALSE(eng->valid(v));
  eng->play(v);  // harmless
  eng->set_clip(reused, hum);
  eng->set_volume(v, 0.1f);
  EXPECT_EQ(eng->volume(reused), 1.0f);
  EXPECT_FALSE(eng->is_playing(v));
  EXPECT_FALSE(eng->valid(VoiceId{}));
}

TEST_F(SilentAudio, PanFollowsTheListener) {
  eng->set_position(v, {5, 3});
  EXPECT_EQ(eng->pan(v), 0.0f);  // not spatial: centred
  eng->set_spatial(v, true);
  EXPECT_FLOAT_EQ(eng->pan(v), 5 / AudioEngine::kPanWidth);
  eng->set_listener_position({10, 0});
  EXPECT_FLOAT_EQ(eng->pan(v), -5 / AudioEngine::kPanWidth);
  eng->set_listener_position({100, 0});
  EXPECT_EQ(eng->pan(v), -1.0f);
}

TEST(AudioGlobal, DefaultsToSilentAndCanBeReplaced) {
  AudioEngine& fallback = audio();
  EXPECT_TRUE(fallback.silent());
  auto mine = AudioEngine::create(false);
  set_audio(mine.get());
  EXPECT_EQ(&audio(), mine.get());
  set_audio(nullptr);
  EXPECT_EQ(&audio(), &fallback);
}

// A suspended engine holds every voice where it stands: the main clip, its delay and the
// one-shots, and what starts meanwhile; its own pause state is left alone, so a voice paused
// before stays paused after the resume.
TEST_F(SilentAudio, SuspendedEverythingHoldsAndGoesOnFromThereAfter) {
  eng->set_clip(v, clip_of(2));
  eng->play(v);
  VoiceId delayed = eng->create_voice(), paused = eng->create_voice();
  eng->set_clip(delayed, clip_of(1));
  eng->play_delayed(delayed, 0.25);
  eng->set_clip(paused, clip_of(1));
  eng->play(paused);
  run(0.5);
  eng->pause(paused);
  eng->set_suspended(true);
  eng->play_one_shot(v, clip_of(0.5, "shot"));
  run(3);
  EXPECT_DOUBLE_EQ(eng->time(v), 0.5);
  EXPECT_TRUE(eng->is_playing(v));
  EXPECT_EQ(eng->one_shots_playing(v), 1);
  EXPECT_DOUBLE_EQ(eng->time(delayed), 0.25);
  eng->unpause(paused);  // unpaused while suspended: still held
  run(1);
  EXPECT_DOUBLE_EQ(eng->time(paused), 0.5);
  eng->pause(paused);
  eng->set_suspended(false);
  run(0.5);
  EXPECT_DOUBLE_EQ(eng->time(v), 1.0);
  EXPECT_EQ(eng->one_shots_playing(v), 0);  // the half-second shot has run out
  EXPECT_DOUBLE_EQ(eng->time(delayed), 0.75);
  EXPECT_TRUE(eng->is_paused(paused));
  EXPECT_DOUBLE_EQ(eng->time(paused), 0.5);
}

TEST_F(SilentAudio, GroupVolumesAreClampedAndRefuseNonNumbers) {
  eng->set_bus_volume(AudioBus::Music, 2);
  EXPECT_FLOAT_EQ(eng->bus_volume(AudioBus::Music), 1);
  eng->set_bus_volume(AudioBus::Voice, -1);
  EXPECT_FLOAT_EQ(eng->bus_volume(AudioBus::Voice), 0);
  eng->set_bus_volume(AudioBus::Effects, 0.4f);
  eng->set_bus_volume(AudioBus::Effects, std::nanf(""));
  EXPECT_FLOAT_EQ(eng->bus_volume(AudioBus::Effects), 0.4f);
  EXPECT_TRUE(logged("group volume is not a number"));
  eng->set_bus(v, AudioBus::Voice);
  EXPECT_EQ(eng->bus(v), AudioBus::Voice);
  EXPECT_EQ(eng->bus(VoiceId{}), AudioBus::Effects);
}

}  // namespace
}  // namespace tw
