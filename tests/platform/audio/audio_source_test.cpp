// The audio source component on the real runtime with the silent engine: operations, the
// end-of-frame sync of direct writes, copies, lifecycle and the global volume.
#include "platform/audio/audio_source.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_engine.hpp"
#include "platform/audio/audio_service.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"

namespace tw {
namespace {

// Each test steps a real Engine through fixed frames and compares what an AudioSource reports with
// what the installed AudioEngine holds for that source's voice. The fixture installs the audio
// engine, builds the runtime with the audio service and loads an empty scene, and tears down in
// the opposite order. Operations such as play, stop and pause show their effect at once, while a
// plain field write is only sure to be on the voice after a frame has run, so the tests run one
// between such a write and its check.
constexpr int kRate = 1000;
constexpr double kFrame = 1.0 / 64;  // exact in binary, so clip ends land on a frame

// The sample count is truncated to a whole number: 0.25 s at kRate gives 250 samples.
ClipRef clip_of(double seconds, const char* name) {
  return AudioClip::from_mono(name, kRate, std::vector<float>(std::size_t(seconds * kRate), 0.25f));
}

// Counts matches instead of stopping at the first, so a test can demand that a warning came
// exactly once. Lines of other levels are ignored, and the count goes back to the last
// log_clear().
int warnings_with(const std::string& part) {
  int n = 0;
  for (const LogLine& l : log_lines())
    if (l.level == LogLevel::Warning && l.text.find(part) != std::string::npos) ++n;
  return n;
}

class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_set_echo(false);
    log_clear();
    // Must come before any source is created, because sources take their voices from the installed
    // engine and the tests look those voices up in eng.
    set_audio(eng.get());
    engine = std::make_unique<Engine>();
    engine->add_service(&service);
    scene = &engine->load_empty("Test");
    scene->load();
  }
  void TearDown() override {
    engine.reset();  // sources free their voices while the engine is still installed
    set_audio(nullptr);
  }
  // The voice exists before the clip is set, since the clip is written as a plain field after
  // add_component. The returned reference is to a component owned by its scene object, so it must
  // not be used after that object is destroyed.
  AudioSource& source(const char* name, ClipRef c = nullptr) {
    auto& s = scene->create_object(name).add_component<AudioSource>();
    s.clip = std::move(c);
    return s;
  }
  // Rounds to whole frames: 0.25 s is 16 frames, and run(kFrame) is exactly one.
  void run(double seconds) {
    for (int i = 0, n = int(std::lround(seconds / kFrame)); i < n; ++i) engine->frame(kFrame);
  }

  // Declared ahead of service and engine, so it is destroyed after both; members go in reverse
  // order of declaration.
  std::unique_ptr<AudioEngine> eng = AudioEngine::create(false);
  AudioService service;
  std::unique_ptr<Engine> engine;
  Scene* scene = nullptr;
  ClipRef steps = clip_of(1.0, "steps");
  ClipRef swing = clip_of(0.25, "swing");
};

TEST_F(AudioSourceTest, PlayAndStopThroughTheComponentAndClipEnds) {
  AudioSource& s = source("player", steps);
  ASSERT_TRUE(s.voice());
  s.play();
  EXPECT_TRUE(s.is_playing());
  EXPECT_EQ(eng->clip(s.voice()), steps);
  run(0.5);
  EXPECT_NEAR(s.time(), 0.5, 1e-6);
  s.stop();
  EXPECT_FALSE(s.is_playing());
  EXPECT_EQ(s.time(), 0.0f);

  // Not looping: the clip ends by itself; looping: it goes on.
  s.play();
  // The clip ends after 64 frames; the other 16 show that it stays stopped.
  run(1.25);
  EXPECT_FALSE(s.is_playing());
  s.loop = true;
  s.play();
  // Two full passes of the 1 s clip and half of a third, hence the position 0.5 below.
  run(2.5);
  EXPECT_TRUE(s.is_playing());
  EXPECT_NEAR(s.time(), 0.5, 1e-6);

  // Pause keeps the place, unpause resumes from it.
  s.pause();
  EXPECT_TRUE(s.is_paused());
  run(0.25);
  EXPECT_NEAR(s.time(), 0.5, 1e-6);
  s.unpause();
  run(0.25);
  EXPECT_NEAR(s.time(), 0.75, 1e-6);
}

