/*
 * Grows a forest map from a seed by trying up to 24 builders until one succeeds. A builder places
 * things in a fixed order: clearings, the trails between them, the giants' loops, spawn points,
 * markers, then rocks, trees and bushes. Later things are tested against the earlier ones, first
 * by plain distances and then through two grids, one for lines and points to keep free and one for
 * solid circles. A step that cannot meet its minimum ends the attempt. The draws share one random
 * stream, so adding, removing or moving a draw changes what is placed after it.
 */
#include "content/map_gen.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace tw::content {

namespace {

constexpr double kPiD = 3.14159265358979323846;
// The distance to nothing: searches over an empty list return it, so the first item placed passes
// any minimum distance.
constexpr double kFar = std::numeric_limits<double>::max();

// Doubles inside the generator; the map is rounded when it is written, and every rule below
// keeps a small margin so the rounded file still meets it.
struct P {
  double x = 0, y = 0;
  P operator+(P o) const { return {x + o.x, y + o.y}; }
  P operator-(P o) const { return {x - o.x, y - o.y}; }
  P operator*(double s) const { return {x * s, y * s}; }
  double length() const { return std::sqrt(x * x + y * y); }
};
double dist(P a, P b) { return (a - b).length(); }

// Projects p on the line and clamps to the ends. From (0,0) to (10,0), the point (13,4) gives t =
// 1.3, clamped to 1, and so a distance of 5. When a equals b, t is 0 and the result is the
// distance to that point, which Keepout::add_point relies on.
double segment_distance(P p, P a, P b) {
  P ab = b - a;
  double len2 = ab.x * ab.x + ab.y * ab.y;
  double t = len2 > 0 ? std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2, 0.0, 1.0) : 0.0;
  return dist(p, a + ab * t);
}

// A single point is measured directly, as it has no segment; an empty line gives kFar.
double polyline_distance(P p, const std::vector<P>& line) {
  if (line.size() == 1) return dist(p, line[0]);
  double best = kFar;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) best = std::min(best, segment_distance(p, line[i], line[i + 1]));
  return best;
}

// splitmix64: small, fast and the same everywhere.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A double holds 53 bits exactly, so the top 53 bits are used and the result cannot round up to
  // 1.
  double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
  double range(double lo, double hi) { return lo + (hi - lo) * unit(); }
  // With n of 0 or less it returns 0 and takes no draw from the stream.
  int below(int n) { return n > 0 ? static_cast<int>(next() % static_cast<std::uint64_t>(n)) : 0; }
  // Braces fix the order: x takes the first draw, y the second.
  P in_square(double h) { return {range(-h, h), range(-h, h)}; }

 private:
  std::uint64_t state_;
};

// Hashes two numbers into one without touching a builder's own stream. It serves for the seeds of
// later attempts and for the noise grid; swapping the arguments gives a different result.
std::uint64_t mix(std::uint64_t a, std::uint64_t b) {
  Rng r(a ^ (b * 0xD1B54A32D192ED03ull));
  return r.next();
}

// Smooth value noise in 0..1 with features about `cell` units wide.
class Noise {
 public:
  Noise(std::uint64_t seed, double cell) : seed_(seed), cell_(cell) {}
  // Each corner of the grid square around p gets a value hashed from its position, and the four
  // are blended. With a cell of 22, x = 33 lies at 1.5, halfway between grid columns 1 and 2.
  // Nothing is stored, and the same point gives the same value each time.
  double at(P p) const {
    double fx = p.x / cell_, fy = p.y / cell_;
    double ix = std::floor(fx), iy = std::floor(fy);
    double tx = smooth(fx - ix), ty = smooth(fy - iy);
    auto v = [&](double x, double y) {
      // At a half size of 500 and a cell of 22 the lowest index is -23, so the offset makes it
      // positive before the unsigned cast.
      auto hx = static_cast<std::uint64_t>(static_cast<std::int64_t>(x) + 1000);
      auto hy = static_cast<std::uint64_t>(static_cast<std::int64_t>(y) + 1000);
      return static_cast<double>(mix(mix(seed_, hx), hy) >> 11) * (1.0 / 9007199254740992.0);
    };
    double a = v(ix, iy), b = v(ix + 1, iy), c = v(ix, iy + 1), d = v(ix + 1, iy + 1);
    // Blends along x on the lower and the upper edge, then between the two along y.
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
  }

 private:
  // Flat at 0 and at 1, so the slope does not jump where two grid squares meet.
  static double smooth(double t) { return t * t * (3 - 2 * t); }
  std::uint64_t seed_;
  double cell_;
};

