#include "content/sound.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "platform/core/log.hpp"

using namespace tw::content;

namespace {

std::filesystem::path golden_path() { return std::filesystem::path(__FILE__).parent_path() / "sound_hashes.txt"; }

bool logged(const std::string& part) {
  for (const tw::LogLine& l : tw::log_lines())
    if (l.text.find(part) != std::string::npos) return true;
  return false;
}

float rms(const Sound& s, float from_s, float to_s) {
  auto a = std::size_t(std::max(0.0f, from_s) * float(s.rate));
  auto b = std::min(s.samples.size(), std::size_t(to_s * float(s.rate)));
  if (b <= a) return 0.0f;
  double acc = 0.0;
  for (std::size_t i = a; i < b; ++i) acc += double(s.samples[i]) * double(s.samples[i]);
  return float(std::sqrt(acc / double(b - a)));
}

float peak(const Sound& s) {
  float m = 0.0f;
  for (float v : s.samples) m = std::max(m, std::fabs(v));
  return m;
}

// The step from the last sample to the first, against the largest step within 20 ms either
// side of the seam: a click stands out of its neighbourhood, noise does not.
bool seam_is_smooth(const Sound& s, float* step = nullptr, float* neighbourhood = nullptr) {
  const auto& x = s.samples;
  const std::size_t n = x.size(), w = std::size_t(0.02f * float(s.rate));
  if (n < 2 * w + 2) return false;
  float seam = std::fabs(x.front() - x.back());
  float near = 0.0f;
  for (std::size_t i = 1; i < w; ++i) {
    near = std::max(near, std::fabs(x[i] - x[i - 1]));
    near = std::max(near, std::fabs(x[n - i] - x[n - i - 1]));
  }
  if (step) *step = seam;
  if (neighbourhood) *neighbourhood = near;
  return seam <= std::max(0.002f, near);
}

const char* const kLoops[] = {"footstep_forest", "footstep_rain", "dog_run",      "giant_walk",
                              "bullet_fly",      "heartbeat",     "glitch_music", "wind_loop",
                              "shop_idle",       "soul_chorus",   "firework_hiss"};
const char* const kOneShots[] = {
    "swing",          "dog_bite",     "dog_death", "giant_stomp",   "totem_shatter", "trap_click",   "cannon_shot",
    "spider_sound",   "spider_scare", "death",     "creepy_0",      "creepy_1",      "creepy_2",     "creepy_3",
    "creepy_4",       "creepy_5",     "crows",     "eye_use",       "revive_tick",   "ui_click",     "typing",
    "happy_birthday", "stab",         "shop_buy",  "shop_no_money", "shop_exit",     "soul_collect", "firework_bang"};

}  // namespace

TEST(NightSounds, EveryClipTheNightAsksForExistsWithItsLoopFlag) {
  for (const char* name : kLoops) {
    const Sound* s = find_sound(name);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_TRUE(s->loop) << name;
  }
  for (const char* name : kOneShots) {
    const Sound* s = find_sound(name);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_FALSE(s->loop) << name;
  }
  // find_sound fills the same cache night_sounds() returns: one clip, one address.
  EXPECT_EQ(find_sound("swing"), &night_sounds().at("swing"));
  EXPECT_EQ(find_sound("no_such_sound"), nullptr);

  std::vector<std::string> names = night_sound_names();
  EXPECT_EQ(names.size(), night_sounds().size());
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());

  tw::log_clear();
  Sound out;
  EXPECT_FALSE(generate_sound("no_such_sound", out));
  EXPECT_TRUE(logged("no_such_sound"));
}

