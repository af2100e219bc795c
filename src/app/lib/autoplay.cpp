#include "app/lib/autoplay.hpp"

#include <cmath>
#include <cstdio>
#include <memory>

#include "app/lib/seams.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/nav/agent.hpp"
#include "platform/nav/astar.hpp"
#include "platform/physics/physics.hpp"
#include "play/keys.hpp"
#include "play/movement.hpp"
#include "world/dog.hpp"
#include "world/golem.hpp"
#include "world/totem.hpp"

namespace tw::app {

namespace {
constexpr float kStrikeReach = 1.3f;     // totem within this: stop and swing
constexpr float kDogReach = 1.9f;        // a running dog within this: turn and swing
constexpr float kGiantWary = 7.5f;       // a giant within this: keep out of its cone
constexpr float kWaypointReached = 0.3f;
constexpr double kReplanSeconds = 0.5;
constexpr double kEyeEvery = 12.0;

Vec2 axis_toward(Vec2 d) {
  // The controller faces only along an axis; aim with the larger component.
  if (std::fabs(d.x) > std::fabs(d.y)) return {d.x > 0 ? 1.0f : -1.0f, 0};
  return {0, d.y > 0 ? 1.0f : -1.0f};
}
}  // namespace

std::string AutoplayResult::summary() const {
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "autoplay: night=%d totems=%d/%d dogs_killed=%d deaths=%d revives=%d game_s=%.1f wall_s=%.2f result=%s",
                night, totems, totems_goal, dogs_killed, deaths, revives, game_s, wall_s, result.c_str());
  return buf;
}

Autoplayer::Autoplayer(Engine& e, double limit) : engine_(e), limit_(limit > 0 ? limit : 600) {
  wall_start_ = std::chrono::steady_clock::now();
}

Autoplayer::~Autoplayer() = default;

void Autoplayer::finish(const std::string& how) {
  if (finished_) return;
  finished_ = true;
  result_.result = how;
  result_.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start_).count();
  engine_.input().set_joystick_override(std::nullopt);
  std::printf("%s\n", result_.summary().c_str());
  std::fflush(stdout);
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

bool Autoplayer::plan_to(Scene& s, Vec2 from, Vec2 to) {
  path_.clear();
  next_ = 0;
  auto* src = s.find_object_of_type<NavGridSource>();
  if (!src || !src->grid()) {
    path_ = {from, to};
    return true;
  }
  // Cell by cell (unsmoothed): the joystick gives eight directions, which a grid path follows.
  static AStar search;
  if (!search.find_path(*src->grid(), from, to, path_)) return false;
  next_ = path_.size() > 1 ? 1 : 0;
  return true;
}

void Autoplayer::end_frame(Scene* scene, double) {
  for (Key k : release_next_) engine_.input().push_key(k, false);
  release_next_.clear();
  if (finished_) return;
  const std::string& name = engine_.scene_name();
  if (in_night_ && name != "Gameplay") {
    result_.game_s = engine_.time().time() - night_start_game_;
    finish(name == "CountRewards" || name == "TheVoid" ? "won" : "lost");
    return;
  }
  if (engine_.time().time() - (in_night_ ? night_start_game_ : 0) > limit_) {
    result_.game_s = engine_.time().time() - night_start_game_;
    finish("timeout");
    return;
  }
  if (!scene || name != "Gameplay") return;
  if (!in_night_) {
    in_night_ = true;
    night_start_game_ = engine_.time().time();
    result_.night = prefs().get_int(keys::kLevel);
  }
  play(*scene);
}

