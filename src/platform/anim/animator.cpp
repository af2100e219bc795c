/*
 * Plays a controller's states of sprite frames and moves between them as parameters and elapsed
 * time allow. Setters, playback calls and steps go through ensure_init, which builds the runtime
 * values from the controller on first use or after it is replaced. late_update then advances
 * time_, gathers the events of the frames crossed, takes at most one transition, writes the sprite
 * and lastly calls the event targets. Frame numbers, normalised time and exit times all derive
 * from time_. enter sets fresh_, which tells the next step to count the entry frame itself.
 */
#include "platform/anim/animator.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/log.hpp"
#include "platform/core/time.hpp"
#include "platform/render/render_components.hpp"

namespace tw {

namespace {
// A time that lands on a frame edge by float rounding (0.1 s x 10 fps) shows that frame.
constexpr double kFrameSlack = 1e-4;
// Measured in normalised time, for exit times, whereas kFrameSlack is a fraction of a frame.
constexpr float kTimeSlack = 1e-5f;

// Bool and trigger are both kept as 0 or 1, so a setter of one may write the other without a
// warning.
bool boolish(AnimParamType t) { return t == AnimParamType::Bool || t == AnimParamType::Trigger; }
bool compatible(AnimParamType a, AnimParamType b) { return a == b || (boolish(a) && boolish(b)); }
// Also false for NaN and infinity, so length may divide by an fps that passes.
bool moving(float fps) { return std::isfinite(fps) && fps > 0; }

const char* kind_name(AnimParamType t) {
  switch (t) {
    case AnimParamType::Bool: return "bool";
    case AnimParamType::Int: return "int";
    case AnimParamType::Float: return "float";
    case AnimParamType::Trigger: return "trigger";
  }
  return "?";
}

// Brings a value to the form its kind keeps: 2.5 becomes 3 for an int, and -3 becomes 1 for a bool
// or trigger. NaN and infinity become 0 for every kind.
float stored(AnimParamType t, float v) {
  if (!std::isfinite(v)) v = 0;
  if (boolish(t)) return v != 0 ? 1.0f : 0.0f;
  if (t == AnimParamType::Int) return std::round(v);
  return v;
}
}  // namespace

const AnimState* AnimatorController::find_state(const std::string& n) const {
  for (const AnimState& s : states)
    if (s.name == n) return &s;
  return nullptr;
}

// active_ stays null in the copy, so its first ensure_init builds fresh values instead of sharing
// the source's progress.
Animator::Animator(const Animator& o)
    : Component(o), controller(o.controller), speed(o.speed), unscaled_time(o.unscaled_time) {}

// Keys stay in warned_ even when the controller is replaced. The prefix keeps different complaints
// about one name apart; "param:" is shared by the authoring check and the accessors, so whichever
// comes first silences the other.
void Animator::warn_once(const std::string& key, const std::string& text) const {
  if (warned_.insert(key).second) log_warning("Animator on '" + name() + "': " + text);
}

bool Animator::ensure_init() {
  // Compares pointers, which is enough because active_ shares ownership and so keeps the old
  // address from being reused. A controller without states leaves state_index_ at -1 and returns
  // false here on later calls.
  if (active_ && active_ == controller) return state_index_ >= 0;
  active_ = controller;
  values_.clear();
  state_index_ = -1;
  state_.clear();
  state_field_.clear();
  frame_ = -1;
  if (!active_) return false;
  const AnimatorController& c = *active_;
  for (const AnimParam& p : c.params) values_.push_back({p.name, p.type, stored(p.type, p.default_value)});

  // Authoring mistakes are reported once here rather than every frame they would matter.
  const std::string where = " in controller '" + c.name + "'";
  for (const AnimState& s : c.states) {
    // A single frame needs no fps, so only longer states are reported.
    if (!moving(s.fps) && s.frames.size() > 1)
      warn_once("fps:" + s.name, "state '" + s.name + "' has no usable fps" + where + "; it shows its first frame");
    for (const AnimEvent& e : s.events)
      if (e.frame < 0 || std::size_t(e.frame) >= s.frames.size())
        warn_once("event:" + s.name + ":" + e.function, "event '" + e.function + "' is on frame " +
                                                            std::to_string(e.frame) + ", outside state '" + s.name +
                                                            "'" + where + "; it never fires");
  }
  for (const AnimTransition& t : c.transitions) {
    bool any = t.from.empty() || t.from == "*";
    if (!any && !c.find_state(t.from))
      warn_once("state:" + t.from, "transition from unknown state '" + t.from + "'" + where);
    if (!c.find_state(t.to)) warn_once("state:" + t.to, "transition to unknown state '" + t.to + "'" + where);
    for (const AnimCondition& cond : t.conditions)
      if (!has_parameter(cond.param))
        warn_once("param:" + cond.param, "transition tests unknown parameter '" + cond.param + "'" + where);
  }
  if (c.states.empty()) {
    warn_once("nostates", "controller '" + c.name + "' has no states");
    return false;
  }
  enter(0, 0);
  return true;
}

// Looks at active_, not controller: after a replacement it still gives the old state until the
// next ensure_init. Null before the first build and for a controller without states.
const AnimState* Animator::state() const {
  if (!active_ || state_index_ < 0 || std::size_t(state_index_) >= active_->states.size()) return nullptr;
  return &active_->states[std::size_t(state_index_)];
}

bool Animator::has_parameter(const std::string& n) const {
  if (!controller) return false;
  for (const AnimParam& p : controller->params)
    if (p.name == n) return true;
  return false;
}

// Only warns; the callers go on to use the value whatever its kind.
void Animator::check_kind(const std::string& n, AnimParamType have, AnimParamType want) const {
  if (!compatible(have, want))
    warn_once("kind:" + n,
              std::string("parameter '") + n + "' is a " + kind_name(have) + ", used as a " + kind_name(want));
}

// The pointer leads into values_, which a rebuild clears, so it must be used at once and not kept.
Animator::Value* Animator::writable(const std::string& n, AnimParamType want) {
  if (!controller) {
    warn_once("nocontroller", "no controller; parameter '" + n + "' is ignored");
    return nullptr;
  }
  // The result is ignored because parameters are built even when the controller has no states.
  ensure_init();
  for (Value& v : values_)
    if (v.name == n) {
      check_kind(n, v.type, want);
      return &v;
    }
  warn_once("param:" + n, "no parameter '" + n + "' in controller '" + active_->name + "'");
  return nullptr;
}

float Animator::read(const std::string& n, AnimParamType want) const {
  if (active_ && active_ == controller) {
    for (const Value& v : values_)
      if (v.name == n) {
        check_kind(n, v.type, want);
        return v.v;
      }
  } else if (controller) {
    // Being const, this cannot build the runtime values of a new controller, so it reads the
    // defaults through stored, just as ensure_init would fill them.
    for (const AnimParam& p : controller->params)
      if (p.name == n) {
        check_kind(n, p.type, want);
        return stored(p.type, p.default_value);
      }
  }
  warn_once("param:" + n, "no parameter '" + n + "'" + (controller ? " in controller '" + controller->name + "'" : ""));
  return 0;
}

void Animator::set_bool(const std::string& n, bool v) {
  if (Value* p = writable(n, AnimParamType::Bool)) p->v = stored(p->type, v ? 1.0f : 0.0f);
}
bool Animator::get_bool(const std::string& n) const { return read(n, AnimParamType::Bool) != 0; }
void Animator::set_integer(const std::string& n, int v) {
  // Integers are kept as float, so beyond 2^24 not every whole number is held exactly.
  if (Value* p = writable(n, AnimParamType::Int)) p->v = stored(p->type, float(v));
}
// A float parameter read this way is rounded: 2.5 gives 3.
int Animator::get_integer(const std::string& n) const { return int(std::lround(read(n, AnimParamType::Int))); }
void Animator::set_float(const std::string& n, float v) {
  if (!std::isfinite(v)) {
    warn_once("nan:" + n, "float '" + n + "' set to a value that is not a number; 0 is used");
    v = 0;
  }
  // The parameter's own kind decides the stored form: 2.6 written to an int is kept as 3, with a
  // kind warning.
  if (Value* p = writable(n, AnimParamType::Float)) p->v = stored(p->type, v);
}
float Animator::get_float(const std::string& n) const { return read(n, AnimParamType::Float); }
void Animator::set_trigger(const std::string& n) {
  if (Value* p = writable(n, AnimParamType::Trigger)) p->v = 1;
}
void Animator::reset_trigger(const std::string& n) {
  if (Value* p = writable(n, AnimParamType::Trigger)) p->v = 0;
}

// Needs a valid index into active_->states. state_field_ is set along with state_, or late_update
// would take the difference for a console write. The sprite does not change until apply_frame
// runs.
void Animator::enter(int index, float seconds) {
  state_index_ = index;
  state_ = active_->states[std::size_t(index)].name;
  state_field_ = state_;
  time_ = seconds;
  fresh_ = true;
}

void Animator::play(const std::string& name_of_state, float normalized_time) {
  if (!ensure_init()) {
    warn_once("play:" + name_of_state, "cannot play '" + name_of_state + "' without a controller with states");
    return;
  }
  const auto& states = active_->states;
  int index = -1;
  // A repeated state name resolves to its last entry.
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name_of_state) index = int(i);
  if (index < 0) {
    warn_once("play:" + name_of_state, "no state '" + name_of_state + "' in controller '" + active_->name + "'");
    return;
  }
  if (!std::isfinite(normalized_time)) normalized_time = 0;
  if (normalized_time < 0) {
    // Returns before enter, so fresh_ stays as it was and the entry frame's events are not made
    // due again.
    if (index == state_index_) return;
    normalized_time = 0;
  }
  // Must precede the next line, because length() reads the state just entered. With 8 frames at 4
  // fps, a normalised time of 0.5 becomes 0.5 * 2 = 1 second.
  enter(index, 0);
  time_ = normalized_time * length();
  if (is_active_and_enabled()) apply_frame();
}

