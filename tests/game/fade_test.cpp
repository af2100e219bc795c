// The fade primitives on the real runtime: when they read, what they write each frame, and how
// scaled and real fades behave at time scale 0.
#include <gtest/gtest.h>

#include "platform/audio/audio_source.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/render/render_components.hpp"
#include "progression/fade_class.hpp"

namespace {

constexpr double kFrame = 1.0 / 60.0;

class FadeHolder : public tw::Component {
  TW_COMPONENT(FadeHolder)
};

struct Fade : ::testing::Test {
  tw::Engine engine;
  tw::Scene* s = nullptr;
  FadeHolder* holder = nullptr;
  tw::AudioSource* audio = nullptr;
  tw::Light2D* light = nullptr;
  tw::SpriteRenderer* sprite = nullptr;

  void SetUp() override {
    tw::log_set_echo(false);
    s = &engine.load_empty("FadeTest");
    tw::GameObject& go = s->create_object("target");
    holder = &go.add_component<FadeHolder>();
    audio = &go.add_component<tw::AudioSource>();
    light = &go.add_component<tw::Light2D>();
    sprite = &go.add_component<tw::SpriteRenderer>();
    s->load();
    engine.frame(kFrame);  // a last frame delta of 1/60 for the first step
  }
  tw::SequenceId start(tw::Sequence q) { return holder->start_sequence(std::move(q)); }
  bool running(tw::SequenceId id) const { return s->sequence_running(id); }
  // Frames until the sequence has ended (max if it never does).
  int frames_until_end(tw::SequenceId id, int max) {
    for (int i = 1; i <= max; ++i) {
      engine.frame(kFrame);
      if (!running(id)) return i;
    }
    return max;
  }
};

TEST_F(Fade, FirstWriteIsAlreadyOneFrameInAndTheLastSetsTheTarget) {
  audio->volume = 0;
  auto id = start(fadeClass::FadeAudioSource::StartFade(audio, 1.0f, 1.0f, false));
  EXPECT_NEAR(audio->volume, 1.0f / 60, 1e-5);  // t = delta / duration, not 0
  engine.frame(kFrame);
  EXPECT_NEAR(audio->volume, 2.0f / 60, 1e-5);
  // About 60 writes in all; the step that reaches the duration writes exactly the target.
  const int frames = frames_until_end(id, 100);
  EXPECT_GE(frames, 59);
  EXPECT_LE(frames, 61);
  EXPECT_FLOAT_EQ(audio->volume, 1.0f);
}

TEST_F(Fade, ZeroOrNegativeDurationEndsAtOnceWithoutWriting) {
  for (float d : {0.0f, -1.0f}) {
    light->intensity = 0.3f;
    auto id = start(fadeClass::FadeLight::StartFade(light, d, 1.0f, true));
    EXPECT_FALSE(running(id));
    EXPECT_FLOAT_EQ(light->intensity, 0.3f);  // the target value is never applied
  }
}

TEST_F(Fade, StartValueIsReadWhenStartedAndOthersWritesAreOverwritten) {
  audio->volume = 1;
  tw::Sequence built = fadeClass::FadeAudioSource::StartFade(audio, 1.0f, 0.0f, false);
  audio->volume = 0.5f;  // changed between building and starting
  start(std::move(built));
  EXPECT_NEAR(audio->volume, 0.5f * (1 - 1.0f / 60), 1e-5);
  audio->volume = 0.9f;  // someone else writes during the fade
  engine.frame(kFrame);
  EXPECT_NEAR(audio->volume, 0.5f * (1 - 2.0f / 60), 1e-5);
}

TEST_F(Fade, AtTimeScaleZeroScaledStandsStillAndRealGoesOn) {
  engine.time().set_time_scale(0);
  engine.frame(kFrame);  // the last scaled delta is now 0
  audio->volume = 0.2f;
  light->intensity = 2.0f;
  auto scaled = start(fadeClass::FadeAudioSource::StartFade(audio, 0.5f, 1.0f, false));
  auto real = start(fadeClass::FadeLight::StartFade(light, 0.5f, 0.0f, true));
  // 0.5 real seconds: the real fade is done, the scaled one writes its start value on.
  EXPECT_LE(frames_until_end(real, 40), 31);
  EXPECT_FLOAT_EQ(light->intensity, 0.0f);
  engine.run_frames(60, kFrame);
  EXPECT_TRUE(running(scaled));
  EXPECT_FLOAT_EQ(audio->volume, 0.2f);
  engine.time().set_time_scale(1);
  EXPECT_LE(frames_until_end(scaled, 40), 32);
  EXPECT_FLOAT_EQ(audio->volume, 1.0f);
}

TEST_F(Fade, SpriteColourAndAlphaMoveTogether) {
  sprite->color = tw::Color::white();
  start(fadeClass::FadeSprite::StartFade(sprite, 1.0f, tw::Color(0, 0, 0, 0), false));
  engine.run_frames(29, kFrame);  // 30 frame deltas in: t = 0.5
  const tw::Color c = sprite->color;
  EXPECT_NEAR(c.r, 0.5f, 1e-4);
  EXPECT_NEAR(c.g, 0.5f, 1e-4);
  EXPECT_NEAR(c.b, 0.5f, 1e-4);
  EXPECT_NEAR(c.a, 0.5f, 1e-4);
}

TEST_F(Fade, TargetAlreadyAtTargetIsWrittenUntilTheEnd) {
  light->intensity = 1;
  auto id = start(fadeClass::FadeLight::StartFade(light, 0.5f, 1.0f, false));
  engine.frame(kFrame);
  light->intensity = 4;  // overwritten by the next write
  engine.frame(kFrame);
  EXPECT_FLOAT_EQ(light->intensity, 1.0f);
  EXPECT_TRUE(running(id));
}

TEST_F(Fade, DestroyedTargetEndsTheFadeQuietly) {
  tw::GameObject& other = s->create_object("lamp");
  auto& lamp = other.add_component<tw::Light2D>();
  lamp.intensity = 1;
  auto id = start(fadeClass::FadeLight::StartFade(&lamp, 1.0f, 0.0f, false));
  engine.frame(kFrame);
  s->destroy(other);
  engine.frame(kFrame);  // destroyed at the end of this frame
  engine.frame(kFrame);
  EXPECT_FALSE(running(id));
}

TEST_F(Fade, StoppedWithItsComponentLeavingTheLastValue) {
  audio->volume = 0;
  start(fadeClass::FadeAudioSource::StartFade(audio, 1.0f, 1.0f, false));
  engine.run_frames(9, kFrame);
  holder->stop_all_sequences();
  const float last = audio->volume;
  EXPECT_NEAR(last, 10.0f / 60, 1e-4);
  engine.run_frames(10, kFrame);
  EXPECT_FLOAT_EQ(audio->volume, last);
}

}  // namespace