// Lines and points that trees and rocks keep away from, each with its own clearance, bucketed
// so a query looks only at what is near. Queried objects may be up to kPad wide.
class Keepout {
 public:
  static constexpr double kPad = 1.2;
  // Rounded up so the grid covers the whole width: a half size of 100 gives 200 / 6, so 34 cells a
  // side.
  explicit Keepout(double half) : half_(half), n_(static_cast<int>(std::ceil(2 * half / kCell))) {
    cells_.resize(static_cast<std::size_t>(n_ * n_));
  }
  void add_segment(P a, P b, double clearance) {
    int id = static_cast<int>(segs_.size());
    segs_.push_back({a, b, clearance});
    // The segment is entered in each cell its box touches once widened by clearance and kPad. That
    // is why free() can look at a single cell, and why it misses lines if asked about a circle
    // wider than kPad. The widest here is a rock of radius 0.9.
    double m = clearance + kPad;
    int x0 = cell(std::min(a.x, b.x) - m), x1 = cell(std::max(a.x, b.x) + m);
    int y0 = cell(std::min(a.y, b.y) - m), y1 = cell(std::max(a.y, b.y) + m);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) cells_[static_cast<std::size_t>(y * n_ + x)].push_back(id);
  }
  void add_polyline(const std::vector<P>& line, double clearance) {
    for (std::size_t i = 0; i + 1 < line.size(); ++i) add_segment(line[i], line[i + 1], clearance);
  }
  // A segment of no length, which segment_distance treats as a point.
  void add_point(P a, double clearance) { add_segment(a, a, clearance); }
  // True if a circle of radius r (at most kPad) at p stays out of every clearance.
  bool free(P p, double r) const {
    for (int id : cells_[static_cast<std::size_t>(cell(p.y) * n_ + cell(p.x))]) {
      const Seg& s = segs_[static_cast<std::size_t>(id)];
      // Touching is allowed; only a real overlap counts as blocked.
      if (segment_distance(p, s.a, s.b) < s.clearance + r) return false;
    }
    return true;
  }

 private:
  static constexpr double kCell = 6.0;
  struct Seg {
    P a, b;
    double clearance;
  };
  // Positions outside the square fall into the border cells, for adding and for asking alike, so
  // no index leaves the grid.
  int cell(double v) const { return std::clamp(static_cast<int>(std::floor((v + half_) / kCell)), 0, n_ - 1); }
  double half_;
  int n_;
  std::vector<Seg> segs_;
  std::vector<std::vector<int>> cells_;
};

// Trunks and rocks already placed, for spacing.
class Solids {
 public:
  explicit Solids(double half) : half_(half), n_(static_cast<int>(std::ceil(2 * half / kCell))) {
    cells_.resize(static_cast<std::size_t>(n_ * n_));
  }
  void add(P p, double r) {
    // The size before the push is the index the new item is about to get.
    cells_[index(p)].push_back(static_cast<int>(items_.size()));
    items_.push_back({p, r});
  }
  // True if a circle (p, r) keeps `gap` from every solid. gap + radii must stay below kCell.
  bool free(P p, double r, double gap) const {
    int cx = cell(p.x), cy = cell(p.y);
    for (int y = std::max(0, cy - 1); y <= std::min(n_ - 1, cy + 1); ++y)
      for (int x = std::max(0, cx - 1); x <= std::min(n_ - 1, cx + 1); ++x)
        for (int id : cells_[static_cast<std::size_t>(y * n_ + x)]) {
          const Item& it = items_[static_cast<std::size_t>(id)];
          if (dist(p, it.p) < it.r + r + gap) return false;
        }
    return true;
  }

 private:
  static constexpr double kCell = 4.0;
  struct Item {
    P p;
    double r;
  };
  int cell(double v) const { return std::clamp(static_cast<int>(std::floor((v + half_) / kCell)), 0, n_ - 1); }
  std::size_t index(P p) const { return static_cast<std::size_t>(cell(p.y) * n_ + cell(p.x)); }
  double half_;
  int n_;
  std::vector<Item> items_;
  std::vector<std::vector<int>> cells_;
};

struct Clearing {
  std::string name;
  P centre;
  double radius;
};
struct Trail {
  std::vector<P> points;
};
// The three lists belong together: controls holds three points per waypoint, and samples is
// computed from controls. After changing the waypoints, rebuild both.
struct Loop {
  std::vector<P> waypoints;
  std::vector<P> controls;
  std::vector<P> samples;  // the curve, finely sampled and closed
};
struct Named {
  std::string name;
  P pos;
};

// Handed out by index, and also used to name the spawn points, so the names must differ. The
// length of the list is the highest number of clearings.
const char* const kClearingNames[] = {"glade",  "oldwell", "hollow", "stones", "birches", "ford",
                                      "chapel", "stumps",  "shrine", "pond",   "mound",   "crossing"};
constexpr int kMaxClearings = static_cast<int>(sizeof kClearingNames / sizeof kClearingNames[0]);

