// Placing the night's totems, spiders and traps on markers, and keeping only the player's
// neighbourhood active.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/random.hpp"
#include "world/render.hpp"
#include "world/traps.hpp"

namespace {

constexpr double kStep = 0.02;
constexpr std::uint64_t kSeed = 1234;

// Runs the placement in render on a scene holding only a world object and three templates. A test
// lays its markers and sets the wanted counts first, then calls begin; the lists are read from the
// scene at that point.
struct Population : ::testing::Test {
  tw::Engine engine;
  tw::Scene* s = nullptr;
  tw::GameObject* world = nullptr;
  render* r = nullptr;

  void SetUp() override {
    tw::log_set_echo(false);
    tw::log_clear();
    s = &engine.load_empty("PopulationTest");
    world = &s->create_object("World");
    // Away from the origin, so that mixing up local and world positions shows: a marker at (1, 1)
    // sits at (-9, 6) relative to World.
    world->transform().set_position({10, -5});
    r = &world->add_component<render>();
    r->totem = &s->create_template("totemT");
    r->spiderGO = &s->create_template("spiderT");
    r->canon = &s->create_template("trapT");
  }
  // A marker container under World with markers at these world positions.
  void markers(const std::string& name, const std::vector<tw::Vec2>& at) {
    tw::GameObject& holder = s->create_object(name, world);
    for (std::size_t i = 0; i < at.size(); ++i)
      s->create_object("p" + std::to_string(i), &holder).transform().set_position(at[i]);
  }
  void begin() {
    // Seeded right before the load, so the placement's draws start from a known state that a test
    // can return to with the same seed.
    tw::random().set_seed(kSeed);
    s->load();
    engine.frame(kStep);
  }
  // Placed copies under World, in child order (the order of placement).
  std::vector<tw::GameObject*> placed(const std::string& prefix) const {
    std::vector<tw::GameObject*> out;
    for (tw::GameObject* c : world->children())
      if (c->name.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }
  static std::vector<tw::Vec2> positions(const std::vector<tw::GameObject*>& objs) {
    std::vector<tw::Vec2> out;
    for (auto* g : objs) out.push_back(g->transform().position().xy());
    return out;
  }
  // The draws the placement makes, done again on a copy of a list.
  static std::vector<tw::Vec2> replay(std::vector<tw::Vec2> list, int n) {
    std::vector<tw::Vec2> out;
    for (int i = 0; i < n; ++i) {
      // The upper bound is exclusive: a list of 5 gives 0 to 4. The list shrinks by one each
      // round, so n must not exceed its size.
      const int k = tw::random().range(0, int(list.size()));
      out.push_back(list[std::size_t(k)]);
      // Erases the first point equal to the drawn one, which is element k as long as the list
      // holds no duplicates, as in the lists replayed here.
      list.erase(std::find(list.begin(), list.end(), out.back()));
    }
    return out;
  }
  int warnings_with(const std::string& text) const {
    int n = 0;
    for (const auto& l : tw::log_lines())
      n += (l.level == tw::LogLevel::Warning && l.text.find(text) != std::string::npos);
    return n;
  }
};

TEST_F(Population, EachMarkerAtMostOnceNamedInPlacementOrderTotemsTagged) {
  const std::vector<tw::Vec2> totemPts = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
  const std::vector<tw::Vec2> spiderPts = {{-1, 0}, {-2, 0}, {-3, 0}};
  const std::vector<tw::Vec2> canonPts = {{0, 7}, {0, 8}};
  markers("spawnPointsTotems", totemPts);
  markers("spawnPointsSpiders", spiderPts);
  markers("spawnPointsCanons", canonPts);
  // Three cases in one run: all 5 totem markers used, 2 of 3 spider markers, and none of the trap
  // markers.
  r->totems = 5;
  r->spiders = 2;
  r->canons = 0;
  begin();

  auto totems = placed("totem");
  auto spiders = placed("spider");
  ASSERT_EQ(totems.size(), 5u);
  ASSERT_EQ(spiders.size(), 2u);
  EXPECT_TRUE(placed("canon").empty());
  for (std::size_t i = 0; i < totems.size(); ++i) {
    EXPECT_EQ(totems[i]->name, "totem" + std::to_string(i));
    EXPECT_EQ(totems[i]->tag, "Totem");
    EXPECT_EQ(totems[i]->parent(), world);
    EXPECT_EQ(totems[i]->transform().position().z, 0);
  }
  for (std::size_t i = 0; i < spiders.size(); ++i) {
    EXPECT_EQ(spiders[i]->name, "spider" + std::to_string(i));
    EXPECT_NE(spiders[i]->tag, "Totem");
  }
  EXPECT_EQ(s->find_all_with_tag("Totem").size(), 5u);

  // Every totem marker once, and the draws in order: totems, then spiders, none for the traps.
  auto got = positions(totems);
  // Sorted as a copy, because got must keep the order of the draws for the replay below.
  auto sorted = got;
  std::sort(sorted.begin(), sorted.end(), [](tw::Vec2 a, tw::Vec2 b) { return a.x < b.x; });
  EXPECT_EQ(sorted, totemPts);
  // Takes the next number the placement left in the generator, before the reseeding loses that
  // state. If the replay ends on the same number, the placement made no draws beyond the 5 + 2
  // replayed.
  const std::uint32_t after = tw::random().next_u32();
  tw::random().set_seed(kSeed);
  // Both replays share one generator, so totems have to come before spiders, as in the placement.
  EXPECT_EQ(got, replay(totemPts, 5));
  EXPECT_EQ(positions(spiders), replay(spiderPts, 2));
  EXPECT_EQ(tw::random().next_u32(), after) << "a count of 0 draws nothing";
  // Used points leave the lists: 5 - 5 leaves none, 3 - 2 leaves one, and the untouched trap list
  // still has its marker order.
  EXPECT_TRUE(r->spawnPointsTotems.empty());
  EXPECT_EQ(r->spawnPointsSpiders.size(), 1u);
  EXPECT_EQ(r->spawnPointsCanons, canonPts);
  EXPECT_EQ(warnings_with("render"), 0);
}

TEST_F(Population, TwoMarkersOnOneSpotAreTwoPoints) {
  markers("spawnPointsTotems", {{1, 1}, {2, 2}, {1, 1}});
  markers("spawnPointsSpiders", {});
  markers("spawnPointsCanons", {});
  // As many wanted as there are markers, so each has to be used. If a draw of (1, 1) removed both
  // equal points, only two totems could be placed.
  r->totems = 3;
  begin();
  auto got = positions(placed("totem"));
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(std::count(got.begin(), got.end(), tw::Vec2{1, 1}), 2);
  EXPECT_EQ(std::count(got.begin(), got.end(), tw::Vec2{2, 2}), 1);
}

TEST_F(Population, ShortOrMissingMarkersPlaceWhatTheyCanWarnAndGoOn) {
  markers("spawnPointsTotems", {{1, 1}, {2, 2}});
  markers("spawnPointsCanons", {{6, 6}});  // no spider container at all
  // A real trap: tile with its cannon as first child.
  tw::GameObject& tile = *r->canon;
  // Added to the template itself, so the placed copy carries the tile and its cannon.
  tile.add_component<TrapTile>();
  s->create_object("cannon", &tile).add_component<Canon>();
  r->totems = 4;
  r->spiders = 2;
  r->canons = 1;
  begin();

  // 4 wanted with 2 markers gives 2 totems and a single warning, not one for each totem that is
  // short.
  EXPECT_EQ(placed("totem").size(), 2u);
  EXPECT_EQ(warnings_with("4 totem wanted"), 1);
  EXPECT_TRUE(placed("spider").empty());
  EXPECT_EQ(warnings_with("\"spawnPointsSpiders\""), 1);
  // The search is case-sensitive: "spider" does not match inside "spawnPointsSpiders", so the
  // lower-case word itself has to appear in exactly one warning.
  EXPECT_EQ(warnings_with("spider"), 1) << "one warning for the missing container";

  auto traps = placed("canon");
  ASSERT_EQ(traps.size(), 1u);
  EXPECT_EQ(traps[0]->name, "canon0");
  EXPECT_EQ(traps[0]->transform().position().xy(), (tw::Vec2{6, 6}));
  engine.frame(kStep);  // the copy starts: its cannon goes to a side
  tw::Vec2 d = traps[0]->child(0)->transform().position().xy() - tw::Vec2{6, 6};
  // The sum is 3 for an offset such as (3, 0) or (0, -3), so the check holds whichever side the
  // cannon is sent to.
  EXPECT_FLOAT_EQ(std::abs(d.x) + std::abs(d.y), 3.0f);
}

TEST(RenderDistance, ChildrenNearOnFarOffExactlyAtTheEdgeUnchangedDontDisableAlone) {
  tw::Engine engine;
  tw::Scene& s = engine.load_empty("PopulationTest");
  tw::GameObject& player = s.create_object("Player");
  player.transform().set_position({0, 0, 7});  // z does not count
  tw::GameObject& forest = s.create_object("Forest");
  auto& ru = forest.add_component<renderUniversal>();
  ru.Player = &player;
  ru.renderDistance = 10;
  // Near and far start in the opposite state to the one expected, so a pass means they were really
  // switched.
  auto child = [&](const char* name, tw::Vec2 at, bool active) -> tw::GameObject& {
    tw::GameObject& g = s.create_object(name, &forest);
    g.transform().set_position(at);
    g.set_active(active);
    return g;
  };
  tw::GameObject& near = child("near", {5, 0}, false);
  tw::GameObject& far = child("far", {20, 0}, true);
  // Both lie exactly 10 away, one on and one off. Each keeping its state shows that the edge
  // counts neither as near nor as far.
  tw::GameObject& edgeOn = child("edgeOn", {10, 0}, true);
  tw::GameObject& edgeOff = child("edgeOff", {0, -10}, false);
  // The name exempts a child in both directions: 50 away it stays on, 1 away it stays off.
  tw::GameObject& keepOn = child("don't disable", {50, 0}, true);
  tw::GameObject& keepOff = child("don't disable", {1, 0}, false);
  s.load();
  engine.frame(kStep);
  // Added after the first frame has collected the children. At 30 away it would be switched off if
  // it were managed.
  tw::GameObject& late = child("late", {30, 0}, true);
  engine.frame(kStep);

  EXPECT_TRUE(near.active_self());
  EXPECT_FALSE(far.active_self());
  EXPECT_TRUE(edgeOn.active_self());
  EXPECT_FALSE(edgeOff.active_self());
  EXPECT_TRUE(keepOn.active_self());
  EXPECT_FALSE(keepOff.active_self());
  EXPECT_TRUE(late.active_self()) << "children added after the start are not managed";
  // The six made before the load; the two exempt ones are in the list too, so they are passed over
  // by name and not by being left out.
  EXPECT_EQ(ru.children.size(), 6u);

  // Now near is 15 away and far is 0, so both swap, while the exempt pair, 30 and 19 away, stays
  // as it was.
  player.transform().set_position({20, 0});
  engine.frame(kStep);
  EXPECT_FALSE(near.active_self());
  EXPECT_TRUE(far.active_self());
  EXPECT_TRUE(keepOn.active_self());
  EXPECT_FALSE(keepOff.active_self());
}

}  // namespace
