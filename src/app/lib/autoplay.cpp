/*
 * Plays the game one frame at a time from end_frame(), which releases the keys tapped in the
 * previous frame, notices a night ending by the change of scene name, applies the time limits and
 * then hands over to the handler for the current scene. In a night, play() builds a fresh Scan of
 * the surroundings, and the first concern that needs the frame takes it: death, a giant's cone, a
 * dog, then the totem. scene_loaded() must run between scenes because the cached references point
 * into the old one. The free functions at the end own a single global instance and register it
 * with the engine.
 */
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
                "autoplay: night=%d totems=%d/%d dogs_killed=%d deaths=%d revives=%d game_s=%.1f wall_s=%.2f result=%s "
                "scenes=%d nights_won=%d souls=%d",
                night, totems, totems_goal, dogs_killed, deaths, revives, game_s, wall_s, result.c_str(), scenes,
                nights_won, souls);
  return buf;
}

Autoplayer::Autoplayer(Engine& e, double limit, bool print)
    : Autoplayer(e, AutoplayDef{limit, print, AutoplaySkill::Perfect, 1}) {}

// A limit of zero or less becomes 600 game seconds. The scene current at construction fixes the
// mode for the whole run.
Autoplayer::Autoplayer(Engine& e, const AutoplayDef& def)
    : engine_(e),
      limit_(def.limit_seconds > 0 ? def.limit_seconds : 600),
      print_(def.print),
      skill_(def.skill),
      search_(std::make_unique<AStar>()) {
  const char* dbg = std::getenv("TW_AUTOPLAY_DEBUG");
  debug_ = dbg && std::strcmp(dbg, "1") == 0;
  search_->set_max_expanded(60000);
  wall_start_ = std::chrono::steady_clock::now();
  // The product is 64-bit and the cast keeps its low 32 bits: seed 1 gives 2654448106, seed 2
  // wraps to 1013916571. Seeds that differ only above bit 31 therefore give the same draws.
  rng_ = static_cast<std::uint32_t>(def.seed * 2654435761u + 12345u);
  // Started anywhere but in a night, it plays the whole game from there.
  whole_ = e.scene_name() != scene_names::kGameplay;
  game_start_ = e.time().time();
  scene_since_ = game_start_;
  result_.scenes = e.scene() ? 1 : 0;
}

void Autoplayer::scene_loaded(Scene&) {
  if (finished_) return;
  ++result_.scenes;
  scene_since_ = engine_.time().time();
  taps_ = 0;
  next_key_at_ = 0;
  menu_pressed_ = false;
  home_step_ = 0;
  step_since_ = scene_since_;
  call_done_ = shop_done_ = false;
  at_zone_since_ = -1;
  bed_since_ = bed_retry_until_ = 0;
  hold(Key::LeftShift, false);
  engine_.input().set_joystick_override(std::nullopt);
  // What was found in the last scene points into it: look again in this one.
  player_ = {};
  dog_parent_ = {};
  giants_.clear();
  traps_.clear();
  // rescan() looks for a grid only while this is null, so a pointer left here would keep the old
  // scene's grid in use.
  base_grid_ = nullptr;
  plan_grid_.reset();
  // Any game time is at or past -1, so the next play() rescans at once.
  rescan_at_ = -1;
}

// Called by end_frame() on the first frame of each night, after night_start_game_ is set. It
// clears plans and timers but leaves the running totals alone.
void Autoplayer::reset_night() {
  path_.clear();
  next_ = 0;
  target_ = {};
  replan_at_ = 0;
  misses_ = 0;
  judge_swing_at_ = 0;
  stuck_check_at_ = unstick_until_ = 0;
  next_eye_at_ = 0;
  next_revive_tap_ = 0;
  evading_ = false;
  duel_dog_ = {};
  judge_dog_swing_at_ = 0;
  // -1 means no earlier reading, so the first frame cannot be mistaken for a bite.
  lives_seen_ = -1;
  was_dead_ = false;
  skipped_.clear();
  sighted_.clear();
  errors_.clear();
  known_totems_.clear();
  wander_until_ = 0;
}