// Uniform Catmull-Rom through closed waypoints as cubic Bézier controls, the same conversion as
// tw::BezierPath::through_points, so the giants walk exactly the curve that was kept clear.
std::vector<P> catmull_rom_controls(const std::vector<P>& w) {
  const int n = static_cast<int>(w.size());
  // Wraps in both directions: with 8 waypoints, index -1 gives 7 and index 8 gives 0.
  auto at = [&](int i) { return w[static_cast<std::size_t>(((i % n) + n) % n)]; };
  std::vector<P> c;
  for (int i = 0; i < n; ++i) {
    P p0 = at(i), p1 = at(i + 1);
    c.push_back(p0);
    // Each handle lies a sixth of the way between the two neighbours of its waypoint. With
    // neighbours at 0 and 12 and the waypoint at 6, the handles are at 4 and 8, in line with it,
    // so the curve has no corner there. Waypoint i stays at index 3 * i, which the map reader
    // checks.
    c.push_back(p0 + (p1 - at(i - 1)) * (1.0 / 6.0));
    c.push_back(p1 - (at(i + 2) - p0) * (1.0 / 6.0));
  }
  return c;
}

std::vector<P> sample_closed_bezier(const std::vector<P>& c, int per_segment) {
  const std::size_t n = c.size() / 3;
  std::vector<P> out;
  for (std::size_t s = 0; s < n; ++s) {
    // The last segment ends at the first anchor, hence the wrap-around.
    P p0 = c[3 * s], p1 = c[3 * s + 1], p2 = c[3 * s + 2], p3 = c[(3 * s + 3) % c.size()];
    for (int k = 0; k < per_segment; ++k) {
      // t stops short of 1, since the next segment starts with that same point.
      double t = static_cast<double>(k) / per_segment, u = 1 - t;
      out.push_back(p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t));
    }
  }
  // Repeats the start so that polyline_distance also sees the closing stretch. Eight segments of
  // 32 give 257 points.
  if (!out.empty()) out.push_back(out.front());
  return out;
}

// Compares even indices with later odd ones only, a quarter of the work. The result can be
// slightly below the true width but not above it.
double diameter(const std::vector<P>& pts) {
  double best = 0;
  for (std::size_t i = 0; i < pts.size(); i += 2)
    for (std::size_t j = i + 1; j < pts.size(); j += 2) best = std::max(best, dist(pts[i], pts[j]));
  return best;
}

// A winding line from a to b: midpoint displacement, corner cutting, then points about 2 apart.
std::vector<P> winding(Rng& rng, P a, P b, double limit) {
  std::vector<P> pts = {a, b};
  // Each round doubles the segments, so one becomes eight. A midpoint moves sideways by at most a
  // fifth of its segment's length, so the bends get smaller with each round.
  for (int level = 0; level < 3; ++level) {
    std::vector<P> next;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
      P u = pts[i], v = pts[i + 1], d = v - u;
      double len = d.length();
      P n = len > 0 ? P{-d.y / len, d.x / len} : P{};
      next.push_back(u);
      next.push_back((u + v) * 0.5 + n * (rng.range(-0.2, 0.2) * len));
    }
    next.push_back(pts.back());
    pts = std::move(next);
  }
  // Replaces each corner by points at a quarter and three quarters of its segments. The two ends
  // are added separately so that the trail still meets the clearings.
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<P> next = {pts.front()};
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
      next.push_back(pts[i] * 0.75 + pts[i + 1] * 0.25);
      next.push_back(pts[i] * 0.25 + pts[i + 1] * 0.75);
    }
    next.push_back(pts.back());
    pts = std::move(next);
  }
  std::vector<P> out = {pts.front()};
  for (std::size_t i = 1; i + 1 < pts.size(); ++i)
    if (dist(pts[i], out.back()) >= 2.0) out.push_back(pts[i]);
  // Drops a point that would sit almost on top of the end, but not the start.
  if (dist(pts.back(), out.back()) < 1.0 && out.size() > 1) out.pop_back();
  out.push_back(pts.back());
  for (P& p : out) p = {std::clamp(p.x, -limit, limit), std::clamp(p.y, -limit, limit)};
  return out;
}

// A point on a trail, `side` at most this far off its middle line.
P on_trail(Rng& rng, const Trail& t, double side) {
  std::size_t i = static_cast<std::size_t>(rng.below(static_cast<int>(t.points.size()) - 1));
  P a = t.points[i], b = t.points[i + 1], d = b - a;
  double len = d.length();
  P n = len > 0 ? P{-d.y / len, d.x / len} : P{};
  return a + d * rng.unit() + n * rng.range(-side, side);
}

// One attempt at a forest, meant for a single build(): the lists and grids fill up and are not
// cleared.
class Builder {
 public:
  Builder(const ForestGenDef& def, std::uint64_t seed)
      : def_(def), seed_(seed), rng_(seed), half_(def.half_size), keep_(def.half_size), solids_(def.half_size) {}

  // The order matters, as each step reads what earlier ones placed. The chain stops at the first
  // failure. Rocks, trees and bushes just place what fits, and out is written only in finish().
  bool build(ForestMap& out, std::string& error) {
    if (!clearings(error) || !trails() || !loops(error) || !spawn_points(error) || !totems(error) ||
        !spiders_and_traps(error))
      return false;
    rocks();
    trees();
    bushes();
    return finish(out, error);
  }

