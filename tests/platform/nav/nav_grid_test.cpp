#include "platform/nav/nav_grid.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/log.hpp"

namespace tw {
namespace {

bool logged(LogLevel level, const std::string& part) {
  for (const LogLine& l : log_lines()) {
    if (l.level == level && l.text.find(part) != std::string::npos) return true;
  }
  return false;
}

TEST(NavGrid, WorldAndCellConversionWithOffsetOrigin) {
  NavGrid g({.origin = {-5, -3}, .width = 20, .height = 12, .cell_size = 0.5f});
  EXPECT_EQ(g.world_to_cell({-5, -3}), (NavCell{0, 0}));
  EXPECT_EQ(g.world_to_cell({-4.51f, -2.51f}), (NavCell{0, 0}));
  EXPECT_EQ(g.world_to_cell({-4.5f, -2.5f}), (NavCell{1, 1}));
  // Left of and below the origin floors to negative cells, not toward zero.
  EXPECT_EQ(g.world_to_cell({-5.1f, -3.1f}), (NavCell{-1, -1}));
  EXPECT_EQ(g.cell_center(3, 2), (Vec2{-3.25f, -1.75f}));
  EXPECT_EQ(g.world_to_cell(g.cell_center(19, 11)), (NavCell{19, 11}));
  EXPECT_TRUE(g.blocked(-1, 0));  // outside reads as blocked
  EXPECT_TRUE(g.blocked(20, 0));
  EXPECT_FALSE(g.blocked(19, 11));
  EXPECT_EQ(g.index(3, 2), 43);
  EXPECT_EQ(g.cell_of_index(43), (NavCell{3, 2}));
}

TEST(NavGrid, BadDefinitionFallsBackAndLogs) {
  log_set_echo(false);
  log_clear();
  NavGrid g({.origin = {}, .width = 0, .height = 10, .cell_size = -1, .agent_radius = -2});
  EXPECT_EQ(g.cell_count(), 1);
  EXPECT_EQ(g.cell_size(), 1.0f);
  EXPECT_EQ(g.agent_radius(), 0.0f);
  EXPECT_TRUE(logged(LogLevel::Error, "out of range"));
  EXPECT_TRUE(logged(LogLevel::Error, "cell size"));
  NavGrid huge({.origin = {}, .width = 100000, .height = 100000});
  EXPECT_EQ(huge.cell_count(), 1);
}

// Cell size 1 over [0, 10]^2; the cell's nearest point to the shape decides.
TEST(NavGrid, CircleGrownByAgentRadius) {
  NavGrid g({.origin = {}, .width = 10, .height = 10, .cell_size = 1, .agent_radius = 0.5f});
  g.block_circle({5, 5}, 1.0f);  // reach 1.5 from (5, 5)
  struct Case {
    int x, y;
    bool blocked;
    const char* why;
  } cases[] = {
      {4, 4, true, "holds the center"},
      {6, 5, true, "1.0 away: on the circle itself"},
      {3, 5, true, "1.0 away"},
      {5, 3, true, "1.0 away"},
      {6, 6, true, "corner 1.41 away, inside the grown reach"},
      {3, 3, true, "corner 1.41 away"},
      {7, 5, false, "2.0 away"},
      {5, 2, false, "2.0 away"},
      {3, 2, false, "corner 2.24 away"},
  };
  for (const Case& c : cases) EXPECT_EQ(g.blocked(c.x, c.y), c.blocked) << c.x << "," << c.y << ": " << c.why;
  EXPECT_FALSE(g.blocked(2, 2));  // corner (3,3) is 2.83 away
  EXPECT_FALSE(g.blocked(7, 7));

  // Touching the edge of a cell alone leaves it free.
  NavGrid t({.origin = {}, .width = 3, .height = 3, .cell_size = 1});
  t.block_circle({1.5f, 1.5f}, 0.5f);
  EXPECT_EQ(t.blocked_count(), 1);
  EXPECT_TRUE(t.blocked(1, 1));
}

TEST(NavGrid, PolygonInflationIsRoundAtCorners) {
  // Unit square at [2, 3]^2, cells of 0.25, agent radius 0.3.
  NavGrid g({.origin = {}, .width = 24, .height = 24, .cell_size = 0.25f, .agent_radius = 0.3f});
  g.block_polygon({{2, 2}, {3, 2}, {3, 3}, {2, 3}});
  auto at = [&](float x, float y) { return g.blocked(g.world_to_cell({x, y})); };
  EXPECT_TRUE(at(2.5f, 2.5f));
  EXPECT_TRUE(at(3.375f, 2.5f));   // cell [3.25, 3.5]: 0.25 from the square
  EXPECT_FALSE(at(3.625f, 2.5f));  // cell [3.5, 3.75]: 0.5 away
  // Diagonal cell [3.25, 3.5]^2: nearest point is 0.354 from the corner, beyond 0.3. A box
  // grown by its bounds would block it.
  EXPECT_FALSE(at(3.375f, 3.375f));
  EXPECT_TRUE(at(3.125f, 3.375f));  // 0.25 above the top edge
}

TEST(NavGrid, RotatedBoxBlocksOnlyAlongItsLength) {
  NavGrid g({.origin = {-5, -5}, .width = 10, .height = 10, .cell_size = 1});
  g.block_box({0, 0}, {3, 0.1f}, kPi / 4);  // a thin plank along the diagonal y = x
  auto at = [&](float x, float y) { return g.blocked(g.world_to_cell({x, y})); };
  EXPECT_TRUE(at(0.5f, 0.5f));
  EXPECT_TRUE(at(-1.5f, -1.5f));
  EXPECT_TRUE(at(1.5f, 1.5f));
  EXPECT_FALSE(at(1.5f, -1.5f));
  EXPECT_FALSE(at(-1.5f, 1.5f));
  EXPECT_FALSE(at(2.5f, -0.5f));
  EXPECT_FALSE(at(3.5f, 3.5f));  // beyond the plank's end (2.12, 2.12)
  // Same plank unrotated covers one row.
  NavGrid h({.origin = {-5, -5}, .width = 10, .height = 10, .cell_size = 1});
  h.block_box({0, 0.5f}, {3, 0.1f}, 0);
  EXPECT_EQ(h.blocked_count(), 6);
}

TEST(NavGrid, ConcavePolygonKeepsItsNotchFreeInEitherWinding) {
  // An L: the square [0,4]^2 without its upper-right quarter [2,4]^2.
  std::vector<Vec2> ell = {{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}};
  for (bool reversed : {false, true}) {
    std::vector<Vec2> pts = ell;
    if (reversed) pts.assign(ell.rbegin(), ell.rend());
    NavGrid g({.origin = {}, .width = 4, .height = 4, .cell_size = 1});
    g.block_polygon(pts);
    EXPECT_EQ(g.blocked_count(), 12) << "reversed " << reversed;
    EXPECT_FALSE(g.blocked(2, 2));
    EXPECT_FALSE(g.blocked(3, 3));
    EXPECT_TRUE(g.blocked(1, 3));
    EXPECT_TRUE(g.blocked(3, 1));
  }
}

TEST(NavGrid, BadShapesAreLoggedAndIgnored) {
  log_set_echo(false);
  log_clear();
  NavGrid g({.origin = {}, .width = 8, .height = 8, .cell_size = 1, .agent_radius = 0.5f});
  g.block_polygon({{1, 1}, {2, 2}});
  g.block_circle({NAN, 1}, 1);
  g.block_box({1, 1}, {INFINITY, 1}, 0);
  g.block_circle({100, 100}, 1);  // off the grid: nothing to mark, no crash
  EXPECT_EQ(g.blocked_count(), 0);
  EXPECT_TRUE(logged(LogLevel::Warning, "polygon with 2 points"));
  EXPECT_TRUE(logged(LogLevel::Warning, "circle with a non-finite"));
  EXPECT_TRUE(logged(LogLevel::Warning, "box with a non-finite"));
}

TEST(NavGrid, NearestWalkableCell) {
  NavGrid g({.origin = {}, .width = 20, .height = 20, .cell_size = 1});
  for (int y = 5; y <= 9; ++y) {
    for (int x = 5; x <= 12; ++x) g.set_blocked(x, y, true);
  }
  NavCell c;
  ASSERT_TRUE(g.nearest_walkable({6.2f, 7.5f}, c));  // 1.2 from the left edge, 2.5 from others
  EXPECT_EQ(c, (NavCell{4, 7}));
  ASSERT_TRUE(g.nearest_walkable({10.9f, 9.3f}, c));  // nearer the top: row 10
  EXPECT_EQ(c, (NavCell{10, 10}));
  ASSERT_TRUE(g.nearest_walkable({3.5f, 3.5f}, c));  // already free
  EXPECT_EQ(c, (NavCell{3, 3}));
  ASSERT_TRUE(g.nearest_walkable({-40, 7.5f}, c));  // off the grid: clamped onto its edge
  EXPECT_EQ(c, (NavCell{0, 7}));
  EXPECT_FALSE(g.nearest_walkable({8.5f, 7.5f}, c, 1));  // no free cell within one ring

  NavGrid full({.origin = {}, .width = 4, .height = 4, .cell_size = 1});
  full.block_circle({2, 2}, 10);
  EXPECT_EQ(full.blocked_count(), 16);
  EXPECT_FALSE(full.nearest_walkable({2, 2}, c));
}

}  // namespace
}  // namespace tw
