// The night scene as the game builds it, from the committed forest map, on the real runtime
// headless: what it holds, the night's row in place before any start, the placement and the
// spawn counter, walking, dogs, striking a totem, the desktop keys, the end of a night, and the
// built-in forest when the map cannot be read.
#include "scenes/gameplay_scene.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "content/fallback_forest.hpp"
#include "content/map_data.hpp"
#include "platform/audio/audio_service.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/nav/agent.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/ui.hpp"
#include "play/gameplay_manager.hpp"
#include "play/movement.hpp"
#include "play/sprint.hpp"
#include "progression/revive_manager.hpp"
#include "world/camera_follow.hpp"
#include "world/dog_spawner.hpp"
#include "world/golem.hpp"
#include "world/look_at.hpp"
#include "world/render.hpp"
#include "world/totem.hpp"

namespace {

constexpr double kDt = 1.0 / 60.0;

struct GameplayScene : ::testing::Test {
  tw::Engine engine;
  tw::AudioService audio;
  tw::Prefs mem;
  std::string mapPath = tw::content::default_forest_map_path();
  tw::content::ForestMap map;

  void SetUp() override {
    tw::log_set_echo(false);
    tw::log_clear();
    tw::set_prefs(&mem);
    engine.add_service(&audio);
    tw::set_audio_volume(1);
    std::string error;
    ASSERT_TRUE(tw::content::load_forest_map(mapPath, map, error)) << error;
    engine.register_scene("Gameplay", [this](tw::Scene& s) { build_gameplay_scene(s, mapPath); });
    engine.register_scene("CountRewards", [](tw::Scene&) {});
    engine.register_scene("BedRoom", [](tw::Scene&) {});
  }
  void TearDown() override {
    engine.remove_service(&audio);
    tw::set_prefs(nullptr);
    tw::set_audio_volume(1);
  }

  tw::Scene& night(int n) {
    mem.set_int("Level", n);
    EXPECT_TRUE(engine.load_now("Gameplay"));
    return *engine.scene();
  }
  tw::GameObject& find(const char* name) {
    tw::GameObject* g = engine.scene()->find(name, true);
    EXPECT_NE(g, nullptr) << name;
    return *g;
  }
  movement& player() { return *find("Player").get_component<movement>(); }
  void quiet_giants() {
    for (const char* g : {"Giant1", "Giant2"}) find(g).set_active(false);
  }
  tw::Vec2 player_pos() { return find("Player").transform().position().xy(); }
  void teleport(tw::Vec2 p) {
    auto* rb = find("Player").get_component<tw::Rigidbody2D>();
    rb->set_position(p);
  }
  int errors() const {
    int e = 0;
    for (const auto& l : tw::log_lines()) e += l.level == tw::LogLevel::Error;
    return e;
  }
};

TEST_F(GameplayScene, HoldsEveryNamedPartWithTheMapsMarkersAndFairTouchTargets) {
  tw::Scene& s = night(1);
  EXPECT_EQ(errors(), 0);
  tw::GameObject& p = find("Player");
  EXPECT_EQ(p.tag, "Player");
  EXPECT_NE(p.get_component<tw::Rigidbody2D>(), nullptr);
  EXPECT_NE(p.get_component<ReviveManager>(), nullptr);
  tw::GameObject* weapon = s.find_path("Player/Weapon", true);
  ASSERT_NE(weapon, nullptr);
  EXPECT_EQ(weapon->tag, "Weapon");
  EXPECT_EQ(player().axe.get(), weapon->get_component<tw::CircleCollider2D>());

  tw::GameObject& cam = find("Camera2D");
  EXPECT_NE(cam.get_component<tw::Camera>(), nullptr);
  EXPECT_NE(cam.get_component<camera>(), nullptr);
  EXPECT_NE(cam.get_component<tw::ShakeReceiver>(), nullptr);
  EXPECT_NE(cam.get_component<tw::PostProcessVolume>(), nullptr);

  // The three containers under the populator, one child per marker of the map.
  tw::GameObject& pop = find("render");
  const std::pair<const char*, std::size_t> containers[] = {{"spawnPointsTotems", map.markers.totems.size()},
                                                            {"spawnPointsSpiders", map.markers.spiders.size()},
                                                            {"spawnPointsCanons", map.markers.traps.size()}};
  for (const auto& [name, count] : containers) {
    tw::GameObject* c = pop.find_child(name);
    ASSERT_NE(c, nullptr) << name;
    EXPECT_EQ(c->children().size(), count) << name;
  }
  EXPECT_EQ(find("spawnParent").children().size(), map.spawn_points.size());

  // Every tree in a chunk under the switcher, every tree blocking.
  tw::GameObject& forest = find("Forest");
  EXPECT_NE(forest.get_component<renderUniversal>(), nullptr);
  EXPECT_NE(forest.find_child("don't disable"), nullptr);
  std::size_t trees = 0;
  for (tw::GameObject* chunk : forest.children())
    for (tw::GameObject* g : chunk->children())
      if (g->name == "tree") {
        ++trees;
        EXPECT_NE(g->get_component<tw::CircleCollider2D>(), nullptr);
      }
  EXPECT_EQ(trees, map.trees.size());
  auto* grid = s.find_object_of_type<tw::NavGridSource>();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->min.x, map.bounds.min.x);
  EXPECT_EQ(grid->max.y, map.bounds.max.y);

