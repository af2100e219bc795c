#pragma once
// A walkability grid laid over a rectangle of the world. Obstacles are stamped in from world
// space shapes, grown by the agent's radius, so a path that keeps to free cells keeps the
// agent's whole body clear of them.
#include <cstdint>
#include <vector>

#include "platform/core/math.hpp"

namespace tw {

struct NavCell {
  int x = 0, y = 0;
  constexpr bool operator==(const NavCell&) const = default;
};

struct NavGridDef {
  Vec2 origin;             // world position of the lower-left corner of cell (0, 0)
  int width = 64;          // cells along x, >= 1
  int height = 64;         // cells along y, >= 1
  float cell_size = 0.5f;  // world units per cell side, > 0
  float agent_radius = 0;  // every stamped shape is grown by this much, >= 0
};

class NavGrid {
 public:
  // Largest grid accepted; bigger requests are refused with a log line.
  static constexpr std::int64_t kMaxCells = 16 * 1024 * 1024;

  // A def that is out of range (no cells, too many, a cell size <= 0, a negative or non-finite
  // radius) is logged and replaced by a sane value; the grid always has at least one cell.
  explicit NavGrid(const NavGridDef& def = {});

  int width() const { return width_; }
  int height() const { return height_; }
  int cell_count() const { return width_ * height_; }
  float cell_size() const { return cell_size_; }
  Vec2 origin() const { return origin_; }
  float agent_radius() const { return agent_radius_; }
  // Applies to shapes stamped from now on.
  void set_agent_radius(float r);

  bool in_bounds(int cx, int cy) const { return cx >= 0 && cy >= 0 && cx < width_ && cy < height_; }
  // Cells outside the grid read as blocked.
  bool blocked(int cx, int cy) const { return in_bounds(cx, cy) ? cells_[padded(cx, cy)] != 0 : true; }
  bool blocked(NavCell c) const { return blocked(c.x, c.y); }
  // Out-of-range cells are ignored.
  void set_blocked(int cx, int cy, bool b);
  // Frees every cell.
  void clear();
  int blocked_count() const;

  // Cell index used by the index-based search: y * width + x.
  int index(int cx, int cy) const { return cy * width_ + cx; }
  NavCell cell_of_index(int i) const { return {i % width_, i / width_}; }

  // The cell that contains p; may lie outside the grid.
  NavCell world_to_cell(Vec2 p) const;
  Vec2 cell_center(int cx, int cy) const;
  Vec2 cell_center(NavCell c) const { return cell_center(c.x, c.y); }

  // Stamping. A cell becomes blocked when the shape, grown by agent_radius, overlaps any part
  // of the cell's square (touching alone does not count). Shapes are in world space.
  void block_circle(Vec2 c, float r);
  // A box of half extents `half`, turned by angle_rad about its center.
  void block_box(Vec2 center, Vec2 half, float angle_rad);
  // Any simple polygon, either winding; physics polygons are convex but nothing here needs it.
  // Fewer than 3 points is logged and ignored.
  void block_polygon(const std::vector<Vec2>& points);

  // The free cell whose center is nearest to p (p outside the grid is first clamped onto it).
  // Only cells within max_cells rings of p's cell are looked at; a negative value means the
  // whole grid. Returns false when there is none.
  bool nearest_walkable(Vec2 p, NavCell& out, int max_cells = -1) const;

  // Raw layout for the search: (width + 2) x (height + 2) bytes, row-major, with a blocked
  // border one cell wide so neighbour reads never need a bounds check.
  const std::uint8_t* padded_cells() const { return cells_.data(); }
  int stride() const { return width_ + 2; }
  int padded(int cx, int cy) const { return (cy + 1) * (width_ + 2) + (cx + 1); }

 private:
  // Clamped to the grid: the cell range a world box touches.
  void cell_range(Vec2 lo, Vec2 hi, int& x0, int& y0, int& x1, int& y1) const;

  Vec2 origin_;
  int width_ = 1;
  int height_ = 1;
  float cell_size_ = 1;
  float agent_radius_ = 0;
  std::vector<std::uint8_t> cells_;  // 1 = blocked; border cells are always 1
};

}  // namespace tw