TEST(NightSounds, EveryClipIsAudibleWithinLevelAndCentred) {
  for (const auto& [name, s] : night_sounds()) {
    SCOPED_TRACE(name);
    EXPECT_EQ(s.rate, 44100);
    ASSERT_GT(s.samples.size(), 1000u);
    double sum = 0.0;
    bool finite = true;
    for (float v : s.samples) {
      finite = finite && std::isfinite(v);
      sum += v;
    }
    ASSERT_TRUE(finite);
    float p = peak(s);
    EXPECT_LE(p, 0.9f + 1e-6f);  // headroom, and never past full scale
    EXPECT_GE(p, 0.3f);          // a clip that lost its content, or its level
    // A DC offset wastes headroom and thumps when a source starts or stops.
    EXPECT_LT(std::fabs(sum / double(s.samples.size())), 0.01);
    if (!s.loop) {
      // One-shots end in silence, and their buffers are long enough for what they hold: the
      // last tenth is a tail, not a cut-off sound.
      EXPECT_LT(std::fabs(s.samples.back()), 1e-3f);
      EXPECT_LT(rms(s, s.seconds() * 0.9f, s.seconds()), 0.1f * p);
    }
  }
  EXPECT_NEAR(find_sound("glitch_music")->seconds(), 8.0f, 0.5f);
  EXPECT_NEAR(find_sound("footstep_forest")->seconds(), 2.0f, 0.5f);
  EXPECT_GT(find_sound("happy_birthday")->seconds(), 10.0f);
}

TEST(NightSounds, LoopsMeetThemselvesWithoutAClick) {
  for (const char* name : kLoops) {
    const Sound& s = *find_sound(name);
    float step = 0, near = 0;
    EXPECT_TRUE(seam_is_smooth(s, &step, &near)) << name << ": seam step " << step << ", largest step near it " << near;
  }
  // The check itself catches a real click: a tone cut off mid-cycle.
  Sound cut;
  for (int i = 0; i < 44100; ++i) cut.samples.push_back(0.5f * std::sin(6.2831853f * 437.3f * float(i) / 44100.0f));
  cut.loop = true;
  EXPECT_FALSE(seam_is_smooth(cut));
}

TEST(NightSounds, OffsetsTheGameStartsClipsAtHoldTheirSound) {
  // The totem starts its clip 0.35 s in: the crack must come right after that, with only a
  // quiet lead-in before it.
  const Sound& totem = *find_sound("totem_shatter");
  float lead = rms(totem, 0.0f, 0.34f), crack = rms(totem, 0.355f, 0.45f);
  EXPECT_GT(lead, 0.0f);
  EXPECT_LT(lead, 0.1f * crack);
  EXPECT_GT(crack, 0.1f);

  // The waking spider moves its clip on to 1.5 s; played from there or from the top it
  // still skitters.
  const Sound& spider = *find_sound("spider_sound");
  EXPECT_GT(spider.seconds(), 2.5f);
  for (float t : {0.0f, 0.5f, 1.5f, 2.0f}) EXPECT_GT(rms(spider, t, t + 0.25f), 0.02f) << t;

  // Each letter restarts the typing clip somewhere in its first fifth: the click is there
  // at every such start, not just at the very first sample.
  const Sound& typing = *find_sound("typing");
  float fifth = typing.seconds() * 0.2f;
  float loudest = rms(typing, 0.0f, fifth);
  for (float t = 0.0f; t < fifth; t += 0.002f) EXPECT_GT(rms(typing, t, t + 0.002f), 0.3f * loudest) << t;
}

// The length table lets a voice know when it ends without the clip being made; a stale entry
// would end a sound early or late once the clip is made.
TEST(NightSounds, KnownLengthsMatchTheClips) {
  std::string fix;
  for (const auto& [name, snd] : night_sounds()) {
    std::size_t frames = 0;
    if (!known_sound_length(name, frames) || frames != snd.samples.size())
      fix += "    {\"" + name + "\", " + std::to_string(snd.samples.size()) + "},\n";
  }
  EXPECT_TRUE(fix.empty()) << "sound_lengths.cpp wants these entries:\n" << fix;
  std::size_t frames = 0;
  EXPECT_FALSE(known_sound_length("no such sound", frames));
}