TEST_F(AudioSourceTest, DirectWritesReachTheVoiceAtTheEndOfTheFrame) {
  // A fade writes volume from its update; the engine hears it in the same frame.
  struct Fader : Component {
    TW_COMPONENT(Fader)
   public:
    AudioSource* target = nullptr;
    float to = 0.25f;
    // Writes on every update, so a value a test puts in volume by hand is overwritten while this
    // component is enabled.
    void update() override { target->volume = to; }
  };
  AudioSource& s = source("dog", steps);
  s.play();
  auto& fader = s.game_object().add_component<Fader>();
  fader.target = &s;
  engine->frame(kFrame);
  EXPECT_FLOAT_EQ(eng->volume(s.voice()), 0.25f);

  s.pitch = 2.0f;
  s.loop = true;
  s.mute = true;
  engine->frame(kFrame);
  EXPECT_FLOAT_EQ(eng->pitch(s.voice()), 2.0f);
  EXPECT_TRUE(eng->loop(s.voice()));
  EXPECT_FLOAT_EQ(eng->volume(s.voice()), 0.0f) << "muted plays at 0";
  EXPECT_TRUE(s.is_playing()) << "muted still plays";
  s.mute = false;
  fader.to = 1.5f;  // out of range: clamped, like the engine does
  engine->frame(kFrame);
  EXPECT_FLOAT_EQ(s.volume, 1.0f);
  EXPECT_FLOAT_EQ(eng->volume(s.voice()), 1.0f);

  // A NaN is refused once with a warning and the last good value stays.
  fader.to = 0.5f;
  engine->frame(kFrame);
  // Without this the fader would put 0.5 back during update and the NaN would never reach the
  // sync.
  s.game_object().get_component<Fader>()->set_enabled(false);
  s.volume = std::numeric_limits<float>::quiet_NaN();
  engine->frame(kFrame);
  EXPECT_FLOAT_EQ(s.volume, 0.5f);
  EXPECT_FLOAT_EQ(eng->volume(s.voice()), 0.5f);
  // A second frame proves the field itself was repaired: a NaN left in it would be refused again
  // and the count would be 2.
  engine->frame(kFrame);
  EXPECT_EQ(warnings_with("volume is not a number"), 1);
}

TEST_F(AudioSourceTest, OneShotPlaysOverTheLoopAndEndsByItself) {
  AudioSource& s = source("player", steps);
  s.loop = true;
  s.play();
  run(0.25);
  s.play_one_shot(swing, 0.5f);
  EXPECT_EQ(eng->one_shots_playing(s.voice()), 1);
  EXPECT_EQ(eng->clip(s.voice()), steps) << "a one-shot leaves the main clip alone";
  // The 0.25 s one-shot is over halfway through this run, while the loop moves from 0.25 to 0.75.
  run(0.5);
  EXPECT_EQ(eng->one_shots_playing(s.voice()), 0);
  EXPECT_TRUE(s.is_playing());
  EXPECT_NEAR(s.time(), 0.75, 1e-6);

  // stop() ends one-shots too.
  s.play_one_shot(swing);
  s.stop();
  EXPECT_EQ(eng->one_shots_playing(s.voice()), 0);
}

TEST_F(AudioSourceTest, DelayRunsInRealTimeWhileTheGameIsFrozen) {
  AudioSource& s = source("glitch", steps);
  engine->time().set_time_scale(0);
  s.play_delayed(0.5f);
  EXPECT_TRUE(s.is_playing()) << "waiting its delay counts as playing";
  // Of the 0.75 s, the delay takes 0.5 and the clip gets 0.25, although scaled game time stands
  // still.
  run(0.75);
  EXPECT_NEAR(s.time(), 0.25, 1e-6);
  engine->time().set_time_scale(1);
}

TEST_F(AudioSourceTest, EachCopyHasItsOwnVoice) {
  GameObject& tmpl = scene->create_template("Dog");
  auto& ts = tmpl.add_component<AudioSource>();
  ts.clip = steps;
  ts.loop = true;
  ts.play_on_awake = true;
  ts.volume = 0.4f;
  EXPECT_FALSE(ts.voice()) << "a template does not hold a voice";

  GameObject& a = scene->instantiate(tmpl);
  // The copy must take over the settings but not the voice; with a shared voice, stopping one
  // source would silence the other.
  GameObject& b = scene->instantiate(a);  // a copy of a playing live source
  AudioSource* sa = a.get_component<AudioSource>();
  AudioSource* sb = b.get_component<AudioSource>();
  ASSERT_TRUE(sa && sb);
  ASSERT_TRUE(sa->voice() && sb->voice());
  EXPECT_NE(sa->voice(), sb->voice());
  EXPECT_TRUE(sa->is_playing());
  EXPECT_TRUE(sb->is_playing());
  EXPECT_FLOAT_EQ(eng->volume(sb->voice()), 0.4f);
  // Two and not three, as the template holds none.
  EXPECT_EQ(eng->voice_count(), 2u);

  sa->stop();
  EXPECT_FALSE(sa->is_playing());
  EXPECT_TRUE(sb->is_playing());

  // A destroyed source frees its voice at the end of the frame; the other plays on.
  scene->destroy(a);
  engine->frame(kFrame);
  EXPECT_EQ(eng->voice_count(), 1u);
  EXPECT_TRUE(sb->is_playing());
}

