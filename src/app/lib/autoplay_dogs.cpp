// The autoplayer against dogs: each dog's walk looked ahead, and the swing timed to land first.
#include <algorithm>
#include <cmath>

#include "app/lib/autoplay.hpp"
#include "app/lib/autoplay_parts.hpp"
#include "platform/nav/agent.hpp"
#include "platform/nav/nav_grid.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render_components.hpp"
#include "play/movement.hpp"
#include "world/dog.hpp"
#include "world/totem.hpp"

namespace tw::app {

using namespace autoplay_parts;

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
    if (!noticed(d->handle(), c0, shows_itself(*d))) continue;
    const Vec2 err = aim_error(d->handle());
    c0 = c0 + err;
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
      for (Vec2& q : t.track) q = q + err;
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
    note("dog %s: %s, bite in %.2f s", best.dog->game_object().name.c_str(),
         best.stunned ? "stunned beside us" : "coming", best.t_bite);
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
      note("swing %s at a dog at (%+.2f, %+.2f) moving (%+.2f, %+.2f), bite in %.2f s", face_name(f), r.x, r.y,
           best.v.x, best.v.y, best.t_bite);
      judge_dog_swing_at_ = engine_.time().time() + t_off + 0.1;
      kills_at_swing_ = m.dogsKilled;
    }
    return true;
  }
  // Waiting for it: stand, turned to where it will arrive.
  if (facing(m) != toward) steer(face_dir(toward));
  else steer({0, 0});
  return true;
}

}  // namespace tw::app