TEST(NightSounds, GenerationIsDeterministicAndMatchesTheGoldenTable) {
  auto a = generate_night_sounds();
  auto b = generate_night_sounds();
  ASSERT_EQ(a.size(), b.size());
  std::vector<std::string> lines;
  for (const auto& [name, s] : a) {
    EXPECT_EQ(sound_hash(s), sound_hash(b.at(name))) << name;
    EXPECT_EQ(sound_hash(s), sound_hash(*find_sound(name))) << name;  // cached = fresh
    char buf[32];
    std::snprintf(buf, sizeof buf, "%016llx", (unsigned long long)sound_hash(s));
    lines.push_back(name + " " + buf);
  }
  // The hash covers what is heard: a changed sample or loop flag changes it.
  Sound s = a.at("ui_click"), t = s;
  t.samples[100] += 0.01f;
  EXPECT_NE(sound_hash(s), sound_hash(t));
  t = s;
  t.loop = !t.loop;
  EXPECT_NE(sound_hash(s), sound_hash(t));

  if (const char* up = std::getenv("TW_UPDATE_GOLDEN"); up && std::string(up) == "1") {
    std::ofstream out(golden_path());
    ASSERT_TRUE(out) << "cannot write " << golden_path();
    for (const auto& l : lines) out << l << "\n";
    GTEST_SKIP() << "golden hashes rewritten to " << golden_path();
  }
  std::ifstream in(golden_path());
  ASSERT_TRUE(in) << "missing " << golden_path() << " (run with TW_UPDATE_GOLDEN=1)";
  std::vector<std::string> golden;
  for (std::string l; std::getline(in, l);)
    if (!l.empty()) golden.push_back(l);
  std::sort(golden.begin(), golden.end());
  std::vector<std::string> diff;
  std::set_symmetric_difference(lines.begin(), lines.end(), golden.begin(), golden.end(), std::back_inserter(diff));
  for (const auto& d : diff) ADD_FAILURE() << "changed or missing: " << d;
}

TEST(WavWrite, WritesMono16BitPcmAndRefusesWhatItCannotWrite) {
  auto dir = std::filesystem::temp_directory_path() / ("tw_sound_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "clip.wav").string();

  Sound s;
  s.rate = 22050;
  s.samples = {0.0f, 0.5f, -1.0f, 1.7f, -3.0f, std::nanf("")};
  ASSERT_TRUE(write_wav(s, path));
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(f.size(), 44u + 2u * s.samples.size());
  auto u32 = [&](std::size_t o) { return f[o] | (f[o + 1] << 8) | (f[o + 2] << 16) | (unsigned(f[o + 3]) << 24); };
  auto i16 = [&](std::size_t o) { return short(f[o] | (f[o + 1] << 8)); };
  EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "RIFF");
  EXPECT_EQ(u32(4), f.size() - 8);
  EXPECT_EQ(std::string(f.begin() + 8, f.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(i16(20), 1);       // PCM
  EXPECT_EQ(i16(22), 1);       // mono
  EXPECT_EQ(u32(24), 22050u);  // rate
  EXPECT_EQ(u32(28), 44100u);  // bytes a second
  EXPECT_EQ(i16(34), 16);      // bits
  EXPECT_EQ(std::string(f.begin() + 36, f.begin() + 40), "data");
  EXPECT_EQ(u32(40), 2u * s.samples.size());
  // In range as is; out of range clipped; not a number as silence.
  const short want[] = {0, 16384, -32767, 32767, -32767, 0};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(i16(44 + 2 * i), want[i]) << i;

  tw::log_clear();
  Sound empty;
  EXPECT_FALSE(write_wav(empty, (dir / "empty.wav").string()));
  Sound no_rate = s;
  no_rate.rate = 0;
  EXPECT_FALSE(write_wav(no_rate, (dir / "no_rate.wav").string()));
  EXPECT_FALSE(write_wav(s, (dir / "missing_dir" / "x.wav").string()));
  EXPECT_FALSE(std::filesystem::exists(dir / "empty.wav"));
  EXPECT_TRUE(logged("write_wav"));
  std::filesystem::remove_all(dir);
}
