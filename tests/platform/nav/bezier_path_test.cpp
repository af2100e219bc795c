#include "platform/nav/bezier_path.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/core/log.hpp"

namespace tw {
namespace {

// Straight, but with its control points bunched at the start: t is far from uniform in
// distance, so only a real arc-length lookup puts d = 5 at x = 5.
BezierPath bunched_line() { return BezierPath({{0, 0}, {0.2f, 0}, {0.4f, 0}, {10, 0}}, false); }

TEST(BezierPath, StraightSegmentLengthAndUniformTravel) {
  BezierPath p = bunched_line();
  EXPECT_NEAR(p.length(), 10.0f, 1e-4f);
  for (float d : {0.0f, 1.0f, 2.5f, 5.0f, 7.5f, 9.9f}) {
    Vec2 q = p.point_at_distance(d, EndOfPath::Stop);
    EXPECT_NEAR(q.x, d, 2e-3f) << d;
    EXPECT_NEAR(q.y, 0.0f, 1e-6f);
  }
  // Parameter 0.5 is far from the middle: the lookup must not be plain t = d / length.
  EXPECT_LT(p.point_at(0, 0.5f).x, 2.0f);
}

TEST(BezierPath, KnownCurveLength) {
  // The parabola y = 2x - x^2 on [0, 2], a quadratic raised to a cubic. Its length is
  // sqrt(5) + asinh(2) / 2.
  Vec2 q0{0, 0}, q1{1, 2}, q2{2, 0};
  BezierPath p({q0, q0 + (q1 - q0) * (2.0f / 3), q2 + (q1 - q2) * (2.0f / 3), q2}, false);
  const double want = std::sqrt(5.0) + 0.5 * std::asinh(2.0);
  EXPECT_NEAR(p.length(), want, 1e-5);
  // Halfway along is the apex, by symmetry, with a level tangent.
  Vec2 mid = p.point_at_distance(p.length() / 2, EndOfPath::Stop);
  EXPECT_NEAR(mid.x, 1.0f, 1e-3f);
  EXPECT_NEAR(mid.y, 1.0f, 1e-3f);
  Vec2 dir = p.direction_at_distance(p.length() / 2, EndOfPath::Stop);
  EXPECT_NEAR(dir.x, 1.0f, 1e-3f);
  EXPECT_NEAR(dir.y, 0.0f, 2e-3f);
}

TEST(BezierPath, EqualDistancesGiveEqualSteps) {
  BezierPath p = BezierPath::through_points({{0, 0}, {8, 1}, {10, 9}, {3, 12}, {-4, 6}}, true);
  const int n = 400;
  const float step = p.length() / n;
  Vec2 prev = p.point_at_distance(0);
  for (int i = 1; i <= n; ++i) {
    Vec2 q = p.point_at_distance(step * static_cast<float>(i));
    // A chord is a hair shorter than its arc on a bend; never longer, never much shorter.
    float chord = Vec2::distance(prev, q);
    EXPECT_NEAR(chord, step, step * 0.01f) << "step " << i;
    prev = q;
  }
}

TEST(BezierPath, EndOfPathAtAndBeyondTheEnds) {
  BezierPath p = bunched_line();  // length 10 along +x
  struct Case {
    EndOfPath end;
    float d;
    float x;
    float dir_x;
  } cases[] = {
      {EndOfPath::Loop, 0, 0, 1},      {EndOfPath::Loop, 4, 4, 1},      {EndOfPath::Loop, 10, 0, 1},
      {EndOfPath::Loop, 12, 2, 1},     {EndOfPath::Loop, 33, 3, 1},     {EndOfPath::Loop, -3, 7, 1},
      {EndOfPath::Reverse, 4, 4, 1},   {EndOfPath::Reverse, 10, 10, 1}, {EndOfPath::Reverse, 12, 8, -1},
      {EndOfPath::Reverse, 19, 1, -1}, {EndOfPath::Reverse, 20, 0, 1},  {EndOfPath::Reverse, 23, 3, 1},
      {EndOfPath::Reverse, -3, 3, -1}, {EndOfPath::Stop, 4, 4, 1},      {EndOfPath::Stop, 10, 10, 1},
      {EndOfPath::Stop, 15, 10, 1},    {EndOfPath::Stop, -2, 0, 1},
  };
  const char* names[] = {"Loop", "Reverse", "Stop"};
  for (const Case& c : cases) {
    std::string what = std::string(names[static_cast<int>(c.end)]) + " at " + std::to_string(c.d);
    EXPECT_NEAR(p.point_at_distance(c.d, c.end).x, c.x, 2e-3f) << what;
    Vec2 dir = p.direction_at_distance(c.d, c.end);
    EXPECT_NEAR(dir.x, c.dir_x, 1e-4f) << what;
    EXPECT_NEAR(dir.y, 0.0f, 1e-4f) << what;
  }
}

TEST(BezierPath, ClosedPathThroughWaypointsIsSmoothAndLoops) {
  std::vector<Vec2> w = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  BezierPath p = BezierPath::through_points(w, true);
  ASSERT_EQ(p.segment_count(), 4);
  EXPECT_TRUE(p.closed());
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(p.point_at(i, 0), w[static_cast<std::size_t>(i)]);
    // Joints keep their tangent: the end of segment i leaves the way segment i+1 starts.
    Vec2 a = p.derivative_at(i, 1).normalized(), b = p.derivative_at((i + 1) % 4, 0).normalized();
    EXPECT_NEAR(Vec2::dot(a, b), 1.0f, 1e-5f) << "joint " << i;
  }
  const float len = p.length();
  // Catmull-Rom bulges out past the square's sides but stays inside the circle through its
  // corners.
  EXPECT_GT(len, 40.0f);
  EXPECT_LT(len, 2 * kPi * 5 * std::sqrt(2.0f));
  Vec2 at_end = p.point_at_distance(len - 1e-3f);
  EXPECT_LT(Vec2::distance(at_end, w[0]), 1e-2f);  // closing segment comes home
  Vec2 a = p.point_at_distance(3.3f), b = p.point_at_distance(3.3f + 5 * len);
  EXPECT_LT(Vec2::distance(a, b), 1e-3f);

