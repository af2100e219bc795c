// Creepy sounds and glitch bursts on the real runtime headless, with the silent audio engine
// advanced each frame as in play.
#include "home/ambience.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "platform/audio/audio_service.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/random.hpp"

namespace {

// A quiet clip of the given length at a low rate (the tests only need its length).
tw::ClipRef clip_of(const char* name, float seconds) {
  // 100 samples a second, so 1.5 s becomes 150 zero samples.
  return tw::AudioClip::from_mono(name, 100, std::vector<float>(std::size_t(seconds * 100), 0.0f));
}

// Gives each test an empty scene and a fixed step. A test adds its component and sets the public
// fields first, then calls scene->load() and steps frames, so the component starts with the values
// it was given.
struct AmbienceScene : ::testing::Test {
  tw::Engine engine;
  tw::AudioService audio;
  tw::Scene* scene = nullptr;
  static constexpr double kDt = 1.0 / 60;

  void SetUp() override {
    tw::log_set_echo(false);
    tw::log_clear();
    engine.add_service(&audio);
    scene = &engine.load_empty("Gameplay");
  }
  // audio is destroyed before engine, so the engine must let go of it first.
  void TearDown() override { engine.remove_service(&audio); }
  // Engine time, which moves only with the frames a test steps, so the gaps measured don't depend
  // on the machine's speed.
  double now() { return engine.time().time(); }
};

TEST_F(AmbienceScene, CreepyGapsAreDrawnFromTheIntervalAndLengthenedByThePreviousSound) {
  tw::random().set_seed(11);
  auto& music = scene->create_object("Creepy").add_component<CreepyMusicManager>();
  // Sounds and volumes pair up by index: "short" plays at 0.3, "long" at 0.8.
  music.creepySounds = {clip_of("short", 1), clip_of("long", 4)};
  music.vol = {0.3f, 0.8f};
  scene->load();
  engine.frame(kDt);
  EXPECT_GE(music.newTime, 9);
  EXPECT_LE(music.newTime, 15);

  // Turns seen as the timer going back to 0; each gap is the wait drawn at the previous turn.
  std::vector<double> turns;
  // waits[i] is the gap that ends at turn i, and lens[i] the length of the sound from the turn
  // before it, 0 for the first. If turn 0 plays the 4 s clip, lens[1] is 4 and waits[2] must lie
  // in 13 to 19.
  std::vector<float> waits{music.newTime}, lens{0};
  std::vector<std::string> clips;
  double start = now();
  // Eight turns take at most 15 + 15 + 6 * 19 = 144 s, so 200 s is reached only if turns fail to
  // come.
  while (turns.size() < 8 && now() - start < 200) {
    float before = music.timer;
    engine.frame(kDt);
    if (music.timer < before) {
      turns.push_back(now());
      waits.push_back(music.newTime);
      lens.push_back(music.lastClipLen);
      // The newest sound object is the last child, so this is the one the turn has just made.
      tw::GameObject* made = music.game_object().children().back();
      auto* src = made->get_component<tw::AudioSource>();
      ASSERT_NE(src, nullptr);
      clips.push_back(src->clip->name());
      EXPECT_FLOAT_EQ(src->volume, clips.back() == "short" ? 0.3f : 0.8f);
      EXPECT_TRUE(src->is_playing());
    }
  }
  ASSERT_EQ(turns.size(), 8u);
  // Two frames of slack, since a turn can only be seen at a frame's end.
  EXPECT_GT(turns[0] - start, waits[0] - 2 * kDt);
  EXPECT_LT(turns[0] - start, waits[0] + 2 * kDt);
  for (std::size_t i = 1; i < turns.size(); ++i) {
    EXPECT_NEAR(turns[i] - turns[i - 1], waits[i], 2 * kDt) << "gap " << i;
    // The wait drawn at turn i is 9..15 plus the length of the sound of turn i - 1.
    EXPECT_GE(waits[i + 1] - lens[i], 9 - 1e-4) << "turn " << i;
    EXPECT_LE(waits[i + 1] - lens[i], 15 + 1e-4) << "turn " << i;
  }
  EXPECT_GE(waits[1], 9);
  EXPECT_LE(waits[1], 15) << "nothing played before the first turn";
  EXPECT_EQ(std::set<std::string>(clips.begin(), clips.end()).size(), 2u) << "both sounds chosen in 8 turns";
}

TEST_F(AmbienceScene, AFixedIntervalShowsWhichSoundLengthensWhichGap) {
  tw::random().set_seed(5);
  auto& music = scene->create_object("Creepy").add_component<CreepyMusicManager>();
  // Equal bounds take the chance out of the wait: 10 s plus the previous sound, so 11 after
  // "short" and 14 after "long".
  music.intervals = {10, 10};
  music.creepySounds = {clip_of("short", 1), clip_of("long", 4)};
  music.vol = {1, 1};
  scene->load();
  engine.frame(kDt);
  std::vector<float> lens;
  // 150 s is enough for eight turns even if each sound is the long one: 10 + 10 + 6 * 14 = 104.
  for (int i = 0; i < 60 * 150; ++i) {
    float before = music.timer;
    engine.frame(kDt);
    if (music.timer < before) {
      // Read before this turn's length is pushed, so it is still the sound of the turn before, or
      // 0 at the first turn.
      float prev = lens.empty() ? 0.0f : lens.back();
      EXPECT_FLOAT_EQ(music.newTime, 10 + prev) << "turn " << lens.size();
      lens.push_back(music.lastClipLen);
    }
  }
  EXPECT_GE(lens.size(), 8u);
}

TEST_F(AmbienceScene, SoundObjectsGoWhenTheirSoundEnds) {
  tw::random().set_seed(3);
  auto& music = scene->create_object("Creepy").add_component<CreepyMusicManager>();
  // Turns come at 2 s, 4 s and then every 3.5 s (2 plus the 1.5 s clip), about 18 in the minute
  // stepped below. The clip is shorter than the shortest gap, so two sound objects should never be
  // there together.
  music.intervals = {2, 2};
  music.creepySounds = {clip_of("one", 1.5f)};
  music.vol = {0.5f};
  scene->load();
  std::size_t most = 0;
  int turns = 0;
  for (int i = 0; i < 60 * 60; ++i) {
    float before = music.timer;
    engine.frame(kDt);
    if (music.timer < before) ++turns;
    most = std::max(most, music.game_object().children().size());
  }
  EXPECT_GE(turns, 15);
  EXPECT_EQ(most, 1u) << "each sound object is gone before the next sound";
  // The last one made is gone about 1.5 s after it began.
  engine.run_frames(60 * 5);
  EXPECT_LE(music.game_object().children().size(), 1u);
}

TEST_F(AmbienceScene, NoSoundsLogsAndGoesOn) {
  auto& music = scene->create_object("Creepy").add_component<CreepyMusicManager>();
  scene->load();
  // 16 s is past the longest first wait of 15 s, so at least one turn comes with nothing to choose
  // from.
  engine.run_frames(60 * 16);
  bool warned = false;
  for (const auto& l : tw::log_lines()) warned |= l.text == "CreepyMusicManager: no creepy sounds to play";
  EXPECT_TRUE(warned);
  EXPECT_TRUE(music.game_object().children().empty());
}

// Adds a glitch object whose sprite and music the component switches together, and a recorder that
// turns those switches into a list of bursts.
struct GlitchScene : AmbienceScene {
  glitch* g = nullptr;
  tw::SpriteRenderer* overlay = nullptr;
  tw::AudioSource* music = nullptr;
  void make(float minCd, float maxCd) {
    tw::GameObject& go = scene->create_object("Glitch");
    overlay = &go.add_component<tw::SpriteRenderer>();
    music = &go.add_component<tw::AudioSource>();
    // Far longer than the 105 s that fifteen bursts can play, so the position never wraps and can
    // be compared between bursts.
    music->clip = clip_of("glitch music", 600);
    music->loop = true;
    g = &go.add_component<glitch>();
    // What the gameplay manager writes while the scene is being created.
    g->minRandomCooldown = minCd;
    g->maxRandomCooldown = maxCd;
    scene->load();
    engine.frame(kDt);
  }
  // Times are engine seconds; the music fields are positions within the clip.
  struct Burst {
    double begin, end;
    float musicAtBegin, musicAtEnd;
  };
  // Runs until n bursts have ended; checks that sprite and music follow the state every frame.
  std::vector<Burst> bursts(std::size_t n, double dt) {
    std::vector<Burst> out;
    bool on = false;
    std::size_t ended = 0;
    // The frame limit ends the loop if bursts stop coming; the caller's check of the count then
    // fails instead of the test hanging.
    for (int i = 0; ended < n && i < 1000000; ++i) {
      // Taken before the frame, so a burst's end records where the music stood when its last frame
      // began.
      float musicBefore = music->time();
      engine.frame(dt);
      EXPECT_EQ(overlay->enabled(), g->MusicIsPlaying);
      EXPECT_EQ(music->is_playing(), g->MusicIsPlaying);
      // A burst opens when the state turns on and is completed when it turns off. The loop stops
      // on an ending, so the last entry is complete too.
      if (g->MusicIsPlaying && !on) out.push_back({now(), 0, music->time(), 0});
      if (!g->MusicIsPlaying && on) {
        out.back().end = now();
        out.back().musicAtEnd = musicBefore;
        ++ended;
      }
      on = g->MusicIsPlaying;
    }
    return out;
  }
};

// With both bounds at 30 the quiet time is fixed, which leaves the burst length as the only random
// part.
TEST_F(GlitchScene, EqualBoundsBurstExactlyEveryThirtySecondsOfQuiet) {
  tw::random().set_seed(21);
  make(30, 30);
  EXPECT_FALSE(overlay->enabled()) << "quiet at start";
  EXPECT_TRUE(music->is_paused());
  EXPECT_FLOAT_EQ(g->musicCooldown, 30);
  // A coarser step than kDt keeps minutes of play cheap; the tolerances are multiples of it.
  const double dt = 0.05;
  double start = now();
  auto b = bursts(12, dt);
  ASSERT_EQ(b.size(), 12u);
  EXPECT_NEAR(b[0].begin - start, 30, 2 * dt);
  std::set<int> lengths;
  for (std::size_t i = 0; i < b.size(); ++i) {
    double len = b[i].end - b[i].begin;
    // Compared with its nearest whole second: a measured 3.95 s counts as 4 and is within the 0.1
    // s allowed.
    int whole = int(std::lround(len));
    EXPECT_NEAR(len, whole, 2 * dt) << "burst " << i << " lasts whole seconds";
    EXPECT_GE(whole, 2);
    EXPECT_LE(whole, 7);
    lengths.insert(whole);
    if (i > 0) {
      EXPECT_NEAR(b[i].begin - b[i - 1].end, 30, 2 * dt) << "quiet before burst " << i;
    }
  }
  EXPECT_GE(lengths.size(), 3u);
}

TEST_F(GlitchScene, QuietTimesComeFromTheNightsRangeAndTheMusicGoesOnWhereItPaused) {
  tw::random().set_seed(4);
  make(20, 35);
  const double dt = 0.05;
  auto b = bursts(15, dt);
  ASSERT_EQ(b.size(), 15u);
  double shortest = 1e9, longest = 0;
  // Starts at the second burst, because a quiet time is measured from the end of the burst before.
  for (std::size_t i = 1; i < b.size(); ++i) {
    double quiet = b[i].begin - b[i - 1].end;
    shortest = std::min(shortest, quiet);
    longest = std::max(longest, quiet);
    EXPECT_GE(quiet, 20 - 2 * dt);
    EXPECT_LE(quiet, 35 + 2 * dt);
    // Paused between bursts: the next burst resumes where the last one stopped.
    EXPECT_NEAR(b[i].musicAtBegin, b[i - 1].musicAtEnd, dt + 1e-3) << "burst " << i;
  }
  // The gaps must spread over the range of 20 to 35, not sit at one value inside it.
  EXPECT_LT(shortest, 26);
  EXPECT_GT(longest, 29);
  // The music advances only during bursts (2 to 7 s each), not through the quiet times.
  EXPECT_GT(b.back().musicAtEnd, 15 * 2 - 1);
  EXPECT_LT(b.back().musicAtEnd, 15 * 7 + 1);
}

}  // namespace