 private:
  double inner() const { return half_ - 18.0; }  // clearings and trails stay inside this
  double trail_half() const { return def_.trail_width * 0.5; }

  // Goes through the trails in full, with no grid. Before any trail exists it returns kFar.
  double trail_distance(P p) const {
    double best = kFar;
    for (const Trail& t : trails_) best = std::min(best, polyline_distance(p, t.points));
    return best;
  }
  double loop_distance(P p) const {
    double best = kFar;
    for (const Loop& l : loops_) best = std::min(best, polyline_distance(p, l.samples));
    return best;
  }
  static double nearest(P p, const std::vector<Named>& list) {
    double best = kFar;
    for (const Named& n : list) best = std::min(best, dist(p, n.pos));
    return best;
  }

  bool clearings(std::string& error) {
    // At least two, so that there is something for a trail to join.
    const int n = std::clamp(def_.clearings, 2, kMaxClearings);
    for (int i = 0; i < n; ++i) {
      // Best of a few candidates: spread out without a visible grid.
      P best;
      double best_d = -1;
      // Of 40 random spots the one farthest from the existing clearings wins. For the first
      // clearing each spot scores kFar, so the first spot is taken.
      for (int k = 0; k < 40; ++k) {
        P c = rng_.in_square(inner());
        double d = kFar;
        for (const Clearing& o : clearings_) d = std::min(d, dist(c, o.centre));
        if (d > best_d) best_d = d, best = c;
      }
      // Radii stay below 9, so centres 24 apart leave more than 6 between two rims.
      if (!clearings_.empty() && best_d < 24.0) {
        error = "clearings do not fit apart";
        return false;
      }
      clearings_.push_back({kClearingNames[i], best, rng_.range(6.0, 9.0)});
    }
    return true;
  }

  // A spanning tree of the clearings (shortest links first) and two extra links, so trails
  // form a few loops rather than dead ends.
  bool trails() {
    const std::size_t n = clearings_.size();
    std::vector<bool> in(n, false);
    in[0] = true;
    std::vector<std::pair<std::size_t, std::size_t>> links;
    // Each round joins the outside clearing nearest to any that is already connected, so n
    // clearings get n - 1 links and all can be reached.
    for (std::size_t added = 1; added < n; ++added) {
      double best = kFar;
      std::pair<std::size_t, std::size_t> link{0, 0};
      for (std::size_t a = 0; a < n; ++a)
        for (std::size_t b = 0; b < n; ++b)
          if (in[a] && !in[b] && dist(clearings_[a].centre, clearings_[b].centre) < best)
            best = dist(clearings_[a].centre, clearings_[b].centre), link = {a, b};
      in[link.second] = true;
      links.push_back(link);
    }
    for (int extra = 0; extra < 2; ++extra) {
      double best = kFar;
      std::pair<std::size_t, std::size_t> link{0, 0};
      for (std::size_t a = 0; a < n; ++a)
        for (std::size_t b = a + 1; b < n; ++b) {
          bool used = false;
          // Tree links run from the connected side outwards, in either index order, so both
          // directions are compared.
          for (auto& l : links) used |= (l.first == a && l.second == b) || (l.first == b && l.second == a);
          double d = dist(clearings_[a].centre, clearings_[b].centre);
          if (!used && d < best) best = d, link = {a, b};
        }
      // Skips links that would be too long. If each pair is already linked, as with two clearings,
      // best is still kFar and nothing is added.
      if (best < 70.0) links.push_back(link);
    }
    for (auto& [a, b] : links)
      trails_.push_back({winding(rng_, clearings_[a].centre, clearings_[b].centre, inner() + 4)});
    return true;
  }