  BezierPath open = BezierPath::through_points(w, false);
  EXPECT_EQ(open.segment_count(), 3);
  EXPECT_EQ(open.point_at_distance(open.length(), EndOfPath::Stop), w[3]);
}

TEST(BezierPath, BadInputGivesAnEmptyOrTrimmedPathAndALogLine) {
  log_set_echo(false);
  log_clear();
  BezierPath few({{0, 0}, {1, 0}, {2, 0}}, false);
  EXPECT_TRUE(few.empty());
  EXPECT_EQ(few.length(), 0.0f);
  EXPECT_EQ(few.point_at_distance(5), (Vec2{0, 0}));
  EXPECT_EQ(few.direction_at_distance(5), (Vec2{0, 0}));
  EXPECT_EQ(log_lines().size(), 1u);

  BezierPath extra({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {9, 9}, {8, 8}}, false);
  EXPECT_EQ(extra.segment_count(), 1);
  EXPECT_NEAR(extra.length(), 3.0f, 1e-4f);
  EXPECT_NE(log_lines().back().text.find("left-over"), std::string::npos);

  BezierPath one = BezierPath::through_points({{1, 1}}, true);
  EXPECT_TRUE(one.empty());

  // A non-finite distance reads as 0 and is reported once, not every step.
  BezierPath p = bunched_line();
  const std::size_t before = log_lines().size();
  EXPECT_EQ(p.point_at_distance(NAN), (Vec2{0, 0}));
  EXPECT_EQ(p.point_at_distance(INFINITY, EndOfPath::Reverse), (Vec2{0, 0}));
  EXPECT_EQ(log_lines().size(), before + 1);

  // Control points on their anchors leave no tangent at the ends; a direction still comes out.
  BezierPath flat({{0, 0}, {0, 0}, {5, 5}, {5, 5}}, false);
  Vec2 d0 = flat.direction_at_distance(0, EndOfPath::Stop);
  EXPECT_NEAR(d0.x, std::sqrt(0.5f), 1e-3f);
  EXPECT_NEAR(d0.y, std::sqrt(0.5f), 1e-3f);
}

}  // namespace
}  // namespace tw
