#pragma once
// A chain of cubic Bézier segments walked by distance: an arc-length table built once maps a
// travelled distance to the curve, so a walker at constant speed moves at constant speed.
#include <vector>

#include "platform/core/math.hpp"

namespace tw {

// What a lookup does with a distance outside [0, length].
enum class EndOfPath {
  Loop,     // wraps around: length + 1 is 1 along the path again
  Reverse,  // ping-pongs: after the end the walker comes back, facing backwards
  Stop,     // clamps to the nearest end
};

class BezierPath {
 public:
  static constexpr int kDefaultSamples = 64;

  // An empty path: length 0, every point (0, 0).
  BezierPath() = default;
  // Control points p0 c0 c1 p1 c2 c3 p2 ...: an open path of n segments takes 3n + 1 points;
  // a closed one takes 3n, its last segment running from the last anchor back to p0 through
  // the last two points. Left-over points are logged and dropped; too few make an empty path.
  // samples_per_segment sets the arc-length table's resolution.
  BezierPath(std::vector<Vec2> control_points, bool closed, int samples_per_segment = kDefaultSamples);

  // A smooth path through every waypoint (uniform Catmull-Rom turned into Bézier segments).
  // An open path starts at the first waypoint and ends at the last; a closed one comes back.
  // Fewer than 2 waypoints is logged and gives an empty path.
  static BezierPath through_points(const std::vector<Vec2>& waypoints, bool closed = true,
                                   int samples_per_segment = kDefaultSamples);

  float length() const { return length_; }
  bool closed() const { return closed_; }
  bool empty() const { return segments_ == 0; }
  int segment_count() const { return segments_; }
  const std::vector<Vec2>& control_points() const { return points_; }

  // The point at travelled distance d. A non-finite d is logged once and read as 0.
  Vec2 point_at_distance(float d, EndOfPath end = EndOfPath::Loop) const;
  // Unit tangent in the direction of travel at d: under Reverse it points backwards on the
  // way back. Exactly at the turn (d = length) it still points forwards. (0, 0) for an empty
  // path or one with no extent.
  Vec2 direction_at_distance(float d, EndOfPath end = EndOfPath::Loop) const;

  // Direct evaluation of segment i at parameter t in [0, 1] (not uniform in distance).
  Vec2 point_at(int segment, float t) const;
  Vec2 derivative_at(int segment, float t) const;

 private:
  struct Where {
    int segment;
    float t;
    bool backwards;
  };
  // Folds d into [0, length] under `end`, then finds the segment and parameter.
  Where locate(float d, EndOfPath end) const;
  const Vec2& control(int segment, int k) const;  // k in 0..3, wraps for the closing segment

  std::vector<Vec2> points_;
  bool closed_ = false;
  int segments_ = 0;
  int samples_ = kDefaultSamples;
  // cumulative_[k] is the length from the start to sample k; sample k > 0 lies in segment
  // (k - 1) / samples_ at t = ((k - 1) % samples_ + 1) / samples_.
  std::vector<float> cumulative_;
  float length_ = 0;
  mutable bool warned_ = false;
};

}  // namespace tw