  bool loops(std::string& error) {
    // Decides which loop lies on the upper side; the other always gets the opposite one.
    const double flip = rng_.unit() < 0.5 ? 1.0 : -1.0;
    const P centres[2] = {{-30.0 + rng_.range(-8, 8), flip * (15.0 + rng_.range(-8, 8))},
                          {30.0 + rng_.range(-8, 8), -flip * (15.0 + rng_.range(-8, 8))}};
    std::vector<P> trail_points;
    for (const Trail& t : trails_) trail_points.insert(trail_points.end(), t.points.begin(), t.points.end());
    for (const P& c : centres) {
      const int n = 8 + rng_.below(5);  // 8..12 waypoints
      const double r = rng_.range(21.0, 26.0);
      const double step = 2 * kPiD / n;
      Loop loop;
      double last_angle = -kFar;
      for (int i = 0; i < n; ++i) {
        // Moves the angle by up to a fifth of a step either way, so neighbours stay at least 0.6
        // of a step apart and in order.
        double a = i * step + rng_.range(-0.2, 0.2) * step;
        P w = c + P{std::cos(a), std::sin(a)} * (r * rng_.range(0.88, 1.12));
        // Follow a trail where one passes near: giants walk the paths people walk.
        P snap = w;
        double best = 7.0;
        for (P q : trail_points)
          if (dist(w, q) < best) best = dist(w, q), snap = q;
        // atan2 gives -pi to pi; negative angles are shifted so that they can be compared with i *
        // step.
        double sa = std::atan2(snap.y - c.y, snap.x - c.x);
        if (sa < 0) sa += 2 * kPiD;
        // With 8 waypoints a step is 45 degrees. Waypoint 2 may snap to a trail only below 121.5
        // degrees and more than 13.5 past the previous one. The upper limit of 0.7 of a step
        // leaves room for the next waypoint, which starts from 0.8 of a step or later.
        double ra = dist(snap, c);
        // Only if the loop still goes round in order and keeps its size.
        if (sa > last_angle + 0.3 * step && sa < (i + 0.7) * step && ra > 0.75 * r && ra < 1.25 * r) w = snap;
        double wa = std::atan2(w.y - c.y, w.x - c.x);
        if (wa < 0) wa += 2 * kPiD;
        last_angle = wa;
        // Keeps waypoints 10 inside the edge.
        w = {std::clamp(w.x, -inner() - 8, inner() + 8), std::clamp(w.y, -inner() - 8, inner() + 8)};
        loop.waypoints.push_back(w);
      }
      loop.controls = catmull_rom_controls(loop.waypoints);
      loop.samples = sample_closed_bezier(loop.controls, 32);
      // Radius changes and snapping can stretch or shrink the loop, so its real width is measured
      // on the curve. Outside 41 to 59 the whole attempt is dropped.
      double across = diameter(loop.samples);
      if (across < 41.0 || across > 59.0) {
        error = "a giant loop is " + std::to_string(across) + " units across";
        return false;
      }
      // The curve can swing out beyond its waypoints, so the samples are tested too, with 2 units
      // more room than the waypoints had.
      for (P s : loop.samples)
        if (std::fabs(s.x) > half_ - 8 || std::fabs(s.y) > half_ - 8) {
          error = "a giant loop leaves the forest";
          return false;
        }
      loops_.push_back(std::move(loop));
    }
    return true;
  }

  // A clearing gives at most one spawn point, so fewer than 6 clearings cannot succeed. One too
  // close to a loop is passed over without failing the attempt.
  bool spawn_points(std::string& error) {
    for (const Clearing& c : clearings_) {
      if (static_cast<int>(spawns_.size()) >= def_.spawn_points) break;
      P best = c.centre;
      double best_d = loop_distance(c.centre);
      for (int k = 0; k < 16; ++k) {
        // The square root spreads the tries evenly over the circle; without it they would crowd at
        // the centre. In a clearing of radius 8 they stay within 3.6 of it.
        double a = rng_.range(0, 2 * kPiD), r = c.radius * 0.45 * std::sqrt(rng_.unit());
        P p = c.centre + P{std::cos(a), std::sin(a)} * r;
        double d = loop_distance(p);
        if (d > best_d) best_d = d, best = p;
      }
      if (best_d >= def_.spawn_to_path + 0.1) spawns_.push_back({"spawnpoint_" + c.name, best});
    }
    if (static_cast<int>(spawns_.size()) < kMinSpawnPoints) {
      error = "only " + std::to_string(spawns_.size()) + " clearings are far enough from the giants";
      return false;
    }
    // Each giant sets out from the point of its loop farthest from every spawn point.
    for (Loop& l : loops_) {
      // The rotation changes where the loop begins, not its shape. Controls and samples are
      // rebuilt so that they begin at the same waypoint, and only then is the curve entered in the
      // keep-out grid.
      std::size_t start = 0;
      double best = -1;
      for (std::size_t i = 0; i < l.waypoints.size(); ++i)
        if (nearest(l.waypoints[i], spawns_) > best) best = nearest(l.waypoints[i], spawns_), start = i;
      std::rotate(l.waypoints.begin(), l.waypoints.begin() + static_cast<std::ptrdiff_t>(start), l.waypoints.end());
      l.controls = catmull_rom_controls(l.waypoints);
      l.samples = sample_closed_bezier(l.controls, 32);
      keep_.add_polyline(l.samples, def_.path_clearance + 0.05);
    }
    // Trees and rocks stay one unit farther from spawn points than the marker clearance asks.
    for (const Named& s : spawns_) keep_.add_point(s.pos, def_.marker_clearance + 1.0);
    return true;
  }

  // Marker spots: never on a giant's curve, never across a trail, inside the playable ground.
  bool marker_ground(P p) const {
    // Distance to trails is not tested here. totems() adds that test itself, while spiders and
    // traps are placed on trails on purpose.
    return std::fabs(p.x) < half_ - 10 && std::fabs(p.y) < half_ - 10 && loop_distance(p) > 2.5;
  }