  // 9 mm on a 6-inch phone at 1280 x 720 is about 75 px.
  for (const char* b : {"AttackButton", "EyeButton", "ReviveButton"}) {
    auto* r = find(b).get_component<tw::RectTransform>();
    EXPECT_GE(r->size_delta.x, 75) << b;
    EXPECT_GE(r->size_delta.y, 75) << b;
  }
  auto* sprint = find("SprintButton").get_component<TouchButton>();
  ASSERT_NE(sprint, nullptr);
  EXPECT_GE(2 * sprint->size, 75);
}

// The row of the stored night is in every component before the first start, in the frame of
// the load; nights 1 and 4 differ in every column.
TEST_F(GameplayScene, TheNightsRowIsInPlaceBeforeAnyStart) {
  struct Row {
    int night, totems, spiders, canons, dogCooldown;
    float giantSpeed;
    bool secondGiant;
  };
  for (const Row& r : {Row{1, 5, 6, 0, 90, 2.75f, false}, Row{4, 9, 11, 7, 10, 3.75f, true}}) {
    SCOPED_TRACE(r.night);
    night(r.night);
    EXPECT_FALSE(player().started());
    EXPECT_EQ(find("Giant2").active_self(), r.secondGiant);
    EXPECT_FLOAT_EQ(find("Giant1").get_component<Golem>()->speed, r.giantSpeed);
    const render& pop = *find("render").get_component<render>();
    EXPECT_EQ(pop.totems, r.totems);
    EXPECT_EQ(pop.spiders, r.spiders);
    EXPECT_EQ(pop.canons, r.canons);
    EXPECT_EQ(player().pages2, r.totems);
    EXPECT_EQ(find("DogSpawner").get_component<DogSpawner>()->cooldown, r.dogCooldown);
  }
}

