/*
 * Tests grid path search against independent checks. Random maps come from a seeded generator, so
 * a failure repeats; a separate Dijkstra gives the best cost for a query, and a walker adds up the
 * cost of the returned cells while checking that each step is legal. On random maps the reported
 * cost, the walked cost and the reference must all agree. Other tests pin the status values, the
 * expansion cap, snapping of blocked ends, line of sight and smoothed paths.
 */
#include "platform/nav/astar.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <queue>
#include <string>
#include <vector>

#include "platform/core/log.hpp"

namespace tw {
namespace {

// Small deterministic generator for test maps.
struct Lcg {
  std::uint64_t s;
  std::uint32_t next() {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    // Keeps the top 31 bits: in a generator modulo 2^64 the low bits repeat with short periods.
    return static_cast<std::uint32_t>(s >> 33);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
};

NavGrid random_grid(int w, int h, int percent_blocked, std::uint64_t seed) {
  NavGrid g({.origin = {}, .width = w, .height = h, .cell_size = 1});
  Lcg r{seed};
  // Cells are drawn row by row, so the loop order is part of what a seed means: swapping the loops
  // gives other maps. A percentage of 25 blocks on draws 0 to 24.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) g.set_blocked(x, y, r.below(100) < percent_blocked);
  }
  return g;
}

// Plain Dijkstra in doubles with the same movement rules, written separately as the reference.
// Returns -1 when the goal cannot be reached.
double reference_cost(const NavGrid& g, NavCell s, NavCell t) {
  const int w = g.width(), h = g.height();
  std::vector<double> dist(static_cast<std::size_t>(w * h), 1e30);
  using Item = std::pair<double, int>;
  // std::greater puts the cheapest entry on top; the default would pop the dearest.
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> q;
  dist[static_cast<std::size_t>(s.y * w + s.x)] = 0;
  q.push({0, s.y * w + s.x});
  while (!q.empty()) {
    auto [d, i] = q.top();
    q.pop();
    // The queue has no decrease-key, so an improved cell is pushed again and its older, dearer
    // entry is skipped here.
    if (d > dist[static_cast<std::size_t>(i)]) continue;
    int x = i % w, y = i / w;
    // The cost is final when the goal is popped, not when it is first pushed: a cheaper route may
    // still be queued then.
    if (x == t.x && y == t.y) return d;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        // This must also reject cells off the grid, because j below is computed without a bounds
        // check.
        if ((dx == 0 && dy == 0) || g.blocked(x + dx, y + dy)) continue;
        if (dx != 0 && dy != 0 && (g.blocked(x + dx, y) || g.blocked(x, y + dy))) continue;
        double nd = d + ((dx != 0 && dy != 0) ? std::sqrt(2.0) : 1.0);
        int j = (y + dy) * w + (x + dx);
        if (nd < dist[static_cast<std::size_t>(j)]) {
          dist[static_cast<std::size_t>(j)] = nd;
          q.push({nd, j});
        }
      }
    }
  }
  return -1;
}

// Checks every step of a cell path: free cells, 8-adjacent, no corner cut; returns its cost.
double walk_cost(const NavGrid& g, const std::vector<int>& cells) {
  // Failed checks do not stop the walk, so the sum still covers the whole path. An empty path or a
  // single cell costs 0.
  double cost = 0;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    NavCell c = g.cell_of_index(cells[i]);
    EXPECT_FALSE(g.blocked(c)) << "step " << i << " is on a blocked cell";
    if (i == 0) continue;
    NavCell p = g.cell_of_index(cells[i - 1]);
    int dx = c.x - p.x, dy = c.y - p.y;
    EXPECT_TRUE(std::abs(dx) <= 1 && std::abs(dy) <= 1 && (dx != 0 || dy != 0)) << "step " << i << " jumps";
    if (dx != 0 && dy != 0) {
      EXPECT_FALSE(g.blocked(p.x + dx, p.y) || g.blocked(p.x, p.y + dy)) << "step " << i << " cuts a corner";
      cost += std::sqrt(2.0);
    } else {
      cost += 1;
    }
  }
  return cost;
}

