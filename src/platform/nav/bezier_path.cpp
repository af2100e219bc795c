/*
 * Evaluates a chain of cubic Bézier segments and walks it by distance. The constructor checks and
 * trims the control points, then integrates speed along the curve into a table of cumulative
 * lengths; through_points only derives control points and hands them to that constructor. Distance
 * queries go through locate, which folds the distance, searches the table and returns a segment
 * and parameter to evaluate. The table is not rebuilt later, so points and sample count must be
 * final before the integration loop runs.
 */
#include "platform/nav/bezier_path.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/log.hpp"

namespace tw {

BezierPath::BezierPath(std::vector<Vec2> control_points, bool closed, int samples_per_segment)
    : points_(std::move(control_points)), closed_(closed) {
  if (samples_per_segment < 1 || samples_per_segment > 4096) {
    log_warning("BezierPath: " + std::to_string(samples_per_segment) + " samples per segment is out of range, using " +
                std::to_string(kDefaultSamples));
    samples_per_segment = kDefaultSamples;
  }
  samples_ = samples_per_segment;
  // One NaN or infinity would spread into the running total and every later table entry, and the
  // binary search in locate needs sorted numbers. The break must follow the clear, since clearing
  // invalidates the loop's iterators.
  for (Vec2 p : points_) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
      log_error("BezierPath: a control point is not finite; the path is empty");
      points_.clear();
      break;
    }
  }
  const std::size_t n = points_.size();
  const std::size_t need = closed_ ? 3 : 4;
  if (n > 0 && n < need) {
    log_error("BezierPath: " + std::to_string(n) + " control points are too few for a " +
              (closed_ ? "closed" : "open") + " path; the path is empty");
    points_.clear();
  }
  if (!points_.empty()) {
    // Nine open points give (9 - 1) / 3 = 2 segments that use 7, so 2 are dropped; eight closed
    // points give 2 segments that use 6.
    segments_ = static_cast<int>(closed_ ? n / 3 : (n - 1) / 3);
    const std::size_t used =
        closed_ ? 3 * static_cast<std::size_t>(segments_) : 3 * static_cast<std::size_t>(segments_) + 1;
    if (used != n) {
      log_warning("BezierPath: " + std::to_string(n - used) + " left-over control points dropped");
      points_.resize(used);
    }
  }

  // The leading 0 stands for the start of the path, so an empty path still has one entry and k - 1
  // is valid for every later one.
  cumulative_.assign(1, 0.0f);
  cumulative_.reserve(static_cast<std::size_t>(segments_) * static_cast<std::size_t>(samples_) + 1);
  // Each table step is integrated with 3-point Gauss-Legendre on the speed |B'(t)|: summing
  // chords instead would come out short on every bend.
  const double gx = std::sqrt(0.6), w_side = 5.0 / 9.0, w_mid = 8.0 / 9.0;
  const double h = 1.0 / samples_;
  // Summed in double so that small steps are not lost against a long total. length_ is the same
  // value as the last table entry.
  double total = 0;
  for (int s = 0; s < segments_; ++s) {
    for (int i = 0; i < samples_; ++i) {
      const double mid = (i + 0.5) * h;
      auto speed = [&](double t) { return static_cast<double>(derivative_at(s, static_cast<float>(t)).length()); };
      total += 0.5 * h * (w_side * speed(mid - 0.5 * h * gx) + w_mid * speed(mid) + w_side * speed(mid + 0.5 * h * gx));
      cumulative_.push_back(static_cast<float>(total));
    }
  }
  length_ = static_cast<float>(total);
}

BezierPath BezierPath::through_points(const std::vector<Vec2>& w, bool closed, int samples_per_segment) {
  const int n = static_cast<int>(w.size());
  if (n < 2) {
    log_error("BezierPath: a path through waypoints needs 2 or more, got " + std::to_string(n));
    return BezierPath({}, closed, samples_per_segment);
  }
  // Neighbours past the ends wrap on a closed path and repeat the end waypoint on an open one. The
  // extra + n handles a negative i: with n = 4, -1 becomes 3.
  auto at = [&](int i) {
    if (closed) return w[static_cast<std::size_t>(((i % n) + n) % n)];
    return w[static_cast<std::size_t>(std::clamp(i, 0, n - 1))];
  };
  std::vector<Vec2> pts;
  const int segs = closed ? n : n - 1;
  pts.reserve(static_cast<std::size_t>(3 * segs + 1));
  for (int i = 0; i < segs; ++i) {
    Vec2 p0 = at(i), p1 = at(i + 1);
    pts.push_back(p0);
    // The Catmull-Rom tangent is half the span between the neighbours, and a Bézier handle is a
    // third of the tangent, hence the sixth. For x = 0, 6, 12 the handle after 6 sits at 6 + 12 /
    // 6 = 8.
    pts.push_back(p0 + (p1 - at(i - 1)) / 6.0f);
    pts.push_back(p1 - (at(i + 2) - p0) / 6.0f);
  }
  if (!closed) pts.push_back(w.back());
  return BezierPath(std::move(pts), closed, samples_per_segment);
}

