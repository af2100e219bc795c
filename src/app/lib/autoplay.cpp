#include "app/lib/autoplay.hpp"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/lib/seams.hpp"
#include "common/keys.hpp"
#include "common/scene_names.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/nav/agent.hpp"
#include "platform/nav/astar.hpp"
#include "platform/nav/bezier_path.hpp"
#include "platform/nav/nav_grid.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render_components.hpp"
#include "play/movement.hpp"
#include "world/dog.hpp"
#include "world/golem.hpp"
#include "world/totem.hpp"
#include "world/traps.hpp"

namespace tw::app {

namespace {

constexpr double kReplanSeconds = 0.5;
constexpr double kEyeEvery = 3.0;          // tried this often; the eye itself says no while recharging
constexpr float kWaypointReached = 0.3f;
constexpr float kSpotReached = 0.35f;      // close enough to a strike spot to swing from it
constexpr float kSwingSlack = 0.25f;       // the weapon must overlap the target by this much
constexpr int kMissesBeforeSkip = 3;
constexpr double kSkipSeconds = 20;

// The giants' cones, looked ahead: samples of their walk over this many seconds.
constexpr int kConeSamples = 9;
constexpr float kConeStep = 0.2f;
constexpr float kConeMargin = 0.9f;     // units kept between the player's feet and a cone
constexpr float kPlanAhead[] = {0.0f, 0.6f, 1.2f, 1.8f, 2.4f, 3.0f};  // cones stamped into the plan
constexpr float kPlanConeGrow = 0.8f;
constexpr float kPlanGiantRange = 30.0f;  // giants farther than this stay out of the plan
constexpr float kTrapGrow = 0.55f;      // a tile is planned around with this much to spare
constexpr float kTrapKeepOff = 0.15f;   // and never stepped closer than this

// The swing: the weapon's circle is on from 0.6 to 1.0 s (at attack speed 1) after the click,
// which lands a frame after it is decided.
constexpr float kSwingOn = 0.6f;
constexpr float kSwingOff = 1.0f;
constexpr float kClickLatency = 1.0f / 60.0f + 0.02f;
constexpr float kDuelTime = 2.2f;  // a dog this many seconds from its bite is waited for
constexpr float kDogBodyRadius = 0.35f;  // its box and hit capsule, as one circle
constexpr float kTrackStep = 0.02f;      // a dog's walk is looked ahead in physics steps ...
constexpr int kTrackSamples = 121;       // ... for 2.4 s, past kDuelTime

Vec2 face_dir(Autoplayer::Face f) {
  switch (f) {
    case Autoplayer::Face::North: return {0, 1};
    case Autoplayer::Face::South: return {0, -1};
    case Autoplayer::Face::East: return {1, 0};
    case Autoplayer::Face::West: return {-1, 0};
  }
  return {};
}

const char* face_name(Autoplayer::Face f) {
  switch (f) {
    case Autoplayer::Face::North: return "north";
    case Autoplayer::Face::South: return "south";
    case Autoplayer::Face::East: return "east";
    case Autoplayer::Face::West: return "west";
  }
  return "?";
}

constexpr Autoplayer::Face kFaces[] = {Autoplayer::Face::North, Autoplayer::Face::South, Autoplayer::Face::East,
                                       Autoplayer::Face::West};

// The weapon circle's offset in its own space for a facing, as the controller sets it (north is
// -y there and a flipped sprite, which faces west, +x).
Vec2 axe_offset(Autoplayer::Face f) {
  switch (f) {
    case Autoplayer::Face::North: return {0, -1};
    case Autoplayer::Face::South: return {0, 1};
    case Autoplayer::Face::East: return {-1.6f, 0};
    case Autoplayer::Face::West: return {1.6f, 0};
  }
  return {};
}

Vec2 center_of(const Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

// Distance from p to a convex polygon (either winding); 0 inside.
float polygon_distance(const std::vector<Vec2>& poly, Vec2 p) {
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
float box_distance(const Rect& r, Vec2 p) {
  const float dx = std::max({r.x - p.x, 0.0f, p.x - (r.x + r.w)});
  const float dy = std::max({r.y - p.y, 0.0f, p.y - (r.y + r.h)});
  return std::sqrt(dx * dx + dy * dy);
}

// Nearest of the eight directions the controller walks in (it rounds each axis of the stick).
Vec2 quantize(Vec2 d) {
  if (d.sqr_length() < 1e-8f) return {};
  const Vec2 n = d.normalized();
  constexpr float kSin22 = 0.3827f;
  return {std::fabs(n.x) > kSin22 ? (n.x > 0 ? 1.0f : -1.0f) : 0.0f,
          std::fabs(n.y) > kSin22 ? (n.y > 0 ? 1.0f : -1.0f) : 0.0f};
}

}  // namespace

// One giant's cone at the sample times (0, kConeStep, ...), in world space.
struct Autoplayer::GiantView {
  std::vector<Vec2> cones[kConeSamples];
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

std::string AutoplayResult::summary() const {
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "autoplay: night=%d totems=%d/%d dogs_killed=%d deaths=%d revives=%d game_s=%.1f wall_s=%.2f result=%s",
                night, totems, totems_goal, dogs_killed, deaths, revives, game_s, wall_s, result.c_str());
  return buf;
}

Autoplayer::Autoplayer(Engine& e, double limit, bool print)
    : engine_(e), limit_(limit > 0 ? limit : 600), print_(print), search_(std::make_unique<AStar>()) {
  const char* dbg = std::getenv("TW_AUTOPLAY_DEBUG");
  debug_ = dbg && std::strcmp(dbg, "1") == 0;
  search_->set_max_expanded(60000);
  wall_start_ = std::chrono::steady_clock::now();
}

Autoplayer::~Autoplayer() {
  if (!finished_) engine_.input().set_joystick_override(std::nullopt);
}

void Autoplayer::note(const char* fmt, ...) const {
  if (!debug_) return;
  char buf[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, args);
  va_end(args);
  std::fprintf(stderr, "autoplay %7.2f: %s\n", engine_.time().time() - night_start_game_, buf);
}

void Autoplayer::finish(const std::string& how) {
  if (finished_) return;
  finished_ = true;
  result_.result = how;
  result_.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start_).count();
  engine_.input().set_joystick_override(std::nullopt);
  if (shift_held_) engine_.input().push_key(Key::LeftShift, false);
  shift_held_ = false;
  if (print_) {
    std::printf("%s\n", result_.summary().c_str());
    std::fflush(stdout);
  }
}

void Autoplayer::steer(Vec2 dir) { engine_.input().set_joystick_override(dir); }

void Autoplayer::tap(Key k) {
  engine_.input().push_key(k, true);
  release_next_.push_back(k);
}

void Autoplayer::hold(Key k, bool down) {
  if (k == Key::LeftShift) {
    if (shift_held_ == down) return;
    shift_held_ = down;
  }
  engine_.input().push_key(k, down);
}

void Autoplayer::end_frame(Scene* scene, double) {
  for (Key k : release_next_) engine_.input().push_key(k, false);
  release_next_.clear();
  if (finished_) return;
  const std::string& name = engine_.scene_name();
  if (in_night_ && name != scene_names::kGameplay) {
    result_.game_s = engine_.time().time() - night_start_game_;
    note("the night is over: scene \"%s\"", name.c_str());
    finish(name == scene_names::kCountRewards || name == scene_names::kTheVoid ? "won" : "lost");
    return;
  }
  if (engine_.time().time() - (in_night_ ? night_start_game_ : 0) > limit_) {
    result_.game_s = engine_.time().time() - night_start_game_;
    finish("timeout");
    return;
  }
  if (!scene || name != scene_names::kGameplay) return;
  if (!in_night_) {
    in_night_ = true;
    night_start_game_ = engine_.time().time();
    // The night being played: the controller raises its own copy when the night is won.
    result_.night = keys::clamp_night(prefs().get_int(keys::kLevel), "autoplay");
  }
  play(*scene);
}

Autoplayer::Face Autoplayer::facing(const movement& m) const {
  switch (m.playerDirection) {
    case movement::Direction::North: return Face::North;
    case movement::Direction::South: return Face::South;
    default: break;
  }
  const bool flipped = m.spriteR && m.spriteR->flip_x;
  return flipped ? Face::West : Face::East;
}

bool Autoplayer::strike(const movement& m, Face f) {
  const bool side = f == Face::East || f == Face::West;
  const bool faced = m.playerDirection == (side ? movement::Direction::WestOrEast
                                                : (f == Face::North ? movement::Direction::North
                                                                    : movement::Direction::South)) &&
                     facing(m) == f;
  if (!faced) {
    steer(face_dir(f));  // one step that way turns the player; the swing follows next frame
    return false;
  }
  steer({0, 0});  // standing keeps the facing
  tap(Key::Space);
  return true;
}

// --- dangers ---------------------------------------------------------------------------------

void Autoplayer::rescan(Scene& s) {
  player_ = s.find("Player");
  giants_.clear();
  for (Golem* g : s.find_objects_of_type<Golem>(true)) giants_.push_back(g);
  traps_.clear();
  for (TrapTile* t : s.find_objects_of_type<TrapTile>(true)) traps_.push_back(t);
  // The spawner keeps its dogs under it; without one, dogs are looked for by tag.
  dog_parent_ = s.find("DogSpawner");
  if (!base_grid_)
    if (auto* src = s.find_object_of_type<NavGridSource>()) base_grid_ = src->grid();
}

std::vector<GameObject*> Autoplayer::dogs(Scene& s) const {
  if (!dog_parent_) return s.find_all_with_tag("Dog");
  std::vector<GameObject*> out;
  for (GameObject* c : dog_parent_->children())
    if (c->active_in_hierarchy() && c->tag == "Dog") out.push_back(c);
  return out;
}

void Autoplayer::scan_giants(Scan& sc) const {
  for (const Ref<Golem>& ref : giants_) {
    Golem* g = ref.get();
    if (!g || !g->game_object().active_in_hierarchy()) continue;
    PolygonCollider2D* cone = g->detectionCollider.get();
    if (!cone || !cone->game_object().active_in_hierarchy()) continue;
    GiantView v;
    const Vec2 gpos = g->transform().position().xy();
    v.pos = gpos;
    Transform& ct = cone->transform();
    const Vec2 apex = ct.position().xy();
    Vec2 fwd = ct.up().xy().normalized();
    if (fwd.sqr_length() < 0.5f) fwd = {0, 1};
    const Vec2 right{fwd.y, -fwd.x};
    // The cone in its own frame (apex at the origin, opening along +y), so it can be carried
    // along the giant's path.
    std::vector<Vec2> local;
    for (Vec2 q : cone->points) {
      const Vec2 w = ct.transform_point(Vec3(q + cone->offset)).xy() - apex;
      local.push_back({Vec2::dot(w, right), Vec2::dot(w, fwd)});
    }
    const Vec2 apex_off = apex - gpos;  // the giant does not turn; only its cone does
    const BezierPath* path = g->pathCreator.get();
    const bool walking = g->SelfState == Golem::states::walking && path && !path->empty();
    auto cone_at = [&](float t) {
      Vec2 p = gpos, f = fwd;
      if (walking && t > 0) {
        const float d = g->dstTravelled + g->speed * t;
        p = path->point_at_distance(d, g->end);
        const Vec2 dir = path->direction_at_distance(d, g->end).normalized();
        if (dir.sqr_length() > 0.5f) f = dir;
      }
      const Vec2 r{f.y, -f.x};
      const Vec2 a = p + apex_off;
      std::vector<Vec2> out;
      out.reserve(local.size());
      for (Vec2 c : local) out.push_back(a + r * c.x + f * c.y);
      return out;
    };
    for (int k = 0; k < kConeSamples; ++k) v.cones[k] = cone_at(k * kConeStep);
    for (float t : kPlanAhead) v.plan_cones.push_back(cone_at(t));
    sc.giants.push_back(std::move(v));
  }
}

float Autoplayer::cone_clearance(const Scan& sc, Vec2 p, float t) const {
  int k = static_cast<int>(std::lround(t / kConeStep));
  k = std::clamp(k, 0, kConeSamples - 1);
  float best = 1e9f;
  for (const GiantView& g : sc.giants) best = std::min(best, polygon_distance(g.cones[k], p));
  return best;
}

float Autoplayer::trap_clearance(const Scan& sc, Vec2 body) const {
  float best = 1e9f;
  for (const Rect& r : sc.traps) best = std::min(best, box_distance(r, body) - sc.body_radius);
  return best;
}

bool Autoplayer::walkable(Vec2 p) const {
  if (!base_grid_) return true;
  const NavCell c = base_grid_->world_to_cell(p);
  return !base_grid_->blocked(c);
}

float Autoplayer::walk_clearance(const Scan& sc, Vec2 p, Vec2 dir, float speed) const {
  float best = 1e9f;
  Vec2 at = p;
  const Vec2 body_off = sc.body - sc.pos;
  const bool start_free = walkable(p);
  for (int k = 0; k < kConeSamples; ++k) {
    const float t = k * kConeStep;
    if (k > 0 && dir.sqr_length() > 0) {
      const Vec2 next = p + dir * (speed * t);
      // Trees stop the walk; the player stays where it was blocked.
      if (!start_free || walkable(next)) at = next;
    }
    best = std::min(best, cone_clearance(sc, at, t));
    if (k <= 3 && trap_clearance(sc, at + body_off) < kTrapKeepOff) return -1;
  }
  return best;
}

Vec2 Autoplayer::keep_safe(const Scan& sc, Vec2 pos, Vec2 want, bool& evading) {
  evading = false;
  if (sc.giants.empty() && sc.traps.empty()) return want;
  const float here = walk_clearance(sc, pos, want, sc.speed);
  if (here >= kConeMargin) return want;
  // Look for a better way: the eight directions and standing still, the safest first, then
  // the one nearest to where we wanted to go.
  Vec2 best = want;
  float best_score = here;
  float best_align = -2;
  const Vec2 want_n = want.normalized();
  for (int i = -1; i < 8; ++i) {
    Vec2 d;
    if (i >= 0) d = quantize({std::cos(i * 0.785398f), std::sin(i * 0.785398f)});
    const float c = walk_clearance(sc, pos, d.normalized(), sc.speed * 1.3f);
    const float score = std::min(c, kConeMargin);
    const float align = i < 0 ? -0.5f : Vec2::dot(d.normalized(), want_n);
    if (score > best_score + 1e-3f || (std::fabs(score - best_score) <= 1e-3f && align > best_align)) {
      best = d;
      best_score = score;
      best_align = align;
    }
  }
  // Only the cone makes us run; a trap only turns us aside.
  float cone_here = 1e9f;
  for (int k = 0; k < kConeSamples; ++k) cone_here = std::min(cone_here, cone_clearance(sc, pos, k * kConeStep));
  evading = cone_here < kConeMargin * 2;
  return best;
}

// --- dogs ------------------------------------------------------------------------------------

namespace {

// Where a hunting dog's body will be, stepping its path agent's way of walking (waypoints
// passed at 0.3, the last leg straight at the player, slower near the end) with the player
// standing still; it stops where it touches the player.
void predict_dog(const Dog& dog, Vec2 player_feet, Vec2 player_body, float contact, std::vector<Vec2>& out) {
  out.clear();
  const Vec2 feet = dog.transform().position().xy();
  Vec2 body = feet;
  if (dog.bc) body = center_of(dog.bc->bounds());
  const Vec2 off = body - feet;
  const PathAgent* agent = dog.path.get();
  const float speed = agent ? agent->max_speed : dog.speed;
  const float slow = agent ? agent->slowdown_distance : 0;
  std::vector<Vec2> way;
  if (agent && agent->has_path()) way = agent->path();
  // The agent's next waypoint: the end of the leg it is on.
  std::size_t next = 0;
  if (way.size() > 1) {
    float best = 1e9f;
    for (std::size_t i = 0; i + 1 < way.size(); ++i) {
      const Vec2 a = way[i], ab = way[i + 1] - a;
      const float len2 = ab.sqr_length();
      const float u = len2 > 0 ? clampf(Vec2::dot(feet - a, ab) / len2, 0, 1) : 0;
      const float d = Vec2::distance(feet, a + ab * u);
      if (d < best) {
        best = d;
        next = i + 1;
      }
    }
  }
  Vec2 p = feet;
  const Vec2 goal = player_feet;
  for (int k = 0; k < kTrackSamples; ++k) {
    out.push_back(p + off);
    if (Vec2::distance(p + off, player_body) <= contact) {
      // Touching: it stays there (and bites).
      while (static_cast<int>(out.size()) < kTrackSamples) out.push_back(p + off);
      return;
    }
    while (next + 1 < way.size() && Vec2::distance(p, way[next]) < 0.3f) ++next;
    Vec2 target = next < way.size() ? way[next] : goal;
    if (next + 1 >= way.size()) target = goal;
    const float to_end = Vec2::distance(p, goal);
    float v = speed;
    if (slow > 0 && to_end < slow) v *= std::max(0.2f, to_end / slow);
    p = p + (target - p).normalized() * (v * kTrackStep);
  }
}

}  // namespace

bool Autoplayer::fight_dogs(Scene& s, const movement& m, const Scan& sc) {
  struct Threat {
    Dog* dog = nullptr;
    float t_bite = 1e9f;  // when it reaches the player, standing still
    Vec2 at_bite;         // where its body is then
    Vec2 c0, v;
    bool stunned = false;
    std::vector<Vec2> track;  // its body's centre every kTrackStep seconds from now
  };
  Threat best;
  const float contact = sc.body_radius + kDogBodyRadius + 0.05f;
  for (GameObject* d : dogs(s)) {
    auto* dog = d->get_component<Dog>();
    if (!dog) continue;
    if (dog->enemyS != Dog::enemyState::running && dog->enemyS != Dog::enemyState::playerHit) continue;
    Vec2 c0 = d->transform().position().xy();
    if (dog->bc) c0 = center_of(dog->bc->bounds());
    const Vec2 to = sc.body - c0;
    const float dist = to.length();
    Threat t;
    t.dog = dog;
    t.c0 = c0;
    t.stunned = dog->enemyS == Dog::enemyState::playerHit;
    if (t.stunned) {
      t.t_bite = dist <= contact + 0.3f ? 0 : 1e9f;
      t.at_bite = c0;
      t.v = {};
    } else {
      if (dist > 3 * kDuelTime * std::max(dog->speed, 1.0f)) continue;
      predict_dog(*dog, sc.pos, sc.body, contact, t.track);
      t.v = t.track.size() > 1 ? (t.track[1] - t.track[0]) / kTrackStep : Vec2{};
      t.at_bite = t.track.back();
      for (std::size_t k = 0; k < t.track.size(); ++k)
        if (Vec2::distance(t.track[k], sc.body) <= contact + 1e-3f) {
          t.t_bite = k * kTrackStep;
          t.at_bite = t.track[k];
          break;
        }
    }
    // A stunned dog next to us is the easiest kill; otherwise the one that bites first.
    const float key = t.stunned ? (t.t_bite == 0 ? -1.0f : 1e9f) : t.t_bite;
    const float best_key = best.dog ? (best.stunned ? (best.t_bite == 0 ? -1.0f : 1e9f) : best.t_bite) : 1e9f;
    if (key < best_key) best = t;
  }
  if (!best.dog) {
    duel_dog_ = {};
    return false;
  }
  if (!best.stunned && best.t_bite > kDuelTime) return false;
  if (best.stunned && best.t_bite > 0) return false;

  if (best.dog->game_object().handle() != duel_dog_) {
    duel_dog_ = best.dog->game_object().handle();
    note("dog %s: %s, bite in %.2f s", best.dog->game_object().name.c_str(), best.stunned ? "stunned beside us" : "coming",
         best.t_bite);
  }
  if (m.isAttacking || m.playerState == movement::State::Attack) {
    steer({0, 0});
    return true;
  }

  const float as = sc.attack_speed > 0 ? sc.attack_speed : 1;
  const float t_on = kSwingOn / as + kClickLatency, t_off = kSwingOff / as;
  const float reach = sc.weapon_radius + kDogBodyRadius - 0.1f;
  auto dog_at = [&](float t) {
    if (best.stunned || best.track.empty()) return best.c0;
    const std::size_t k = std::min(best.track.size() - 1, static_cast<std::size_t>(std::lround(t / kTrackStep)));
    return best.track[k];
  };
  // For each facing: does a swing clicked now land, and before the bite?
  int pick = -1;
  float pick_margin = -1e9f;
  for (int i = 0; i < 4; ++i) {
    const Vec2 w = sc.weapon[i];
    float first = -1;
    float margin = -1e9f;
    for (float t = t_on; t <= t_off + 1e-4f; t += 0.02f) {
      const float gap = reach - Vec2::distance(dog_at(t), w);
      if (gap > 0 && first < 0) first = t;
      margin = std::max(margin, gap);
    }
    if (first < 0) continue;
    // Landing before the bite is what counts; after it, the stunned dog is still there.
    const float score = margin + (first < best.t_bite ? 2.0f : 0.0f) + (first <= t_on + 1e-4f ? 1.0f : 0.0f);
    if (score > pick_margin) {
      pick_margin = score;
      pick = i;
    }
  }
  const Vec2 rel = best.at_bite - sc.body;
  const Face toward = std::fabs(rel.x) > std::fabs(rel.y) ? (rel.x > 0 ? Face::East : Face::West)
                                                          : (rel.y > 0 ? Face::North : Face::South);
  // Swing when the dog is in the circle as it comes on (or will be right after), or when
  // waiting longer only lets it bite first.
  const bool in_at_on = pick >= 0 && pick_margin >= 3.0f;
  const bool too_late = best.t_bite < t_on + 0.05f;
  if (in_at_on || (pick >= 0 && too_late) || best.stunned) {
    const Face f = pick >= 0 ? kFaces[pick] : toward;
    if (strike(m, f)) {
      const Vec2 r = best.c0 - sc.body;
      note("swing %s at a dog at (%+.2f, %+.2f) moving (%+.2f, %+.2f), bite in %.2f s", face_name(f), r.x, r.y, best.v.x,
           best.v.y, best.t_bite);
      judge_dog_swing_at_ = engine_.time().time() + t_off + 0.1;
      kills_at_swing_ = m.dogsKilled;
    }
    return true;
  }
  // Waiting for it: stand, turned to where it will arrive.
  if (facing(m) != toward)
    steer(face_dir(toward));
  else
    steer({0, 0});
  return true;
}

// --- totems ----------------------------------------------------------------------------------

bool Autoplayer::plan_to(const Scan& sc, Vec2 from, Vec2 to) {
  path_.clear();
  next_ = 0;
  if (!base_grid_) {
    path_ = {from, to};
    return true;
  }
  // The plan walks around untriggered traps and where the giants' cones are about to be.
  if (!plan_grid_) plan_grid_ = std::make_unique<NavGrid>(*base_grid_);
  *plan_grid_ = *base_grid_;
  plan_grid_->set_agent_radius(base_grid_->agent_radius() + kTrapGrow);
  for (const Rect& r : sc.traps) plan_grid_->block_box(center_of(r), {r.w / 2, r.h / 2}, 0);
  plan_grid_->set_agent_radius(kPlanConeGrow);
  for (const GiantView& g : sc.giants) {
    // A far giant is stamped once it comes nearer: the plan is made again twice a second.
    if (Vec2::distance(g.pos, from) > kPlanGiantRange) continue;
    for (const auto& cone : g.plan_cones) plan_grid_->block_polygon(cone);
  }
  // Cell by cell (unsmoothed): the stick gives eight directions, which a grid path follows.
  if (!search_->find_path(*plan_grid_, from, to, path_)) {
    // The dangers may close every way for now; the bare grid tells whether there is one at all.
    if (!search_->find_path(*base_grid_, from, to, path_)) return false;
  }
  next_ = path_.size() > 1 ? 1 : 0;
  return true;
}

bool Autoplayer::go_for_totem(Scene& s, const movement& m, const Scan& sc) {
  const double now = engine_.time().time();
  for (auto it = skipped_.begin(); it != skipped_.end();) it = (it->second < now) ? skipped_.erase(it) : it + 1;

  GameObject* tgt = target_ ? dynamic_cast<GameObject*>(registry::get(target_)) : nullptr;
  auto intact = [](GameObject* t) {
    auto* tc = t ? t->get_component<totem>() : nullptr;
    return tc && !tc->shattered;
  };
  if (tgt && !intact(tgt)) {
    note("totem %s shattered (%d/%d)", tgt->name.c_str(), m.currPages, m.pages2);
    tgt = nullptr;
    target_ = {};
  }
  // A swing that did not shatter it: after a few, try another totem for a while.
  if (tgt && judge_swing_at_ > 0 && now >= judge_swing_at_) {
    judge_swing_at_ = 0;
    if (++misses_ >= kMissesBeforeSkip) {
      note("giving up on totem %s for %.0f s", tgt->name.c_str(), kSkipSeconds);
      skipped_.push_back({tgt->handle(), now + kSkipSeconds});
      tgt = nullptr;
      target_ = {};
    }
  }
  if (!tgt) {
    float best_d = 1e9f;
    for (GameObject* t : s.find_all_with_tag("Totem", true)) {
      if (!intact(t)) continue;
      bool skip = false;
      for (auto& [h, until] : skipped_) skip |= h == t->handle();
      if (skip) continue;
      const float d = Vec2::distance(t->transform().position().xy(), sc.pos);
      if (d < best_d) {
        best_d = d;
        tgt = t;
      }
    }
    if (!tgt) {
      // Everything left is being skipped: forget the skips rather than stand about.
      if (!skipped_.empty()) skipped_.clear();
      steer({0, 0});
      return false;
    }
    target_ = tgt->handle();
    misses_ = 0;
    judge_swing_at_ = 0;
    replan_at_ = 0;
    note("next totem %s at (%.1f, %.1f), %.1f away", tgt->name.c_str(), tgt->transform().position().x,
         tgt->transform().position().y, best_d);
  }

  // The hit area: the trigger circle the weapon has to touch.
  Vec2 hit = tgt->transform().position().xy();
  float hit_r = 0.5f;
  for (GameObject* c : tgt->children()) {
    if (!c->get_component<TotemCollider>()) continue;
    if (auto* circle = c->get_component<CircleCollider2D>()) {
      const Rect b = circle->bounds();
      hit = center_of(b);
      hit_r = b.w / 2;
    }
  }
  const float reach = sc.weapon_radius + hit_r - kSwingSlack;

  if (m.isAttacking || m.playerState == movement::State::Attack) {
    steer({0, 0});
    return true;
  }
  // In reach from here for some facing: swing.
  int best_face = -1;
  float best_gap = 1e9f;
  for (int i = 0; i < 4; ++i) {
    const float gap = Vec2::distance(sc.weapon[i], hit);
    if (gap < best_gap) {
      best_gap = gap;
      best_face = i;
    }
  }
  if (best_face >= 0 && best_gap < reach && judge_swing_at_ == 0) {
    if (strike(m, kFaces[best_face])) {
      note("swing %s at totem %s (%.2f from its centre)", face_name(kFaces[best_face]), tgt->name.c_str(), best_gap);
      judge_swing_at_ = now + (kSwingOff + 0.3f) / std::max(0.1f, sc.attack_speed);
    }
    return true;
  }
  if (judge_swing_at_ > 0) {
    steer({0, 0});
    return true;
  }

  // Otherwise walk to the spot from which the nearest facing reaches it.
  if (tgt->handle() != target_ || now >= replan_at_ || path_.empty()) {
    replan_at_ = now + kReplanSeconds;
    float best = 1e9f;
    bool found = false;
    for (int i = 0; i < 4; ++i) {
      const Vec2 spot = hit - (sc.weapon[i] - sc.pos);
      if (!walkable(spot) || trap_clearance(sc, spot + (sc.body - sc.pos)) < kTrapKeepOff + 0.2f) continue;
      const float d = Vec2::distance(spot, sc.pos) + (i == 1 ? 0.5f : 0.0f);  // the short south swing last
      if (d < best) {
        best = d;
        strike_spot_ = spot;
        found = true;
      }
    }
    if (!found) strike_spot_ = hit;
    if (!plan_to(sc, sc.pos, strike_spot_)) {
      note("no way to totem %s: skipping it", tgt->name.c_str());
      skipped_.push_back({tgt->handle(), now + kSkipSeconds});
      target_ = {};
      path_.clear();
      steer({0, 0});
      return true;
    }
  }
  while (next_ + 1 < path_.size() && Vec2::distance(sc.pos, path_[next_]) < kWaypointReached) ++next_;
  Vec2 aim = next_ < path_.size() ? path_[next_] : strike_spot_;
  if (next_ + 1 >= path_.size()) aim = strike_spot_;
  Vec2 dir = aim - sc.pos;
  if (dir.length() < kSpotReached * 0.5f) dir = hit - sc.pos;
  Vec2 stick = quantize(dir);

  // Unstick: no progress for a while means a corner or a crowd; sidestep.
  if (now >= stuck_check_at_) {
    if (Vec2::distance(sc.pos, last_pos_) < 0.4f && stick.sqr_length() > 0) {
      rng_ = rng_ * 1103515245u + 12345u;
      unstick_dir_ = ((rng_ >> 16) & 1) ? Vec2{-stick.y, stick.x} : Vec2{stick.y, -stick.x};
      unstick_until_ = now + 0.6;
      replan_at_ = now;
      note("stuck at (%.1f, %.1f): sidestepping", sc.pos.x, sc.pos.y);
    }
    last_pos_ = sc.pos;
    stuck_check_at_ = now + 1.5;
  }
  if (now < unstick_until_) stick = unstick_dir_;
  bool evading = false;
  stick = keep_safe(sc, sc.pos, stick, evading);
  if (evading != evading_) {
    evading_ = evading;
    note(evading ? "a giant's cone is coming: stepping aside (%.1f, %.1f)" : "clear of the giants", stick.x, stick.y);
    if (!evading) replan_at_ = now;
  }
  hold(Key::LeftShift, evading);
  steer(stick);
  return true;
}

// --- one frame -------------------------------------------------------------------------------

void Autoplayer::play(Scene& s) {
  const double now = engine_.time().time();
  if (now >= rescan_at_ || !player_) {
    rescan(s);
    rescan_at_ = now + 5;
  }
  GameObject* pgo = player_.get();
  movement* m = pgo ? pgo->get_component<movement>() : nullptr;
  if (!m) return;
  const double real = engine_.time().real_time_since_startup();
  result_.totems = m->currPages;
  result_.totems_goal = m->pages2;
  result_.dogs_killed = m->dogsKilled;

  const bool dead = m->playerIsDead || m->dead || m->playerState == movement::State::Death;
  if (dead && !was_dead_) {
    ++result_.deaths;
    static const char* const kCause[] = {"the dogs", "the test key", "a giant", "a cannon bullet"};
    const int code = prefs().get_int(keys::kDeathScene);
    note("died (%s), lives %d", code >= 0 && code <= 3 ? kCause[code] : "?", m->lives);
  }
  if (!dead && was_dead_) {
    ++result_.revives;
    note("revived");
    path_.clear();
  }
  was_dead_ = dead;
  if (debug_) {
    if (lives_seen_ >= 0 && m->lives < lives_seen_ && !dead) note("bitten: %d lives left", m->lives);
    lives_seen_ = m->lives;
    if (judge_dog_swing_at_ > 0 && now >= judge_dog_swing_at_) {
      judge_dog_swing_at_ = 0;
      note(m->dogsKilled > kills_at_swing_ ? "  the swing killed it" : "  the swing missed");
    }
  }
  if (dead) {
    steer({0, 0});
    hold(Key::LeftShift, false);
    // Accept the offer once it shows (the key does nothing before that).
    if (real >= next_revive_tap_) {
      tap(Key::Enter);
      next_revive_tap_ = real + 0.5;
    }
    return;
  }
  if (m->playerState == movement::State::Freezed || m->playerState == movement::State::End) {
    steer({0, 0});
    hold(Key::LeftShift, false);
    return;
  }

  Scan sc;
  sc.pos = pgo->transform().position().xy();
  sc.body = sc.pos;
  if (auto* feet = pgo->get_component<CircleCollider2D>()) {
    sc.body = center_of(feet->bounds());
    sc.body_radius = feet->radius;
  }
  sc.speed = m->speed > 0 ? m->speed : 3;
  sc.attack_speed = m->attackSpeed > 0 ? m->attackSpeed : 1;
  if (CircleCollider2D* axe = m->axe.get()) {
    sc.weapon_radius = axe->radius;
    for (int i = 0; i < 4; ++i) sc.weapon[i] = axe->transform().transform_point(Vec3(axe_offset(kFaces[i]))).xy();
  } else {
    for (int i = 0; i < 4; ++i) sc.weapon[i] = sc.pos + face_dir(kFaces[i]);
  }
  for (const Ref<TrapTile>& ref : traps_) {
    TrapTile* t = ref.get();
    if (!t || t->clicked) continue;
    if (auto* plate = t->get_component<BoxCollider2D>()) sc.traps.push_back(plate->bounds());
  }
  scan_giants(sc);

  // The eye whenever it is ready: it shows the way and costs nothing.
  if (now >= next_eye_at_) {
    tap(Key::E);
    next_eye_at_ = now + kEyeEvery;
  }

  // A cone on its way beats everything: get out of it first.
  {
    float cone_here = 1e9f;
    for (int k = 0; k < 5; ++k) cone_here = std::min(cone_here, cone_clearance(sc, sc.pos, k * kConeStep));
    if (cone_here < kConeMargin && !(m->playerState == movement::State::Attack)) {
      bool evading = false;
      const Vec2 d = keep_safe(sc, sc.pos, {0, 0}, evading);
      if (!evading_) note("in a giant's way (%.2f): running (%.0f, %.0f)", cone_here, d.x, d.y);
      evading_ = true;
      hold(Key::LeftShift, true);
      steer(d);
      replan_at_ = now;
      return;
    }
  }

  if (fight_dogs(s, *m, sc)) {
    hold(Key::LeftShift, false);
    return;
  }
  go_for_totem(s, *m, sc);
}

// --- the program's seams ---------------------------------------------------------------------

namespace {
std::unique_ptr<Autoplayer> g_autoplayer;
}

bool start_autoplay(Engine& engine, const AutoplayRequest& request) {
  if (g_autoplayer) engine.remove_service(g_autoplayer.get());
  g_autoplayer = std::make_unique<Autoplayer>(engine, request.limit_seconds);
  engine.add_service(g_autoplayer.get());
  return true;
}

bool autoplay_finished() { return !g_autoplayer || g_autoplayer->finished(); }

}  // namespace tw::app