TEST_F(AudioSourceTest, DisabledOrDeactivatedSourceStopsAndPlayOnAwakePlaysOnEnable) {
  struct Case {
    const char* what;
    bool deactivate_object;
  };
  for (Case c : {Case{"component disabled", false}, Case{"object deactivated", true}}) {
    SCOPED_TRACE(c.what);
    // Both cases run in one scene and one log, so the log is emptied for the warning count below
    // to cover this case alone.
    log_clear();
    AudioSource& s = source("phone", steps);
    s.loop = true;
    s.play_one_shot(swing);
    s.play();
    // The argument means "switch off", so it is inverted for set_active and set_enabled.
    auto off = [&](bool v) {
      if (c.deactivate_object) s.game_object().set_active(!v);
      else s.set_enabled(!v);
    };
    off(true);
    EXPECT_FALSE(s.is_playing());
    EXPECT_EQ(eng->one_shots_playing(s.voice()), 0);
    s.play();  // refused while off
    EXPECT_FALSE(s.is_playing());
    EXPECT_EQ(warnings_with("disabled voice"), 1);

    off(false);
    EXPECT_FALSE(s.is_playing()) << "enabling alone does not resume";
    // Set while the source is already enabled, so it takes another off and on to show its effect.
    s.play_on_awake = true;
    off(true);
    off(false);
    EXPECT_TRUE(s.is_playing());
    EXPECT_EQ(s.time(), 0.0f);
  }
}

TEST_F(AudioSourceTest, UnloadingTheSceneFreesEveryVoice) {
  source("a", steps).play();
  source("b", steps).play();
  EXPECT_EQ(eng->voice_count(), 2u);
  engine->register_scene("Next", [](Scene&) {});
  engine->load_scene("Next");
  // The scene change and the freeing of the old voices are checked only once a frame has run.
  engine->frame(kFrame);
  EXPECT_EQ(engine->scene_name(), "Next");
  EXPECT_EQ(eng->voice_count(), 0u);
}

TEST_F(AudioSourceTest, GlobalVolumeIsTheEnginesAndClamped) {
  AudioSource& s = source("music", steps);
  s.play();
  set_audio_volume(0);
  EXPECT_EQ(audio_volume(), 0.0f);
  EXPECT_EQ(eng->global_volume(), 0.0f);
  run(0.25);
  EXPECT_TRUE(s.is_playing()) << "sources play on under a global volume of 0";
  EXPECT_FLOAT_EQ(eng->volume(s.voice()), 1.0f) << "the source's own volume is untouched";
  set_audio_volume(3);
  EXPECT_EQ(audio_volume(), 1.0f);
}

TEST_F(AudioSourceTest, FieldsShowTheClipByNameAndWriteThrough) {
  AudioSource& s = source("bed", steps);
  // Gathers what fields() reports. The pointer from at() goes into the vector, so it holds only
  // until another field is added, and it is null for an unknown name.
  struct Find : FieldVisitor {
    std::vector<std::pair<std::string, FieldRef>> got;
    std::vector<std::string> ops;
    void visit(const char* n, const FieldRef& f) override { got.emplace_back(n, f); }
    void visit_op(const char* n, const std::function<void()>&) override { ops.emplace_back(n); }
    const FieldRef* at(const std::string& n) const {
      for (const auto& [name, f] : got)
        if (name == n) return &f;
      return nullptr;
    }
  } v;
  Fields f(v);
  s.fields(f);
  ASSERT_NE(v.at("clip"), nullptr);
  EXPECT_EQ(field_to_text(*v.at("clip")), "\"steps\"");
  ASSERT_NE(v.at("volume"), nullptr);
  // Writes through the reference into the source's own field; the frame after it carries the value
  // to the voice.
  ASSERT_TRUE(field_from_text(*v.at("volume"), "0.3", nullptr));
  engine->frame(kFrame);
  EXPECT_FLOAT_EQ(eng->volume(s.voice()), 0.3f);
  EXPECT_EQ(v.at("isPlaying"), nullptr);
  EXPECT_NE(std::find(v.ops.begin(), v.ops.end(), "play"), v.ops.end());
}

TEST_F(AudioSourceTest, TheListenerFollowsTheFirstActiveAudioListenerWhileASpatialSourcePlays) {
  AudioSource& giant = source("giant", steps);
  giant.loop = true;
  giant.play();
  GameObject& first = scene->create_object("camera");
  first.add_component<AudioListener>();
  GameObject& second = scene->create_object("other camera");
  second.add_component<AudioListener>();
  // Only x and y reach the listener: the z of -10 is dropped in the checks below.
  first.transform().set_position({4, 1, -10});
  second.transform().set_position({-7, 2, -10});

  run(kFrame);  // nothing spatial: the listener is not moved
  EXPECT_EQ(eng->listener_position(), (Vec2{0, 0}));
  giant.spatial = true;
  run(kFrame);
  EXPECT_EQ(eng->listener_position(), (Vec2{4, 1}));
  first.transform().set_position({5, 3, -10});
  run(kFrame);
  EXPECT_EQ(eng->listener_position(), (Vec2{5, 3}));
  // The first one switched off: the next one hears; none left: the listener stays put.
  first.set_active(false);
  run(kFrame);
  EXPECT_EQ(eng->listener_position(), (Vec2{-7, 2}));
  // Here the component is disabled, whereas the first listener lost its whole object; either way
  // it no longer counts.
  second.get_component<AudioListener>()->set_enabled(false);
  // Moved so that a listener still being followed would show up as 9, 9.
  second.transform().set_position({9, 9, -10});
  run(kFrame);
  EXPECT_EQ(eng->listener_position(), (Vec2{-7, 2}));
}

}  // namespace
}  // namespace tw
