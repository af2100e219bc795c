// The animator on the real runtime: states, parameters, transitions, events and the frames it
// shows on the object's sprite renderer. Frames of 1/64 s and states at 8 fps keep every frame
// edge exact.
#include "platform/anim/animator.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/render/render_components.hpp"

namespace tw {
namespace {

constexpr double kFrame = 1.0 / 64;
constexpr int kFramesPerSprite = 8;  // at 8 fps

std::vector<std::string> g_events;

// Records the events delivered to it; can remove its object from inside the call.
class Listener : public Component, public AnimationEventTarget {
  TW_COMPONENT(Listener)
 public:
  bool destroy_now_on_event = false;
  void on_animation_event(const std::string& f) override {
    g_events.push_back(f);
    if (destroy_now_on_event) scene().destroy_now(game_object());
  }
};

std::vector<SpriteRef> sprites(const std::string& base, int n) {
  std::vector<SpriteRef> out;
  for (int i = 0; i < n; ++i) {
    auto s = std::make_shared<Sprite>();
    s->name = base + std::to_string(i);
    out.push_back(s);
  }
  return out;
}

AnimState state(const std::string& name, int frames, bool loop = true) {
  AnimState s;
  s.name = name;
  s.frames = sprites(name, frames);
  s.fps = 8;
  s.loop = loop;
  return s;
}

AnimCondition cond(const std::string& p, AnimConditionMode m = AnimConditionMode::If, float th = 0) {
  return AnimCondition{p, m, th};
}

AnimTransition go(const std::string& from, const std::string& to, std::vector<AnimCondition> c) {
  AnimTransition t;
  t.from = from;
  t.to = to;
  t.conditions = std::move(c);
  return t;
}

int warnings_with(const std::string& part) {
  int n = 0;
  for (const LogLine& l : log_lines())
    if (l.level == LogLevel::Warning && l.text.find(part) != std::string::npos) ++n;
  return n;
}

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_set_echo(false);
    log_clear();
    g_events.clear();
    scene = &engine.load_empty("Test");
    scene->load();
    ctl->name = "player";
    ctl->params = {{"attack", AnimParamType::Bool, 0},
                   {"swing", AnimParamType::Trigger, 0},
                   {"direction", AnimParamType::Int, 2},
                   {"Speed", AnimParamType::Float, 0},
                   {"dead", AnimParamType::Bool, 0}};
    ctl->states = {state("idle", 4), state("attack", 4, false), state("dead", 2, false)};
  }
  // Built inactive, as a scene builder does, so the create step sees the controller.
  Animator& make(const char* name = "Player", bool unscaled = false) {
    GameObject& g = scene->create_object(name);
    g.set_active(false);
    renderer = &g.add_component<SpriteRenderer>();
    auto& a = g.add_component<Animator>();
    a.controller = ctl;
    a.unscaled_time = unscaled;
    g.set_active(true);
    return a;
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) engine.frame(kFrame);
  }
  std::string shown() const { return renderer->sprite ? renderer->sprite->name : "none"; }

  Engine engine;
  Scene* scene = nullptr;
  std::shared_ptr<AnimatorController> ctl = std::make_shared<AnimatorController>();
  SpriteRenderer* renderer = nullptr;
};

TEST_F(AnimatorTest, FramesAdvanceLoopAndAPlayedStateShowsAtOnce) {
  Animator& a = make();
  EXPECT_EQ(a.current_state(), "idle");
  EXPECT_EQ(shown(), "idle0");
  steps(kFramesPerSprite);
  EXPECT_EQ(shown(), "idle1");
  steps(3 * kFramesPerSprite);
  EXPECT_EQ(shown(), "idle0") << "a looping state wraps";
  EXPECT_FLOAT_EQ(a.normalized_time(), 1.0f);

  a.play("attack", 0.5f);
  EXPECT_EQ(shown(), "attack2") << "play shows its frame without waiting a step";
  a.speed = 2;  // the player's attack speed
  steps(kFramesPerSprite / 2);
  EXPECT_EQ(shown(), "attack3");
  steps(4 * kFramesPerSprite);
  EXPECT_EQ(shown(), "attack3") << "a state that does not loop holds its last frame";
  EXPECT_GT(a.normalized_time(), 1.0f);

  // Negative time: keep the place when already there, else from the start.
  a.play("attack", -1);
  EXPECT_EQ(shown(), "attack3");
  a.play("dead", -1);
  EXPECT_EQ(shown(), "dead0");

  a.play("Walk");
  a.play("Walk");
  EXPECT_EQ(a.current_state(), "dead");
  EXPECT_EQ(warnings_with("no state 'Walk'"), 1);
}

// A time scale of 1e19 carries the time past 2^63 frames within a few frames: the frame shown
// must stay one of the state's (3 frames, so that a wrapped index is not a multiple of them).
TEST_F(AnimatorTest, TimesBeyondAnyFrameCountStayInRange) {
  ctl->states = {state("idle", 3), state("attack", 3, false)};
  Animator& a = make();
  engine.time().set_time_scale(1e19f);
  steps(30);
  EXPECT_EQ(shown().rfind("idle", 0), 0u) << shown();
  a.play("attack");
  steps(30);
  EXPECT_EQ(shown(), "attack2");
  a.set_playback_time(3e38f);
  EXPECT_EQ(shown(), "attack2");
  engine.time().set_time_scale(1);
}

TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionThatUsesIt) {
  AnimTransition back = go("attack", "idle", {});
  back.has_exit_time = true;
  ctl->transitions = {go("idle", "attack", {cond("swing")}), back};
  Animator& a = make();
  a.set_trigger("swing");
  a.set_trigger("swing");  // twice before a step still fires once
  EXPECT_TRUE(a.get_bool("swing"));
  steps(1);
  EXPECT_EQ(a.current_state(), "attack");
  EXPECT_FALSE(a.get_bool("swing"));
  steps(4 * kFramesPerSprite);
  EXPECT_EQ(a.current_state(), "idle") << "left at exit time";
  steps(2 * kFramesPerSprite);
  EXPECT_EQ(a.current_state(), "idle") << "the consumed trigger does not fire again";

  // A trigger no transition tests yet waits for one.
  a.play("attack");
  a.set_trigger("swing");
  steps(4 * kFramesPerSprite + 1);
  EXPECT_EQ(a.current_state(), "attack") << "back to idle, then at once into attack again";
  a.reset_trigger("swing");
}

TEST_F(AnimatorTest, ConditionsOnBoolIntAndFloat) {
  struct Case {
    const char* what;
    AnimCondition c;
    void (*set)(Animator&);
    bool moves;
  };
  const Case cases[] = {
      {"bool if", cond("attack"), [](Animator& a) { a.set_bool("attack", true); }, true},
      {"bool if, unset", cond("attack"), [](Animator&) {}, false},
      {"bool if not", cond("dead", AnimConditionMode::IfNot), [](Animator&) {}, true},
      {"float greater", cond("Speed", AnimConditionMode::Greater, 0.01f),
       [](Animator& a) { a.set_float("Speed", 0.5f); }, true},
      {"float not greater", cond("Speed", AnimConditionMode::Greater, 0.01f),
       [](Animator& a) { a.set_float("Speed", 0.01f); }, false},
      {"float less", cond("Speed", AnimConditionMode::Less, 0.01f), [](Animator&) {}, true},
      {"int equals default", cond("direction", AnimConditionMode::Equals, 2), [](Animator&) {}, true},
      {"int equals", cond("direction", AnimConditionMode::Equals, 0),
       [](Animator& a) { a.set_integer("direction", 0); }, true},
      {"int not equal", cond("direction", AnimConditionMode::NotEqual, 2),
       [](Animator& a) { a.set_integer("direction", 2); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ctl->transitions = {go("idle", "dead", {c.c})};
    Animator& a = make(c.what);
    c.set(a);
    steps(1);
    EXPECT_EQ(a.current_state(), c.moves ? "dead" : "idle");
  }
}

TEST_F(AnimatorTest, AnyStateTransitionDoesNotRestartItsTargetUnlessAllowed) {
  ctl->transitions = {go("*", "dead", {cond("dead")})};
  Animator& a = make();
  a.play("attack");
  steps(2);
  EXPECT_EQ(a.current_state(), "attack");
  a.set_bool("dead", true);
  steps(1);
  EXPECT_EQ(a.current_state(), "dead");
  steps(kFramesPerSprite);
  EXPECT_EQ(shown(), "dead1") << "held in dead, not entered again every step";

  ctl->transitions[0].can_transition_to_self = true;
  ctl->transitions[0].from = "";
  steps(kFramesPerSprite);
  EXPECT_EQ(shown(), "dead0") << "re-entered every step";
}

TEST_F(AnimatorTest, ExitTime) {
  // idle loops; its exit to attack at 0.5 is offered once per pass, when crossed.
  AnimTransition half = go("idle", "attack", {cond("attack")});
  half.has_exit_time = true;
  half.exit_time = 0.5f;
  AnimTransition end = go("attack", "dead", {});
  end.has_exit_time = true;
  ctl->transitions = {half, end};
  Animator& a = make();
  steps(2 * kFramesPerSprite + 1);  // past 0.5 of the first pass
  a.set_bool("attack", true);
  steps(kFramesPerSprite);
  EXPECT_EQ(a.current_state(), "idle") << "the condition came after the crossing";
  steps(3 * kFramesPerSprite);  // crosses 1.5
  EXPECT_EQ(a.current_state(), "attack");
  EXPECT_FLOAT_EQ(a.normalized_time(), 1.0f / 32) << "entered at the crossing, one step ago";

  // attack does not loop: it leaves once it has played out.
  steps(4 * kFramesPerSprite - 2);
  EXPECT_EQ(a.current_state(), "attack");
  steps(1);
  EXPECT_EQ(a.current_state(), "dead");
}

TEST_F(AnimatorTest, DisabledFreezesItsFrameAndKeepsParameters) {
  ctl->transitions = {go("idle", "dead", {cond("dead")})};
  Animator& a = make();
  steps(kFramesPerSprite);
  EXPECT_EQ(shown(), "idle1");
  a.set_enabled(false);
  a.set_bool("dead", true);
  steps(3 * kFramesPerSprite);
  EXPECT_EQ(shown(), "idle1");
  EXPECT_EQ(a.current_state(), "idle");
  renderer->sprite = nullptr;  // the eye shows its blank sprite while its animator is off
  steps(1);
  EXPECT_EQ(shown(), "none");

  a.set_enabled(true);
  steps(1);
  EXPECT_EQ(a.current_state(), "dead");
  EXPECT_TRUE(a.get_bool("dead"));
}

TEST_F(AnimatorTest, TimeScaleZeroStopsScaledAnimatorsOnly) {
  Animator& a = make();
  Animator& b = make("menu", true);
  engine.time().set_time_scale(0);
  steps(kFramesPerSprite);
  EXPECT_EQ(a.current_frame(), 0);
  EXPECT_EQ(b.current_frame(), 1);
  EXPECT_EQ(shown(), "idle1");
  engine.time().set_time_scale(1);
}

TEST_F(AnimatorTest, EventCallsItsOperationOncePerPass) {
  ctl->states[0].events = {{0, "Step"}, {2, "Step2"}};
  ctl->states[1].events = {{3, "Dissapear"}};
  Animator& a = make();
  a.game_object().add_component<Listener>();
  steps(1);
  EXPECT_EQ(g_events, (std::vector<std::string>{"Step"})) << "the entry frame's event";
  steps(4 * kFramesPerSprite);
  EXPECT_EQ(g_events, (std::vector<std::string>{"Step", "Step2", "Step"}));

  // Played fast, an event still fires once per pass at most.
  g_events.clear();
  a.speed = 100;
  steps(1);  // 1.56 passes in one step
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "Step2"), 1);

  // Writing the time skips the frames in between; the frame landed on is shown anew.
  g_events.clear();
  a.speed = 0;
  a.set_normalized_time(0.5f);
  EXPECT_EQ(shown(), "idle2");
  steps(1);
  EXPECT_EQ(g_events, (std::vector<std::string>{"Step2"}));
}

