#pragma once
// Animation controllers: states of sprite frames, parameters, transitions, events. The
// controller drives the sprite renderer on its object.
#include <map>
#include <memory>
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
  int frame = 0;             // fires when this frame is first shown in a pass
  std::string function;      // operation name delivered to AnimationEventTarget components
};

struct AnimState {
  std::string name;
  std::vector<SpriteRef> frames;
  float fps = 8.0f;
  bool loop = true;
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
  bool has_exit_time = false;
  float exit_time = 1.0f;  // normalised time of the source state
  bool can_transition_to_self = false;
};

struct AnimatorController {
  std::string name;
  std::vector<AnimParam> params;
  std::vector<AnimState> states;  // the first is the default state
  std::vector<AnimTransition> transitions;  // checked in order; the first that holds wins
  const AnimState* find_state(const std::string& n) const;
};
using AnimatorControllerRef = std::shared_ptr<const AnimatorController>;

// Components that want animation events implement this.
class AnimationEventTarget {
 public:
  virtual ~AnimationEventTarget() = default;
  virtual void on_animation_event(const std::string& function) = 0;
};

class Animator : public Component {
  TW_COMPONENT(Animator)
 public:
  AnimatorControllerRef controller;
  float speed = 1.0f;  // playback speed

  void set_bool(const std::string& n, bool v);
  bool get_bool(const std::string& n) const;
  void set_integer(const std::string& n, int v);
  int get_integer(const std::string& n) const;
  void set_float(const std::string& n, float v);
  float get_float(const std::string& n) const;
  void set_trigger(const std::string& n);
  void reset_trigger(const std::string& n);
  // Jumps to a state; normalized_time < 0 keeps the start.
  void play(const std::string& state, float normalized_time = 0.0f);
  const std::string& current_state() const { return state_; }
  int current_frame() const { return frame_; }
  // 0 at the start of the state, 1 at its end; above 1 for a looped state in its second pass.
  float normalized_time() const;
  void set_normalized_time(float t);
  bool has_parameter(const std::string& n) const;

  void awake() override;
  void update() override;
  void fields(Fields& f) override;

 private:
  void enter(const std::string& state, float t);
  void apply_frame();
  void check_transitions();
  std::string state_;
  float time_ = 0;  // seconds into the state
  int frame_ = -1;
  std::map<std::string, float> values_;
  bool initialised_ = false;
};

}  // namespace tw