  bool totems(std::string& error) {
    // Farthest-point placement: each new totem goes to the best of many candidates.
    for (int i = 0; i < def_.totems; ++i) {
      P best;
      double best_d = -1;
      for (int k = 0; k < 120; ++k) {
        P p = rng_.in_square(half_ - 12);
        if (!marker_ground(p) || nearest(p, spawns_) < def_.spawn_to_totem + 0.5 ||
            trail_distance(p) < trail_half() + 1.0)
          continue;
        // The first totem has no others to keep away from, so a random score picks among the spots
        // that pass.
        double d = totems_.empty() ? rng_.unit() : nearest(p, totems_);
        if (d > best_d) best_d = d, best = p;
      }
      // A negative score means no spot passed. Running out of room just ends the loop; the attempt
      // fails only if the count is below the minimum.
      if (best_d < 0 || (!totems_.empty() && best_d < def_.totem_spacing + 0.5)) break;
      totems_.push_back({"totemSpawn" + std::to_string(totems_.size()), best});
    }
    if (static_cast<int>(totems_.size()) < kMinTotemMarkers) {
      error = "only " + std::to_string(totems_.size()) + " totem markers fit";
      return false;
    }
    return true;
  }

  bool spiders_and_traps(std::string& error) {
    // Spiders wait on trails and at the rims of clearings, where the player walks.
    for (int k = 0; k < 600 && static_cast<int>(spiders_.size()) < def_.spiders; ++k) {
      P p;
      if (k % 2 == 0) {
        p = on_trail(rng_, trails_[static_cast<std::size_t>(rng_.below(static_cast<int>(trails_.size())))],
                     trail_half() - 0.4);
      } else {
        const Clearing& c = clearings_[static_cast<std::size_t>(rng_.below(static_cast<int>(clearings_.size())))];
        double a = rng_.range(0, 2 * kPiD);
        p = c.centre + P{std::cos(a), std::sin(a)} * (c.radius * rng_.range(0.75, 0.95));
      }
      if (!marker_ground(p) || nearest(p, spiders_) < 8.0 || nearest(p, spawns_) < 8.0 || nearest(p, totems_) < 3.0)
        continue;
      spiders_.push_back({"spiderSpawn" + std::to_string(spiders_.size()), p});
    }
    // Trap tiles lie on the trails themselves.
    for (int k = 0; k < 600 && static_cast<int>(traps_.size()) < def_.traps; ++k) {
      P p = on_trail(rng_, trails_[static_cast<std::size_t>(rng_.below(static_cast<int>(trails_.size())))], 0.5);
      if (!marker_ground(p) || nearest(p, traps_) < 10.0 || nearest(p, spawns_) < 12.0 || nearest(p, spiders_) < 4.0 ||
          nearest(p, totems_) < 5.0)
        continue;
      traps_.push_back({"trapSpawn" + std::to_string(traps_.size()), p});
    }
    if (static_cast<int>(spiders_.size()) < kMinSpiderMarkers || static_cast<int>(traps_.size()) < kMinTrapMarkers) {
      error = "only " + std::to_string(spiders_.size()) + " spider and " + std::to_string(traps_.size()) +
              " trap markers fit";
      return false;
    }
    // Entered only now, when the three lists are final, and before rocks(), the first step to
    // query this grid.
    for (const auto* list : {&totems_, &spiders_, &traps_})
      for (const Named& m : *list) keep_.add_point(m.pos, def_.marker_clearance + 0.05);
    for (const Trail& t : trails_) keep_.add_polyline(t.points, trail_half() + 0.1);
    return true;
  }

  // Trees and rocks: outside the keep-out lines and points, off each other.
  bool solid_fits(P p, double r, double gap, double clearing_margin) const {
    if (std::fabs(p.x) > half_ - 0.2 - r || std::fabs(p.y) > half_ - 0.2 - r) return false;
    if (!keep_.free(p, r) || !solids_.free(p, r, gap)) return false;
    for (const Clearing& c : clearings_)
      if (dist(p, c.centre) < c.radius + clearing_margin + r) return false;
    return true;
  }

  void rocks() {
    // A few at the rim of each clearing, the rest scattered.
    for (const Clearing& c : clearings_) {
      int n = 2 + rng_.below(3);
      // n counts what is still to be placed. A clearing with little room ends up with fewer rocks.
      for (int k = 0; k < n * 4 && n > 0; ++k) {
        double a = rng_.range(0, 2 * kPiD), r = rng_.range(0.4, 0.9);
        P p = c.centre + P{std::cos(a), std::sin(a)} * (c.radius * rng_.range(0.85, 1.1));
        if (!solid_fits(p, r, 0.6, -2.0)) continue;
        add_rock(p, r);
        --n;
      }
    }
    // The limit of 70 includes the rocks already at the rims.
    for (int k = 0; k < 400 && rocks_.size() < 70; ++k) {
      P p = rng_.in_square(half_ - 6);
      double r = rng_.range(0.3, 0.8);
      if (solid_fits(p, r, 1.2, 0.5)) add_rock(p, r);
    }
  }
  // Fills both lists: rocks_ goes into the map, and solids_ keeps later things off this one.
  // Adding to just one of them would let trees stand in rocks.
  void add_rock(P p, double r) {
    rocks_.push_back(
        {{static_cast<float>(p.x), static_cast<float>(p.y)}, rng_.below(kRockKinds), static_cast<float>(r)});
    solids_.add(p, r);
  }