// Playback speed is not counted here, since late_update applies it to the time step instead.
// Callers that divide by the result must check for 0 first.
float Animator::length() const {
  const AnimState* s = state();
  if (!s || s->frames.empty() || !moving(s->fps)) return 0;
  return float(s->frames.size()) / s->fps;
}

float Animator::normalized_time() const {
  float l = length();
  return l > 0 ? time_ / l : 0;
}

void Animator::set_normalized_time(float t) {
  if (!std::isfinite(t) || t < 0) {
    warn_once("normtime", "normalized time must be 0 or more; 0 is used");
    t = 0;
  }
  if (!ensure_init()) return;
  // A state of length 0 lands on time 0 whatever t is.
  time_ = t * length();
  fresh_ = true;  // the frame landed on is shown anew; the skipped ones are not
  if (is_active_and_enabled()) apply_frame();
}

void Animator::set_playback_time(float seconds) {
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  if (!ensure_init()) return;
  time_ = seconds;
  fresh_ = true;
  if (is_active_and_enabled()) apply_frame();
}

// Counts frames from the start of the state without wrapping, so later passes of a loop get higher
// numbers. At 10 fps, 0.299999 s gives 2.99999, which the slack lifts to frame 3.
long long Animator::absolute_frame(float seconds) const {
  const AnimState* s = state();
  if (!s || !moving(s->fps)) return 0;
  double f = std::floor(double(seconds) * double(s->fps) + kFrameSlack);
  // A huge time scale carries the time past any frame count within a few frames; converting
  // that would be undefined (and indexed frames far outside the state). 2^62 frames is as good
  // a place as any to stand.
  constexpr double kLastFrame = 4611686018427387904.0;
  // Written as a negation so that NaN, which fails every comparison, is caught here too.
  if (!(f < kLastFrame)) return static_cast<long long>(kLastFrame);
  return f > 0 ? static_cast<long long>(f) : 0;
}

