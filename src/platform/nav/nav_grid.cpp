/*
 * Turns world-space shapes into blocked cells and answers questions about them. Cells sit in one
 * padded array: the constructor blocks all of it and frees the inside, and later writes touch
 * inside cells only, so the border stays blocked. Stamping takes a shape's bounding box grown by
 * the agent radius, lets cell_range clamp it to the grid, and measures the distance from the shape
 * to each candidate cell; boxes are stamped as polygons. Stamps only ever add blocked cells, so
 * moving an obstacle means freeing its old cells first.
 */
#include "platform/nav/nav_grid.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/log.hpp"

namespace tw {
namespace {

bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

float point_segment_dist2(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 ab = b - a;
  float len2 = ab.sqr_length();
  // A segment of zero length would divide by zero; t = 0 then measures to the point a.
  float t = len2 > 0 ? clamp01(Vec2::dot(p - a, ab) / len2) : 0.0f;
  return (a + ab * t - p).sqr_length();
}

bool segments_cross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
  float d1 = cross(b - a, c - a), d2 = cross(b - a, d - a);
  float d3 = cross(d - c, a - c), d4 = cross(d - c, b - c);
  // Strict signs leave out segments that only touch or lie on one line. Those are caught by the
  // endpoint distances in segment_segment_dist2, which come out near 0.
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

float segment_segment_dist2(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
  if (segments_cross(a, b, c, d)) return 0;
  // When two segments do not cross, their closest pair includes an endpoint of one of them, so
  // four point tests are enough.
  return std::min(std::min(point_segment_dist2(a, c, d), point_segment_dist2(b, c, d)),
                  std::min(point_segment_dist2(c, a, b), point_segment_dist2(d, a, b)));
}

// Even-odd rule, so either winding works.
bool point_in_polygon(Vec2 p, const std::vector<Vec2>& poly) {
  bool inside = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    Vec2 a = poly[i], b = poly[j];
    // An endpoint level with p counts as not above it, so a vertex shared by two edges is not
    // counted twice. Horizontal edges fail the test too, which keeps the division below from
    // dividing by zero.
    if ((a.y > p.y) != (b.y > p.y)) {
      float x = a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x);
      if (p.x < x) inside = !inside;
    }
  }
  return inside;
}

// Squared distance between a polygon region and an axis-aligned box region (0 when they meet).
float polygon_box_dist2(const std::vector<Vec2>& poly, Vec2 lo, Vec2 hi) {
  // Two cases have no crossing edges: the polygon lies inside the box, where any one vertex shows
  // it, or the box lies inside the polygon, where its center does. Every other overlap shows up as
  // an edge distance of 0.
  Vec2 p0 = poly[0];
  if (p0.x >= lo.x && p0.x <= hi.x && p0.y >= lo.y && p0.y <= hi.y) return 0;
  if (point_in_polygon((lo + hi) * 0.5f, poly)) return 0;
  const Vec2 box[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
  float best = INFINITY;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    for (int k = 0; k < 4; ++k) {
      best = std::min(best, segment_segment_dist2(poly[j], poly[i], box[k], box[(k + 1) % 4]));
      if (best == 0) return 0;
    }
  }
  return best;
}

}  // namespace

NavGrid::NavGrid(const NavGridDef& def) {
  origin_ = finite(def.origin) ? def.origin : Vec2{};
  if (!finite(def.origin)) log_warning("NavGrid: origin is not finite, using (0, 0)");
  width_ = def.width;
  height_ = def.height;
  // The product is taken in 64 bits: 100000 x 100000 cells would overflow an int and could slip
  // under the limit.
  if (width_ < 1 || height_ < 1 || static_cast<std::int64_t>(width_) * static_cast<std::int64_t>(height_) > kMaxCells) {
    log_error("NavGrid: size " + std::to_string(def.width) + " x " + std::to_string(def.height) +
              " is out of range, using 1 x 1");
    width_ = height_ = 1;
  }
  cell_size_ = def.cell_size;
  // Written as a negated comparison so that NaN is refused as well.
  if (!(cell_size_ > 0) || !std::isfinite(cell_size_)) {
    log_error("NavGrid: cell size must be above 0, using 1");
    cell_size_ = 1;
  }
  set_agent_radius(def.agent_radius);
  cells_.assign(static_cast<std::size_t>(width_ + 2) * static_cast<std::size_t>(height_ + 2), 1);
  clear();
}