TEST_F(AnimatorTest, EventMayRemoveTheObjectAtOnce) {
  ctl->states[1].events = {{3, "Dissapear"}};
  Animator& a = make("Dog");
  a.game_object().add_component<Listener>().destroy_now_on_event = true;
  a.game_object().add_component<Listener>();  // would be next; its object is gone by then
  a.play("attack", 0.5f);
  steps(2 * kFramesPerSprite);
  EXPECT_EQ(g_events, (std::vector<std::string>{"Dissapear"}));
  EXPECT_EQ(scene->find("Dog"), nullptr);
  steps(2);
}

TEST_F(AnimatorTest, UnknownOrMistypedParameterWarnsOncePerName) {
  Animator& a = make();
  for (int i = 0; i < 3; ++i) {
    a.set_bool("isBye", true);
    steps(1);
  }
  EXPECT_FALSE(a.get_bool("isBye"));
  EXPECT_EQ(warnings_with("'isBye'"), 1);
  a.set_float("awake", 1);
  EXPECT_EQ(warnings_with("'awake'"), 1);

  a.set_float("direction", 1.6f);  // an int written as a float: warned, rounded
  a.set_float("direction", 0.4f);
  EXPECT_EQ(a.get_integer("direction"), 0);
  EXPECT_EQ(warnings_with("'direction' is a int"), 1);
  a.set_bool("swing", true);  // a bool write on a trigger sets it, without a warning
  EXPECT_TRUE(a.get_bool("swing"));
  EXPECT_EQ(warnings_with("'swing'"), 0);
}

TEST_F(AnimatorTest, CopyStartsFromTheDefaultState) {
  Animator& a = make();
  a.play("dead");
  a.set_integer("direction", 0);
  a.speed = 3;
  GameObject& copy = scene->instantiate(a.game_object());
  Animator* b = copy.get_component<Animator>();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->current_state(), "idle");
  EXPECT_EQ(b->get_integer("direction"), 2);
  EXPECT_EQ(b->speed, 3.0f);
  EXPECT_EQ(copy.get_component<SpriteRenderer>()->sprite->name, "idle0");
  EXPECT_EQ(a.current_state(), "dead");
}

TEST_F(AnimatorTest, ConsoleWritesTheStateByName) {
  Animator& a = make();
  struct Find : FieldVisitor {
    FieldRef state{FieldKind::Int};
    void visit(const char* n, const FieldRef& f) override {
      if (std::string(n) == "state") state = f;
    }
  } v;
  Fields f(v);
  a.fields(f);
  ASSERT_EQ(v.state.kind, FieldKind::String);
  EXPECT_EQ(field_to_text(v.state), "\"idle\"");
  ASSERT_TRUE(field_from_text(v.state, "dead", nullptr));
  steps(1);
  EXPECT_EQ(a.current_state(), "dead");
  ASSERT_TRUE(field_from_text(v.state, "nowhere", nullptr));
  steps(1);
  EXPECT_EQ(a.current_state(), "dead");
  EXPECT_EQ(field_to_text(v.state), "\"dead\"");
}

}  // namespace
}  // namespace tw