void Animator::apply_frame() {
  const AnimState* s = state();
  if (!s || s->frames.empty()) {
    frame_ = -1;
    return;
  }
  long long n = static_cast<long long>(s->frames.size());
  long long f = absolute_frame(time_);
  // With 4 frames, absolute frame 10 shows frame 10 % 4 = 2 when looping, and the last frame, 3,
  // otherwise.
  f = s->loop ? f % n : std::min(f, n - 1);
  frame_ = int(f);
  if (auto* r = get_component<SpriteRenderer>()) r->sprite = s->frames[std::size_t(f)];
}

// Takes absolute frames, both ends included; a from_frame above to_frame yields nothing, as when a
// step reaches no new frame. For a looping state of 4 frames, 3 to 5 visits frames 3, 0 and 1,
// while 3 to 20 is cut to 17 to 20.
void Animator::collect_events(long long from_frame, long long to_frame, std::vector<std::string>& out) const {
  const AnimState* s = state();
  if (!s || s->events.empty() || s->frames.empty()) return;
  long long n = static_cast<long long>(s->frames.size());
  // At most one pass per step, however fast the state plays.
  long long lo = std::max(from_frame, to_frame - n + 1);
  for (long long f = lo; f <= to_frame; ++f) {
    // Past the end the last frame is only held, so its events do not fire again.
    if (!s->loop && f >= n) break;
    long long shown = s->loop ? f % n : f;
    for (const AnimEvent& e : s->events)
      if (e.frame == shown) out.push_back(e.function);
  }
}

