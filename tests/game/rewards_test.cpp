// The soul reward screen as the game builds it and the fireworks, on the real runtime headless:
// banking at once, the speed-ups by click, touch and Space, the souls' pacing and collection,
// the finale reaching home at any frame rate, the fireworks' random draws, and the screen's
// frames drawn and measured against the flash limits.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/audio_service.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/files.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/core/random.hpp"
#include "platform/core/scene_fade.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/renderer.hpp"
#include "progression/fireworks.hpp"
#include "progression/soul_counter.hpp"
#include "scenes/count_rewards_scene.hpp"

namespace {

constexpr double kDt = 1.0 / 60.0;

int count_logged(const std::string& part) {
  int n = 0;
  for (const auto& l : tw::log_lines()) n += l.text.find(part) != std::string::npos;
  return n;
}

// The reward screen with a store in a file, so a test can tell what reached the disk.
struct RewardScreen : ::testing::Test {
  tw::Engine engine;
  tw::AudioService audio;
  tw::FailingFileSystem fs;
  std::string path;
  std::unique_ptr<tw::Prefs> store;

  void SetUp() override {
    tw::log_set_echo(false);
    tw::log_clear();
    path = ::testing::TempDir() + "rewards_test_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json";
    std::remove(path.c_str());
    store = std::make_unique<tw::Prefs>(path, fs);
    tw::set_prefs(store.get());
    engine.add_service(&audio);
    register_count_rewards_scene(engine);
    engine.register_scene("BedRoom", [](tw::Scene& s) { s.create_object("Home"); });
  }
  void TearDown() override {
    engine.remove_service(&audio);
    tw::set_prefs(nullptr);
    std::remove(path.c_str());
  }