void Autoplayer::play(Scene& s) {
  GameObject* pgo = s.find("Player");
  movement* m = pgo ? pgo->get_component<movement>() : nullptr;
  if (!m) return;
  double now = engine_.time().time();
  double real = engine_.time().real_time_since_startup();
  result_.totems = m->currPages;
  result_.totems_goal = m->pages2;
  result_.dogs_killed = m->dogsKilled;
  if (m->currentLevel > 0) result_.night = m->currentLevel;

  bool dead = m->playerIsDead || m->playerState == movement::State::Death;
  if (dead && !was_dead_) ++result_.deaths;
  if (!dead && was_dead_) ++result_.revives;
  was_dead_ = dead;
  if (dead) {
    steer({0, 0});
    hold(Key::LeftShift, false);
    // Accept the offer as soon as it is shown; harmless when there is none.
    if (real >= next_revive_tap_) {
      tap(Key::Enter);
      next_revive_tap_ = real + 0.5;
    }
    return;
  }
  if (m->playerState == movement::State::Freezed || m->playerState == movement::State::End) {
    steer({0, 0});
    return;
  }

  Vec2 pos = pgo->transform().position().xy();

  // The eye now and then: it points the way and costs nothing.
  if (now >= next_eye_at_) {
    tap(Key::E);
    next_eye_at_ = now + kEyeEvery;
  }

  // Finishing a turn to face something, then the swing.
  if (face_frames_ > 0) {
    steer(face_dir_);
    if (--face_frames_ == 0) tap(Key::Space);
    return;
  }
  if (m->isAttacking || m->playerState == movement::State::Attack || m->playerState == movement::State::KnockBack) {
    steer({0, 0});
    return;
  }

  // Dogs in reach come first.
  GameObject* near_dog = nullptr;
  float dog_d = 1e9f, any_dog_d = 1e9f;
  for (GameObject* d : s.find_all_with_tag("Dog")) {
    auto* dog = d->get_component<Dog>();
    if (!dog || dog->enemyS == Dog::enemyState::death) continue;
    float dd = Vec2::distance(d->transform().position().xy(), pos);
    any_dog_d = std::min(any_dog_d, dd);
    if (dd < dog_d) {
      dog_d = dd;
      near_dog = d;
    }
  }
  if (near_dog && dog_d < kDogReach && now >= strike_ready_at_) {
    face_dir_ = axis_toward(near_dog->transform().position().xy() - pos);
    face_frames_ = 3;
    strike_ready_at_ = now + 0.3;
    steer(face_dir_);
    return;
  }
  hold(Key::LeftShift, any_dog_d < 6.0f);

  // The nearest intact totem, skipping ones given up on for a while.
  for (auto it = skipped_.begin(); it != skipped_.end();) it = (it->second < now) ? skipped_.erase(it) : it + 1;
  GameObject* best = nullptr;
  float best_d = 1e9f;
  for (GameObject* t : s.find_all_with_tag("Totem")) {
    auto* tc = t->get_component<totem>();
    if (tc && tc->shattered) continue;
    bool skip = false;
    for (auto& [h, until] : skipped_) skip |= h == t->handle();
    if (skip) continue;
    float d = Vec2::distance(t->transform().position().xy(), pos);
    if (d < best_d) {
      best_d = d;
      best = t;
    }
  }
  if (!best) {
    steer({0, 0});
    return;
  }
  Vec2 goal = best->transform().position().xy();
  if (best_d < kStrikeReach && now >= strike_ready_at_) {
    face_dir_ = axis_toward(goal - pos);
    face_frames_ = 3;
    strike_ready_at_ = now + 1.2;
    return;
  }

  // Walk the grid to it, re-planning as things move.
  if (best->handle() != target_ || now >= replan_at_ || path_.empty()) {
    target_ = best->handle();
    replan_at_ = now + kReplanSeconds;
    if (!plan_to(s, pos, goal)) {
      skipped_.push_back({best->handle(), now + 30});
      path_.clear();
      return;
    }
  }
  while (next_ + 1 < path_.size() && Vec2::distance(pos, path_[next_]) < kWaypointReached) ++next_;
  Vec2 aim = next_ < path_.size() ? path_[next_] : goal;
  Vec2 dir = (aim - pos).normalized();

  // Giants: step out of a cone's way.
  for (Golem* g : s.find_objects_of_type<Golem>()) {
    Vec2 gp = g->transform().position().xy();
    float gd = Vec2::distance(gp, pos);
    if (gd > kGiantWary) continue;
    bool in_cone = false;
    if (auto* cone = g->detectionCollider.get()) {
      Rect b = cone->bounds();
      Rect grown{b.x - 1.5f, b.y - 1.5f, b.w + 3, b.h + 3};
      in_cone = grown.contains(pos + dir * 1.5f) || grown.contains(pos);
    }
    if (in_cone || gd < 3.5f) dir = (pos - gp).normalized();
  }

  // Unstick: no progress for a while means a corner or a crowd; sidestep.
  if (now >= stuck_check_at_) {
    if (Vec2::distance(pos, last_pos_) < 0.4f && dir.length() > 0) {
      rng_ = rng_ * 1103515245u + 12345u;
      unstick_dir_ = ((rng_ >> 16) & 1) ? Vec2{-dir.y, dir.x} : Vec2{dir.y, -dir.x};
      unstick_until_ = now + 0.6;
      replan_at_ = now;
    }
    last_pos_ = pos;
    stuck_check_at_ = now + 1.5;
  }
  if (now < unstick_until_) dir = unstick_dir_;
  // The joystick rounds each axis; scale so a diagonal survives the rounding.
  Vec2 stick{std::fabs(dir.x) > 0.38f ? (dir.x > 0 ? 1.0f : -1.0f) : 0.0f,
             std::fabs(dir.y) > 0.38f ? (dir.y > 0 ? 1.0f : -1.0f) : 0.0f};
  steer(stick);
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
