/*
 * Records what reached the game in plain fields, so that a script can read them back, and builds
 * the scene that holds the recording component. Registration hands the engine the builder, which
 * wires one probe to four crates and sets up a ball beside it. From then on start launches two
 * timed sequences, while update and fixed_update keep separate tallies of input. The field list
 * exposes the tallies and the operations by name, so renaming an entry there changes what scripts
 * must ask for.
 */
#include "scenes/test_scenes.hpp"

#include <memory>

#include "common/scene_names.hpp"
#include "content/assets.hpp"
#include "platform/anim/animator.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/log.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render_components.hpp"

void ConsoleProbe::fields(tw::Fields& f) {
  f.add("count", count);
  f.add("speed", speed);
  f.add("elapsed", elapsed);
  f.add("flag", flag);
  f.add("label", label);
  f.add("offset", offset);
  f.add("spot", spot);
  f.add("tint", tint);
  f.add("mode", mode, {"Idle", "Busy", "Done"});
  f.add("target", target);
  f.add("crates", crates);
  f.add("updates", updates);
  f.add("fixedSteps", fixedSteps);
  f.add("spaceDowns", spaceDowns);
  f.add("fixedSpaceDowns", fixedSpaceDowns);
  f.add("spaceHeld", spaceHeld);
  f.add("mouseDowns", mouseDowns);
  f.add("pointer", pointer);
  f.add("touchCount", touchCount);
  f.add("lastTouch", lastTouch);
  f.add("stick", stick);
  f.add("waitDone", waitDone);
  f.add("realWaitDone", realWaitDone);
  f.add("clicks", clicks);
  f.op("Bump", [this] { Bump(); });
  f.op("Reset", [this] { Reset(); });
  f.op("Shout", [this] { Shout(); });
  f.op("Vanish", [this] { Vanish(); });
  f.add("speedAtWake", speedAtWake);
  f.op("Hush", [this] { Hush(); });
  // Arguments are read by position, so the list and the indexes must stay in step. get_enum(3) is
  // cast straight to Mode, so its names must keep the enum's order too.
  f.op("Add",
       {tw::param_int("n"), tw::param_float("scale", "1"), tw::param_bool("loud", "false"),
        tw::param_enum("m", {"Idle", "Busy", "Done"}, "Idle"), tw::param_string("note", "")},
       [this](const tw::OpArgs& a) {
         Add(a.get_int(0), a.get_float(1), a.get_bool(2), static_cast<Mode>(a.get_enum(3)), a.get_string(4));
       });
}

// Taken once: if speed is 1.5 here and Add later makes it 2, this copy stays 1.5.
void ConsoleProbe::awake() { speedAtWake = speed; }

void ConsoleProbe::Add(int n, float scale, bool loud, Mode m, const std::string& note) {
  count += n;
  speed = scale;
  flag = loud;
  mode = m;
  label = note;
}

void ConsoleProbe::start() {
  // Both waits begin together; at half time scale the scaled one ends after two real seconds, the
  // real one after one.
  start_sequence(WaitScaled());
  start_sequence(WaitReal());
}

void ConsoleProbe::update() {
  ++updates;
  elapsed += tw::time().delta_time();
  tw::Input& in = tw::input();
  if (in.key_down(tw::Key::Space)) ++spaceDowns;
  spaceHeld = in.key(tw::Key::Space);
  if (in.mouse_button_down()) ++mouseDowns;
  pointer = in.mouse_position();
  touchCount = in.touch_count();
  // front() needs a touch to exist; after the last finger lifts, the old position stays.
  if (touchCount > 0) lastTouch = in.touches().front().position;
  stick = in.joystick_override().value_or(tw::Vec2{});
}

void ConsoleProbe::fixed_update() {
  ++fixedSteps;
  // Counted apart from update because a frame may run no fixed step or several, so the two tallies
  // can differ.
  if (tw::input().key_down(tw::Key::Space)) ++fixedSpaceDowns;
}

// Leaves speed, label and the input tallies as they are.
void ConsoleProbe::Reset() {
  count = 0;
  mode = Mode::Idle;
  flag = false;
}

void ConsoleProbe::Shout() { tw::log("ConsoleProbe: shout " + std::to_string(count)); }

void ConsoleProbe::Vanish() { scene().destroy(game_object()); }

void ConsoleProbe::Hush() { tw::set_audio_volume(0.25f); }

tw::Sequence ConsoleProbe::WaitScaled() {
  co_await tw::wait(1.0f);
  waitDone = true;
  tw::log("ConsoleProbe: one scaled second");
}

tw::Sequence ConsoleProbe::WaitReal() {
  co_await tw::wait_real(1.0f);
  realWaitDone = true;
}

namespace {

void build_console_test(tw::Scene& s) {
  auto& probe_go = s.create_object("Probe");
  probe_go.tag = "Player";
  auto& probe = probe_go.add_component<ConsoleProbe>();
  s.create_object("arm", &probe_go).transform().set_local_position({0.5f, 0, 0});

  for (int i = 0; i < 3; ++i) {
    auto& crate = s.create_object("Crate");
    crate.tag = "Crate";
    crate.transform().set_position({static_cast<float>(i), 1, 0});
    probe.crates.push_back(&crate);
  }
  // Inactive: counted by expect-count-all only.
  auto& stored = s.create_object("Crate");
  stored.tag = "Crate";
  stored.set_active(false);
  // Not pushed into crates, so that list holds three while four objects carry the tag.
  probe.target = &stored;

  auto& ball = s.create_object("Ball");
  ball.transform().set_position({3, 0, 0.5f});
  auto& body = ball.add_component<tw::Rigidbody2D>();
  body.linear_damping = 0;
  ball.add_component<tw::CircleCollider2D>().set_radius(0.25f);
  ball.add_component<tw::SpriteRenderer>().sprite = tw::content::sprite("white");
  auto anim = std::make_shared<tw::AnimatorController>();
  anim->name = "ball";
  anim->params = {{"rolling", tw::AnimParamType::Bool},
                  {"bounces", tw::AnimParamType::Int},
                  {"spin", tw::AnimParamType::Float, 0.5f},
                  {"kick", tw::AnimParamType::Trigger}};
  anim->states = {tw::AnimState{"rest"}, tw::AnimState{"roll"}};
  tw::AnimTransition roll;
  roll.from = "rest";
  roll.to = "roll";
  roll.conditions = {{"rolling", tw::AnimConditionMode::If}};
  // Nothing leads back from roll, and the other three parameters drive no transition.
  anim->transitions = {roll};
  ball.add_component<tw::Animator>().controller = anim;
  auto& sound = ball.add_component<tw::AudioSource>();
  sound.clip = tw::content::clip("wind_loop");
  sound.loop = true;
}

}  // namespace

void register_test_scenes(tw::Engine& engine) { engine.register_scene(scene_names::kConsoleTest, build_console_test); }