  void add_tree(P p, int kind, double r, double scale) {
    trees_.push_back(
        {{static_cast<float>(p.x), static_cast<float>(p.y)}, kind, static_cast<float>(r), static_cast<float>(scale)});
    solids_.add(p, r);
  }

  void trees() {
    // The edge of the world: a tight row of big trunks nobody gets through (gaps well under a
    // body's width), a looser row behind it and some thickening in front.
    struct Row {
      double inset, step, jitter, chance, r_lo, r_hi;
    };
    // In the first row two neighbours are at most 1.6 apart along the edge and 0.3 across it,
    // about 1.63 in all. Less two radii of at least 0.52, the gap stays below 0.6.
    const Row rows[] = {
        {2.0, 1.3, 0.15, 1.0, 0.52, 0.6}, {0.7, 2.1, 0.3, 1.0, 0.42, 0.55}, {4.0, 2.6, 0.9, 0.6, 0.35, 0.55}};
    for (const Row& row : rows) {
      const double d = half_ - row.inset;
      // Each side starts at one corner and stops before the next, where the following side begins,
      // so together they go once round the map.
      for (int side = 0; side < 4; ++side)
        for (double s = -d; s < d; s += row.step) {
          // unit() stays below 1, so a row with chance 1.0 skips nothing, yet it still takes its
          // draw.
          if (rng_.unit() >= row.chance) continue;
          double along = s + rng_.range(-row.jitter, row.jitter), across = d + rng_.range(-row.jitter, row.jitter);
          // Radii are at most 0.6, so a trunk moved outwards still lies within the bounds on this
          // axis.
          across = std::min(across, half_ - 0.7);
          P p = side == 0   ? P{along, -across}
                : side == 1 ? P{across, along}
                : side == 2 ? P{-along, across}
                            : P{-across, -along};
          // Only the front row, with chance 0.6, is tested against the solids below; both rows
          // with chance 1.0 are placed without looking.
          double r = rng_.range(row.r_lo, row.r_hi);
          // The tight row goes in whatever is there; the others leave room.
          if (row.chance < 1.0 && !solids_.free(p, r, 0.3)) continue;
          add_tree(p, rng_.unit() < 0.7 ? 0 : 1, r, rng_.range(1.2, 1.6));
        }
    }
    // Inside: groves and thinner woods from a density field, kinds in patches.
    const Noise density(mix(seed_, 1), 22.0), kinds(mix(seed_, 2), 30.0);
    int placed = 0;
    for (int k = 0; k < 60000 && placed < def_.interior_trees; ++k) {
      P p = rng_.in_square(half_ - 5.5);
      double dens = density.at(p);
      // A density of 0.2 keeps about 21 in 100 tries, 0.5 keeps half, and from about 0.78 on each
      // one is kept. Squaring makes the contrast between groves and thin woods stronger.
      if (rng_.unit() > 0.15 + dens * dens * 1.4) continue;
      // The random shift blurs the borders between patches. At a noise value of 0.5, pick runs
      // from 0.25 to 0.75, so kinds 0, 1 and 3 can occur but not 2.
      double pick = kinds.at(p) + rng_.range(-0.25, 0.25);
      int kind = pick < 0.35 ? 0 : pick < 0.6 ? 1 : pick < 0.8 ? 3 : 2;
      // Dead trees gather around the totems.
      if (nearest(p, totems_) < 9.0 && rng_.unit() < 0.6) kind = 2;
      // Indexed by kind, so the kind must be settled before the radius is drawn.
      const double r_lo[] = {0.35, 0.48, 0.3, 0.3}, r_hi[] = {0.45, 0.6, 0.4, 0.36};
      double r = rng_.range(r_lo[kind], r_hi[kind]);
      if (!solid_fits(p, r, 1.2, 0.6)) continue;
      add_tree(p, kind, r, rng_.range(0.85, 1.3));
      ++placed;
    }
  }