TEST(AStar, GoesThroughTheGapInAWall) {
  NavGrid g({.origin = {}, .width = 10, .height = 10, .cell_size = 1});
  for (int y = 0; y < 10; ++y) {
    if (y != 8) g.set_blocked(5, y, true);
  }
  AStar a;
  std::vector<int> path;
  // From this side (5, 8) can only be entered from (4, 8), as a diagonal would cut the wall. Each
  // side takes 2 diagonals and 5 straight steps, plus 2 steps through the gap: 12 + 4 * sqrt(2),
  // about 17.66.
  ASSERT_TRUE(a.find_path_cells(g, g.index(2, 1), g.index(8, 1), path));
  EXPECT_EQ(a.last_status(), PathStatus::Found);
  EXPECT_EQ(path.front(), g.index(2, 1));
  EXPECT_EQ(path.back(), g.index(8, 1));
  bool through_gap = false;
  for (int c : path) through_gap |= c == g.index(5, 8);
  EXPECT_TRUE(through_gap);
  EXPECT_NEAR(walk_cost(g, path), a.last_cost(), 1e-4);
  EXPECT_NEAR(a.last_cost(), reference_cost(g, {2, 1}, {8, 1}), 1e-4);
}

TEST(AStar, NeverCutsACorner) {
  // One side of the diagonal blocked: two straight steps, not one diagonal.
  NavGrid g({.origin = {}, .width = 3, .height = 3, .cell_size = 1});
  g.set_blocked(1, 0, true);
  AStar a;
  std::vector<int> path;
  ASSERT_TRUE(a.find_path_cells(g, g.index(0, 0), g.index(1, 1), path));
  EXPECT_EQ(path, (std::vector<int>{g.index(0, 0), g.index(0, 1), g.index(1, 1)}));
  EXPECT_FLOAT_EQ(a.last_cost(), 2.0f);
  // Both sides blocked: the diagonal gap is no way through at all.
  g.set_blocked(0, 1, true);
  // (0, 0) now has no legal move at all; path still holds the last result, so the search must
  // empty it.
  EXPECT_FALSE(a.find_path_cells(g, g.index(0, 0), g.index(2, 2), path));
  EXPECT_EQ(a.last_status(), PathStatus::NoPath);
  EXPECT_TRUE(path.empty());
}

TEST(AStar, OptimalOnRandomMapsAndReusableAcrossGrids) {
  // One searcher for every map and size, so stale state from an earlier search would show.
  AStar shared;
  int solved = 0, unsolved = 0;
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    // Seed 1 gives 27 by 57 cells at 17 percent blocked, seed 12 gives 104 by 24 at 39, so shape
    // and size change under the shared searcher.
    const int w = 20 + static_cast<int>(seed) * 7, h = 60 - static_cast<int>(seed) * 3;
    NavGrid g = random_grid(w, h, 15 + static_cast<int>(seed) * 2, seed);
    Lcg r{seed * 977};
    for (int q = 0; q < 25; ++q) {
      // Braces fix the order of the draws left to right, which keeps the queries repeatable across
      // compilers.
      NavCell s{r.below(w), r.below(h)}, t{r.below(w), r.below(h)};
      // Opening the ends edits the map for later queries too, so the reference must run after
      // this, on the same cells the searcher sees.
      g.set_blocked(s.x, s.y, false);
      g.set_blocked(t.x, t.y, false);
      const double want = reference_cost(g, s, t);
      std::vector<int> path;
      const bool found = shared.find_path_cells(g, g.index(s.x, s.y), g.index(t.x, t.y), path);
      ASSERT_EQ(found, want >= 0) << "seed " << seed << " query " << q;
      if (!found) {
        EXPECT_EQ(shared.last_status(), PathStatus::NoPath);
        ++unsolved;
        continue;
      }
      ++solved;
      EXPECT_NEAR(shared.last_cost(), want, 1e-3) << "seed " << seed << " query " << q;
      EXPECT_NEAR(walk_cost(g, path), want, 1e-3);
    }
  }
  // The table must exercise both outcomes to mean anything.
  EXPECT_GT(solved, 100);
  EXPECT_GT(unsolved, 5);
}