// A night has ended in scene `next`: its figures join the game's.
void Autoplayer::night_over(const std::string& next) {
  in_night_ = false;
  // The scene that follows decides the outcome: these two mean a win, any other a loss.
  const bool won = next == scene_names::kCountRewards || next == scene_names::kTheVoid;
  if (won) ++result_.nights_won;
  note("the night is over: scene \"%s\"", next.c_str());
  // play() reports done plus current, so 5 totems from finished nights and 2 in this one show as
  // 7.
  done_totems_ += cur_totems_;
  done_goal_ += cur_goal_;
  done_dogs_ += cur_dogs_;
  cur_totems_ = cur_goal_ = cur_dogs_ = 0;
  if (!whole_) {
    result_.game_s = engine_.time().time() - night_start_game_;
    finish(won ? "won" : "lost");
  }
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

// Only the first call counts. Callers set game_s beforehand, since it goes into the printed
// summary.
void Autoplayer::finish(const std::string& how) {
  if (finished_) return;
  finished_ = true;
  result_.result = how;
  result_.souls = prefs().get_int(keys::kSouls);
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

// The press goes out now and the release at the start of the next end_frame(), so the key stays
// down in between.
void Autoplayer::tap(Key k) {
  engine_.input().push_key(k, true);
  release_next_.push_back(k);
}

// Only LeftShift is tracked, which lets callers repeat the same request every frame without
// pushing duplicate events. Other keys are pushed on every call.
void Autoplayer::hold(Key k, bool down) {
  if (k == Key::LeftShift) {
    if (shift_held_ == down) return;
    shift_held_ = down;
  }
  engine_.input().push_key(k, down);
}

void Autoplayer::end_frame(Scene* scene, double) {
  // Done before the finished_ test, so a key tapped in the run's last frame is still released.
  for (Key k : release_next_) engine_.input().push_key(k, false);
  release_next_.clear();
  if (finished_) return;
  const std::string& name = engine_.scene_name();
  const double now = engine_.time().time();
  if (in_night_ && name != scene_names::kGameplay) {
    night_over(name);
    if (finished_) return;
  }
  // Counted from the night's start: with a limit of 600, a night begun at 100 times out once the
  // clock passes 700.
  if (in_night_ && now - night_start_game_ > limit_) {
    result_.game_s = (whole_ ? now - game_start_ : now - night_start_game_);
    finish("timeout");
    return;
  }
  if (whole_ && now - game_start_ > 8 * limit_) {
    result_.game_s = now - game_start_;
    finish("timeout");
    return;
  }
  if (!whole_ && !in_night_ && now > limit_) {
    result_.game_s = now;
    finish("timeout");
    return;
  }
  if (!scene) return;
  if (whole_) {
    // Refreshed before the scene handlers run, so a handler that ends the game reports the current
    // time.
    result_.game_s = now - game_start_;
    if (name == scene_names::kMenu) play_menu(*scene);
    else if (name == scene_names::kBedRoom) play_home(*scene);
    else if (name == scene_names::kCountRewards) play_rewards();
    else if (name == scene_names::kTheVoid) play_void(*scene);
    if (finished_) return;
  }
  if (name != scene_names::kGameplay) return;
  if (!in_night_) {
    in_night_ = true;
    night_start_game_ = now;
    reset_night();
    // The night being played: the controller raises its own copy when the night is won.
    result_.night = keys::clamp_night(prefs().get_int(keys::kLevel), "autoplay");
  }
  play(*scene);
}

// East and west share one direction value and differ only by the sprite's flip. Without a sprite
// the answer is East.
Autoplayer::Face Autoplayer::facing(const movement& m) const {
  switch (m.playerDirection) {
    case movement::Direction::North: return Face::North;
    case movement::Direction::South: return Face::South;
    default: break;
  }
  const bool flipped = m.spriteR && m.spriteR->flip_x;
  return flipped ? Face::West : Face::East;
}

// Turning and swinging take separate calls: the first steers and returns false, and a later one
// swings once the player has turned. Callers must ask again each frame until it returns true.
bool Autoplayer::strike(const movement& m, Face f) {
  const bool side = f == Face::East || f == Face::West;
  // facing() falls back to East or West for any direction that is not north or south, so the
  // direction value is compared as well.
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
  cur_totems_ = m->currPages;
  cur_goal_ = m->pages2;
  cur_dogs_ = m->dogsKilled;
  result_.totems = done_totems_ + cur_totems_;
  result_.totems_goal = done_goal_ + cur_goal_;
  result_.dogs_killed = done_dogs_ + cur_dogs_;

  // Any of the three signs counts as dead. Comparing with was_dead_ counts each death and revive
  // once, however many frames it lasts.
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
    // fight_dogs() stored the kill count and a time just after the swing's end; a higher count by
    // then means the swing killed.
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
  // Cones are measured from pos, but traps and bites from the centre of the feet collider. Without
  // that collider both are the same point.
  sc.body = sc.pos;
  if (auto* feet = pgo->get_component<CircleCollider2D>()) {
    sc.body = center_of(feet->bounds());
    sc.body_radius = feet->radius();
  }
  sc.speed = m->speed > 0 ? m->speed : 3;
  // fight_dogs() divides the swing times by this, so zero must not get through.
  sc.attack_speed = m->attackSpeed > 0 ? m->attackSpeed : 1;
  if (CircleCollider2D* axe = m->axe.get()) {
    sc.weapon_radius = axe->radius();
    // Works out where the weapon would land for all four facings, in kFaces order, so fight_dogs()
    // can compare swings without turning the player first.
    for (int i = 0; i < 4; ++i) sc.weapon[i] = axe->transform().transform_point(Vec3(axe_offset(kFaces[i]))).xy();
  } else {
    for (int i = 0; i < 4; ++i) sc.weapon[i] = sc.pos + face_dir(kFaces[i]);
  }
  // Must precede the noticed() tests below, for traps, giants and dogs, which depend on the
  // current view and lights.
  look(s);
  for (const Ref<TrapTile>& ref : traps_) {
    TrapTile* t = ref.get();
    if (!t || t->clicked) continue;
    auto* plate = t->get_component<BoxCollider2D>();
    if (plate && noticed(t->handle(), center_of(plate->bounds()))) sc.traps.push_back(plate->bounds());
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
    // Takes the smallest gap to any cone over five steps, from now to 4 * kConeStep ahead, as if
    // the player stood still. With no giants it stays at 1e9 and nothing triggers.
    for (int k = 0; k < 5; ++k) cone_here = std::min(cone_here, cone_clearance(sc, sc.pos, k * kConeStep));
    if (cone_here < kConeMargin && !(m->playerState == movement::State::Attack)) {
      bool evading = false;
      const Vec2 d = keep_safe(sc, sc.pos, {0, 0}, evading);
      if (!evading_) note("in a giant's way (%.2f): running (%.0f, %.0f)", cone_here, d.x, d.y);
      evading_ = true;
      hold(Key::LeftShift, true);
      steer(d);
      // Running leaves the planned route, so a new plan is made due immediately.
      replan_at_ = now;
      return;
    }
  }

  // True means the fight has already set the steering, even if only to wait, so walking to a totem
  // must not override it.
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
  // The engine is given a raw pointer, so the old instance is unregistered before the assignment
  // below destroys it.
  if (g_autoplayer) engine.remove_service(g_autoplayer.get());
  AutoplayDef def;
  def.limit_seconds = request.limit_seconds;
  def.skill = request.human ? AutoplaySkill::Human : AutoplaySkill::Perfect;
  def.seed = request.seed;
  g_autoplayer = std::make_unique<Autoplayer>(engine, def);
  engine.add_service(g_autoplayer.get());
  return true;
}

// Also true when none was started or it has been stopped, so a loop waiting on it ends.
bool autoplay_finished() { return !g_autoplayer || g_autoplayer->finished(); }

void stop_autoplay(Engine& engine) {
  if (!g_autoplayer) return;
  engine.remove_service(g_autoplayer.get());
  g_autoplayer.reset();
}

}  // namespace tw::app
