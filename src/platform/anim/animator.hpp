#pragma once
// Animation controllers: states of sprite frames, parameters, transitions, events. The
// controller drives the sprite renderer on its object.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/object.hpp"
#include "platform/render/sprite.hpp"

namespace tw {

enum class AnimParamType { Bool, Int, Float, Trigger };

struct AnimParam {
  std::string name;
  AnimParamType type = AnimParamType::Bool;
  float default_value = 0;
};

struct AnimEvent {
  int frame = 0;         // fires when this frame is first shown in a pass
  std::string function;  // operation name delivered to AnimationEventTarget components
};

struct AnimState {
  std::string name;
  std::vector<SpriteRef> frames;  // none: the state leaves the renderer's sprite alone
  float fps = 8.0f;               // 0 or less (or not a number): the first frame stands still
  bool loop = true;               // else the last frame holds once the state has played
  float speed = 1.0f;
  std::vector<AnimEvent> events;
};

enum class AnimConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimCondition {
  std::string param;
  AnimConditionMode mode = AnimConditionMode::If;
  float threshold = 0;
};

struct AnimTransition {
  std::string from;  // "" or "*": any state
  std::string to;
  std::vector<AnimCondition> conditions;  // all must hold
  // The source state must have reached exit_time (normalised). A looping state offers it once
  // per pass, at the moment it is crossed (exit_time, exit_time + 1, ...); a state that does
  // not loop offers it from then on.
  bool has_exit_time = false;
  float exit_time = 1.0f;
  bool can_transition_to_self = false;  // any-state transitions only; a named self loop restarts
};

struct AnimatorController {
  std::string name;
  std::vector<AnimParam> params;
  std::vector<AnimState> states;            // the first is the default state
  std::vector<AnimTransition> transitions;  // checked in order; the first that holds wins
  const AnimState* find_state(const std::string& n) const;
};
using AnimatorControllerRef = std::shared_ptr<const AnimatorController>;

// Components that want animation events implement this.
class AnimationEventTarget {
 public:
  virtual ~AnimationEventTarget() = default;
  // Called at the end of the animator's step; the target may destroy the object (even now).
  virtual void on_animation_event(const std::string& function) = 0;
};

// Steps once per frame in late_update (after updates and timed sequences, so parameters set
// in this frame count in it), in scaled time unless unscaled_time is set. Each step: advance
// the state, take at most one transition, show the frame on the object's SpriteRenderer, then
// deliver events. A disabled animator (set_enabled(false)) freezes on its frame and keeps its
// parameters; enabling it goes on from there.
//
// Parameters are read and written by name; a name the controller lacks, or a setter of the
// wrong kind, logs one warning per name and is otherwise ignored (a wrong kind still writes:
// set_bool on a trigger sets it). A copy (instantiate) starts from the default state with
// default parameters, as a new one does.
class Animator : public Component {
  TW_COMPONENT(Animator)
 public:
  AnimatorControllerRef controller;
  float speed = 1.0f;  // playback speed; below 0 is played as 0
  bool unscaled_time = false;

  Animator() = default;
  Animator(const Animator& o);

  void set_bool(const std::string& n, bool v);
  bool get_bool(const std::string& n) const;
  void set_integer(const std::string& n, int v);
  int get_integer(const std::string& n) const;
  void set_float(const std::string& n, float v);
  float get_float(const std::string& n) const;
  // Stays set until a transition that tests it is taken (or reset_trigger).
  void set_trigger(const std::string& n);
  void reset_trigger(const std::string& n);
  // Jumps to a state at a normalised time and shows its frame now. A time below 0 keeps the
  // current time when the state is already playing, else starts it. An unknown state logs one
  // warning per name and changes nothing.
  void play(const std::string& state, float normalized_time = 0.0f);
  const std::string& current_state() const { return state_; }
  int current_frame() const { return frame_; }
  // 0 at the start of the state, 1 at its end; above 1 for a looped state in its second pass
  // (and for a played-out state that does not loop).
  float normalized_time() const;
  void set_normalized_time(float t);
  // Seconds into the current state (the playback time); writing 0 restarts it.
  float playback_time() const { return time_; }
  void set_playback_time(float seconds);
  bool has_parameter(const std::string& n) const;

  void awake() override;
  void late_update() override;
  void fields(Fields& f) override;

 private:
  struct Value {
    std::string name;
    AnimParamType type;
    float v;
  };
  bool ensure_init();
  // The parameter for a setter (initialising first); null, with one warning, when unknown.
  Value* writable(const std::string& n, AnimParamType want);
  // The value a getter sees: the runtime value, or the controller's default before the first
  // step. Unknown names read 0 with one warning.
  float read(const std::string& n, AnimParamType want) const;
  void check_kind(const std::string& n, AnimParamType have, AnimParamType want) const;
  const AnimState* state() const;
  void enter(int index, float seconds);
  void apply_frame();
  bool check_transitions(float prev_nt, float nt, bool inclusive);
  bool condition_holds(const AnimCondition& c) const;
  void collect_events(long long from_frame, long long to_frame, std::vector<std::string>& out) const;
  long long absolute_frame(float seconds) const;
  float length() const;  // seconds of one pass of the current state, 0 for a still one
  void warn_once(const std::string& key, const std::string& text) const;

  std::string state_;
  std::string state_field_;  // the console's view of the state; a write plays it next step
  float time_ = 0;           // seconds into the state
  int frame_ = -1;
  bool fresh_ = false;  // just entered: the entry frame's events are still due
  // Runtime state, built from `controller` on first use and again if it is replaced.
  AnimatorControllerRef active_;
  std::vector<Value> values_;
  int state_index_ = -1;
  mutable std::set<std::string> warned_;
};

}  // namespace tw