TEST(AStar, ImpossibleQueryStopsAtTheCap) {
  log_set_echo(false);
  log_clear();
  NavGrid g({.origin = {}, .width = 300, .height = 300, .cell_size = 1});
  // Goal sealed in a ring.
  for (int d = -1; d <= 1; ++d) {
    for (int e = -1; e <= 1; ++e) {
      if (d != 0 || e != 0) g.set_blocked(250 + d, 250 + e, true);
    }
  }
  AStar capped({.max_expanded = 5000});
  std::vector<int> path;
  EXPECT_FALSE(capped.find_path_cells(g, g.index(10, 10), g.index(250, 250), path));
  EXPECT_EQ(capped.last_status(), PathStatus::LimitReached);
  EXPECT_EQ(capped.last_expanded(), 5000);
  EXPECT_TRUE(path.empty());
  EXPECT_EQ(log_lines().size(), 1u);  // one warning, not one per search
  EXPECT_FALSE(capped.find_path_cells(g, g.index(10, 10), g.index(250, 250), path));
  EXPECT_EQ(log_lines().size(), 1u);

  AStar uncapped({.max_expanded = 0});
  EXPECT_FALSE(uncapped.find_path_cells(g, g.index(10, 10), g.index(250, 250), path));
  EXPECT_EQ(uncapped.last_status(), PathStatus::NoPath);
  // With 0 meaning no cap, every reachable cell is expanded once: 90000 less the eight ring cells
  // and the goal is 89991.
  EXPECT_EQ(uncapped.last_expanded(), 300 * 300 - 9);
  // A reachable goal within the cap still works after a failure.
  EXPECT_TRUE(capped.find_path_cells(g, g.index(10, 10), g.index(40, 30), path));
}

TEST(AStar, BadIndicesAreRefused) {
  log_set_echo(false);
  log_clear();
  NavGrid g({.origin = {}, .width = 4, .height = 4, .cell_size = 1});
  AStar a;
  // Filled beforehand to show that a refused search empties it.
  std::vector<int> path{1, 2, 3};
  EXPECT_FALSE(a.find_path_cells(g, -1, 3, path));
  EXPECT_EQ(a.last_status(), PathStatus::BadInput);
  EXPECT_FALSE(a.find_path_cells(g, 0, 16, path));
  EXPECT_TRUE(path.empty());
  ASSERT_FALSE(log_lines().empty());
  EXPECT_NE(log_lines().back().text.find("out of range"), std::string::npos);
  ASSERT_TRUE(a.find_path_cells(g, 5, 5, path));  // start is goal
  EXPECT_EQ(path, std::vector<int>{5});
}

TEST(AStar, WorldPathSnapsEndsOutOfObstacles) {
  NavGrid g({.origin = {-10, -10}, .width = 40, .height = 40, .cell_size = 0.5f, .agent_radius = 0.25f});
  g.block_circle({0, 0}, 2);          // start inside this tree
  g.block_box({6, 0}, {0.5f, 3}, 0);  // a wall between
  AStar a;
  std::vector<Vec2> pts;
  ASSERT_TRUE(a.find_path(g, {0.3f, 0.2f}, {9.1f, 0.3f}, pts));
  ASSERT_GE(pts.size(), 3u);
  NavCell first = g.world_to_cell(pts.front());
  EXPECT_FALSE(g.blocked(first));
  // Radius 2 plus the agent's 0.25 gives 2.25 from the tree's centre; the start is 0.36 off that
  // centre, and the half-unit tolerance, one cell, takes up the difference.
  EXPECT_NEAR(Vec2::distance(pts.front(), {0.3f, 0.2f}), 2.25f, 0.5f);  // just outside the tree
  EXPECT_EQ(pts.front(), g.cell_center(first));
  EXPECT_EQ(pts.back(), (Vec2{9.1f, 0.3f}));  // a free goal is kept exactly
  for (Vec2 p : pts) EXPECT_FALSE(g.blocked(g.world_to_cell(p)));

  // Goal inside the wall: ends at a free cell beside it. Goal off the map: its edge.
  ASSERT_TRUE(a.find_path(g, {-8, -8}, {6, 0}, pts));
  EXPECT_FALSE(g.blocked(g.world_to_cell(pts.back())));
  EXPECT_LT(Vec2::distance(pts.back(), {6, 0}), 1.3f);
  ASSERT_TRUE(a.find_path(g, {-8, -8}, {-8, 50}, pts));
  EXPECT_EQ(g.world_to_cell(pts.back()).y, 39);

  NavGrid full({.origin = {}, .width = 4, .height = 4, .cell_size = 1});
  // Covers the whole map, so snapping finds nowhere to go and the status differs from NoPath.
  full.block_circle({2, 2}, 10);
  EXPECT_FALSE(a.find_path(full, {1, 1}, {3, 3}, pts));
  EXPECT_EQ(a.last_status(), PathStatus::NoFreeCell);
  EXPECT_TRUE(pts.empty());
}