TEST_F(GameplayScene, MarkersAreUsedOnceEachAndTheSpawnPointCountsTheNight) {
  tw::Scene& s = night(4);
  engine.run_frames(2, kDt);
  const std::pair<const char*, const std::vector<tw::content::MapPoint>*> kinds[] = {
      {"totem", &map.markers.totems}, {"spider", &map.markers.spiders}, {"canon", &map.markers.traps}};
  const int counts[] = {9, 11, 7};
  for (int k = 0; k < 3; ++k) {
    const auto& [prefix, markers] = kinds[k];
    std::set<std::pair<float, float>> used;
    for (int i = 0; i < counts[k]; ++i) {
      tw::GameObject* g = s.find(prefix + std::to_string(i), true);
      ASSERT_NE(g, nullptr) << prefix << i;
      const tw::Vec2 at = g->transform().position().xy();
      bool on_marker = false;
      for (const auto& m : *markers) on_marker |= tw::Vec2::distance(m.pos, at) < 0.01f;
      EXPECT_TRUE(on_marker) << prefix << i;
      used.insert({at.x, at.y});
    }
    EXPECT_EQ(used.size(), static_cast<std::size_t>(counts[k])) << prefix << ": a marker used twice";
    EXPECT_EQ(s.find(prefix + std::to_string(counts[k]), true), nullptr) << prefix;
  }
  EXPECT_EQ(s.find_all_with_tag("Totem").size(), 9u);

  // One spawn point counted once, and the player stands on it.
  int total = 0;
  const tw::content::MapPoint* chosen = nullptr;
  for (const auto& sp : map.spawn_points) {
    total += mem.get_int(sp.name);
    if (mem.get_int(sp.name) == 1) chosen = &sp;
  }
  EXPECT_EQ(total, 1);
  ASSERT_NE(chosen, nullptr);
  EXPECT_LT(tw::Vec2::distance(player_pos(), chosen->pos), 0.05f);
  night(4);
  engine.run_frames(1, kDt);
  total = 0;
  for (const auto& sp : map.spawn_points) total += mem.get_int(sp.name);
  EXPECT_EQ(total, 2);
}

TEST_F(GameplayScene, ThePlayerWalksNorthWithW) {
  night(1);
  quiet_giants();
  engine.run_frames(2, kDt);
  const tw::Vec2 from = player_pos();
  engine.input().push_key(tw::Key::W, true);
  engine.run_frames(60, kDt);
  engine.input().push_key(tw::Key::W, false);
  engine.run_frames(2, kDt);
  const tw::Vec2 to = player_pos();
  // Spawn points open onto clearings: a second of walking is about 3 units.
  EXPECT_NEAR(to.y - from.y, 3.0f, 0.25f);
  EXPECT_NEAR(to.x, from.x, 0.05f);
  EXPECT_EQ(player().playerDirection, movement::Direction::North);
}

// Night 4: every 10 s, give or take the scene's 5.
TEST_F(GameplayScene, ADogArrivesWithinItsIntervalBesideThePlayer) {
  tw::Scene& s = night(4);
  quiet_giants();
  double first = -1;
  for (int f = 0; f < 16 * 60 && first < 0; ++f) {
    engine.frame(kDt);
    if (!s.find_all_with_tag("Dog").empty()) first = engine.time().time();
  }
  ASSERT_GT(first, 0) << "no dog in 16 s";
  EXPECT_GE(first, 5.0 - 0.05);
  EXPECT_LE(first, 15.0 + 0.05);
  tw::GameObject* dog = s.find_all_with_tag("Dog").front();
  EXPECT_EQ(dog->parent(), &find("DogSpawner"));
  EXPECT_NEAR(std::fabs(dog->transform().position().x - player_pos().x), 14.0f, 0.5f);
}

// Stood south of a totem facing north, Space swings; the weapon's circle lands on the totem,
// which counts once however often it is struck.
TEST_F(GameplayScene, ATotemStruckByTheWeaponCountsOnce) {
  tw::Scene& s = night(1);
  quiet_giants();
  engine.run_frames(2, kDt);
  tw::GameObject* t = s.find("totem0");
  ASSERT_NE(t, nullptr);
  const tw::Vec2 at = t->transform().position().xy();
  teleport({at.x, at.y - 1.2f});
  engine.run_frames(2, kDt);
  ASSERT_EQ(player().playerDirection, movement::Direction::North);
  for (int swing = 0; swing < 2; ++swing) {
    engine.input().push_key(tw::Key::Space, true);
    engine.frame(kDt);
    engine.input().push_key(tw::Key::Space, false);
    engine.run_frames(70, kDt);
  }
  EXPECT_TRUE(t->get_component<totem>()->shattered);
  EXPECT_EQ(t->tag, "Untagged");
  EXPECT_EQ(player().currPages, 1);
  EXPECT_EQ(s.find_all_with_tag("Totem").size(), 4u);
}

