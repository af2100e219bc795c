#pragma once
// The built-in player: plays a night through injected input only (joystick, attack, eye and
// revive keys), reading the scene to decide. Used by `--autoplay` in the window and headless,
// and by the end-to-end tests and benchmarks.
#include <chrono>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/math.hpp"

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
  explicit Autoplayer(Engine& e, double limit_game_seconds = 600);
  ~Autoplayer() override;
  void end_frame(Scene* scene, double real_dt) override;
  bool finished() const { return finished_; }
  const AutoplayResult& result() const { return result_; }

 private:
  void play(Scene& s);
  void finish(const std::string& how);
  void steer(Vec2 dir);
  void tap(Key k);
  void hold(Key k, bool down);
  bool plan_to(Scene& s, Vec2 from, Vec2 to);

  Engine& engine_;
  double limit_;
  bool finished_ = false;
  bool in_night_ = false;
  bool was_dead_ = false;
  double night_start_game_ = 0;
  std::chrono::steady_clock::time_point wall_start_;
  AutoplayResult result_;
  std::vector<Key> release_next_;
  bool shift_held_ = false;
  // Walking plan.
  std::vector<Vec2> path_;
  std::size_t next_ = 0;
  Handle target_;
  double replan_at_ = 0;
  double strike_ready_at_ = 0;
  int face_frames_ = 0;
  Vec2 face_dir_;
  Vec2 last_pos_;
  double stuck_check_at_ = 0;
  double unstick_until_ = 0;
  Vec2 unstick_dir_;
  double next_eye_at_ = 0;
  double next_revive_tap_ = 0;
  std::vector<std::pair<Handle, double>> skipped_;  // totems given up on for a while
  std::uint32_t rng_ = 12345;
};

}  // namespace tw::app