  void bushes() {
    const double h = half_ - 1.0;
    // Stops at 320 bushes or 2000 tries. Bushes are not added to solids_, so they may overlap one
    // another.
    for (int k = 0; k < 2000 && bushes_.size() < 320; ++k) {
      P p;
      // Half the tries start at a random tree, just outside its trunk, the other half beside a
      // trail.
      if (k % 2 == 0 && !trees_.empty()) {
        const MapTree& t = trees_[static_cast<std::size_t>(rng_.below(static_cast<int>(trees_.size())))];
        double a = rng_.range(0, 2 * kPiD);
        p = P{t.pos.x, t.pos.y} + P{std::cos(a), std::sin(a)} * (t.radius + rng_.range(0.6, 1.8));
      } else {
        const Trail& t = trails_[static_cast<std::size_t>(rng_.below(static_cast<int>(trails_.size())))];
        p = on_trail(rng_, t, 0.0);
        double a = rng_.range(0, 2 * kPiD);
        p = p + P{std::cos(a), std::sin(a)} * (trail_half() + rng_.range(0.3, 1.5));
      }
      if (std::fabs(p.x) > h || std::fabs(p.y) > h) continue;
      // The direction above is random and may point along the trail, which would leave the bush on
      // the path. At a width of 3.5 it must be at least 1.55 from the middle.
      if (trail_distance(p) < trail_half() - 0.2) continue;
      bool clear = nearest(p, spawns_) > 1.5;
      for (const auto* list : {&totems_, &spiders_, &traps_}) clear = clear && nearest(p, *list) > 1.5;
      if (!clear || !solids_.free(p, 0.2, 0.1)) continue;
      bushes_.push_back({{static_cast<float>(p.x), static_cast<float>(p.y)},
                         rng_.below(kBushKinds),
                         static_cast<float>(rng_.range(0.7, 1.3))});
    }
  }

  bool finish(ForestMap& m, std::string& error) {
    auto f = [](P p) { return Vec2{static_cast<float>(p.x), static_cast<float>(p.y)}; };
    auto named = [&](const std::vector<Named>& list) {
      std::vector<MapPoint> out;
      for (const Named& n : list) out.push_back({n.name, f(n.pos)});
      return out;
    };
    // Drops whatever the caller's map held before, since the lists below are appended to.
    m = ForestMap{};
    // Records the requested seed, not the derived one of a later attempt. Generating again from
    // the recorded seed goes through the same attempts to the same map.
    m.seed = static_cast<long long>(def_.seed);
    m.bounds = {{-static_cast<float>(half_), -static_cast<float>(half_)},
                {static_cast<float>(half_), static_cast<float>(half_)}};
    m.trees = trees_;
    m.bushes = bushes_;
    m.rocks = rocks_;
    for (const Clearing& c : clearings_) {
      m.clearings.push_back({c.name, f(c.centre), static_cast<float>(c.radius)});
      // A faint light over each clearing: open sky.
      m.lights.push_back({f(c.centre), static_cast<float>(c.radius + 2.0), static_cast<float>(rng_.range(0.15, 0.3))});
    }
    for (const Trail& t : trails_) {
      MapTrail mt;
      mt.width = def_.trail_width;
      for (P p : t.points) mt.points.push_back(f(p));
      m.trails.push_back(std::move(mt));
    }
    m.markers.totems = named(totems_);
    m.markers.spiders = named(spiders_);
    m.markers.traps = named(traps_);
    m.spawn_points = named(spawns_);
    // Waypoints and controls are converted from equal doubles, so each anchor is still equal to
    // its waypoint as a float.
    for (const Loop& l : loops_) {
      GiantPath g;
      for (P p : l.waypoints) g.waypoints.push_back(f(p));
      for (P p : l.controls) g.control_points.push_back(f(p));
      m.giant_paths.push_back(std::move(g));
    }
    // Counts the rows along the edge as well as the trees inside.
    if (m.trees.size() < 400) {
      error = "only " + std::to_string(m.trees.size()) + " trees";
      return false;
    }
    return true;
  }

  // Held by reference, so the settings must outlive the builder.
  const ForestGenDef& def_;
  std::uint64_t seed_;
  Rng rng_;
  double half_;
  // Filled by spawn_points() and spiders_and_traps(); after that it is only read.
  Keepout keep_;
  Solids solids_;
  std::vector<Clearing> clearings_;
  std::vector<Trail> trails_;
  std::vector<Loop> loops_;
  std::vector<Named> spawns_, totems_, spiders_, traps_;
  std::vector<MapTree> trees_;
  std::vector<MapBush> bushes_;
  std::vector<MapRock> rocks_;
};

}  // namespace

bool generate_forest_map(const ForestGenDef& def, ForestMap& out, std::string& error) {
  // Written as a negation so that a NaN is refused too.
  if (!(def.half_size >= 60.0f && def.half_size <= 500.0f)) {
    error = "map generator: half size must be within 60..500";
    return false;
  }
  constexpr int kAttempts = 24;
  std::string last;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // Attempt 0 uses the seed itself; later ones derive from it, so the result is still fixed.
    std::uint64_t seed = attempt == 0 ? def.seed : mix(def.seed, static_cast<std::uint64_t>(attempt));
    // A new builder for each attempt, so nothing from a failed one is left in its lists or grids.
    Builder b(def, seed);
    if (b.build(out, last)) return true;
  }
  // Only the reason of the last attempt is kept; the earlier ones have been overwritten.
  error = "map generator: seed " + std::to_string(def.seed) + " gives no usable forest in " +
          std::to_string(kAttempts) + " attempts (last: " + last + ")";
  return false;
}

}  // namespace tw::content