// The cone points where the giant walks: a player a few units ahead is stomped (kill code 2),
// one a few units behind is not.
TEST_F(GameplayScene, AGiantsConeKillsAheadOfItNotBehind) {
  for (float ahead : {4.0f, -4.0f}) {
    SCOPED_TRACE(ahead);
    mem.set_int("deathScene", 0);
    night(1);
    engine.run_frames(30, kDt);
    auto* g = find("Giant1").get_component<Golem>();
    const tw::Vec2 at = g->transform().position().xy();
    const tw::Vec2 dir = (at - g->lastPosition).normalized();
    ASSERT_GT(dir.length(), 0.5f);
    g->speed = 0;  // stands still, cone as it was
    teleport(at + dir * ahead);
    engine.run_frames(60, kDt);
    EXPECT_EQ(g->SelfState == Golem::states::attacking, ahead > 0);
    EXPECT_EQ(mem.get_int("deathScene"), ahead > 0 ? 2 : 0);
  }
}

TEST_F(GameplayScene, DesktopKeysCallWhatTheButtonsCall) {
  tw::Scene& s = night(1);
  quiet_giants();
  engine.run_frames(2, kDt);
  auto* eye = find("Eye").get_component<LookAt>();
  engine.input().push_key(tw::Key::E, true);
  engine.frame(kDt);
  engine.input().push_key(tw::Key::E, false);
  engine.frame(kDt);
  EXPECT_EQ(eye->currState, LookAt::States::totemsLeft);
  EXPECT_FALSE(find("EyeIcon").active_self());

  engine.input().push_key(tw::Key::LeftShift, true);
  engine.run_frames(3, kDt);
  EXPECT_TRUE(find("SprintButton").get_component<TouchButton>()->pressed);
  EXPECT_FLOAT_EQ(player().speed, player().baseSpeed * 1.5f);
  engine.input().push_key(tw::Key::LeftShift, false);
  engine.run_frames(3, kDt);
  EXPECT_FLOAT_EQ(player().speed, player().baseSpeed);

  // Enter does nothing without an offer; with one it accepts it, as the button does.
  engine.input().push_key(tw::Key::Enter, true);
  engine.frame(kDt);
  engine.input().push_key(tw::Key::Enter, false);
  EXPECT_FALSE(player().reviveAccepted);
  engine.input().push_key(tw::Key::Backspace, true);
  engine.frame(kDt);
  engine.input().push_key(tw::Key::Backspace, false);
  engine.run_frames(90, kDt);
  ASSERT_TRUE(find("ReviveButton").active_in_hierarchy());
  engine.input().push_key(tw::Key::Enter, true);
  engine.frame(kDt);
  engine.input().push_key(tw::Key::Enter, false);
  engine.run_frames(20, kDt);
  EXPECT_TRUE(player().reviveAccepted);
  EXPECT_EQ(player().playerState, movement::State::Move);
  EXPECT_FALSE(find("ReviveButton").active_in_hierarchy());
  EXPECT_FLOAT_EQ(engine.time().time_scale(), 1.0f);
  (void)s;
}

// B shatters every intact totem (a test key): night 1 ends, and the reward screen follows
// 2 real seconds later with the night stored as done.
TEST_F(GameplayScene, TheLastTotemEndsTheNightIntoTheRewardScreen) {
  night(1);
  quiet_giants();
  engine.run_frames(2, kDt);
  engine.input().push_key(tw::Key::B, true);
  engine.frame(kDt);
  engine.input().push_key(tw::Key::B, false);
  engine.frame(kDt);
  EXPECT_EQ(player().currPages, 5);
  EXPECT_EQ(player().playerState, movement::State::Freezed);
  EXPECT_EQ(mem.get_int("Level"), 2);
  EXPECT_EQ(mem.get_int("DogsKilled"), 0);
  for (int f = 0; f < 6 * 60 && engine.scene_name() == "Gameplay"; ++f) engine.frame(kDt);
  EXPECT_EQ(engine.scene_name(), "CountRewards");
}

