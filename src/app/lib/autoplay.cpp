#include "app/lib/autoplay.hpp"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/lib/autoplay_parts.hpp"
#include "app/lib/seams.hpp"
#include "common/keys.hpp"
#include "common/scene_names.hpp"
#include "platform/core/prefs.hpp"
#include "platform/nav/agent.hpp"
#include "platform/nav/astar.hpp"
#include "platform/nav/nav_grid.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render_components.hpp"
#include "play/movement.hpp"
#include "world/totem.hpp"
#include "world/traps.hpp"

namespace tw::app {

using namespace autoplay_parts;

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
  const bool faced =
      m.playerDirection == (side ? movement::Direction::WestOrEast
                                 : (f == Face::North ? movement::Direction::North : movement::Direction::South)) &&
      facing(m) == f;
  if (!faced) {
    steer(face_dir(f));  // one step that way turns the player; the swing follows next frame
    return false;
  }
  steer({0, 0});  // standing keeps the facing
  tap(Key::Space);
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