  void night_ended(int level, int dogs, int souls) {
    store->set_int("Level", level);
    store->set_int("DogsKilled", dogs);
    store->set_int("Souls", souls);
  }
  SoulCounter& open() {
    EXPECT_TRUE(engine.load_now("CountRewards"));
    engine.frame(kDt);
    return *engine.scene()->find("SoulCounter")->get_component<SoulCounter>();
  }
  int on_disk(const char* key) const {
    tw::FailingFileSystem reader;
    tw::Prefs again(path, reader);
    return again.get_int(key, -12345);
  }
  int souls_in_flight() const {
    int n = 0;
    engine.scene()->visit_objects([&](tw::GameObject& g) { n += g.name == "SmallSoul(Clone)" && !g.destroying(); });
    return n;
  }
  void click() {
    engine.input().push_mouse_button(true);
    engine.frame(kDt);
    engine.input().push_mouse_button(false);
    engine.frame(kDt);
  }
};

TEST_F(RewardScreen, BanksTheRewardAtOnceAndASecondVisitOnlyTheNightsPart) {
  night_ended(2, 3, 5);
  SoulCounter& sc = open();
  EXPECT_EQ(sc.dogsKilled, 3);
  EXPECT_EQ(sc.level, 2);
  EXPECT_EQ(sc.totalSouls, 11);
  EXPECT_EQ(store->get_int("Souls"), 16);
  EXPECT_EQ(on_disk("Souls"), 16);  // leaving now keeps it
  EXPECT_EQ(on_disk("DogsKilled"), 0);
  EXPECT_EQ(count_logged("Souls: 16"), 1);
  EXPECT_EQ(souls_in_flight(), 0);

  // Opened again without a night in between: the kills were used up.
  SoulCounter& again = open();
  EXPECT_EQ(again.totalSouls, 8);
  EXPECT_EQ(on_disk("Souls"), 24);
}

TEST_F(RewardScreen, ClicksSpaceAndTouchesSpeedUpTwiceAtMost) {
  struct Case {
    const char* name;
    int kind;  // 0 mouse clicks, 1 Space, 2 a touch held two frames and then a click
    float c1, c2;
    float pitch;
  };
  const Case cases[] = {
      {"two clicks", 0, 4, 25, 4},
      {"Space twice", 1, 4, 25, 4},
      {"a held touch counts once and uses up the second", 2, 4, 4, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    night_ended(2, 3, 0);
    SoulCounter& sc = open();
    tw::AudioSource& chorus = *sc.chorus;
    tw::Input& in = engine.input();
    auto tap = [&] {
      if (k.kind == 1) {
        in.push_key(tw::Key::Space, true);
        engine.frame(kDt);
        in.push_key(tw::Key::Space, false);
        engine.frame(kDt);
      } else {
        click();
      }
    };
    if (k.kind == 2) {
      in.push_touch(1, {600, 300}, tw::TouchPhase::Began);
      engine.frame(kDt);
      EXPECT_NEAR(sc.c, 4, 0.05);
      engine.frame(kDt);  // still down: the second count goes without effect
      in.push_touch(1, {600, 300}, tw::TouchPhase::Ended);
      engine.frame(kDt);
      engine.frame(kDt);
      EXPECT_EQ(sc.iter, 3);
    } else {
      tap();
      EXPECT_NEAR(sc.c, k.c1, 0.05);
    }
    tap();
    EXPECT_NEAR(sc.c, k.c2, 0.5);
    tap();  // a third never counts
    EXPECT_NEAR(sc.c, k.c2, 0.5);
    EXPECT_EQ(sc.iter, 3);
    EXPECT_FLOAT_EQ(chorus.pitch, k.pitch);
  }
}

TEST_F(RewardScreen, OneSoulComesAfterTheWholeTimeAndKeepsItsSprite) {
  night_ended(0, 1, 0);  // a reward of 1
  SoulCounter& sc = open();
  ASSERT_EQ(sc.totalSouls, 1);
  engine.run_frames(static_cast<int>(sc.time / kDt) - 3);
  EXPECT_EQ(souls_in_flight(), 0);
  engine.run_frames(4);
  ASSERT_EQ(souls_in_flight(), 1);
  ASSERT_EQ(sc.smallSouls.size(), 1u);
  engine.run_frames(10);
  tw::GameObject* soul = sc.smallSouls.empty() ? nullptr : sc.smallSouls.front().get();
  ASSERT_NE(soul, nullptr);
  EXPECT_NE(soul->get_component<tw::SpriteRenderer>()->sprite, nullptr);
  EXPECT_EQ(sc.currentSouls, 0);
}

TEST_F(RewardScreen, WhileTwoOrMoreFlyTheFirstIsUndrawn) {
  night_ended(2, 0, 0);
  SoulCounter& sc = open();
  while (sc.smallSouls.size() < 3) engine.frame(kDt);
  engine.frame(kDt);
  EXPECT_EQ(sc.smallSouls[0]->get_component<tw::SpriteRenderer>()->sprite, nullptr);
  EXPECT_NE(sc.smallSouls[1]->get_component<tw::SpriteRenderer>()->sprite, nullptr);
}

// Every soul is counted, the light reaches its brightness, one burst of twelve goes up and the
// screen reaches home: at 60 and at 10 frames a second, slow or sped up before the souls were
// all spawned (the circle then passes below every window long before the last soul comes, and
// at 10 frames a second one frame moves it by 2.5).
TEST_F(RewardScreen, TheFinaleComesOnceAndReachesHomeAtAnyFrameRateAndSpeed) {
  struct Case {
    double dt;
    int taps;
    double most_seconds;
  };
  const Case cases[] = {{kDt, 0, 22}, {kDt, 2, 8}, {0.1, 0, 22}, {0.1, 2, 8}};
  for (const Case& k : cases) {
    SCOPED_TRACE("dt " + std::to_string(k.dt) + ", taps " + std::to_string(k.taps));
    night_ended(2, 7, 0);
    SoulCounter& sc = open();
    for (int i = 0; i < k.taps; ++i) {
      engine.input().push_mouse_button(true);
      engine.frame(k.dt);
      engine.input().push_mouse_button(false);
      engine.frame(k.dt);
    }
    const float brightness = static_cast<float>(sc.brightness);
    std::set<std::uint32_t> fireworks;
    std::string balance;
    double t = 0;
    float lastIntensity = 0;
    while (engine.scene_name() == "CountRewards" && t < k.most_seconds) {
      engine.scene()->visit_objects([&](tw::GameObject& g) {
        if (g.name == "Firework(Clone)") fireworks.insert(g.handle().index * 0x10000u + g.handle().gen);
      });
      lastIntensity = sc.soulLight ? sc.soulLight->intensity : lastIntensity;
      if (sc.moneyText && sc.moneyText->game_object().active_in_hierarchy()) balance = sc.moneyText->text;
      EXPECT_LE(sc.currentSouls, sc.totalSouls);
      engine.frame(k.dt);
      t += k.dt;
    }
    EXPECT_EQ(engine.scene_name(), "BedRoom");
    EXPECT_FLOAT_EQ(lastIntensity, brightness);
    EXPECT_EQ(balance, "+15\nSouls: 15");
    // One burst: twelve, or a few less when the fade home starts before the last ones went
    // up (at 10 frames a second and c = 25 they come one a frame, for 1.2 s).
    EXPECT_LE(fireworks.size(), 12u);
    EXPECT_GE(fireworks.size(), k.dt > kDt ? 10u : 12u);
    engine.run_frames(70);  // the fade in
  }
}

TEST_F(RewardScreen, NoRewardShowsNothingAndStillGoesHome) {
  night_ended(0, 0, 7);  // no stored night
  SoulCounter& sc = open();
  EXPECT_EQ(sc.totalSouls, 0);
  EXPECT_EQ(count_logged("Wrong money value"), 1);
  EXPECT_EQ(store->get_int("Souls"), 7);
  int seen = 0;
  for (int i = 0; i < 4 * 60 && engine.scene_name() == "CountRewards"; ++i) {
    engine.frame(kDt);
    seen += souls_in_flight();
    engine.scene()->visit_objects([&](tw::GameObject& g) { seen += g.name == "Firework(Clone)"; });
    if (engine.scene_name() == "CountRewards" && i == 60) {
      tw::GameObject* label = engine.scene()->find("Balance");
      ASSERT_NE(label, nullptr);
      EXPECT_TRUE(label->active_in_hierarchy());
      EXPECT_EQ(label->get_component<tw::Text>()->text, "Souls: 7");
    }
  }
  EXPECT_EQ(seen, 0);
  EXPECT_EQ(engine.scene_name(), "BedRoom");
}

// A damaged store's absurd kill count is banked whole, but only so many souls fly: the screen
// still ends in its usual time.
TEST_F(RewardScreen, AHugeRewardIsBankedWholeAndShownInPart) {
  night_ended(2, 100000, 0);
  SoulCounter& sc = open();
  EXPECT_EQ(store->get_int("Souls"), 100008);
  EXPECT_EQ(count_logged("100008 souls banked, 300 of them shown"), 1);
  int most = 0;
  for (int i = 0; i < 25 * 60 && engine.scene_name() == "CountRewards"; ++i) {
    most = std::max(most, souls_in_flight());
    EXPECT_LE(sc.currentSouls, SoulCounter::kMostSoulsShown);
    engine.frame(kDt);
  }
  EXPECT_GT(most, 100);
  EXPECT_LE(most, SoulCounter::kMostSoulsShown);
  EXPECT_EQ(engine.scene_name(), "BedRoom");
}

TEST_F(RewardScreen, BadStoredKillsAndAMissingTemplateAreSurvived) {
  night_ended(2, -40, 3);
  SoulCounter& sc = open();
  EXPECT_EQ(count_logged("stored DogsKilled -40 is below 0"), 1);
  EXPECT_EQ(sc.totalSouls, 8);
  EXPECT_EQ(store->get_int("Souls"), 11);

  // Built without its soul template the screen banks all the same and goes home.
  night_ended(2, 1, 0);
  engine.register_scene("Broken", [](tw::Scene& s) {
    build_count_rewards_scene(s);
    s.find("SoulCounter")->get_component<SoulCounter>()->smallSoulPrefarb = nullptr;
  });
  ASSERT_TRUE(engine.load_now("Broken"));
  engine.run_frames(4 * 60);
  EXPECT_EQ(store->get_int("Souls"), 9);
  EXPECT_EQ(count_logged("no small soul template"), 1);
  EXPECT_EQ(engine.scene_name(), "BedRoom");

  // The template gone before the first soul: the spawning stops and the finale still comes.
  engine.run_frames(70);
  SoulCounter& cut = open();
  cut.smallSoulPrefarb = nullptr;
  engine.run_frames(7 * 60);
  EXPECT_EQ(engine.scene_name(), "BedRoom");
}

// ---------------------------------------------------------------------------------------------
// Fireworks on a launcher of their own.

struct Fireworks : ::testing::Test {
  tw::Engine engine;
  tw::Scene* s = nullptr;
  FireworkLauncher* launcher = nullptr;
  tw::GameObject* tmpl = nullptr;
  // Spawn frame and copy of every firework seen, in spawn order.
  std::vector<std::pair<int, tw::Ref<fireWork>>> seen;
  int frame = 0;

  void SetUp() override {
    tw::log_set_echo(false);
    s = &engine.load_empty("FireworkTest");
    tw::GameObject& t = s->create_template("Firework");
    t.add_component<tw::SpriteRenderer>().color = {0.9f, 0.8f, 0.7f, 0.5f};
    auto& fw = t.add_component<fireWork>();
    fw.explosionHeight = 4;
    tmpl = &t;
    tw::GameObject& l = s->create_object("Launcher");
    l.transform().set_position({2, -3, 0});
    launcher = &l.add_component<FireworkLauncher>();
    launcher->firework = &t;
    launcher->spawnX = 1;
    launcher->spawnY = 0.5f;
    launcher->lifeTime = 1;
    launcher->spawnSpeed = 3;
    s->load();
    engine.frame(kDt);
  }
  // One frame, then note the fireworks made in it.
  void step() {
    engine.frame(kDt);
    ++frame;
    collect();
  }
  void collect() {
    for (tw::GameObject* ch : launcher->game_object().children()) {
      fireWork* f = ch->get_component<fireWork>();
      bool known = false;
      for (auto& [at, r] : seen) known = known || r.get() == f;
      if (f && !known) seen.emplace_back(frame, f);
    }
  }
};

TEST_F(Fireworks, WithoutSpreadEveryFireworkIsTheSameAndEvenlySpaced) {
  launcher->LaunchFireworksBurst(4, 0.25f, 0);
  collect();
  for (int i = 0; i < 60; ++i) step();
  ASSERT_EQ(seen.size(), 4u);
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].first, static_cast<int>(i) * 15);  // 0.25 s apart
  }
  // The last one, launched at frame 45: in flight 15 frames later, at (3, -2.5) + its rise.
  fireWork& last = *seen[3].second;
  EXPECT_EQ(last.startPos, (tw::Vec2{3, -2.5f}));
  EXPECT_EQ(last.game_object().transform().local_scale(), (tw::Vec3{1, 1, 1}));
  EXPECT_FLOAT_EQ(last.speed, 3);
  EXPECT_FLOAT_EQ(last.explosionAfterTime, 1);
  EXPECT_EQ(last.fireworkState, fireWork::fireworkStates::idle);
  EXPECT_NEAR(last.game_object().transform().position().y, -2.5f + 3 * 15 * kDt, 1e-3);
  EXPECT_EQ(last.game_object().get_component<tw::SpriteRenderer>()->color, (tw::Color{0.9f, 0.8f, 0.7f, 0.5f}));
  // It bursts once its flight passes a second (60 frames are exactly one), and is gone 1.33 s
  // after.
  fireWork& first = *seen[0].second;
  EXPECT_EQ(first.fireworkState, fireWork::fireworkStates::idle);
  step();
  EXPECT_EQ(first.fireworkState, fireWork::fireworkStates::explosion);
  EXPECT_NEAR(first.timer, 1.0, kDt + 1e-4);
  for (int i = 0; i < 78; ++i) step();
  EXPECT_TRUE(seen[0].second);
  for (int i = 0; i < 3; ++i) step();
  EXPECT_FALSE(seen[0].second);
}