bool Animator::condition_holds(const AnimCondition& c) const {
  const Value* p = nullptr;
  for (const Value& v : values_)
    if (v.name == c.param) p = &v;
  // An unknown parameter fails even IfNot, so a misspelt name keeps the transition shut.
  if (!p) return false;
  switch (c.mode) {
    case AnimConditionMode::If: return p->v != 0;
    case AnimConditionMode::IfNot: return p->v == 0;
    case AnimConditionMode::Greater: return p->v > c.threshold;
    case AnimConditionMode::Less: return p->v < c.threshold;
    // The comparison is exact; int parameters were rounded by stored, so they can match a whole
    // threshold.
    case AnimConditionMode::Equals: return p->v == c.threshold;
    case AnimConditionMode::NotEqual: return p->v != c.threshold;
  }
  return false;
}

// prev_nt and nt are the normalised times before and after this step; inclusive means the state
// was just entered. Returning at the first match keeps a step to one transition.
bool Animator::check_transitions(float prev_nt, float nt, bool inclusive) {
  const AnimState* cur = state();
  for (const AnimTransition& t : active_->transitions) {
    bool any = t.from.empty() || t.from == "*";
    if (!any && t.from != state_) continue;
    int to = -1;
    for (std::size_t i = 0; i < active_->states.size(); ++i)
      if (active_->states[i].name == t.to) to = int(i);
    if (to < 0) continue;
    // Without this, an any-state transition would restart its own target on each step while its
    // conditions hold.
    if (any && to == state_index_ && !t.can_transition_to_self) continue;
    if (t.has_exit_time) {
      float et = std::isfinite(t.exit_time) ? t.exit_time : 1.0f;
      if (cur->loop && length() > 0) {
        // Thresholds et, et + 1, ...: one must have been crossed in this step.
        auto passed = [et](float x) { return x < et - kTimeSlack ? -1.0f : std::floor(x - et + kTimeSlack); };
        // Just entered: a threshold right at the entry time counts as crossed.
        float before = passed(inclusive ? prev_nt - 2 * kTimeSlack : prev_nt);
        // passed gives the index of the last threshold reached, or -1 before the first. With et
        // 0.75, a step from 1.7 to 1.8 goes from floor(0.95) = 0 to floor(1.05) = 1, so one was
        // crossed.
        if (!(passed(nt) > before)) continue;
      } else if (nt < et - kTimeSlack) {
        continue;
      }
    }
    bool ok = true;
    // With no conditions, the transition holds on its exit time alone, or at once if it has none.
    for (const AnimCondition& c : t.conditions) ok = ok && condition_holds(c);
    if (!ok) continue;
    // Triggers are cleared only after every condition has held, so a transition that fails leaves
    // them set for others.
    for (const AnimCondition& c : t.conditions)
      for (Value& v : values_)
        if (v.name == c.param && v.type == AnimParamType::Trigger) v.v = 0;
    enter(to, 0);
    return true;
  }
  return false;
}