// The map file missing or damaged: one error naming it, and the built-in forest carries the
// hardest night.
TEST_F(GameplayScene, AnUnreadableMapIsNamedOnceAndTheBuiltInForestIsPlayed) {
  for (const char* bad : {"/nonexistent/forest.json", "damaged"}) {
    SCOPED_TRACE(bad);
    tw::log_clear();
    std::string path = bad;
    if (path == "damaged") {
      path = ::testing::TempDir() + "night_damaged_forest.json";
      FILE* f = std::fopen(path.c_str(), "w");
      ASSERT_NE(f, nullptr);
      std::fputs("{\"bounds\": {\"min\": [0, 0], \"max\": [1", f);
      std::fclose(f);
    }
    mapPath = path;
    tw::Scene& s = night(4);
    int named = 0;
    for (const auto& l : tw::log_lines())
      if (l.level == tw::LogLevel::Error) named += l.text.find(path) != std::string::npos;
    EXPECT_EQ(errors(), 1);
    EXPECT_EQ(named, 1);
    quiet_giants();
    engine.run_frames(3, kDt);
    EXPECT_EQ(s.find_all_with_tag("Totem").size(), 9u);
    EXPECT_NE(s.find("canon6"), nullptr);
    EXPECT_NE(s.find("spider10"), nullptr);
  }
}

// The built-in forest keeps every rule the map loader checks (names, bounds, counts, paths).
TEST(FallbackForest, PassesTheMapLoadersChecks) {
  const tw::content::ForestMap m = tw::content::fallback_forest();
  tw::content::ForestMap back;
  std::string error;
  EXPECT_TRUE(tw::content::parse_forest_map(tw::content::forest_map_to_json(m), "fallback", back, error)) << error;
}

}  // namespace

namespace {
int playing_with_clip(tw::Scene& s, const char* clip) {
  int n = 0;
  for (tw::AudioSource* a : s.find_objects_of_type<tw::AudioSource>())
    if (a->clip && a->clip->name() == clip && a->is_playing() && !a->is_paused()) ++n;
  return n;
}
}  // namespace

// What the night sounds like, read off the audio engine's state: the forest bed from the start,
// footsteps only while walking, a running dog heard, and a creepy stinger within its first gap.
TEST_F(GameplayScene, TheNightIsHeard) {
  tw::Scene& s = night(4);
  quiet_giants();
  engine.run_frames(30, kDt);
  EXPECT_EQ(playing_with_clip(s, "wind_loop"), 1);
  EXPECT_EQ(playing_with_clip(s, "footstep_forest"), 0);  // standing still
  engine.input().push_key(tw::Key::W, true);
  engine.run_frames(20, kDt);
  EXPECT_EQ(playing_with_clip(s, "footstep_forest"), 1);
  engine.input().push_key(tw::Key::W, false);
  engine.run_frames(5, kDt);
  EXPECT_EQ(playing_with_clip(s, "footstep_forest"), 0);
  bool dog_heard = false, creepy_heard = false;
  for (int i = 0; i < 60 * 20 && !(dog_heard && creepy_heard); ++i) {
    engine.frame(kDt);
    dog_heard |= playing_with_clip(s, "dog_run") > 0;
    for (int k = 0; k < 6; ++k) {
      std::string name = "creepy_" + std::to_string(k);
      creepy_heard |= playing_with_clip(s, name.c_str()) > 0;
    }
  }
  EXPECT_TRUE(dog_heard);
  EXPECT_TRUE(creepy_heard);
}

// A map made in memory gets the reader's width limit too: the ground is tiled over the bounds.
TEST_F(GameplayScene, AMapWiderThanTheLimitBuildsTheBuiltInForest) {
  tw::content::ForestMap wide = tw::content::fallback_forest();
  wide.bounds.min = {-1e6f, -1e6f};
  engine.register_scene("Wide", [wide](tw::Scene& s) { build_gameplay_scene(s, wide); });
  mem.set_int("Level", 1);
  ASSERT_TRUE(engine.load_now("Wide"));
  EXPECT_EQ(errors(), 1);
  bool named = false;
  for (const auto& l : tw::log_lines()) named |= l.text.find("bounds too wide") != std::string::npos;
  EXPECT_TRUE(named);
  find("Player");
}