void NavGrid::set_agent_radius(float r) {
  if (!(r >= 0) || !std::isfinite(r)) {
    log_warning("NavGrid: agent radius must be 0 or more, using 0");
    r = 0;
  }
  agent_radius_ = r;
}

void NavGrid::set_blocked(int cx, int cy, bool b) {
  if (in_bounds(cx, cy)) cells_[padded(cx, cy)] = b ? 1 : 0;
}

// Goes row by row because one fill over the whole array would also free the border cells between
// rows.
void NavGrid::clear() {
  for (int y = 0; y < height_; ++y) {
    std::fill_n(cells_.begin() + padded(0, y), width_, std::uint8_t{0});
  }
}

int NavGrid::blocked_count() const {
  int n = 0;
  for (int y = 0; y < height_; ++y) {
    // Summing works as a count because cells hold only 0 or 1.
    for (int x = 0; x < width_; ++x) n += cells_[padded(x, y)];
  }
  return n;
}

NavCell NavGrid::world_to_cell(Vec2 p) const {
  // Cell (-1, -1) is outside the grid, so blocked() reads it as blocked.
  if (!finite(p)) return {-1, -1};
  // Clamp before the cast: far points would overflow int.
  float fx = clampf(std::floor((p.x - origin_.x) / cell_size_), -1e9f, 1e9f);
  // floor rather than a plain cast, which rounds towards zero and would put -0.5 in cell 0 instead
  // of -1.
  float fy = clampf(std::floor((p.y - origin_.y) / cell_size_), -1e9f, 1e9f);
  return {static_cast<int>(fx), static_cast<int>(fy)};
}

Vec2 NavGrid::cell_center(int cx, int cy) const {
  return {origin_.x + (static_cast<float>(cx) + 0.5f) * cell_size_,
          origin_.y + (static_cast<float>(cy) + 0.5f) * cell_size_};
}

// A box wholly off the grid gives an empty range, not an error: at width 10, cells 12 to 14 become
// x0 = 12 and x1 = 9, and the callers' loops do not run.
void NavGrid::cell_range(Vec2 lo, Vec2 hi, int& x0, int& y0, int& x1, int& y1) const {
  NavCell a = world_to_cell(lo), b = world_to_cell(hi);
  x0 = std::max(a.x, 0);
  y0 = std::max(a.y, 0);
  x1 = std::min(b.x, width_ - 1);
  y1 = std::min(b.y, height_ - 1);
}

// Each cell's square is shrunk by a hair before the test, so a shape that only touches a
// cell's edge leaves it free (a zero radius circle of radius 0.5 centred in a cell of size 1
// blocks that cell alone).
void NavGrid::block_circle(Vec2 c, float r) {
  if (!finite(c) || !std::isfinite(r)) {
    log_warning("NavGrid: circle with a non-finite value ignored");
    return;
  }
  // A negative radius counts as 0, so the circle still blocks a disc of the agent's radius. With
  // both at 0 nothing is stamped.
  float reach = std::max(r, 0.0f) + agent_radius_;
  if (!(reach > 0)) return;
  const float eps = cell_size_ * 1e-4f;
  int x0, y0, x1, y1;
  cell_range(c - Vec2{reach, reach}, c + Vec2{reach, reach}, x0, y0, x1, y1);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      Vec2 lo{origin_.x + static_cast<float>(x) * cell_size_ + eps,
              origin_.y + static_cast<float>(y) * cell_size_ + eps};
      Vec2 hi = lo + Vec2{cell_size_ - 2 * eps, cell_size_ - 2 * eps};
      // The point of the cell's square nearest to the circle's center. With cell size 1, center
      // (0.5, 0.5) and reach 0.5, the next cell starts at x = 1.0001, which is 0.5001 away, so it
      // stays free.
      Vec2 q{clampf(c.x, lo.x, hi.x), clampf(c.y, lo.y, hi.y)};
      if ((q - c).sqr_length() < reach * reach) cells_[padded(x, y)] = 1;
    }
  }
}

