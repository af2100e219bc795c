#include "platform/nav/astar.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "platform/core/log.hpp"

namespace tw {
namespace {

// Costs are whole numbers: 8119 / 5741 is sqrt 2 to within 1e-8. Exact sums make equal f
// really equal, which the open list relies on: with float costs the many equally short octile
// paths come out a rounding error apart and the search floods the box between start and goal.
constexpr std::uint64_t kStraight = 5741;
constexpr std::uint64_t kDiagonal = 8119;

inline std::uint64_t octile(int dx, int dy) {
  dx = dx < 0 ? -dx : dx;
  dy = dy < 0 ? -dy : dy;
  const int lo = dx < dy ? dx : dy;
  const int hi = dx < dy ? dy : dx;
  return static_cast<std::uint64_t>(hi - lo) * kStraight + static_cast<std::uint64_t>(lo) * kDiagonal;
}

}  // namespace

AStar::AStar(const AStarDef& def) : def_(def) {}

// The open list is a radix heap on f. The octile heuristic is consistent, so f never drops
// below the last f taken out, and an entry's bucket is the highest bit where its f differs
// from that last f. Bucket 0 holds the current f and is used as a stack: among equal f the
// newest (deepest) cell goes first, the tie-break that keeps the search narrow on open
// ground. Pushing is O(1); each entry moves down through at most 64 buckets in all.
void AStar::open_push(std::uint64_t f, std::int32_t cell) {
  const std::uint64_t x = f ^ open_last_;
  const int b = x == 0 ? 0 : 64 - std::countl_zero(x);
  buckets_[b].push_back({f, cell});
  ++open_size_;
}

AStar::OpenEntry AStar::open_pop() {
  if (buckets_[0].empty()) {
    int i = 1;
    while (buckets_[i].empty()) ++i;
    std::vector<OpenEntry>& from = buckets_[i];
    std::uint64_t lo = from[0].f;
    for (const OpenEntry& e : from) lo = e.f < lo ? e.f : lo;
    open_last_ = lo;
    for (const OpenEntry& e : from) {
      const std::uint64_t x = e.f ^ lo;
      buckets_[x == 0 ? 0 : 64 - std::countl_zero(x)].push_back(e);
    }
    from.clear();
  }
  const OpenEntry e = buckets_[0].back();
  buckets_[0].pop_back();
  --open_size_;
  return e;
}

void AStar::open_clear() {
  for (std::vector<OpenEntry>& b : buckets_) b.clear();
  open_size_ = 0;
  open_last_ = 0;
}

PathStatus AStar::search(const NavGrid& grid, int start, int goal) {
  const std::size_t count = static_cast<std::size_t>(grid.stride()) * static_cast<std::size_t>(grid.height() + 2);
  if (nodes_.size() < count) nodes_.resize(count, Node{0, -1, 0});
  // Two stamps per search; on wrap-around old stamps could read as current, so wipe them.
  if (stamp_ >= 0xFFFFFFF0u) {
    for (Node& n : nodes_) n.stamp = 0;
    stamp_ = 0;
  }
  stamp_ += 2;
  const std::uint32_t open = stamp_, closed = stamp_ + 1;
  const std::uint8_t* cells = grid.padded_cells();
  const int stride = grid.stride();
  const int gx = goal % stride, gy = goal / stride;
  const int cap = def_.max_expanded;

  open_clear();
  path_.clear();
  last_expanded_ = 0;
  nodes_[start] = Node{0, -1, open};
  open_push(octile(start % stride - gx, start / stride - gy), start);

  while (open_size_ > 0) {
    const OpenEntry e = open_pop();
    Node& cur = nodes_[e.cell];
    // A cell can sit in the heap more than once; only its first (cheapest) pop counts.
    if (cur.stamp == closed) continue;
    if (e.cell == goal) {
      cur.stamp = closed;
      last_cost_ = static_cast<float>(static_cast<double>(cur.g) / static_cast<double>(kStraight));
      for (std::int32_t c = goal; c != -1; c = nodes_[c].parent) path_.push_back(c);
      return PathStatus::Found;
    }
    if (cap > 0 && last_expanded_ >= cap) return PathStatus::LimitReached;
    cur.stamp = closed;
    ++last_expanded_;

    const int c = e.cell;
    const std::uint64_t g = cur.g;
    const int cx = c % stride, cy = c / stride;
    auto relax = [&](int nb, int nx, int ny, std::uint64_t step) {
      Node& n = nodes_[nb];
      if (n.stamp == closed) return;
      const std::uint64_t ng = g + step;
      if (n.stamp != open || ng < n.g) {
        n = Node{ng, c, open};
        open_push(ng + octile(nx - gx, ny - gy), nb);
      }
    };
    // The border is blocked, so none of these reads leaves the array.
    const bool e_free = cells[c + 1] == 0, w_free = cells[c - 1] == 0;
    const bool n_free = cells[c + stride] == 0, s_free = cells[c - stride] == 0;
    if (e_free) relax(c + 1, cx + 1, cy, kStraight);
    if (w_free) relax(c - 1, cx - 1, cy, kStraight);
    if (n_free) relax(c + stride, cx, cy + 1, kStraight);
    if (s_free) relax(c - stride, cx, cy - 1, kStraight);
    // No corner cutting: a diagonal needs both of its side cells free.
    if (e_free && n_free && cells[c + stride + 1] == 0) relax(c + stride + 1, cx + 1, cy + 1, kDiagonal);
    if (w_free && n_free && cells[c + stride - 1] == 0) relax(c + stride - 1, cx - 1, cy + 1, kDiagonal);
    if (e_free && s_free && cells[c - stride + 1] == 0) relax(c - stride + 1, cx + 1, cy - 1, kDiagonal);
    if (w_free && s_free && cells[c - stride - 1] == 0) relax(c - stride - 1, cx - 1, cy - 1, kDiagonal);
  }
  return PathStatus::NoPath;
}

bool AStar::find_path_cells(const NavGrid& grid, int start, int goal, std::vector<int>& out_cells) {
  out_cells.clear();
  const int n = grid.cell_count();
  if (start < 0 || start >= n || goal < 0 || goal >= n) {
    log_error("AStar: cell index out of range (start " + std::to_string(start) + ", goal " + std::to_string(goal) +
              ", grid has " + std::to_string(n) + " cells)");
    last_status_ = PathStatus::BadInput;
    return false;
  }
  NavCell s = grid.cell_of_index(start), g = grid.cell_of_index(goal);
  if (grid.blocked(s) || grid.blocked(g)) {
    last_status_ = PathStatus::NoPath;
    return false;
  }
  last_status_ = search(grid, grid.padded(s.x, s.y), grid.padded(g.x, g.y));
  if (last_status_ != PathStatus::Found) {
    if (last_status_ == PathStatus::LimitReached && !warned_limit_) {
      warned_limit_ = true;
      log_warning("AStar: search gave up after " + std::to_string(last_expanded_) + " expanded cells (reported once)");
    }
    return false;
  }
  const int stride = grid.stride();
  out_cells.reserve(path_.size());
  for (auto it = path_.rbegin(); it != path_.rend(); ++it) {
    out_cells.push_back(grid.index(*it % stride - 1, *it / stride - 1));
  }
  return true;
}

bool AStar::find_path(const NavGrid& grid, Vec2 from, Vec2 to, std::vector<Vec2>& out) {
  out.clear();
  auto stand_on = [&](Vec2 p, NavCell& cell, bool& moved) {
    cell = grid.world_to_cell(p);
    moved = !grid.in_bounds(cell.x, cell.y) || grid.blocked(cell);
    return !moved || grid.nearest_walkable(p, cell);
  };
  NavCell s, g;
  bool s_moved = false, g_moved = false;
  if (!stand_on(from, s, s_moved) || !stand_on(to, g, g_moved)) {
    last_status_ = PathStatus::NoFreeCell;
    return false;
  }
  std::vector<int>& cells = scratch_cells_;
  if (!find_path_cells(grid, grid.index(s.x, s.y), grid.index(g.x, g.y), cells)) return false;

  out.reserve(cells.size() + 1);
  out.push_back(s_moved ? grid.cell_center(s) : from);
  for (std::size_t i = 1; i + 1 < cells.size(); ++i) out.push_back(grid.cell_center(grid.cell_of_index(cells[i])));
  out.push_back(g_moved ? grid.cell_center(g) : to);
  if (def_.smooth) smooth_path(grid, out);
  return true;
}

bool AStar::line_of_sight(const NavGrid& grid, Vec2 a, Vec2 b) {
  const float inv = 1.0f / grid.cell_size();
  const float ux = (a.x - grid.origin().x) * inv, uy = (a.y - grid.origin().y) * inv;
  const float vx = (b.x - grid.origin().x) * inv, vy = (b.y - grid.origin().y) * inv;
  if (!std::isfinite(ux) || !std::isfinite(uy) || !std::isfinite(vx) || !std::isfinite(vy)) return false;
  NavCell ca = grid.world_to_cell(a);
  if (grid.blocked(ca)) return false;
  int cx = ca.x, cy = ca.y;
  const float dx = vx - ux, dy = vy - uy;
  const int sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
  // Parameter t in [0, 1] along the segment at which the next vertical / horizontal grid line
  // is crossed, and the step in t between lines.
  const float tdx = dx != 0 ? std::fabs(1.0f / dx) : INFINITY;
  const float tdy = dy != 0 ? std::fabs(1.0f / dy) : INFINITY;
  float tx = dx != 0 ? (dx > 0 ? (static_cast<float>(cx) + 1 - ux) : (ux - static_cast<float>(cx))) * tdx : INFINITY;
  float ty = dy != 0 ? (dy > 0 ? (static_cast<float>(cy) + 1 - uy) : (uy - static_cast<float>(cy))) * tdy : INFINITY;
  // Within this much of a grid corner the segment is taken to touch all four cells there.
  constexpr float kCornerEps = 1e-5f;
  // Bounded walk: float trouble must not loop forever.
  const int max_steps = static_cast<int>(std::fabs(dx) + std::fabs(dy)) + 4;
  for (int step = 0; step < max_steps; ++step) {
    if (std::min(tx, ty) > 1.0f) return true;
    if (std::fabs(tx - ty) <= kCornerEps) {
      if (grid.blocked(cx + sx, cy) || grid.blocked(cx, cy + sy)) return false;
      cx += sx;
      cy += sy;
      tx += tdx;
      ty += tdy;
    } else if (tx < ty) {
      cx += sx;
      tx += tdx;
    } else {
      cy += sy;
      ty += tdy;
    }
    if (grid.blocked(cx, cy)) return false;
  }
  return std::min(tx, ty) > 1.0f;
}

void AStar::smooth_path(const NavGrid& grid, std::vector<Vec2>& points) {
  const std::size_t n = points.size();
  if (n <= 2) return;
  // Compacts in place: the write index never passes the read index.
  std::size_t w = 1;
  Vec2 anchor = points[0];
  for (std::size_t i = 1; i + 1 < n; ++i) {
    // The anchor sees points[i] (an original leg or a checked one); keep i only when the
    // anchor cannot see past it.
    if (!line_of_sight(grid, anchor, points[i + 1])) {
      anchor = points[i];
      points[w++] = anchor;
    }
  }
  points[w++] = points[n - 1];
  points.resize(w);
}

}  // namespace tw
