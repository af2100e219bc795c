#pragma once
// A* over a NavGrid: 8 neighbours (cost 1 straight, sqrt 2 diagonal), octile heuristic, and no
// corner cutting: a diagonal step needs both cells beside it free, so a body never clips the
// corner of an obstacle. One AStar keeps its work arrays between searches; keep one per agent
// (or one shared, searches never overlap: everything runs on the main thread).
#include <cstdint>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/nav/nav_grid.hpp"

namespace tw {

struct AStarDef {
  // A search that has expanded this many cells gives up and fails, so an impossible query on
  // a large map costs a bounded slice of a frame (about 1-2 ms at the default). <= 0: no cap.
  int max_expanded = 20000;
  // String-pull the world path by line of sight on the grid: fewer, longer legs that still
  // only cross free cells.
  bool smooth = false;
};

enum class PathStatus {
  Found,
  NoPath,        // the goal cannot be reached from the start
  LimitReached,  // gave up after max_expanded cells
  NoFreeCell,    // start or goal has no free cell to stand on
  BadInput,      // an index outside the grid
};

class AStar {
 public:
  explicit AStar(const AStarDef& def = {});

  void set_max_expanded(int n) { def_.max_expanded = n; }
  void set_smooth(bool s) { def_.smooth = s; }
  const AStarDef& def() const { return def_; }

  // World path from `from` to `to`. A start or goal in a blocked cell (or off the grid) is
  // moved to the nearest free cell. On success the first point is the start (`from`, or the
  // center of its replacement cell) and the last is the goal likewise; between them are cell
  // centers, or with smoothing the corners that remain. On failure `out` is empty.
  bool find_path(const NavGrid& grid, Vec2 from, Vec2 to, std::vector<Vec2>& out_world_points);

  // Cell path between cell indices (NavGrid::index), both ends included. No snapping: a
  // blocked start or goal fails as NoPath. On failure `out` is empty.
  bool find_path_cells(const NavGrid& grid, int start, int goal, std::vector<int>& out_cells);

  // Shortest path cost of the last successful search, in cells (straight step = 1).
  float last_cost() const { return last_cost_; }
  int last_expanded() const { return last_expanded_; }
  PathStatus last_status() const { return last_status_; }

  // True when the segment a-b crosses only free cells. Cells the segment only grazes at a
  // corner count as crossed, and so does leaving the grid.
  static bool line_of_sight(const NavGrid& grid, Vec2 a, Vec2 b);
  // Drops every point that the previous kept point can see past; keeps both ends.
  static void smooth_path(const NavGrid& grid, std::vector<Vec2>& points);

 private:
  // Per-cell search state, indexed by padded cell index. A cell's g and parent are only
  // meaningful when its stamp equals the current search's open or closed stamp.
  struct Node {
    std::uint64_t g;  // in the search's whole-number cost units
    std::int32_t parent;
    std::uint32_t stamp;
  };
  struct OpenEntry {
    std::uint64_t f;
    std::int32_t cell;
  };

  // Runs the search on padded indices; fills path_ (padded, goal first).
  PathStatus search(const NavGrid& grid, int start_padded, int goal_padded);
  void open_push(std::uint64_t f, std::int32_t cell);
  OpenEntry open_pop();  // the open list must not be empty
  void open_clear();

  AStarDef def_;
  std::vector<Node> nodes_;
  std::vector<OpenEntry> buckets_[65];  // radix heap; vectors keep their capacity
  std::size_t open_size_ = 0;
  std::uint64_t open_last_ = 0;
  std::vector<std::int32_t> path_;
  std::vector<int> scratch_cells_;  // cell path of the world search, reused
  std::uint32_t stamp_ = 0;         // open stamp is stamp_, closed stamp is stamp_ + 1
  float last_cost_ = 0;
  int last_expanded_ = 0;
  PathStatus last_status_ = PathStatus::NoPath;
  bool warned_limit_ = false;
};

}  // namespace tw