const Vec2& BezierPath::control(int segment, int k) const {
  std::size_t i = 3 * static_cast<std::size_t>(segment) + static_cast<std::size_t>(k);
  return points_[i == points_.size() ? 0 : i];  // only the closing segment's end wraps
}

Vec2 BezierPath::point_at(int segment, float t) const {
  // Must come before the clamp, whose upper bound would be -1 on an empty path.
  if (segments_ == 0) return {};
  segment = std::clamp(segment, 0, segments_ - 1);
  t = clamp01(t);
  const float u = 1 - t;
  return control(segment, 0) * (u * u * u) + control(segment, 1) * (3 * u * u * t) +
         control(segment, 2) * (3 * u * t * t) + control(segment, 3) * (t * t * t);
}

Vec2 BezierPath::derivative_at(int segment, float t) const {
  if (segments_ == 0) return {};
  segment = std::clamp(segment, 0, segments_ - 1);
  t = clamp01(t);
  const float u = 1 - t;
  const Vec2 &p0 = control(segment, 0), &c0 = control(segment, 1), &c1 = control(segment, 2), &p1 = control(segment, 3);
  return (c0 - p0) * (3 * u * u) + (c1 - c0) * (6 * u * t) + (p1 - c1) * (3 * t * t);
}

BezierPath::Where BezierPath::locate(float d, EndOfPath end) const {
  if (!std::isfinite(d)) {
    if (!warned_) {
      warned_ = true;
      log_warning("BezierPath: distance along the path is not finite, using 0 (reported once)");
    }
    d = 0;
  }
  const float len = length_;
  bool backwards = false;
  if (!(len > 0)) return {0, 0, false};
  switch (end) {
    case EndOfPath::Loop:
      // fmod keeps the sign of d: with length 10, -1 stays -1 and is then lifted to 9. A d equal
      // to the length becomes 0, the start.
      d = std::fmod(d, len);
      if (d < 0) d += len;
      if (d >= len) d = 0;  // rounding of the negative case
      break;
    case EndOfPath::Reverse: {
      // One round trip is twice the length. With length 10, 13 lies on the way back and folds to
      // 7; -3 becomes 17 and folds to 3, also backwards.
      float m = std::fmod(d, 2 * len);
      if (m < 0) m += 2 * len;
      if (m >= 2 * len) m = 0;
      if (m > len) {
        backwards = true;
        d = 2 * len - m;
      } else {
        d = m;
      }
      break;
    }
    case EndOfPath::Stop: d = clampf(d, 0, len); break;
  }
  auto it = std::lower_bound(cumulative_.begin(), cumulative_.end(), d);
  if (it == cumulative_.begin()) return {0, 0, backwards};
  if (it == cumulative_.end()) return {segments_ - 1, 1, backwards};
  const std::size_t k = static_cast<std::size_t>(it - cumulative_.begin());
  const float span = cumulative_[k] - cumulative_[k - 1];
  const float frac = span > 0 ? clamp01((d - cumulative_[k - 1]) / span) : 1.0f;
  // Steps are numbered through all segments. With 64 samples, k = 64 is the last step of segment 0
  // and k = 65 the first of segment 1, so a joint belongs to the segment before it.
  const int seg = static_cast<int>((k - 1) / static_cast<std::size_t>(samples_));
  const int i = static_cast<int>((k - 1) % static_cast<std::size_t>(samples_));
  return {seg, (static_cast<float>(i) + frac) / static_cast<float>(samples_), backwards};
}

Vec2 BezierPath::point_at_distance(float d, EndOfPath end) const {
  if (segments_ == 0) return {};
  Where w = locate(d, end);
  return point_at(w.segment, w.t);
}

Vec2 BezierPath::direction_at_distance(float d, EndOfPath end) const {
  if (segments_ == 0 || !(length_ > 0)) return {};
  Where w = locate(d, end);
  Vec2 dir = derivative_at(w.segment, w.t);
  const float scale = std::max(length_, 1e-3f);
  if (dir.length() <= 1e-6f * scale) {
    // A control point on its anchor leaves no tangent there: use a short chord instead.
    const float h = 1.0f / static_cast<float>(samples_);
    // The chord is cut off at the segment's ends, so at t = 0 it runs from 0 to h only.
    dir = point_at(w.segment, std::min(w.t + h, 1.0f)) - point_at(w.segment, std::max(w.t - h, 0.0f));
  }
  dir = dir.normalized();
  return w.backwards ? -dir : dir;
}

}  // namespace tw