void NavGrid::block_box(Vec2 center, Vec2 half, float angle_rad) {
  if (!finite(center) || !finite(half) || !std::isfinite(angle_rad)) {
    log_warning("NavGrid: box with a non-finite value ignored");
    return;
  }
  float hx = std::fabs(half.x), hy = std::fabs(half.y);
  float cs = std::cos(angle_rad), sn = std::sin(angle_rad);
  auto corner = [&](float lx, float ly) { return Vec2{center.x + lx * cs - ly * sn, center.y + lx * sn + ly * cs}; };
  block_polygon({corner(-hx, -hy), corner(hx, -hy), corner(hx, hy), corner(-hx, hy)});
}

void NavGrid::block_polygon(const std::vector<Vec2>& points) {
  if (points.size() < 3) {
    log_warning("NavGrid: polygon with " + std::to_string(points.size()) + " points ignored (3 or more needed)");
    return;
  }
  Vec2 lo = points[0], hi = points[0];
  for (Vec2 p : points) {
    if (!finite(p)) {
      log_warning("NavGrid: polygon with a non-finite point ignored");
      return;
    }
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  const float reach = agent_radius_;
  const float eps = cell_size_ * 1e-4f;
  int x0, y0, x1, y1;
  cell_range(lo - Vec2{reach, reach}, hi + Vec2{reach, reach}, x0, y0, x1, y1);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      std::uint8_t& cell = cells_[padded(x, y)];
      if (cell) continue;
      Vec2 clo{origin_.x + static_cast<float>(x) * cell_size_ + eps,
               origin_.y + static_cast<float>(y) * cell_size_ + eps};
      Vec2 chi = clo + Vec2{cell_size_ - 2 * eps, cell_size_ - 2 * eps};
      float d2 = polygon_box_dist2(points, clo, chi);
      // The zero test is needed for an agent radius of 0, where d2 < 0 could never hold and
      // overlapped cells would stay free.
      if (d2 == 0 || d2 < reach * reach) cell = 1;
    }
  }
}

bool NavGrid::nearest_walkable(Vec2 p, NavCell& out, int max_cells) const {
  if (!finite(p)) {
    log_warning("NavGrid: nearest walkable cell asked for a non-finite point");
    return false;
  }
  const float w = static_cast<float>(width_) * cell_size_;
  const float h = static_cast<float>(height_) * cell_size_;
  // Keep the clamped point strictly inside so it lands in an edge cell, not past it.
  const float inset = cell_size_ * 1e-3f;
  Vec2 q{clampf(p.x, origin_.x + inset, origin_.x + w - inset), clampf(p.y, origin_.y + inset, origin_.y + h - inset)};
  NavCell c = world_to_cell(q);
  // Far from the world origin the small inset can be lost to rounding, so the cell is clamped as
  // well.
  c.x = std::clamp(c.x, 0, width_ - 1);
  c.y = std::clamp(c.y, 0, height_ - 1);
  if (!blocked(c)) {
    out = c;
    return true;
  }
  // The larger side is enough rings to cover the grid from any cell. With max_cells = 0 only the
  // cell of p itself is tried.
  const int max_ring = max_cells < 0 ? std::max(width_, height_) : std::min(max_cells, std::max(width_, height_));
  float best = INFINITY;
  bool found = false;
  auto consider = [&](int x, int y) {
    if (!in_bounds(x, y) || blocked(x, y)) return;
    float d2 = (cell_center(x, y) - q).sqr_length();
    if (d2 < best) {
      best = d2;
      out = {x, y};
      found = true;
    }
  };
  for (int r = 1; r <= max_ring; ++r) {
    for (int dx = -r; dx <= r; ++dx) {
      consider(c.x + dx, c.y - r);
      consider(c.x + dx, c.y + r);
    }
    // The rows above already took the corners, so the columns skip them and each cell is visited
    // once.
    for (int dy = -r + 1; dy <= r - 1; ++dy) {
      consider(c.x - r, c.y + dy);
      consider(c.x + r, c.y + dy);
    }
    // Every center in ring r + 1 lies at least (r + 0.5) cells away from q along one axis.
    if (found) {
      // A diagonal cell in this ring can be farther than a straight one in the next. With cell
      // size 1 and r = 1 the bound squared is 2.25: a best of 2 ends the search, a best of 4 needs
      // ring 2.
      float bound = (static_cast<float>(r) + 0.5f) * cell_size_;
      if (bound * bound >= best) break;
    }
  }
  return found;
}

}  // namespace tw