TEST_F(Fireworks, BurstByHeightAndANegativeFlightTimeBurstAtOnce) {
  struct Case {
    const char* name;
    float spawnY, lifeTime, lifeOffset;
    int burstFrame;  // frames of flight before it bursts
  };
  const Case cases[] = {
      {"by height: rises 4.5 units at 3 a second", 2.5f, 0, 0, 90},
      {"launched above the height", 8, 0, 0, 1},
      {"negative flight time", 0.5f, -0.4f, 0, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (tw::GameObject* ch : launcher->game_object().children()) s->destroy(*ch);
    step();
    seen.clear();
    frame = 0;
    launcher->spawnY = k.spawnY;
    launcher->lifeTime = k.lifeTime;
    launcher->lifeOffsetTime = k.lifeOffset;
    launcher->LaunchFireworksBurst(1, 10, 0);
    collect();
    ASSERT_EQ(seen.size(), 1u);
    fireWork& f = *seen[0].second;
    int burst = -1;
    for (int i = 1; i <= 100 && burst < 0; ++i) {
      step();
      if (f.fireworkState == fireWork::fireworkStates::explosion) burst = i;
    }
    EXPECT_NEAR(burst, k.burstFrame, 1);
    if (k.burstFrame > 1) {
      EXPECT_GE(f.game_object().transform().position().y, 4.0f);
    }
    launcher->stop_all_sequences();
  }
}

TEST_F(Fireworks, NoFireworksEndsAtOnce) {
  const std::size_t before = s->sequence_count();
  launcher->LaunchFireworksBurst(0, 0.1f, 0.3f);
  EXPECT_EQ(s->sequence_count(), before);
  step();
  EXPECT_TRUE(launcher->game_object().children().empty());
}

// The draws in their order (position x, y, size, speed, flight time, tint: case, r1, r2, then
// the spacing) replayed on a copy of the generator, at the reward screen's spacing for c = 1 and
// c = 4. A spacing at or below zero waits one frame.
TEST_F(Fireworks, RandomDrawsComeInOrderAndTheSpacingFollowsTheSpeedUp) {
  launcher->spawnOffsetX = 2;
  launcher->spawnOffsetY = 0.5f;
  launcher->spawnOffsetSize = 0.3f;
  launcher->spawnOffsetSpeed = 1;
  launcher->lifeTime = 5;  // none bursts during the test
  launcher->lifeOffsetTime = 0.5f;
  launcher->randomizeColor = true;
  std::set<int> cases;
  for (float c : {1.0f, 4.0f}) {
    for (std::uint64_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE("c " + std::to_string(c) + ", seed " + std::to_string(seed));
      for (tw::GameObject* ch : launcher->game_object().children()) s->destroy(*ch);
      step();
      seen.clear();
      frame = 0;
      tw::random().set_seed(seed);
      tw::Random replay = tw::random();
      const float delay = 0.1f / c, spread = 0.3f / c;
      launcher->LaunchFireworksBurst(12, delay, spread);
      collect();
      for (int i = 0; i < 600 && seen.size() < 12; ++i) step();
      ASSERT_EQ(seen.size(), 12u);  // all alive: none bursts before 4.5 s
      double due = 0;               // seconds after the first spawn when the next one is due
      int prev = 0;
      for (std::size_t i = 0; i < seen.size(); ++i) {
        fireWork& f = *seen[i].second;
        const float x = 1 + replay.range(-2.0f, 2.0f) + 2, y = 0.5f + replay.range(-0.5f, 0.5f) - 3;
        EXPECT_NEAR(f.startPos.x, x, 1e-5);
        EXPECT_NEAR(f.startPos.y, y, 1e-5);
        const float size = 1 + replay.range(-0.3f, 0.3f);
        EXPECT_FLOAT_EQ(f.game_object().transform().local_scale().x, size);
        EXPECT_FLOAT_EQ(f.speed, 3 + replay.range(-1.0f, 1.0f));
        EXPECT_FLOAT_EQ(f.explosionAfterTime, 5 + replay.range(-0.5f, 0.5f));
        const int k = replay.range(1, 4);
        const float r1 = replay.range(0.0f, 0.2f), r2 = replay.range(0.0f, 0.2f);
        cases.insert(k);
        const tw::Color want = k == 1   ? tw::Color{0.9f, 0.8f - r1, 0.7f - r2, 1}
                               : k == 2 ? tw::Color{-r1, 0.8f, 0.7f - r2, 1}
                                        : tw::Color{-r1, 0.8f - r2, 0.7f, 1};
        const tw::Color got = f.game_object().get_component<tw::SpriteRenderer>()->color;
        EXPECT_FLOAT_EQ(got.r, want.r);
        EXPECT_FLOAT_EQ(got.g, want.g);
        EXPECT_FLOAT_EQ(got.b, want.b);
        EXPECT_FLOAT_EQ(got.a, 1);
        // This one came on the first frame at or after it was due, and never in the frame of
        // the one before.
        const int at = seen[i].first;
        if (i > 0) {
          EXPECT_GT(at, prev);
          EXPECT_GE(at * kDt, due - 1e-4);
          EXPECT_LT(at * kDt, std::max(due, prev * kDt) + kDt + 1e-4);
        }
        prev = at;
        const float wait = delay + replay.range(-spread, spread);
        due = at * kDt + wait;
      }
    }
  }
  EXPECT_EQ(cases, (std::set<int>{1, 2, 3}));
}

// ---------------------------------------------------------------------------------------------
// The screen's frames against the flash limits: at most 3 flashes in any second, no saturated
// red. A flash is a pair of opposite changes of relative luminance of 0.10 or more where the
// darker state is below 0.80, measured on the mean of each region: the whole frame, and cells
// of an 8 x 6 grid (a little smaller than a quarter of a 10-degree field on a phone held at
// reading distance) and the same grid shifted by half a cell.

double linear(int v) {
  const double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

struct Region {
  int x0, y0, x1, y1;
  std::vector<double> lum;  // per frame
};

// Transitions: a swing of 0.10 or more from the last extreme, alternating in direction.
std::vector<int> transitions(const std::vector<double>& l) {
  std::vector<int> at;
  if (l.empty()) return at;
  double lo = l[0], hi = l[0];
  int dir = 0;  // +1 after a rise, -1 after a fall
  for (int i = 1; i < static_cast<int>(l.size()); ++i) {
    const double v = l[static_cast<std::size_t>(i)];
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    if (dir != 1 && v - lo >= 0.10 && lo < 0.80) {
      at.push_back(i);
      dir = 1;
      hi = v;
    } else if (dir != -1 && hi - v >= 0.10 && v < 0.80) {
      at.push_back(i);
      dir = -1;
      lo = v;
    }
  }
  return at;
}

TEST(FlashCounter, CountsOnlyFlashSizedSwingsOfDarkStates) {
  struct Case {
    const char* name;
    double low, high;  // the two states
    int period;        // frames of one cycle (low then high)
    int transitions;   // in two seconds
  };
  const Case cases[] = {
      {"5 Hz strobe", 0.05, 0.35, 12, 19},
      {"a slow 0.5 Hz swing", 0.0, 0.2, 120, 1},
      {"a ripple below 0.10", 0.1, 0.19, 6, 0},
      {"bright states only", 0.82, 1.0, 6, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<double> l;
    for (int i = 0; i < 120; ++i) l.push_back((i % k.period) < k.period / 2 ? k.low : k.high);
    EXPECT_EQ(static_cast<int>(transitions(l).size()), k.transitions);
  }
  // A fade counts by its whole change, not by its steps: 0.3 over 30 frames, and back.
  std::vector<double> fade;
  for (int i = 0; i <= 30; ++i) fade.push_back(0.01 * i);
  for (int i = 30; i >= 0; --i) fade.push_back(0.01 * i);
  EXPECT_EQ(transitions(fade).size(), 2u);
}

struct FlashCheck : RewardScreen {
  std::unique_ptr<tw::Renderer> renderer;
  static constexpr int kW = 320, kH = 180;

  void SetUp() override {
    RewardScreen::SetUp();
    tw::RendererDef d;
    d.logical_w = kW;
    d.logical_h = kH;
    d.window = false;
    renderer = tw::Renderer::create(d);
    ASSERT_TRUE(renderer);
    engine.add_service(renderer.get());
  }
  void TearDown() override {
    if (renderer) engine.remove_service(renderer.get());
    tw::set_sorting_layers({"Default"});
    RewardScreen::TearDown();
  }
};

TEST_F(FlashCheck, TheRewardScreenNeverFlashesWhateverTheSpeedUp) {
  struct Case {
    const char* name;
    double tapAt;  // seconds after opening for two taps; below 0: none
    int dogs = 12;
  };
  // Late taps, just after the finale starts, give the fastest fireworks (c near 100): they
  // burst almost together. Without taps they burst one after another, about ten a second. With
  // the most souls shown the soul light's pulse is at its fastest (about 10 a second).
  const Case cases[] = {{"no taps", -1},
                        {"two taps at once", 0.05},
                        {"two taps in the finale", -2},
                        {"the most souls shown", -1, SoulCounter::kMostSoulsShown - 8}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    night_ended(2, k.dogs, 0);
    ASSERT_TRUE(engine.load_now("CountRewards"));
    // Held weakly: the counter goes with its scene.
    tw::Ref<SoulCounter> sc = engine.scene()->find("SoulCounter")->get_component<SoulCounter>();
    std::vector<Region> regions{{0, 0, kW, kH, {}}};
    const int cw = kW / 8, ch = kH / 6;
    for (int shift = 0; shift < 2; ++shift)
      for (int y = shift * ch / 2; y + ch <= kH; y += ch)
        for (int x = shift * cw / 2; x + cw <= kW; x += cw) regions.push_back({x, y, x + cw, y + ch, {}});
    double lut[256];
    for (int i = 0; i < 256; ++i) lut[i] = linear(i);
    std::vector<double> pixel(static_cast<std::size_t>(kW) * kH);
    int frames = 0, red = 0, tapped = 0, finaleFrames = 0;
    float finalC = 0;
    for (; frames < 40 * 60 && engine.scene_name() == "CountRewards"; ++frames) {
      const double t = frames * kDt;
      bool tap = false;
      if (k.tapAt >= 0 && t >= k.tapAt && tapped < 4) tap = true;
      if (k.tapAt == -2 && sc && sc->finaleStarted() && ++finaleFrames > 3 && tapped < 4) tap = true;
      if (tap) {
        engine.input().push_mouse_button(tapped % 2 == 0);
        ++tapped;
      }
      engine.frame(kDt);
      if (sc && sc->finaleStarted()) finalC = sc->c;
      std::vector<std::uint8_t> rgba;
      int w = 0, h = 0;
      ASSERT_TRUE(renderer->read_frame(rgba, w, h));
      ASSERT_EQ(w, kW);
      ASSERT_EQ(h, kH);
      for (std::size_t i = 0; i < pixel.size(); ++i) {
        const std::uint8_t* p = &rgba[i * 4];
        pixel[i] = 0.2126 * lut[p[0]] + 0.7152 * lut[p[1]] + 0.0722 * lut[p[2]];
        const int sum = p[0] + p[1] + p[2];
        red += p[0] > 80 && p[0] * 10 >= sum * 8;
      }
      for (Region& r : regions) {
        double sum = 0;
        for (int y = r.y0; y < r.y1; ++y)
          for (int x = r.x0; x < r.x1; ++x) sum += pixel[static_cast<std::size_t>(y) * kW + x];
        r.lum.push_back(sum / ((r.x1 - r.x0) * (r.y1 - r.y0)));
      }
    }
    EXPECT_EQ(engine.scene_name(), "BedRoom") << "after " << frames << " frames";
    if (k.tapAt == -2) {
      EXPECT_GT(finalC, 50);
    }
    EXPECT_EQ(red, 0) << "saturated red pixels";
    int worstPerSecond = 0;
    double biggestSwing = 0, widestRange = 0;
    for (const Region& r : regions) {
      const std::vector<int> at = transitions(r.lum);
      for (std::size_t i = 0; i < at.size(); ++i) {
        int n = 0;
        for (std::size_t j = i; j < at.size() && at[j] - at[i] < 60; ++j) ++n;
        worstPerSecond = std::max(worstPerSecond, n);
      }
      for (std::size_t i = 1; i < r.lum.size(); ++i)
        biggestSwing = std::max(biggestSwing, std::fabs(r.lum[i] - r.lum[i - 1]));
      const auto [lo, hi] = std::minmax_element(r.lum.begin(), r.lum.end());
      widestRange = std::max(widestRange, *hi - *lo);
    }
    // Three flashes are six transitions.
    EXPECT_LE(worstPerSecond, 6);
    std::printf(
        "[ %s ] %d frames, fireworks at c = %.1f, most transitions in a second %d, largest change "
        "between two frames %.3f, widest range of a region %.3f\n",
        k.name, frames, finalC, worstPerSecond, biggestSwing, widestRange);
    engine.run_frames(70);
  }
}

}  // namespace