// Shows the first frame now instead of waiting for the first late_update.
void Animator::awake() {
  if (ensure_init()) apply_frame();
}

void Animator::late_update() {
  if (!ensure_init()) return;
  if (state_field_ != state_) {  // written from the console
    std::string wanted = state_field_;
    // Restored before play: if play rejects the name, the field shows the real state again and the
    // write is not retried every step.
    state_field_ = state_;
    play(wanted, 0);
  }
  // Taken after play, which may have switched state; a successful ensure_init means it is not
  // null.
  const AnimState& st = *state();
  float rate = speed * st.speed;
  if (!std::isfinite(rate) || rate < 0) {
    warn_once("speed", "playback speed " + std::to_string(rate) + " is played as 0");
    rate = 0;
  }
  float dt = unscaled_time ? tw::time().unscaled_delta_time() : tw::time().delta_time();
  float prev = time_;
  bool inclusive = fresh_;
  fresh_ = false;
  time_ += dt * rate;

  std::vector<std::string> due;
  long long first = absolute_frame(prev);
  // Must run before check_transitions, because enter would replace the state these frames belong
  // to. The starting frame was handled by an earlier step unless the state is fresh: at 10 fps,
  // going from 0.25 s to 0.45 s collects frames 3 and 4.
  collect_events(inclusive ? first : first + 1, absolute_frame(time_), due);
  float l = length();
  if (check_transitions(l > 0 ? prev / l : 0, normalized_time(), inclusive)) {
    // The new state's frame 0 events are collected right here, so clearing the flag stops the next
    // step from firing them again.
    fresh_ = false;
    collect_events(0, 0, due);
  }
  apply_frame();
  if (due.empty()) return;

  // Targets may destroy this object, even at once: hold only handles across the calls.
  Handle self = handle();
  Handle owner = game_object().handle();
  for (const std::string& fn : due) {
    // Looked up again for each event, since a handler of the previous one may have destroyed the
    // object.
    auto* go = static_cast<GameObject*>(registry::get(owner));
    if (!go) return;
    // Targets are listed before any is called, so a handler that changes the components does not
    // disturb the loop over them.
    std::vector<Handle> targets;
    for (const auto& c : go->components())
      if (dynamic_cast<AnimationEventTarget*>(c.get()) && !c->destroying()) targets.push_back(c->handle());
    // warn_once uses this animator's members, so it may run only while the animator still exists.
    if (targets.empty() && registry::get(self))
      warn_once("noreceiver:" + fn, "animation event '" + fn + "' has no receiver");
    for (Handle h : targets)
      if (auto* c = static_cast<Component*>(registry::get(h)); c && !c->destroying())
        dynamic_cast<AnimationEventTarget*>(c)->on_animation_event(fn);
  }
}

void Animator::fields(Fields& f) {
  f.add("speed", speed);
  // Exposes the copy, not state_, so that late_update can notice a write by comparing the two.
  f.add("state", state_field_);
  f.add("unscaled_time", unscaled_time);
}

}  // namespace tw
