/*
 * Builds a whole ForestMap in code from rings of points, two closed loops, a border of trees and a
 * jittered grid. The markers and spawn points must be placed before the scattering, because each
 * grid point is tested against them. Variation comes from hash2 on fixed coordinates, so no random
 * state is involved.
 */
#include "content/fallback_forest.hpp"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "content/night_ground.hpp"
#include "platform/core/math.hpp"
#include "platform/nav/bezier_path.hpp"

namespace tw::content {

ForestMap fallback_forest() {
  ForestMap m;
  m.seed = 0;
  const float half = 40;
  m.bounds = {{-half, -half}, {half, half}};
  // Spreads count points evenly and appends them: 12 points with phase 15 stand at 15, 45, 75
  // degrees and so on. Because it appends, the two spider rings share one list, and their prefixes
  // keep the names distinct.
  auto ring = [](float radius, int count, float phase, const std::string& prefix, std::vector<MapPoint>& out) {
    for (int i = 0; i < count; ++i) {
      const float a = (phase + 360.0f * i / count) * tw::kDeg2Rad;
      out.push_back({prefix + std::to_string(i), {radius * std::cos(a), radius * std::sin(a)}});
    }
  };
  ring(27, 12, 15, "totemMarker", m.markers.totems);
  ring(14, 8, 0, "spiderMarkerIn", m.markers.spiders);
  ring(33, 8, 22, "spiderMarkerOut", m.markers.spiders);
  ring(20, 10, 8, "trapMarker", m.markers.traps);
  ring(6, 6, 30, "nightSpawn.fallback.", m.spawn_points);
  m.clearings.push_back({"centre", {0, 0}, 8});

  for (float r : {17.0f, 31.0f}) {
    GiantPath p;
    for (int i = 0; i < 8; ++i) {
      const float a = 45.0f * i * tw::kDeg2Rad;
      // The loops are flattened to 85 percent in y, so the outer one reaches 31 units in x but
      // only 26.35 in y.
      p.waypoints.push_back({r * std::cos(a), r * 0.85f * std::sin(a)});
    }
    p.control_points = tw::BezierPath::through_points(p.waypoints, true).control_points();
    m.giant_paths.push_back(p);
  }

  auto clear_of_points = [&m](Vec2 p, float d) {
    for (const auto* list : {&m.markers.totems, &m.markers.spiders, &m.markers.traps, &m.spawn_points})
      for (const auto& q : *list)
        if (Vec2::distance(p, q.pos) < d) return false;
    return p.length() > 8.5f;
  };
  // A wall of trees round the edge, then a scattered forest inside.
  for (float t = -half + 1; t < half; t += 2.0f)
    for (float inset : {1.2f, 3.4f}) {
      // One point per side for each t. With 40 values of t and two insets this makes 320 trees.
      const Vec2 edge[] = {{t, -half + inset}, {t, half - inset}, {-half + inset, t}, {half - inset, t}};
      for (const Vec2& e : edge)
        m.trees.push_back({e, static_cast<int>(hash2(int(e.x * 10), int(e.y * 10), 3) % 2), 0.6f, 1.1f});
    }
  for (int gy = -7; gy <= 7; ++gy)
    for (int gx = -7; gx <= 7; ++gx) {
      const std::uint32_t h = hash2(gx, gy, 0xf07e57u);
      // The jitter runs from -1 to 0.99 on each axis, so neighbours on the 4.6 grid stay about 2.6
      // apart even when they lean towards each other.
      const Vec2 p{gx * 4.6f + float(h % 200) / 100.0f - 1, gy * 4.6f + float((h >> 8) % 200) / 100.0f - 1};
      if (std::fabs(p.x) > half - 5 || std::fabs(p.y) > half - 5 || !clear_of_points(p, 2.6f)) continue;
      // One hash decides everything at this point through different shifts, so changing the
      // constant in hash2 changes the whole layout. About one point in five becomes a rock.
      if ((h >> 16) % 5 == 0) m.rocks.push_back({p, static_cast<int>((h >> 20) % kRockKinds), 0.45f});
      else
        m.trees.push_back({p, static_cast<int>((h >> 20) % kTreeKinds), 0.45f, 0.9f + float((h >> 24) % 30) / 100.0f});
      const Vec2 bp{p.x + 1.6f, p.y - 1.1f};
      if ((h >> 12) % 3 == 0) m.bushes.push_back({bp, static_cast<int>((h >> 4) % kBushKinds), 1.0f});
    }
  m.lights.push_back({{0, 0}, 7.0f, 0.18f});
  return m;
}

}  // namespace tw::content