TEST(AStar, LineOfSightCountsGrazedCorners) {
  NavGrid g({.origin = {}, .width = 6, .height = 6, .cell_size = 1});
  // The blocked square spans x 2 to 3 and y 3 to 4, which is why (3, 3) and (2, 3) are the corners
  // the diagonals touch.
  g.set_blocked(2, 3, true);
  struct Case {
    Vec2 a, b;
    bool clear;
    const char* why;
  } cases[] = {
      {{0.5f, 0.5f}, {5.5f, 0.5f}, true, "open row"},
      {{0.5f, 3.5f}, {5.5f, 3.5f}, false, "through the block"},
      {{0.5f, 0.5f}, {5.5f, 5.5f}, false, "main diagonal grazes the block's corner (3,3)"},
      {{3.5f, 0.5f}, {5.5f, 2.5f}, true, "a diagonal whose grazed cells are all free"},
      {{1.0f, 2.0f}, {4.0f, 5.0f}, false, "from a grid corner into the block"},
      {{2.5f, 2.5f}, {1.5f, 3.5f}, false, "diagonal step grazing the block's corner"},
      {{0.5f, 0.5f}, {0.5f, 7.5f}, false, "leaves the grid"},
      {{2.5f, 3.5f}, {4.5f, 4.5f}, false, "starts on the block"},
      {{4.5f, 4.5f}, {4.5f, 4.5f}, true, "a point on a free cell"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AStar::line_of_sight(g, c.a, c.b), c.clear) << c.why;
    EXPECT_EQ(AStar::line_of_sight(g, c.b, c.a), c.clear) << c.why << " (reversed)";
  }
}

// Samples each leg finely, independently of the line-of-sight walk.
bool leg_is_clear(const NavGrid& g, Vec2 a, Vec2 b) {
  const float len = Vec2::distance(a, b);
  // Samples lie at most 0.02 of a cell apart; a leg one cell long gets about 52 steps. The + 2
  // keeps n above zero for a zero-length leg, so the division below stays defined.
  const int n = static_cast<int>(len / (g.cell_size() * 0.02f)) + 2;
  for (int i = 0; i <= n; ++i) {
    Vec2 p = a + (b - a) * (static_cast<float>(i) / static_cast<float>(n));
    if (g.blocked(g.world_to_cell(p))) return false;
  }
  return true;
}

TEST(AStar, SmoothedPathNeverCrossesABlockedCell) {
  AStar plain;
  AStar smooth({.smooth = true});
  int checked = 0, shortened = 0;
  for (std::uint64_t seed = 3; seed <= 10; ++seed) {
    NavGrid g = random_grid(48, 40, 25, seed);
    Lcg r{seed * 31};
    for (int q = 0; q < 30; ++q) {
      // Off-center start and goal points, the way agents stand.
      Vec2 from{static_cast<float>(r.below(4800)) / 100.0f, static_cast<float>(r.below(4000)) / 100.0f};
      // Hundredths from 0 to 4799 and 0 to 3999 keep points inside the 48 by 40 map, the largest
      // being (47.99, 39.99).
      Vec2 to{static_cast<float>(r.below(4800)) / 100.0f, static_cast<float>(r.below(4000)) / 100.0f};
      std::vector<Vec2> raw, sm;
      if (!plain.find_path(g, from, to, raw)) continue;
      ASSERT_TRUE(smooth.find_path(g, from, to, sm));
      ++checked;
      EXPECT_EQ(sm.front(), raw.front());
      EXPECT_EQ(sm.back(), raw.back());
      float raw_len = 0, sm_len = 0;
      for (std::size_t i = 1; i < raw.size(); ++i) raw_len += Vec2::distance(raw[i - 1], raw[i]);
      for (std::size_t i = 1; i < sm.size(); ++i) {
        sm_len += Vec2::distance(sm[i - 1], sm[i]);
        EXPECT_TRUE(leg_is_clear(g, sm[i - 1], sm[i])) << "seed " << seed << " query " << q << " leg " << i;
      }
      // Cutting points out can only shorten a path, by the triangle inequality; the slack covers
      // rounding in the sums.
      EXPECT_LE(sm_len, raw_len + 1e-3f);
      shortened += sm.size() < raw.size();
    }
  }
  EXPECT_GT(checked, 100);
  EXPECT_GT(shortened, checked / 2);
}

}  // namespace
}  // namespace tw
