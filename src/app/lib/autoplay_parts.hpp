#pragma once
// The autoplayer's shared pieces: its tuning, the small geometry it decides by, and what one
// frame's scan holds. Only for autoplay*.cpp.
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/lib/autoplay.hpp"
#include "platform/core/math.hpp"

namespace tw::app {
namespace autoplay_parts {

inline constexpr double kReplanSeconds = 0.5;
inline constexpr double kEyeEvery = 3.0;  // tried this often; the eye itself says no while recharging
inline constexpr float kWaypointReached = 0.3f;
inline constexpr float kSpotReached = 0.35f;  // close enough to a strike spot to swing from it
inline constexpr float kSwingSlack = 0.25f;   // the weapon must overlap the target by this much
inline constexpr int kMissesBeforeSkip = 3;
inline constexpr double kSkipSeconds = 20;

// The giants' cones, looked ahead: samples of their walk over this many seconds.
inline constexpr int kConeSamples = 9;
inline constexpr float kConeStep = 0.2f;
inline constexpr float kConeMargin = 0.9f;  // units kept between the player's feet and a cone
inline constexpr float kPlanAhead[] = {0.0f, 0.6f, 1.2f, 1.8f, 2.4f, 3.0f};  // cones stamped into the plan
inline constexpr float kPlanConeGrow = 0.8f;
inline constexpr float kPlanGiantRange = 30.0f;  // giants farther than this stay out of the plan
inline constexpr float kTrapGrow = 0.55f;        // a tile is planned around with this much to spare
inline constexpr float kTrapKeepOff = 0.15f;     // and never stepped closer than this

// The swing: the weapon's circle is on from 0.6 to 1.0 s (at attack speed 1) after the click,
// which lands a frame after it is decided.
inline constexpr float kSwingOn = 0.6f;
inline constexpr float kSwingOff = 1.0f;
inline constexpr float kClickLatency = 1.0f / 60.0f + 0.02f;
inline constexpr float kDuelTime = 2.2f;        // a dog this many seconds from its bite is waited for
inline constexpr float kDogBodyRadius = 0.35f;  // its box and hit capsule, as one circle
inline constexpr float kTrackStep = 0.02f;      // a dog's walk is looked ahead in physics steps ...
inline constexpr int kTrackSamples = 121;       // ... for 2.4 s, past kDuelTime

inline Vec2 face_dir(Autoplayer::Face f) {
  switch (f) {
    case Autoplayer::Face::North: return {0, 1};
    case Autoplayer::Face::South: return {0, -1};
    case Autoplayer::Face::East: return {1, 0};
    case Autoplayer::Face::West: return {-1, 0};
  }
  return {};
}

inline const char* face_name(Autoplayer::Face f) {
  switch (f) {
    case Autoplayer::Face::North: return "north";
    case Autoplayer::Face::South: return "south";
    case Autoplayer::Face::East: return "east";
    case Autoplayer::Face::West: return "west";
  }
  return "?";
}

inline constexpr Autoplayer::Face kFaces[] = {Autoplayer::Face::North, Autoplayer::Face::South, Autoplayer::Face::East,
                                              Autoplayer::Face::West};

// The weapon circle's offset in its own space for a facing, as the controller sets it (north is
// -y there and a flipped sprite, which faces west, +x).
inline Vec2 axe_offset(Autoplayer::Face f) {
  switch (f) {
    case Autoplayer::Face::North: return {0, -1};
    case Autoplayer::Face::South: return {0, 1};
    case Autoplayer::Face::East: return {-1.6f, 0};
    case Autoplayer::Face::West: return {1.6f, 0};
  }
  return {};
}

inline Vec2 center_of(const Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

// Distance from p to a convex polygon (either winding); 0 inside.
inline float polygon_distance(const std::vector<Vec2>& poly, Vec2 p) {
  const std::size_t n = poly.size();
  if (n < 3) return 1e9f;
  bool pos = false, neg = false;
  float best = 1e9f;
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 a = poly[i], b = poly[(i + 1) % n];
    const Vec2 ab = b - a, ap = p - a;
    const float cross = ab.x * ap.y - ab.y * ap.x;
    if (cross > 0) pos = true;
    if (cross < 0) neg = true;
    const float len2 = ab.sqr_length();
    const float t = len2 > 0 ? clampf(Vec2::dot(ap, ab) / len2, 0, 1) : 0;
    best = std::min(best, Vec2::distance(p, a + ab * t));
  }
  return (pos && neg) ? best : 0.0f;
}

// Distance from p to an axis-aligned box; 0 inside.
inline float box_distance(const Rect& r, Vec2 p) {
  const float dx = std::max({r.x - p.x, 0.0f, p.x - (r.x + r.w)});
  const float dy = std::max({r.y - p.y, 0.0f, p.y - (r.y + r.h)});
  return std::sqrt(dx * dx + dy * dy);
}

// Nearest of the eight directions the controller walks in (it rounds each axis of the stick).
inline Vec2 quantize(Vec2 d) {
  if (d.sqr_length() < 1e-8f) return {};
  const Vec2 n = d.normalized();
  constexpr float kSin22 = 0.3827f;
  return {std::fabs(n.x) > kSin22 ? (n.x > 0 ? 1.0f : -1.0f) : 0.0f,
          std::fabs(n.y) > kSin22 ? (n.y > 0 ? 1.0f : -1.0f) : 0.0f};
}

}  // namespace autoplay_parts

// One giant's cone at the sample times (0, kConeStep, ...), in world space.
struct Autoplayer::GiantView {
  std::vector<Vec2> cones[autoplay_parts::kConeSamples];
  std::vector<std::vector<Vec2>> plan_cones;  // at kPlanAhead
  Vec2 pos;
};

struct Autoplayer::Scan {
  std::vector<GiantView> giants;
  std::vector<Rect> traps;  // tiles not yet pressed
  Vec2 pos;                 // the player's transform position (feet)
  Vec2 body;                // centre of the player's body circle
  float body_radius = 0.3f;
  float speed = 3;
  float attack_speed = 1;
  // The weapon's centre for each facing (index as kFaces), from the player's current position.
  Vec2 weapon[4];
  float weapon_radius = 0.75f;
};

}  // namespace tw::app
