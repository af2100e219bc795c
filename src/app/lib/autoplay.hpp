#pragma once
// The built-in player: plays a night through injected input only (the joystick value, the
// attack, eye, sprint and revive keys), reading the scene to decide. Used by `--autoplay` in the
// window and headless, and by the end-to-end tests and benchmarks.
//
// What it does, in order of urgency: accept a revive; keep out of the giants' cones (their walk
// is looked ahead along their paths); meet a dog with the weapon so the swing lands before the
// bite; walk the navigation grid (around untriggered traps and the giants' coming cones) to a
// spot from which one swing reaches the nearest intact totem, and strike it. The eye is used
// whenever it is ready. TW_AUTOPLAY_DEBUG=1 prints its decisions on stderr.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/math.hpp"

class movement;
class Golem;
class TrapTile;

namespace tw {
class AStar;
class NavGrid;
}  // namespace tw

namespace tw::app {

struct AutoplayResult {
  int night = 0;
  int totems = 0;
  int totems_goal = 0;
  int dogs_killed = 0;
  int deaths = 0;
  int revives = 0;
  double game_s = 0;
  double wall_s = 0;
  std::string result = "timeout";  // won, lost or timeout
  std::string summary() const;     // the one line the program prints
};

class Autoplayer : public EngineService {
 public:
  // limit_game_seconds: the run ends as "timeout" after this much game time in the night
  // (<= 0: the default of 600). print: write the summary line on stdout when it ends.
  explicit Autoplayer(Engine& e, double limit_game_seconds = 600, bool print = true);
  ~Autoplayer() override;
  Autoplayer(const Autoplayer&) = delete;
  Autoplayer& operator=(const Autoplayer&) = delete;

  void end_frame(Scene* scene, double real_dt) override;
  bool finished() const { return finished_; }
  const AutoplayResult& result() const { return result_; }

  // The four ways the player can face; the weapon lands on the facing side.
  enum class Face { North, South, East, West };

 private:
  struct GiantView;  // one giant's cone, now and looked ahead
  struct Scan;       // what one frame found in the scene

  void play(Scene& s);
  void finish(const std::string& how);
  void steer(Vec2 dir);
  void tap(Key k);
  void hold(Key k, bool down);
  void note(const char* fmt, ...) const;

  Face facing(const movement& m) const;
  // Faces f (one step of walking that way) and swings once facing it. True when the swing went.
  bool strike(const movement& m, Face f);

  // Finds the player, giants, traps and the dogs' parent again; scene-wide searches are
  // costly, so this runs now and then and the frames use what it found.
  void rescan(Scene& s);
  std::vector<GameObject*> dogs(Scene& s) const;
  void scan_giants(Scan& sc) const;
  float cone_clearance(const Scan& sc, Vec2 p, float t) const;
  float trap_clearance(const Scan& sc, Vec2 p) const;
  // Smallest cone clearance on a walk from p along dir for the look-ahead; hard dangers
  // (a trap on the way) give a negative value.
  float walk_clearance(const Scan& sc, Vec2 p, Vec2 dir, float speed) const;
  bool walkable(Vec2 p) const;
  // The direction to walk instead of `want` when `want` leads into danger; `want` when safe.
  Vec2 keep_safe(const Scan& sc, Vec2 pos, Vec2 want, bool& evading);

  bool fight_dogs(Scene& s, const movement& m, const Scan& sc);
  bool go_for_totem(Scene& s, const movement& m, const Scan& sc);
  bool plan_to(const Scan& sc, Vec2 from, Vec2 to);

  Engine& engine_;
  double limit_;
  bool print_;
  bool debug_ = false;
  bool finished_ = false;
  bool in_night_ = false;
  bool was_dead_ = false;
  double night_start_game_ = 0;
  std::chrono::steady_clock::time_point wall_start_;
  AutoplayResult result_;
  std::vector<Key> release_next_;
  bool shift_held_ = false;

  // What rescan found.
  double rescan_at_ = -1;
  Ref<GameObject> player_;
  Ref<GameObject> dog_parent_;
  std::vector<Ref<Golem>> giants_;
  std::vector<Ref<TrapTile>> traps_;

  // The scene's grid (copied once) and the searcher that plans on a copy with dangers stamped in.
  const NavGrid* base_grid_ = nullptr;
  std::unique_ptr<NavGrid> plan_grid_;
  std::unique_ptr<AStar> search_;

  // Walking plan.
  std::vector<Vec2> path_;
  std::size_t next_ = 0;
  Handle target_;
  Vec2 strike_spot_;
  double replan_at_ = 0;
  int misses_ = 0;             // swings at the current totem that did not shatter it
  double judge_swing_at_ = 0;  // when the last swing at a totem is known to have missed
  Vec2 last_pos_;
  double stuck_check_at_ = 0;
  double unstick_until_ = 0;
  Vec2 unstick_dir_;
  double next_eye_at_ = 0;
  double next_revive_tap_ = 0;
  bool evading_ = false;
  Handle duel_dog_;
  // Debug only: what became of the last swing at a dog, and bites as they come.
  double judge_dog_swing_at_ = 0;
  int kills_at_swing_ = 0;
  int lives_seen_ = -1;
  std::vector<std::pair<Handle, double>> skipped_;  // totems given up on for a while
  std::uint32_t rng_ = 12345;
};

}  // namespace tw::app
