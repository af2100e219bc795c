#pragma once
// The built-in player: plays through injected input only (the joystick value, the keys a
// player presses), reading the scene to decide. Started in "Gameplay" it plays that night and
// stops when it ends; started anywhere else it plays the whole game: the menu's new game, the
// home (the phone, a poem, the shop, the bed), the day title, the nights (a lost one is played
// again), the reward screens, the knife, the final walk and the titles, until the menu comes back.
// Used by `--autoplay` in the window and headless, and by the end-to-end tests and benchmarks.
//
// Two skills: Perfect reads the whole scene; Human sees only what is on screen and lit, acts on
// a thing 0.25 s after it came into sight, and aims with a small random error (the difficulty
// meter: how a careful human would fare).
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

enum class AutoplaySkill { Perfect, Human };

struct AutoplayDef {
  double limit_seconds = 600;  // game seconds of one night (<= 0: 600); a whole game gets 8 times that
  bool print = true;           // write the summary line on stdout when it ends
  AutoplaySkill skill = AutoplaySkill::Perfect;
  std::uint64_t seed = 1;  // the autoplayer's own draws (the human's aim); never the game's generator
};

struct AutoplayResult {
  int night = 0;  // the night played (a whole game: the last one reached); totals below are summed
  int totems = 0;
  int totems_goal = 0;
  int dogs_killed = 0;
  int deaths = 0;
  int revives = 0;
  double game_s = 0;
  double wall_s = 0;
  std::string result = "timeout";  // won, lost or timeout; a whole game is won at the menu after the titles
  int scenes = 0;                  // scenes shown, the first one included
  int nights_won = 0;
  int souls = 0;                // "Souls" stored when it ended
  std::string summary() const;  // the one line the program prints
};

class Autoplayer : public EngineService {
 public:
  // limit_game_seconds: the run ends as "timeout" after this much game time in the night
  // (<= 0: the default of 600). print: write the summary line on stdout when it ends.
  explicit Autoplayer(Engine& e, double limit_game_seconds = 600, bool print = true);
  Autoplayer(Engine& e, const AutoplayDef& def);
  ~Autoplayer() override;
  Autoplayer(const Autoplayer&) = delete;
  Autoplayer& operator=(const Autoplayer&) = delete;

  void end_frame(Scene* scene, double real_dt) override;
  void scene_loaded(Scene& scene) override;
  bool finished() const { return finished_; }
  bool whole_game() const { return whole_; }
  const AutoplayResult& result() const { return result_; }

  // The four ways the player can face; the weapon lands on the facing side.
  enum class Face { North, South, East, West };

 private:
  struct GiantView;  // one giant's cone, now and looked ahead
  struct Scan;       // what one frame found in the scene

  void play(Scene& s);
  void finish(const std::string& how);
  void night_over(const std::string& scene);
  void reset_night();

  // The other scenes of a whole game (autoplay_scenes.cpp).
  void play_menu(Scene& s);
  void play_home(Scene& s);
  void play_rewards();
  void play_void(Scene& s);
  // Walks the player's feet towards p; true once within `near`.
  bool walk_to(Vec2 from, Vec2 p, float near);

  // What the human-like player can see (autoplay_sight.cpp). Everything, for the perfect one.
  void look(Scene& s);
  bool on_screen(Vec2 p) const;
  bool on_screen_lit(Vec2 p) const;
  // Has an unlit sprite of its own showing (a dog's glowing eyes): seen in the dark.
  bool shows_itself(const GameObject& g) const;
  // Seen long enough to act on: in sight now (on screen, and lit unless self_lit), and for the
  // reaction time.
  bool noticed(Handle h, Vec2 p, bool self_lit = false);
  Vec2 aim_error(Handle h);
  float unit_random();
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
  void scan_giants(Scan& sc);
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
  bool wander(const Scan& sc);
  bool plan_to(const Scan& sc, Vec2 from, Vec2 to);

  Engine& engine_;
  double limit_;
  bool print_;
  AutoplaySkill skill_ = AutoplaySkill::Perfect;
  bool whole_ = false;
  double game_start_ = 0;

  // A whole game: where each scene's plan stands.
  double scene_since_ = 0;  // game time the scene was loaded
  double next_key_at_ = 0;  // real time of the next tap on a screen that waits for taps
  int taps_ = 0;
  bool menu_pressed_ = false;
  bool call_done_ = false, shop_done_ = false;  // this visit
  bool poem_read_ = false;                      // a poem is read once a game
  double at_zone_since_ = -1;
  double bed_since_ = 0, bed_retry_until_ = 0;
  int home_step_ = 0;      // 0 the phone, 1 the poem, 2 the shop, 3 the bed
  double step_since_ = 0;  // game time the step began (a step that takes too long is given up)
  bool titles_seen_ = false;
  // The figures of the nights played to their end, and of the one under way.
  int done_totems_ = 0, done_goal_ = 0, done_dogs_ = 0;
  int cur_totems_ = 0, cur_goal_ = 0, cur_dogs_ = 0;  // the final walk began: the next menu ends the game

  // The human's sight: the view and the lights, and when each thing came into sight.
  Rect view_;
  bool have_view_ = false;
  float ambient_ = 0;
  struct Lamp {
    Vec2 pos, up;
    float radius, half_angle;
  };
  std::vector<Lamp> lamps_;
  std::vector<std::pair<Handle, double>> sighted_;  // and the game time it was first seen
  std::vector<std::pair<Handle, Vec2>> errors_;     // the aim error per thing, drawn when sighted
  std::vector<Handle> known_totems_;                // seen or pointed at by the eye
  Vec2 wander_to_;
  double wander_until_ = 0;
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
